/*
 * Ties a checkable action to one choice in both directions: setOn writes the choice to the value,
 * while settingChanged goes through the base's setOn and so skips that write.
 */
#include "project/environmentaction.h"

#include "project/propertyvalue.h"

#include <QActionGroup>

EnvironmentAction::EnvironmentAction(PropertyValue *value, const QString &choice, bool checked,
                                     QObject *group)
    : Q3Action(group, nullptr, true)
    , m_value(value)
    , m_choice(choice)
{
    Q3Action::setText(choice);
    if (auto *actionGroup = qobject_cast<QActionGroup *>(group))
        setActionGroup(actionGroup);
    // Not the override: making the action never writes the value.
    Q3Action::setOn(checked);
}

void EnvironmentAction::setOn(bool on)
{
    Q3Action::setOn(on);
    if (on && m_value)
        m_value->setValue(m_choice);
}

void EnvironmentAction::settingChanged()
{
    // A differing value unchecks nothing here; that is left to the exclusive group.
    if (m_value && m_value->value() == m_choice)
        Q3Action::setOn(true);
}
