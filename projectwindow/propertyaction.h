// A checkable command bound to a Boolean value: turning it on or off writes
// the value, and settingChanged follows the value when it changes elsewhere.
#pragma once

#include "mainwindow/zorvanaction.h"

class PropertyValue;

class PropertyAction : public ZorvanAction
{
    Q_OBJECT
public:
    // Texts and keys come from the GUI text table under the name. The
    // action starts checked from the value, before it listens to itself, so
    // that making it never writes the value. An environment option is
    // followed through its changed signal.
    PropertyAction(PropertyValue *value, QObject *parent, const char *name = nullptr);

    PropertyValue *propertyValue() const { return m_value; }

    void setOn(bool on) override;

public slots:
    void settingChanged();

private:
    PropertyValue *m_value; // not owned
};
