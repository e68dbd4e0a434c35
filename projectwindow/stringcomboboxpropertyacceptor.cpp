/*
 * Offers the choices of an enumeration property in a combo box and copies the chosen text back to
 * the value on accept. The constructor adds the choices before it calls refresh, which can only
 * select a text already listed.
 */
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
    refresh();
    setWhatsThis(value->propertyClass()->longText());
}

void StringComboBoxPropertyAcceptor::refresh()
{
    const QString text = m_propertyValue->value();
    // A value found in no row leaves the current index as it was.
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) == text)
            setCurrentIndex(i);
    }
}

void StringComboBoxPropertyAcceptor::accept()
{
    m_propertyValue->setValue(currentText());
}
