#include "projectwindow/stringcomboboxpropertyacceptor.h"

#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

StringComboBoxPropertyAcceptor::StringComboBoxPropertyAcceptor(QWidget *parent,
                                                               PropertyValue *value)
    : ZorvanComboBox(false, parent, "string-combo-property-acceptor:flat")
    , PropertyAcceptorInterface(value)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const QStringList choices = value->propertyClass()->enumerates();
    addItems(choices);
    const QString text = value->value();
    for (int i = 0; i < choices.size(); ++i) {
        if (choices.at(i) == text)
            setCurrentIndex(i);
    }
    setWhatsThis(value->propertyClass()->longText());
}

void StringComboBoxPropertyAcceptor::accept()
{
    m_propertyValue->setValue(currentText());
}
