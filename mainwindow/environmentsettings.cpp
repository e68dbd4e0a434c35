/*
 * Indexes the registered options by page and by name, and moves their texts to and from two
 * stores. A scope with a settings file goes to that file, one without goes to a map in memory, and
 * user settings take the same route under a key prefix of their own. The free functions at file
 * level accept a missing settings object or option, and turn option texts into numbers and flags.
 */
#include "mainwindow/environmentsettings.h"

#include "foundation/debugprint.h"
#include "foundation/xml/settingsfile.h"

#include "project/environmentpropertyvalue.h"
#include "project/propertyclass.h"

EnvironmentSettings *environmentSettings = nullptr;

EnvironmentSettings::EnvironmentSettings(QObject *parent)
    : QObject(parent)
{
    // The first object made stays the published one; a second does not displace it, and the
    // destructor withdraws only its own pointer.
    if (!environmentSettings)
        environmentSettings = this;
}

EnvironmentSettings::~EnvironmentSettings()
{
    if (environmentSettings == this)
        environmentSettings = nullptr;
}

void EnvironmentSettings::addPropertyValue(const QString &page, EnvironmentPropertyValue *value)
{
    if (!value || !value->propertyClass()) {
        // A caller's mistake, not the user's: told on the diagnostic channel.
        if (DebugPrint::enabled(DebugPrint::Errors))
            debugPrintf("error", 0x1, "Bad property value in PropertyValueList::appendUnique");
        return;
    }
    QList<EnvironmentPropertyValue *> &list = m_pages[page];
    // Options count as the same on a page when they share a property class, so a second value
    // object for that class is not listed again.
    const bool listed = std::any_of(list.cbegin(), list.cend(), [value](const auto *other) {
        return other->propertyClass() == value->propertyClass();
    });
    if (!listed)
        list.append(value);
    m_options.insert(value->propertyClass()->name(), value);
}

PropertyValue *EnvironmentSettings::option(const QString &name) const
{
    return m_options.value(name);
}

QList<EnvironmentPropertyValue *> EnvironmentSettings::pageOptions(const QString &page) const
{
    return m_pages.value(page);
}

void EnvironmentSettings::forgetCachedValues()
{
    for (EnvironmentPropertyValue *value : std::as_const(m_options))
        value->forgetCachedValue();
}

void EnvironmentSettings::removePropertyValue(EnvironmentPropertyValue *value)
{
    // The host keeps its options for the whole run; this only keeps the
    // indexes from pointing at an option that a test or a window destroyed.
    for (auto &list : m_pages)
        list.removeAll(value);
    // Compared by pointer, not looked up by name, because a later option may have taken the name
    // over and must stay.
    for (auto it = m_options.begin(); it != m_options.end();) {
        if (it.value() == value)
            it = m_options.erase(it);
        else
            ++it;
    }
}

void EnvironmentSettings::setStores(SettingsFile *first, SettingsFile *second)
{
    m_stores = { first, second };
    // Texts cached from the previous stores would otherwise outlive the switch.
    forgetCachedValues();
}

QString EnvironmentSettings::storedValue(int scope, const QString &key,
                                         const QString &defaultText) const
{
    // Scope 0 is the first store; every other number means the second, which keeps the index
    // within the array.
    const int index = scope == 0 ? 0 : 1;
    if (m_stores[index])
        return m_stores[index]->value(key, defaultText);
    const auto &store = m_memoryStores[index];
    // Looked up by iterator so that a stored empty text is returned as it is, and only an absent
    // key gives the default.
    const auto it = store.constFind(key);
    return it == store.cend() ? defaultText : it.value();
}

void EnvironmentSettings::setStoredValue(int scope, const QString &key, const QString &text)
{
    const int index = scope == 0 ? 0 : 1;
    if (m_stores[index])
        m_stores[index]->setValue(key, text);
    else
        m_memoryStores[index].insert(key, text);
}

void EnvironmentSettings::removeStoredValue(int scope, const QString &key)
{
    const int index = scope == 0 ? 0 : 1;
    if (m_stores[index])
        m_stores[index]->remove(key);
    else
        m_memoryStores[index].remove(key);
}

PropertyValue *environmentOption(EnvironmentPropertyValue *EnvironmentSettings::*member)
{
    return environmentSettings ? environmentSettings->*member : nullptr;
}

// Tries the readings in a fixed order, the decimal one first. With the choices "10" and "20", the
// text "20" gives 20 and not its index 1; with "Low" and "High", "High" is no number and gives
// index 1.
int optionNumber(const PropertyValue *option, int defaultValue)
{
    if (!option)
        return defaultValue;
    QString text = option->value();
    // An empty text stands for the property class's default, which then goes through the same
    // readings.
    if (text.isEmpty() && option->propertyClass())
        text = option->propertyClass()->defaultValue();
    bool ok = false;
    const int number = text.toInt(&ok);
    if (ok)
        return number;
    if (option->propertyClass()) {
        // The choice must match exactly, including case, unlike the yes and no words below.
        const int index = int(option->propertyClass()->enumerates().indexOf(text));
        if (index >= 0)
            return index;
    }
    if (text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return 1;
    if (text.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return 0;
    return defaultValue;
}

bool optionFlag(const PropertyValue *option, bool defaultValue)
{
    // Any nonzero number counts as set, so a choice at index 2 reads as true.
    return optionNumber(option, defaultValue ? 1 : 0) != 0;
}

void setOptionText(PropertyValue *option, const QString &text)
{
    if (option)
        option->setValue(text);
}

namespace {

QString userSettingKey(const QString &name)
{
    return QStringLiteral("UserSettings/") + name;
}

} // namespace

QString EnvironmentSettings::userSetting(const QString &name) const
{
    return storedValue(0, userSettingKey(name), QString());
}

void EnvironmentSettings::setUserSetting(const QString &name, const QString &value)
{
    setStoredValue(0, userSettingKey(name), value);
    // Sent after the store is written, so a slot that reads the setting back gets the new text. It
    // is sent even when the text did not change.
    emit userSettingChanged(name, value);
}

void EnvironmentSettings::removeUserSetting(const QString &name)
{
    removeStoredValue(0, userSettingKey(name));
}
