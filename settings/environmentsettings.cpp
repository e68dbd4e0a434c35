/*
 * Indexes the environment options by page, by name and by object, and routes their texts to one of
 * two settings files, or to a memory map where a scope has no file. Options register themselves
 * when built and leave the indexes when destroyed. Each option caches the text it read, so code
 * that changes the stores behind it must make it forget that text. The functions further down turn
 * option texts into numbers and flags, keep user settings as "name=value" entries of a single
 * option, and collect the search parameters.
 */
#include "settings/environmentsettings.h"

#include "foundation/damagedfile.h"
#include "foundation/debugprint.h"
#include "foundation/savefile.h"
#include "foundation/findparameters.h"
#include "foundation/xml/settingsfile.h"

#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QRegularExpression>

EnvironmentSettings *environmentSettings = nullptr;

EnvironmentSettings::EnvironmentSettings(QObject *parent)
    : QObject(parent)
{
    // Only the first instance becomes the global one; a further instance leaves the pointer alone.
    if (!environmentSettings)
        environmentSettings = this;
}

EnvironmentSettings::~EnvironmentSettings()
{
    // Destroyed while the global pointer is still set, because the option's destructor uses it to
    // leave the indexes, which must still exist then. Its class is also still alive, and removal
    // reads the name from it.
    m_ownUserSettings.reset();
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
    std::unique_ptr<PropertyValueList> &list = m_pageLists[page];
    // A page's list is made when its first option arrives.
    if (!list)
        list = std::make_unique<PropertyValueList>();
    list->appendUnique(value);
    // A later option of the same name takes over the name index; removePropertyValue allows for
    // that.
    m_options.insert(value->propertyClass()->name(), value);
    // Replaces the empty page that trackOption recorded, so that removal knows which list to
    // search.
    m_liveOptions.insert(value, page);
}

// Finds only options that were put on a page; for any other name the result is null.
PropertyValue *EnvironmentSettings::option(const QString &name) const
{
    return m_options.value(name);
}

QList<EnvironmentPropertyValue *> EnvironmentSettings::pageOptions(const QString &page) const
{
    QList<EnvironmentPropertyValue *> result;
    // Looked up with find, so asking for an unknown page gives an empty list and creates no entry.
    const auto it = m_pageLists.find(page);
    if (it != m_pageLists.end()) {
        // Only environment options are ever listed here.
        for (PropertyValue *value : std::as_const(*it->second))
            result.append(static_cast<EnvironmentPropertyValue *>(value));
    }
    return result;
}

// Changes no text and emits no signal: each option listed by name reads its store again when its
// value is next asked for.
void EnvironmentSettings::forgetCachedValues()
{
    for (EnvironmentPropertyValue *value : std::as_const(m_options))
        value->forgetCachedValue();
}

void EnvironmentSettings::restoreDefaults()
{
    if (m_stores[1])
        m_stores[1]->resetToDefaults();
    // One store serving both scopes is reset once: a second reset would
    // replace the backup just made by nothing.
    if (m_stores[0] && m_stores[0] != m_stores[1])
        m_stores[0]->resetToDefaults();
    for (auto &store : m_memoryStores)
        store.clear();
    // Geometry, column widths and the like are never registered, yet they
    // must not keep showing what the files no longer hold.
    for (auto it = m_liveOptions.cbegin(); it != m_liveOptions.cend(); ++it)
        it.key()->forgetCachedValue();
}

void EnvironmentSettings::removeMatching(const QString &pattern)
{
    if (m_stores[1])
        m_stores[1]->removeMatching(pattern);
    if (m_stores[0] && m_stores[0] != m_stores[1])
        m_stores[0]->removeMatching(pattern);
    // The memory maps need the wildcard as a regular expression: "*" stands for any run of
    // characters, "?" for exactly one, and the rest is taken literally. The pattern must cover the
    // whole key, so "Find?*" matches "FindAll" but neither "Find" nor "MyFindAll".
    QString expression;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*'))
            expression += QLatin1String(".*");
        else if (c == QLatin1Char('?'))
            expression += QLatin1Char('.');
        else
            expression += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression rx(QRegularExpression::anchoredPattern(expression));
    for (auto &store : m_memoryStores)
        store.removeIf([&rx](const auto &entry) { return rx.match(entry.key()).hasMatch(); });
    for (auto it = m_liveOptions.cbegin(); it != m_liveOptions.cend(); ++it)
        it.key()->forgetCachedValue();
}

