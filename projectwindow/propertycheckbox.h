// A check box bound to a Boolean environment option: a click writes the
// option at once, and a change of the option elsewhere moves the box.
#pragma once

#include <QCheckBox>

class EnvironmentPropertyValue;

class PropertyCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    // A null option gives an unbound box.
    PropertyCheckBox(EnvironmentPropertyValue *value, const QString &text, QWidget *parent);

    EnvironmentPropertyValue *propertyValue() const { return m_value; }

public slots:
    void stateChanged(int state);
    void propertyChanged();

private:
    EnvironmentPropertyValue *m_value; // not owned
};
