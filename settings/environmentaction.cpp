/*
 * Ties a checkable action to one choice of a property value. User toggles arrive through the
 * toggled signal and write the value, while changes made by showOn are masked by m_showing.
 */
#include "settings/environmentaction.h"

#include "settings/propertyvalue.h"

#include <QActionGroup>

EnvironmentAction::EnvironmentAction(PropertyValue *value, const QString &choice, bool checked,
                                     QObject *group)
    : QAction(group)
    , m_value(value)
    , m_choice(choice)
{
    setCheckable(true);
    setText(choice);
    if (auto *actionGroup = qobject_cast<QActionGroup *>(group))
        setActionGroup(actionGroup);
    showOn(checked);
    connect(this, &QAction::toggled, this, [this](bool on) {
        if (!m_showing)
            setOn(on);
    });
}

void EnvironmentAction::showOn(bool on)
{
    m_showing = true;
    setChecked(on);
    // The toggled signal is delivered inside setChecked, so the mark can be cleared at once.
    m_showing = false;
}

void EnvironmentAction::setOn(bool on)
{
    showOn(on);
    if (on && m_value)
        m_value->setValue(m_choice);
}

void EnvironmentAction::settingChanged()
{
    if (m_value && m_value->value() == m_choice)
        showOn(true);
}
