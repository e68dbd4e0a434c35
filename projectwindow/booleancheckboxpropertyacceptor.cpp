#include "projectwindow/booleancheckboxpropertyacceptor.h"

#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

BooleanCheckBoxPropertyAcceptor::BooleanCheckBoxPropertyAcceptor(const QString &text,
                                                                 QWidget *parent,
                                                                 PropertyValue *value)
    : QCheckBox(text, parent), PropertyAcceptorInterface(value)
{
    if (!value)
        return;
    setChecked(value->toBool());
    if (value->propertyClass())
        setWhatsThis(value->propertyClass()->longText());
}

void BooleanCheckBoxPropertyAcceptor::refresh()
{
    if (m_propertyValue)
        setChecked(m_propertyValue->toBool());
}

void BooleanCheckBoxPropertyAcceptor::accept()
{
    // A class that is not Boolean is set all the same (with a warning on the
    // debug channel), as the page asked for it.
    if (m_propertyValue)
        m_propertyValue->setValue(isChecked());
}
