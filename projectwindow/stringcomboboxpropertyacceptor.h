// A choice box on an options page for an enumeration value.
#pragma once

#include "gui/zorvancombobox.h"
#include "projectwindow/propertyacceptorinterface.h"

class StringComboBoxPropertyAcceptor : public ZorvanComboBox, public PropertyAcceptorInterface
{
    Q_OBJECT
public:
    // The choice equal to the value is current (the last of equal ones);
    // a value that is none of them leaves the first current.
    StringComboBoxPropertyAcceptor(QWidget *parent, PropertyValue *value);

    // Writes the current choice; an empty text when the class has none.
    void refresh() override;
    void accept() override;
};
