// The environment of the find tests: the real environment settings over two
// real settings files in a temporary folder, with the find commands' options
// made as a host makes them and installed in their roles. Include only from
// suites that link the GUI level.
#pragma once

#include "foundation/path.h"
#include "foundation/xml/settingsfile.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QTemporaryDir>

#include <memory>

namespace testsupport {

// An option with its class: a Boolean one, or one of the given type (text
// for the histories).
struct TestOption
{
    // A bool second argument picks this constructor by exact match, while an int goes to the one
    // below and is taken as a type. So a literal 0 in place of false would not make its default
    // "no" here. For the name "Find/Greedy" the fifth argument becomes "About Find/Greedy".
    TestOption(const QString &name, bool defaultYes)
        : cls(name, QStringLiteral("Find"), QString(), QString(), QStringLiteral("About ") + name,
              PropertyClass::BooleanDefault(defaultYes), 0)
        , value(&cls, 1)
    {
    }
    // Explicit because the type has a default: without it a bare QString would convert to an
    // option silently. The default value passed is empty.
    explicit TestOption(const QString &name, int type = PropertyClass::Text)
        : cls(name, QStringLiteral("Find"), QString(), QString(), QStringLiteral("About ") + name,
              QString(), type)
        , value(&cls, 1)
    {
    }
    // Must stay declared before value, whose constructor takes this member's address: members are
    // built in the order declared and destroyed in reverse.
    PropertyClass cls;
    EnvironmentPropertyValue value;
};

// Owns all that settings points to, so a test must keep the object alive for as long as anything
// uses settings. Each instance has its own temporary folder, so tests do not see each other's
// stored options.
class FindOptions
{
public:
    FindOptions()
    {
        first = std::make_unique<SettingsFile>(Path(dir.filePath(QStringLiteral("first.xml"))));
        second = std::make_unique<SettingsFile>(Path(dir.filePath(QStringLiteral("second.xml"))));
        // Only raw pointers are handed over here; first and second keep the ownership.
        settings.setStores(first.get(), second.get());
        settings.findHistory = &findHistory.value;
        settings.replaceHistory = &replaceHistory.value;
        settings.findMatchCase = &matchCase.value;
        settings.findWholeWord = &wholeWord.value;
        settings.findRegularExpression = &regularExpression.value;
        settings.findGreedy = &greedy.value;
        settings.findOptionsRevealed = &revealed.value;
        // The find in files options are separate objects from those above, so match case, for one,
        // can differ between the two searches.
        settings.findInFilesHistory = &filesHistory.value;
        settings.findInFilesReplaceHistory = &filesReplaceHistory.value;
        settings.findInFilesMatchCase = &filesMatchCase.value;
        settings.findInFilesWholeWord = &filesWholeWord.value;
        settings.findInFilesRegularExpression = &filesRegularExpression.value;
        settings.findInFilesDependencies = &filesDependencies.value;
        settings.findInFilesFolderHistory = &filesFolderHistory.value;
        settings.findInFilesLookIn = &filesLookIn.value;
        settings.findInFilesFileTypes = &filesFileTypes.value;
        settings.findInFilesExcludePatterns = &filesExcludePatterns.value;
        settings.findInFilesFlatList = &filesFlatList.value;
        settings.findInFilesCollapseGroups = &filesCollapseGroups.value;
    }
    // Runs before any member is destroyed, so the stores are detached while both files' objects
    // still exist.
    ~FindOptions() { settings.setStores(nullptr, nullptr); }

    // Declared first, so the folder is removed last, after the two settings file objects in it are
    // gone.
    QTemporaryDir dir;
    std::unique_ptr<SettingsFile> first, second;
    EnvironmentSettings settings;
    TestOption findHistory{QStringLiteral("Find/History")};
    TestOption replaceHistory{QStringLiteral("Find/Replace History")};
    TestOption matchCase{QStringLiteral("Find/Match Case"), false};
    TestOption wholeWord{QStringLiteral("Find/Whole Word"), false};
    TestOption regularExpression{QStringLiteral("Find/Regular Expression"), false};
    TestOption greedy{QStringLiteral("Find/Greedy"), false};
    // The one Boolean option here that starts as true.
    TestOption revealed{QStringLiteral("Find/Options Revealed"), true};
    TestOption filesHistory{QStringLiteral("Find In Files/History")};
    TestOption filesReplaceHistory{QStringLiteral("Find In Files/Replace History")};
    TestOption filesMatchCase{QStringLiteral("Find In Files/Match Case"), false};
    TestOption filesWholeWord{QStringLiteral("Find In Files/Whole Word"), false};
    TestOption filesRegularExpression{QStringLiteral("Find In Files/Regular Expression"), false};
    TestOption filesDependencies{QStringLiteral("Find In Files/Dependencies"), false};
    TestOption filesFolderHistory{QStringLiteral("Find In Files/Folder History")};
    TestOption filesLookIn{QStringLiteral("Find In Files/Look In")};
    TestOption filesFileTypes{QStringLiteral("Find In Files/File Types")};
    TestOption filesExcludePatterns{QStringLiteral("Find In Files/Exclude Patterns")};
    TestOption filesFlatList{QStringLiteral("Find In Files/Flat List"), false};
    TestOption filesCollapseGroups{QStringLiteral("Find In Files/Collapse Groups"), false};
};

} // namespace testsupport
