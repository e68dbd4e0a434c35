// The title row of one register group in the registers window, with its
// hide and select buttons.
#pragma once

#include "gui/lists/titleitemwithbuttons.h"

class RegisterGroupListItem : public TitleItemWithButtons
{
public:
    RegisterGroupListItem(Q3ListView *view, const QString &group);

    QString group() const { return text(0); }
    int rtti() const override;
};
