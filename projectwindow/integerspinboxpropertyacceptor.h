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

    // Writes only a number the user changed: a stored value outside the
    // box's range (a hexadecimal value above 0x7FFFFFFF) shows clamped and
    // must not come back clamped.
    void refresh() override;
    void accept() override;

private:
    int m_shown;
};
