// The text log in the form the diff views use: plain colours from the
// palette, no cursor, no context menu, a horizontal bar always, and copies
// without attribute codes.
#pragma once

#include "gui/textlog/textlogwidget.h"

class TextView : public TextLogWidget
{
    Q_OBJECT
public:
    explicit TextView(QWidget *parent = nullptr);

    QSize sizeHint() const override;
};
