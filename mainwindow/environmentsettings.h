// The process-wide holder of the environment options: everything the user
// configures about the IDE itself. The host creates the one object and
// publishes it through environmentSettings; options read and write their text
// through it and every change is broadcast by settingChanged.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <array>

class EnvironmentPropertyValue;
class PropertyValue;

class EnvironmentSettings : public QObject
{
    Q_OBJECT
public:
    explicit EnvironmentSettings(QObject *parent = nullptr);
    ~EnvironmentSettings() override;

    // Registers an option under its options page and its name; a later option
    // of the same name replaces the earlier one in the name index.
    void addPropertyValue(const QString &page, EnvironmentPropertyValue *value);
    PropertyValue *option(const QString &name) const;
    QList<EnvironmentPropertyValue *> pageOptions(const QString &page) const;

    // Makes every registered option read its store again.
    void forgetCachedValues();

signals:
    void settingChanged(const QString &key);

private:
    friend class EnvironmentPropertyValue;

    void removePropertyValue(EnvironmentPropertyValue *value);

    // The two settings stores, reached only through these three calls so that
    // the settings-file store can take their place without touching the
    // options. Until then the values live in memory for the process.
    QString storedValue(int scope, const QString &key, const QString &defaultText) const;
    void setStoredValue(int scope, const QString &key, const QString &text);
    void removeStoredValue(int scope, const QString &key);

    std::array<QMap<QString, QString>, 2> m_stores;
    QMap<QString, QList<EnvironmentPropertyValue *>> m_pages;
    QMap<QString, EnvironmentPropertyValue *> m_options;
};

// The one environment settings object, or null in a program without one.
extern EnvironmentSettings *environmentSettings;
