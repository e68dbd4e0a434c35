// A line edit on an options page for a text value.
#pragma once

#include "gui/zorvanlineedit.h"
#include "projectwindow/propertyacceptorinterface.h"

class StringLineEditPropertyAcceptor : public ZorvanLineEdit, public PropertyAcceptorInterface
{
    Q_OBJECT
public:
    StringLineEditPropertyAcceptor(QWidget *parent, PropertyValue *value);

    void refresh() override;
    void accept() override;
};
