// One choice of a Boolean or enumeration value as a checkable menu action,
// living in the value's exclusive action group: turning it on sets the value
// to its choice, and settingChanged turns it on when the value has it.
#pragma once

#include "gui/qt3/q3action.h"

#include <QString>

class PropertyValue;

class EnvironmentAction : public Q3Action
{
    Q_OBJECT
public:
    // The action starts checked as given, before it listens to itself, so
    // that making it never writes the value.
    EnvironmentAction(PropertyValue *value, const QString &choice, bool checked, QObject *group);

    PropertyValue *propertyValue() const { return m_value; }
    QString choice() const { return m_choice; }

    // Turning the choice on sets the value to it; turning it off sets nothing.
    void setOn(bool on) override;

public slots:
    void settingChanged();

private:
    PropertyValue *m_value; // not owned: the value owns the group
    QString m_choice;
};
