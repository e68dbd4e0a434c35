// A check box on an options page for a Boolean value.
#pragma once

#include "projectwindow/propertyacceptorinterface.h"

#include <QCheckBox>

class BooleanCheckBoxPropertyAcceptor : public QCheckBox, public PropertyAcceptorInterface
{
    Q_OBJECT
public:
    BooleanCheckBoxPropertyAcceptor(const QString &text, QWidget *parent, PropertyValue *value);

    void refresh() override;
    // Nothing without a value.
    void accept() override;
};
