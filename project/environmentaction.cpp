#include "project/environmentaction.h"

#include "project/propertyvalue.h"

#include <QActionGroup>

EnvironmentAction::EnvironmentAction(PropertyValue *value, const QString &choice, bool checked,
                                     QObject *group)
    : QAction(choice, group)
    , m_value(value)
    , m_choice(choice)
{
    setCheckable(true);
    if (auto *actionGroup = qobject_cast<QActionGroup *>(group))
        setActionGroup(actionGroup);
    setChecked(checked);
    connect(this, &QAction::toggled, this, [this](bool on) {
        // Turning a choice off sets nothing: the choice turned on does.
        if (on && m_value)
            m_value->setValue(m_choice);
    });
}

void EnvironmentAction::settingChanged()
{
    if (m_value && m_value->value() == m_choice)
        setChecked(true);
}
