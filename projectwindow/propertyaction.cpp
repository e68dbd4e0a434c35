/*
 * Keeps a checkable action and a property value in step in both directions.
 */
#include "projectwindow/propertyaction.h"

#include "settings/environmentpropertyvalue.h"
#include "settings/propertyvalue.h"

PropertyAction::PropertyAction(PropertyValue *value, QObject *parent, const char *name)
    : ZorvanAction(parent, name, true), m_value(value)
{
    settingChanged();
    if (auto *option = dynamic_cast<EnvironmentPropertyValue *>(value))
        connect(option, &EnvironmentPropertyValue::changed, this, &PropertyAction::settingChanged);
}

void PropertyAction::setOn(bool on)
{
    // Compared before the base call changes the state; setting the state the action already has
    // writes nothing.
    const bool changed = on != isOn();
    ZorvanAction::setOn(on);
    if (changed && m_value)
        m_value->setValue(on);
}

void PropertyAction::settingChanged()
{
    // Calls the base version, because the override would write the value back.
    if (m_value)
        ZorvanAction::setOn(m_value->toBool());
}
