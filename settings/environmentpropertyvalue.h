// An environment option: a property value kept in the environment settings'
// store of its scope under its class's name. There is one such object per
// option; whoever creates it owns it.
#pragma once

#include "settings/propertyvalue.h"

#include <QObject>

class EnvironmentPropertyValue : public QObject, public PropertyValue
{
    Q_OBJECT
public:
    // scope 0 or 1 selects one of the two settings stores; options made by
    // widgets use 1.
    EnvironmentPropertyValue(PropertyClass *propertyClass, int scope);
    ~EnvironmentPropertyValue() override;

    using PropertyValue::setValue;
    // There is one object per option, so a copy is the option itself.
    PropertyValue *clone() const override;
    void setValue(const QString &text) override;
    QString value() const override;

    int scope() const { return m_scope; }
    // Makes the next read go to the store again (after the stores were reset
    // or merged with another instance's changes).
    void forgetCachedValue() { m_loaded = false; }

signals:
    void changed(EnvironmentPropertyValue *value);

public slots:
    void setPropertyValue(const QString &text) { setValue(text); }
    QString propertyValue() const { return value(); }

private:
    mutable bool m_loaded = false;
    mutable QString m_cachedText;
    int m_scope;
};