bool EnvironmentSettings::saveStore(SettingsFile *store, bool *merged)
{
    // The result of save tells whether the file had changed on disk, not whether writing worked;
    // that is read from isDirty below.
    const bool changedOnDisk = store->save();
    if (merged)
        *merged = changedOnDisk;
    const QString path = store->path().toString();
    if (!store->isDirty()) {
        // Forgetting the reported error lets the same failure be told again if it returns after a
        // successful save.
        m_toldSaveErrors.remove(path);
        return true;
    }
    debugPrintf("error", 0x1, "Could not save the settings file %s", qPrintable(path));
    // Told once per failure: every later save tries again, and a user told
    // at each would learn nothing new.
    const QString text = QTx::cannotWriteText(path, store->errorString());
    // Compared by text for each path, so a different error on the same file is still told.
    if (m_toldSaveErrors.value(path) != text) {
        m_toldSaveErrors.insert(path, text);
        QTx::tellUser(tr("Cannot save settings"),
                      text + QLatin1Char(' ')
                          + tr("The changed settings are kept while the program runs and "
                               "saved as soon as the file can be written."));
    }
    return false;
}

bool EnvironmentSettings::saveSettings()
{
    // With saving switched off nothing is written, and the caller is told of success.
    if (!savingEnabled)
        return true;
    bool saved = true;
    if (m_stores[1]) {
        bool merged = false;
        saved = saveStore(m_stores[1], &merged);
        // Changes merged in from the file make the cached texts stale.
        if (merged)
            forgetCachedValues();
    }
    // The call stands before "&& saved" so that this store is written even when the other one
    // failed.
    if (m_stores[0] && m_stores[0] != m_stores[1])
        saved = saveStore(m_stores[0], nullptr) && saved;
    return saved;
}

void EnvironmentSettings::trackOption(EnvironmentPropertyValue *value)
{
    // An option already known keeps its page; inserting again would replace it with an empty one.
    if (!m_liveOptions.contains(value))
        m_liveOptions.insert(value, QString());
}

void EnvironmentSettings::removePropertyValue(EnvironmentPropertyValue *value)
{
    // The host keeps its options for the whole run; this only keeps the
    // indexes from pointing at an option that a test or a window destroyed.
    const QString listedOn = m_liveOptions.take(value);
    const PropertyClass *cls = value->propertyClass();
    // An option without a class was refused by addPropertyValue, so it is in neither of the other
    // indexes.
    if (!cls)
        return;
    const auto page = m_pageLists.find(listedOn);
    if (page != m_pageLists.end())
        page->second->removeAll(value);
    const auto named = m_options.find(cls->name());
    // The name may by now belong to a newer option. If two options share a name and the older is
    // destroyed, the newer must remain findable.
    if (named != m_options.end() && named.value() == value)
        m_options.erase(named);
}

void EnvironmentSettings::setStores(SettingsFile *first, SettingsFile *second)
{
    // Both scopes may share one file, which is why saving and resetting compare the pointers. A
    // null pointer sends that scope to its memory map.
    m_stores = { first, second };
    forgetCachedValues();
}

QString EnvironmentSettings::storedValue(int scope, const QString &key,
                                         const QString &defaultText) const
{
    // Scope 0 selects the first store and any other number the second, which keeps the index
    // within the array.
    const int index = scope == 0 ? 0 : 1;
    if (m_stores[index])
        return m_stores[index]->value(key, defaultText);
    const auto &store = m_memoryStores[index];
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

// After removal storedValue returns the caller's default text, which is how an option set back to
// its default is represented.
void EnvironmentSettings::removeStoredValue(int scope, const QString &key)
{
    const int index = scope == 0 ? 0 : 1;
    if (m_stores[index])
        m_stores[index]->remove(key);
    else
        m_memoryStores[index].remove(key);
}

// Takes a pointer to member so that callers can name an option without first checking that the
// settings exist. The null result is accepted by the functions below.
PropertyValue *environmentOption(EnvironmentPropertyValue *EnvironmentSettings::*member)
{
    return environmentSettings ? environmentSettings->*member : nullptr;
}

// Tries the readings in a fixed order: a whole number, the position among the class's enumerates,
// then yes, true, no or false in any case. With enumerates "4" and "8" the text "8" gives 8, not
// position 1; with "None", "Block" and "Smart" the text "Smart" gives 2. Text that fits nothing
// gives defaultValue.
int optionNumber(const PropertyValue *option, int defaultValue)
{
    if (!option)
        return defaultValue;
    QString text = option->value();
    // An empty text is read as the class's default, which then goes through the same steps.
    if (text.isEmpty() && option->propertyClass())
        text = option->propertyClass()->defaultValue();
    bool ok = false;
    const int number = text.toInt(&ok);
    if (ok)
        return number;
    if (option->propertyClass()) {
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
    // Any number but 0 counts as true, negative ones included, and so does any enumerate after the
    // first. The default passes through as 1 or 0 and comes back unchanged.
    return optionNumber(option, defaultValue ? 1 : 0) != 0;
}

QString optionName(const PropertyValue *option)
{
    return option && option->propertyClass() ? option->propertyClass()->name() : QString();
}

void setOptionText(PropertyValue *option, const QString &text)
{
    if (option)
        option->setValue(text);
}

namespace {

bool isUserSettingName(const QString &name)
{
    // A name ends at its first "=": one holding "=" would read and write
    // another name's entry.
    if (!name.contains(QLatin1Char('=')))
        return true;
    debugPrintf("error", 0x1, "Refused the user setting name %s", qPrintable(name));
    return false;
}

qsizetype findUserSetting(const QStringList &entries, const QString &name)
{
    // The "=" belongs to the prefix, so looking for "Tab" does not stop at "TabSize=4". The first
    // match wins.
    const QString prefix = name + QLatin1Char('=');
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).startsWith(prefix))
            return i;
    }
    return -1;
}

