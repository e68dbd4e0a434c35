// One choice of a Boolean or enumeration value as a checkable menu action,
// living in the value's exclusive action group: turning it on sets the value
// to its choice, and settingChanged turns it on when the value has it.
#pragma once

#include <QAction>
#include <QString>

class PropertyValue;

class EnvironmentAction : public QAction
{
    Q_OBJECT
public:
    // The action starts checked as given, before it listens to itself, so
    // that making it never writes the value.
    EnvironmentAction(PropertyValue *value, const QString &choice, bool checked, QObject *group);

    PropertyValue *propertyValue() const { return m_value; }
    QString choice() const { return m_choice; }
    bool isOn() const { return isChecked(); }

    // Turning the choice on sets the value to it; turning it off sets nothing.
    // A menu's click comes here too.
    void setOn(bool on);

public slots:
    void settingChanged();

private:
    void showOn(bool on);

    PropertyValue *m_value; // not owned: the value owns the group
    QString m_choice;
    // Set while the action shows a state it did not cause, so that the
    // check it makes is not taken for the user's choice.
    bool m_showing = false;
};
