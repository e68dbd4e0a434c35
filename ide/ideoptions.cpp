/*
 * Gives environment options as value objects looked up by key. The public functions only supply a
 * key, descriptive texts, a default and a type; one shared helper asks the environment settings
 * first and falls back to a process-wide table. The settings are asked again on every call, so an
 * option registered later takes the place of the fallback, whose value is not carried over.
 * Callers borrow the pointer and must not delete it.
 */
#include "ide/ideoptions.h"

#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <map>
#include <memory>

namespace {

// Members are destroyed in reverse order, so the value goes before the class it was built on; keep
// the class first.
struct OwnOption
{
    std::unique_ptr<PropertyClass> optionClass;
    std::unique_ptr<EnvironmentPropertyValue> value;
};

EnvironmentPropertyValue *option(const char *key, const char *group, const char *name,
                                 const char *help, const char *defaultText, int type)
{
    const QString fullKey = QString::fromLatin1(key);
    // A registered option that is not an EnvironmentPropertyValue fails the cast and counts as
    // absent.
    if (environmentSettings)
        if (auto *registered =
                    dynamic_cast<EnvironmentPropertyValue *>(environmentSettings->option(fullKey)))
            return registered;
    // Map nodes stay in place as entries are added, so pointers returned earlier remain valid.
    static std::map<QString, OwnOption> own;
    OwnOption &entry = own[fullKey];
    // A new key gets an empty entry, so a null value marks first use; afterwards the default
    // passed in is ignored.
    if (!entry.value) {
        entry.optionClass = std::make_unique<PropertyClass>(
                fullKey, EnvironmentSettings::environmentPageName(), QString::fromLatin1(group),
                QString::fromLatin1(name), QString::fromLatin1(help),
                QString::fromLatin1(defaultText), type);
        entry.value = std::make_unique<EnvironmentPropertyValue>(entry.optionClass.get(), 0);
    }
    return entry.value.get();
}

} // namespace

namespace IdeOptions {

EnvironmentPropertyValue *externalWebBrowser()
{
    return option("Environment/Web Browser/External Web Browser", "Web Browser Options",
                  "External Web Browser",
                  "The command that shows web pages outside the IDE; empty: the desktop's "
                  "web browser.",
                  "", PropertyClass::Text);
}

EnvironmentPropertyValue *fixmeTags()
{
    return option("Environment/Find/Fixme Tags", "Find", "Fixme Tags",
                  "The comment tags Find Fixme Tags looks for, separated by ';'.",
                  "FIXME;TODO;XXX", PropertyClass::Text);
}

EnvironmentPropertyValue *attentionTags()
{
    return option("Environment/Find/Attention Tags", "Find", "Attention Tags",
                  "The comment tags Find Attention Tags looks for, separated by ';'.",
                  "NOTE;HACK;WARNING;ATTENTION", PropertyClass::Text);
}

EnvironmentPropertyValue *lintTags()
{
    return option("Environment/Find/Lint Tags", "Find", "Lint Tags",
                  "The comment tags Find Lint Tags looks for, separated by ';'.",
                  "lint;NOLINT;NOSONAR", PropertyClass::Text);
}

EnvironmentPropertyValue *checkPackageDependencies()
{
    // The default is given as text even for a Boolean; IdeWindow reads the value with toBool().
    return option("Environment/Packages/Check Package Dependencies", "Packages",
                  "Check Package Dependencies",
                  "Whether opening a solution offers the packages it needs that are not "
                  "installed.",
                  "Yes", PropertyClass::Boolean);
}

EnvironmentPropertyValue *dataTips()
{
    return option("Environment/Debugger/Data Tips", "Debugger", "Data Tips",
                  "Whether resting the mouse over an expression in a code editor shows its "
                  "value while the target is stopped.",
                  "Yes", PropertyClass::Boolean);
}

EnvironmentPropertyValue *checkForUpdates()
{
    return option("Environment/Updates/Check for Updates", "Updates", "Check for Updates",
                  "Whether the IDE looks for a newer release of itself and shows it on the "
                  "dashboard.",
                  "Yes", PropertyClass::Boolean);
}

} // namespace IdeOptions