QString firstEntry(const EnvironmentPropertyValue *history, bool keepEmpty)
{
    if (!history)
        return {};
    const QStringList entries = history->toStringList(keepEmpty);
    return entries.isEmpty() ? QString() : entries.first();
}

// Gives the flag's bit or 0, so the results can be joined with "|"; a missing option counts as
// off.
int flagOf(const EnvironmentPropertyValue *option, int flag)
{
    return option && option->toBool() ? flag : 0;
}

} // namespace

// Prefers the registered option and otherwise builds a private one on first use, even from a const
// reader. The class is made first because the option keeps a pointer to it.
EnvironmentPropertyValue *EnvironmentSettings::userSettingsOption() const
{
    if (userSettings)
        return userSettings;
    if (!m_ownUserSettings) {
        auto *self = const_cast<EnvironmentSettings *>(this);
        self->m_ownUserSettingsClass = std::make_unique<PropertyClass>(
            QStringLiteral("Environment/User Settings"), QStringLiteral("(Internal)"), QString(),
            QString(), QString(), QString(), PropertyClass::Text);
        self->m_ownUserSettings =
            std::make_unique<EnvironmentPropertyValue>(self->m_ownUserSettingsClass.get(), 1);
    }
    return m_ownUserSettings.get();
}

QString EnvironmentSettings::userSetting(const QString &name) const
{
    if (name.contains(QLatin1Char('=')))
        return {};
    const QStringList entries = userSettingsOption()->toStringList();
    const qsizetype index = findUserSetting(entries, name);
    // Skips the name and its "=": for "Path" and the entry "Path=a=b" the text from position 5 is
    // "a=b". A value may therefore hold "=", though a name may not. An unknown name and an empty
    // value both give an empty text.
    return index < 0 ? QString() : entries.at(index).mid(name.size() + 1);
}

void EnvironmentSettings::setUserSetting(const QString &name, const QString &value)
{
    if (!isUserSettingName(name))
        return;
    EnvironmentPropertyValue *option = userSettingsOption();
    QStringList entries = option->toStringList();
    const QString entry = name + QLatin1Char('=') + value;
    const qsizetype index = findUserSetting(entries, name);
    if (index >= 0) {
        // An unchanged entry is neither written nor announced.
        if (entries.at(index) == entry)
            return;
        entries[index] = entry;
    } else {
        entries.append(entry);
    }
    option->setValue(entries);
    // Emitted after the list is stored, so a receiver that reads the setting gets the new value.
    emit userSettingChanged(name, value);
}

void EnvironmentSettings::removeUserSetting(const QString &name)
{
    if (!isUserSettingName(name))
        return;
    EnvironmentPropertyValue *option = userSettingsOption();
    QStringList entries = option->toStringList();
    const qsizetype index = findUserSetting(entries, name);
    // One removal is enough for entries made by setUserSetting, which replaces a name's entry
    // instead of adding a second.
    if (index >= 0)
        entries.removeAt(index);
    option->setValue(entries);
}

void EnvironmentSettings::findOptions(FindParameters &parameters) const
{
    // Starts from fresh parameters, so nothing from an earlier search stays in the caller's
    // object.
    parameters = FindParameters();
    parameters.findText = firstEntry(findHistory, false);
    // Empty entries are asked for here but not for the search text, since replacing with nothing
    // is a valid request.
    parameters.replaceText = firstEntry(replaceHistory, true);
    parameters.flags = flagOf(findMatchCase, FindParameters::MatchCase)
        | flagOf(findWholeWord, FindParameters::WholeWord)
        | flagOf(findRegularExpression, FindParameters::RegularExpression)
        | flagOf(findGreedy, FindParameters::Greedy);
}

void EnvironmentSettings::findInFilesOptions(FindParameters &parameters) const
{
    parameters = FindParameters();
    parameters.findText = firstEntry(findInFilesHistory, false);
    parameters.replaceText = firstEntry(findInFilesReplaceHistory, true);
    // The greedy option is shared with findOptions; the other flags have their own options for
    // searches in files.
    parameters.flags = flagOf(findInFilesMatchCase, FindParameters::MatchCase)
        | flagOf(findInFilesWholeWord, FindParameters::WholeWord)
        | flagOf(findInFilesRegularExpression, FindParameters::RegularExpression)
        | flagOf(findGreedy, FindParameters::Greedy)
        | flagOf(findInFilesDependencies, FindParameters::IncludeDependencies);
}
