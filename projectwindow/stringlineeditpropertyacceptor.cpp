/*
 * Shows a property's text in a line edit: the constructor and refresh load it from the value, and
 * accept writes the field's text back just as it stands.
 */
#include "projectwindow/stringlineeditpropertyacceptor.h"

#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

StringLineEditPropertyAcceptor::StringLineEditPropertyAcceptor(QWidget *parent,
                                                               PropertyValue *value)
    : ZorvanLineEdit(parent, "acceptor:flat"), PropertyAcceptorInterface(value)
{
    setText(value->value());
    setWhatsThis(value->propertyClass()->longText());
}

void StringLineEditPropertyAcceptor::refresh()
{
    setText(m_propertyValue->value());
}

void StringLineEditPropertyAcceptor::accept()
{
    m_propertyValue->setValue(text());
}
