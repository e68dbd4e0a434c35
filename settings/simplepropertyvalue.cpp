/*
 * Keeps a setting's text in the object, read-only and list-owned from the start, and clones it
 * with its current text.
 */
#include "settings/simplepropertyvalue.h"

#include "settings/propertyclass.h"

SimplePropertyValue::SimplePropertyValue(PropertyClass *propertyClass, const QString &text)
    : PropertyValue(propertyClass)
{
    setReadOnly(true);
    setOwnedByList(true);
    SimplePropertyValue::setValue(text);
}

PropertyValue *SimplePropertyValue::clone() const
{
    return new SimplePropertyValue(propertyClass(), m_text);
}
