// A spin box on an options page for an integer value (decimal, hexadecimal
// or bounded), limited to its class's range.
#pragma once

#include "projectwindow/propertyacceptorinterface.h"

#include <QSpinBox>

class IntegerSpinBoxPropertyAcceptor : public QSpinBox, public PropertyAcceptorInterface
{
    Q_OBJECT
public:
    IntegerSpinBoxPropertyAcceptor(QWidget *parent, PropertyValue *value);

    void accept() override;
};
