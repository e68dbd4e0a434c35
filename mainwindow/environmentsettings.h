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
class SettingsFile;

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

    // The host's two settings stores (scope 0 and scope 1), not owned. A
    // scope without a store keeps its values in memory for the process.
    void setStores(SettingsFile *first, SettingsFile *second);

    // Makes every registered option read its store again.
    void forgetCachedValues();

    // Options named by role, set by the host; a null one reads as its
    // default and ignores writes.
    EnvironmentPropertyValue *outputView = nullptr;
    EnvironmentPropertyValue *locateInListOrder = nullptr;
    EnvironmentPropertyValue *showBuildProgressBars = nullptr;
    EnvironmentPropertyValue *showBuildStatistics = nullptr;
    EnvironmentPropertyValue *sizeUnits = nullptr;

    // The user's own named texts (pages keep their state in them); empty
    // when absent. Kept in the first store under "UserSettings/".
    QString userSetting(const QString &name) const;
    void setUserSetting(const QString &name, const QString &value);
    void removeUserSetting(const QString &name);

signals:
    void settingChanged(const QString &key);
    void userSettingChanged(const QString &name, const QString &value);

private:
    friend class EnvironmentPropertyValue;

    void removePropertyValue(EnvironmentPropertyValue *value);

    // The options reach the stores only through these three calls.
    QString storedValue(int scope, const QString &key, const QString &defaultText) const;
    void setStoredValue(int scope, const QString &key, const QString &text);
    void removeStoredValue(int scope, const QString &key);

    std::array<SettingsFile *, 2> m_stores {};
    std::array<QMap<QString, QString>, 2> m_memoryStores;
    QMap<QString, QList<EnvironmentPropertyValue *>> m_pages;
    QMap<QString, EnvironmentPropertyValue *> m_options;
};

// The one environment settings object, or null in a program without one.
extern EnvironmentSettings *environmentSettings;

// The option member of the one settings object, null without one.
PropertyValue *environmentOption(EnvironmentPropertyValue *EnvironmentSettings::*member);
// An option's value as a number: a decimal text, else the index of its
// choice, else "Yes"/"No" as 1/0; a null option or an unreadable text
// reads as the default.
int optionNumber(const PropertyValue *option, int defaultValue);
bool optionFlag(const PropertyValue *option, bool defaultValue);
// Writes the text unless the option is null.
void setOptionText(PropertyValue *option, const QString &text);
