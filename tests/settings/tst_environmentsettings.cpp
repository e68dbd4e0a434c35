/*
 * Exercises environment settings against two real files in a temporary directory. Options reach
 * the settings under test without being handed it; scope 0 values end up in the first file and
 * scope 1 values in the second. A typical test sets values, calls saveSettings(), then looks at
 * the files, often through a fresh SettingsFile so that cached state cannot hide a mistake. Two
 * tests start this executable again as a child process, which plays another instance or a reader
 * of the shared file. The settings hold plain pointers to stores and options that the tests own,
 * so these must be detached before they go out of scope.
 */
#include "settings/environmentsettings.h"

#include "../foundation/childrole.h"
#include "common/debugprintcapture.h"
#include "foundation/damagedfile.h"
#include "foundation/findparameters.h"
#include "foundation/xml/macroexpander.h"
#include "foundation/xml/settingsfile.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The frame of a complete settings file. The read loop takes a file that lacks either end for a
// partial one, and the restore test compares whole files built from these texts.
const QByteArray FileHeader = "<!DOCTYPE Tamsolin_Settings_File>\n<settings>\n";
const QByteArray FileFooter = "</settings>\n";

// A file that cannot be opened reads as an empty array, so callers can't tell it from an empty
// file. The read loop makes use of this: a missing file fails its header check.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An option together with its class, as the host makes them.
struct Option
{
    // A text option. The scope picks the file: 0 is stored in the first and 1, the default, in the
    // second.
    Option(const QString &name, const QString &page, const QString &defaultText = QString(),
           int scope = 1)
        : cls(name, page, QString(), QString(), QString(), defaultText, PropertyClass::Text)
        , value(&cls, scope)
    {
    }
    // A Boolean option on the Find page. In a call with two arguments the page of the other
    // constructor must be a QString, since a bare string literal would convert to bool and land
    // here.
    Option(const QString &name, bool defaultYes)
        : cls(name, QStringLiteral("Find"), QString(), QString(), QString(),
              PropertyClass::BooleanDefault(defaultYes), 0)
        , value(&cls, 1)
    {
    }
    // Must stay ahead of value, whose constructor takes its address: members are built in the
    // order of declaration and destroyed in reverse, so the class outlives the value.
    PropertyClass cls;
    EnvironmentPropertyValue value;
};

// Environment settings over two real settings files in a temp dir.
class EnvironmentSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The fixture keeps ownership of both stores and lends the settings raw pointers. Neither
        // file exists yet; a test that needs one on disk has to save first.
        first = std::make_unique<SettingsFile>(Path(firstPath()));
        second = std::make_unique<SettingsFile>(Path(secondPath()));
        settings.setStores(first.get(), second.get());
    }
    // The stores are declared after settings and so are destroyed before it. Detaching them here
    // keeps the settings from holding dangling pointers during its own destruction.
    void TearDown() override { settings.setStores(nullptr, nullptr); }

    QString firstPath() const { return dir.filePath(QStringLiteral("first.xml")); }
    QString secondPath() const { return dir.filePath(QStringLiteral("second.xml")); }

    // Declared first so that the directory is removed last, after the settings and both stores are
    // gone.
    QTemporaryDir dir;
    EnvironmentSettings settings;
    std::unique_ptr<SettingsFile> first, second;
};

// Waits up to five minutes for a child and checks that it really ran its test. A failed ASSERT
// here leaves just this function; the calling test goes on, already marked as failed.
void runChild(QProcess &child)
{
    ASSERT_TRUE(child.waitForFinished(300000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    const QByteArray out = child.readAllStandardOutput();
    ASSERT_EQ(child.exitCode(), 0) << out.constData();
    // The exit code alone proves little: GoogleTest also exits with 0 when the test was skipped or
    // the filter matched nothing. Both would print a count of 0 passed tests.
    ASSERT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
}

} // namespace

// Child role: another running instance changing keys of the shared file.
TEST(EnvironmentSettingsChild, ChangeKeys)
{
    // In an ordinary run of the whole suite no role is set to this name, so the test steps aside.
    // It does its work when started through childrole::start.
    if (childrole::role() != QLatin1String("change-keys"))
        GTEST_SKIP() << "runs only as a child process";
    SettingsFile store(childrole::argument(0));
    ASSERT_TRUE(store.reload());
    // Argument 0 is the file and the rest are key and value pairs, so the loop steps by two and
    // ends at the first empty key. With two pairs it handles indices 1 and 3 and stops at 5. An
    // empty key would cut the list short.
    for (int i = 1; !childrole::argument(i).isEmpty(); i += 2)
        store.setValue(childrole::argument(i), childrole::argument(i + 1));
    store.save();
    // The result of save() is not looked at; a store that is no longer dirty shows that the
    // changes were written.
    ASSERT_FALSE(store.isDirty());
}

// Child role: reads the file over and over without taking the lock, as an
// editor or a backup tool would, until told to stop.
TEST(EnvironmentSettingsChild, ReadLoop)
{
    if (childrole::role() != QLatin1String("read-loop"))
        GTEST_SKIP() << "runs only as a child process";
    const QString path = childrole::argument(0);
    const QString stop = childrole::argument(1);
    // The parent starts its saves once it sees this line. Output to a pipe is buffered, so without
    // the flush the word could stay in the child while the parent waits for it.
    printf("ready\n");
    fflush(stdout);
    int reads = 0;
    for (;;) {
        // Looked up before the read, not after, so one more full read follows the moment the stop
        // file is seen. It also means at least one read takes place even if the file is there from
        // the start.
        const bool last = QFileInfo::exists(stop);
        const QByteArray bytes = readAll(path);
        // Catches a file that is missing, cut short or half written. The failure ends the child
        // with a nonzero exit code, which the parent checks.
        ASSERT_TRUE(bytes.startsWith(FileHeader) && bytes.endsWith(FileFooter))
                << "read " << reads << ": " << bytes.constData();
        ++reads;
        if (last)
            break;
    }
}

// Three keys take different paths: ours is changed here, theirs by the child, and geometry by
// both. The second save must pick up the child's text for theirs, replacing the cached "d", while
// geometry, which has no page, keeps the text set here.
TEST_F(EnvironmentSettingsTest, SaveMergesAnotherInstancesChanges)
{
    Option ours(QStringLiteral("Environment/Editor/Ours"), QStringLiteral("Editor"), "d");
    Option theirs(QStringLiteral("Environment/Editor/Theirs"), QStringLiteral("Editor"), "d");
    Option geometry(QStringLiteral("Environment/Find/Geometry"), QString(), "d");
    ours.value.setValue("ours 1");
    geometry.value.setValue("1,2,3,4");
    EXPECT_EQ(theirs.value.value(), "d"); // cached before the other instance writes
    ASSERT_TRUE(settings.saveSettings());

    QProcess child;
    childrole::start(child, QStringLiteral("EnvironmentSettingsChild.ChangeKeys"),
                     QStringLiteral("change-keys"),
                     { secondPath(), QStringLiteral("Environment/Editor/Theirs"),
                       QStringLiteral("theirs"), QStringLiteral("Environment/Find/Geometry"),
                       QStringLiteral("9,9,9,9") });
    // The child has to be finished before the next save, otherwise there might be nothing from it
    // to merge yet.
    runChild(child);

    ours.value.setValue("ours 2");
    ASSERT_TRUE(settings.saveSettings());
    EXPECT_EQ(ours.value.value(), "ours 2");
    EXPECT_EQ(theirs.value.value(), "theirs");
    EXPECT_EQ(geometry.value.value(), "1,2,3,4"); // never registered: keeps its text

    // A separate store shows what is on disk, independent of what the fixture's store holds in
    // memory.
    SettingsFile reread{ Path(secondPath()) };
    ASSERT_TRUE(reread.reload());
    EXPECT_EQ(reread.value("Environment/Editor/Ours"), "ours 2");
    EXPECT_EQ(reread.value("Environment/Editor/Theirs"), "theirs");
}

// Saves 500 times while a child reads the same file without a lock. It passes if no read saw a
// missing or partial file, so a save must replace the file in one step.
TEST_F(EnvironmentSettingsTest, ReaderSeesWholeFilesWhileSaving)
{
    Option option(QStringLiteral("Environment/Editor/Counter"), QStringLiteral("Editor"));
    option.value.setValue("start");
    // The file must exist before the child starts, because the child treats a missing file as a
    // failure.
    ASSERT_TRUE(settings.saveSettings());
    ASSERT_TRUE(QFileInfo::exists(secondPath()));

    const QString stop = dir.filePath(QStringLiteral("stop"));
    QProcess child;
    childrole::start(child, QStringLiteral("EnvironmentSettingsChild.ReadLoop"),
                     QStringLiteral("read-loop"), { secondPath(), stop });
    QByteArray out;
    // The child's test banner arrives on the same stream and the word may come in pieces, so
    // output is collected until the whole line is there. The wait also fails if the child ends
    // early.
    while (!out.contains("ready\n")) {
        ASSERT_TRUE(child.waitForReadyRead(300000)) << out.constData();
        out += child.readAllStandardOutput();
    }
    // Each round sets a different number, from 0 to 499, so that each save has a change to write.
    for (int i = 0; i < 500; ++i) {
        option.value.setValue(QString::number(i));
        ASSERT_TRUE(settings.saveSettings());
    }
    // Creating this empty file tells the child to stop. The temporary QFile closes it at the end
    // of the statement.
    QFile(stop).open(QIODevice::WriteOnly);
    ASSERT_TRUE(child.waitForFinished(300000));
    // Appended to what was read earlier, so that a failure message shows the child's complete
    // output.
    out += child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
    EXPECT_EQ(second->value("Environment/Editor/Counter"), "499");
}

// With saving switched off, saveSettings() reports success but touches neither file. The changes
// stay in the stores, which remain dirty.
TEST_F(EnvironmentSettingsTest, DisabledSavingLeavesBothFilesAlone)
{
    Option one(QStringLiteral("Environment/Editor/One"), QStringLiteral("Editor"), {}, 0);
    Option two(QStringLiteral("Environment/Editor/Two"), QStringLiteral("Editor"), {}, 1);
    one.value.setValue("a");
    two.value.setValue("b");
    ASSERT_TRUE(settings.saveSettings());
    const QByteArray firstBytes = readAll(firstPath());
    const QByteArray secondBytes = readAll(secondPath());
    // The stamps add to the byte comparison: a file rewritten with the same contents would have
    // equal bytes but could still differ in its stamp.
    const auto firstStamp = SettingsFile::stampOf(firstPath());
    const auto secondStamp = SettingsFile::stampOf(secondPath());
    ASSERT_TRUE(firstStamp.exists && secondStamp.exists);

    one.value.setValue("changed a");
    two.value.setValue("changed b");
    settings.savingEnabled = false;
    EXPECT_TRUE(settings.saveSettings());
    EXPECT_EQ(readAll(firstPath()), firstBytes);
    EXPECT_EQ(readAll(secondPath()), secondBytes);
    EXPECT_TRUE(SettingsFile::stampOf(firstPath()) == firstStamp);
    EXPECT_TRUE(SettingsFile::stampOf(secondPath()) == secondStamp);
    EXPECT_TRUE(first->isDirty());
    EXPECT_TRUE(second->isDirty());
}

// Covers an option on a page, one on the "(Internal)" page and one without a page. Restoring must
// reset all three, although the last two are not listed on a page.
TEST_F(EnvironmentSettingsTest, RestoreDefaultsResetsRegisteredAndUnregisteredOptions)
{
    Option registered(QStringLiteral("Environment/Editor/Tabs"), QStringLiteral("Editor"), "4", 0);
    Option internal(QStringLiteral("Environment/Find/Headers/List"),
                    QStringLiteral("(Internal)"), "10,20");
    Option pageless(QStringLiteral("Environment/Find/Geometry"), QString(), "0,0,1,1");
    registered.value.setValue("8");
    internal.value.setValue("30,40");
    pageless.value.setValue("5,5,5,5");
    ASSERT_TRUE(settings.saveSettings());
    const QByteArray firstBytes = readAll(firstPath());
    const QByteArray secondBytes = readAll(secondPath());

    settings.restoreDefaults();
    // Neither file is left under its own name; the old contents remain in the .bak files, byte for
    // byte.
    EXPECT_FALSE(QFileInfo::exists(firstPath()));
    EXPECT_FALSE(QFileInfo::exists(secondPath()));
    EXPECT_EQ(readAll(firstPath() + ".bak"), firstBytes);
    EXPECT_EQ(readAll(secondPath() + ".bak"), secondBytes);
    EXPECT_EQ(registered.value.value(), "4");
    EXPECT_EQ(internal.value.value(), "10,20");
    EXPECT_EQ(pageless.value.value(), "0,0,1,1");

    pageless.value.setValue("7,7,7,7");
    ASSERT_TRUE(settings.saveSettings());
    // Comparing the whole file shows that none of the old entries come back with the next save.
    // The first file is not created again, since no scope 0 value was set after the restore.
    EXPECT_EQ(readAll(secondPath()),
              FileHeader + "  <setting name=\"Environment/Find/Geometry\">7,7,7,7</setting>\n"
                      + FileFooter);
    EXPECT_FALSE(QFileInfo::exists(firstPath()));
}

// A failed save keeps its changes, reports the problem once, and succeeds when tried again after
// the cause is gone.
TEST_F(EnvironmentSettingsTest, UnwritableStoreIsNamedAndWrittenOnceFixed)
{
    // An ordinary file stands where the path needs a directory. That makes writing fail even for a
    // user whom permission bits would not stop, and gives the fixed reason "Not a directory".
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile(blocker).open(QIODevice::WriteOnly);
    const QString path = blocker + QStringLiteral("/second.xml");
    SettingsFile unwritable{ Path(path) };
    settings.setStores(first.get(), &unwritable);
    Option option(QStringLiteral("Environment/Editor/Kept"), QStringLiteral("Editor"));
    option.value.setValue("kept");

    // The user is told once, in words that name the file and the reason;
    // a second failing save tells nothing new.
    QStringList told;
    // The callback refers to the local list, so it has to be taken out again before the list goes
    // out of scope.
    QTx::setUserTeller([&told](const QString &, const QString &text) { told.append(text); });
    {
        // The block ends this capture before the later one starts, so each sees just its own part
        // of the output.
        DebugPrintCapture capture(DebugPrint::Errors);
        EXPECT_FALSE(settings.saveSettings());
        const QByteArray out = capture.output();
        // One line that contains the path once: the error is neither repeated nor spread over
        // several lines.
        EXPECT_EQ(out.count(QFile::encodeName(path)), 1) << out.constData();
        EXPECT_EQ(out.count('\n'), 1) << out.constData();
    }
    // Staying dirty is what lets a later save write the value without it being set again.
    EXPECT_TRUE(unwritable.isDirty());
    EXPECT_FALSE(settings.saveSettings());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith(
            QStringLiteral("Cannot write %1: Not a directory.").arg(path)))
        << told.first().toStdString();

    // Swapping the file for a directory of the same name makes the unchanged path writable.
    ASSERT_TRUE(QFile::remove(blocker));
    ASSERT_TRUE(QDir().mkpath(blocker));
    DebugPrintCapture capture(DebugPrint::Errors);
    EXPECT_TRUE(settings.saveSettings());
    QTx::setUserTeller(nullptr);
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(capture.output().isEmpty()) << capture.output().constData();
    EXPECT_FALSE(unwritable.isDirty());
    SettingsFile reread{ Path(path) };
    ASSERT_TRUE(reread.reload());
    EXPECT_EQ(reread.value("Environment/Editor/Kept"), "kept");
    // The unwritable store is local to this test, so the settings must let go of it before it is
    // destroyed.
    settings.setStores(first.get(), second.get());
}

// User settings ------------------------------------------------------------

struct UserSettingCase
{
    // Used as the suffix of the generated test's name, so it may contain just letters, digits and
    // underscores.
    const char *name;
    QString key;
    QString value;
};

class UserSettingRoundTrip : public EnvironmentSettingsTest,
                             public ::testing::WithParamInterface<UserSettingCase>
{
};

// Stores a name and value between two neighbours, then reads all three through a newly loaded
// store. A value whose separators were not escaped would spill into the entry after it.
TEST_P(UserSettingRoundTrip, ReadsBackThroughTheFile)
{
    const UserSettingCase &c = GetParam();
    settings.setUserSetting(QStringLiteral("before"), QStringLiteral("x;y"));
    settings.setUserSetting(c.key, c.value);
    settings.setUserSetting(QStringLiteral("after"), QStringLiteral("z"));
    ASSERT_TRUE(settings.saveSettings());

    // Kept to show at the end that exchanging the stores does not change which settings object the
    // global pointer names.
    EnvironmentSettings *const old = environmentSettings;
    settings.setStores(nullptr, nullptr);
    SettingsFile reread{ Path(secondPath()) };
    ASSERT_TRUE(reread.reload());
    settings.setStores(first.get(), &reread);
    EXPECT_EQ(settings.userSetting(c.key), c.value);
    EXPECT_EQ(settings.userSetting(QStringLiteral("before")), "x;y");
    EXPECT_EQ(settings.userSetting(QStringLiteral("after")), "z");
    // Puts the fixture's stores back while the reread one still exists, since that one is
    // destroyed at the end of the test.
    settings.setStores(first.get(), second.get());
    EXPECT_EQ(environmentSettings, old);
}

// The values contain the characters that the stored form uses itself. "a;b;;c" must not break up
// into several entries, the backslash right before a semicolon must survive escaping, and "k=v"
// must be split from its name at the first equals sign. The name "befor" must not be confused with
// "before".
INSTANTIATE_TEST_SUITE_P(
        Values, UserSettingRoundTrip,
        ::testing::Values(UserSettingCase{ "semicolon", "list", "a;b;;c" },
                          UserSettingCase{ "backslash", "path", "C:\\dir\\;x" },
                          UserSettingCase{ "equals_in_value", "eq", "k=v" },
                          UserSettingCase{ "empty_value", "blank", "" },
                          UserSettingCase{ "prefix_of_another", "befor", "short" }),
        [](const auto &info) { return std::string(info.param.name); });

// A new value sends the signal and marks the store dirty; setting the same value again does
// neither. Removing a name sends no signal.
TEST_F(EnvironmentSettingsTest, UserSettingsChangeOnlyWhenTheValueDiffers)
{
    QSignalSpy spy(&settings, &EnvironmentSettings::userSettingChanged);
    settings.setUserSetting(QStringLiteral("a"), QStringLiteral("1"));
    settings.setUserSetting(QStringLiteral("ab"), QStringLiteral("2"));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1), QVariantList({ QStringLiteral("ab"), QStringLiteral("2") }));
    ASSERT_TRUE(settings.saveSettings());
    ASSERT_FALSE(second->isDirty());

    settings.setUserSetting(QStringLiteral("a"), QStringLiteral("1"));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FALSE(second->isDirty());

    // An absent name gives a null string, which is how a caller can tell that it was never set or
    // has been removed.
    EXPECT_TRUE(settings.userSetting(QStringLiteral("absent")).isNull());
    EXPECT_EQ(settings.userSetting(QStringLiteral("a")), "1");
    EXPECT_EQ(settings.userSetting(QStringLiteral("ab")), "2");
    // The name must match up to the equals sign: dropping "a" leaves "ab" in place.
    settings.removeUserSetting(QStringLiteral("a"));
    EXPECT_TRUE(settings.userSetting(QStringLiteral("a")).isNull());
    EXPECT_EQ(settings.userSetting(QStringLiteral("ab")), "2");
    EXPECT_EQ(spy.count(), 2);
}

// Entries are kept as name=value, so "a" with the value "b=c" is stored as "a=b=c". Looking for a
// name "a=b" would match the start of that entry and return "c", or remove it. Such names are
// therefore refused when setting, removing and reading.
TEST_F(EnvironmentSettingsTest, UserSettingNameWithEqualsIsRefused)
{
    settings.setUserSetting(QStringLiteral("a"), QStringLiteral("b=c"));
    ASSERT_TRUE(settings.saveSettings());
    const SettingsMap before = second->entries();
    QSignalSpy spy(&settings, &EnvironmentSettings::userSettingChanged);
    DebugPrintCapture capture(DebugPrint::Errors);

    settings.setUserSetting(QStringLiteral("a=b"), QStringLiteral("x"));
    settings.removeUserSetting(QStringLiteral("a=b"));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(second->entries(), before);
    EXPECT_FALSE(second->isDirty());
    EXPECT_TRUE(settings.userSetting(QStringLiteral("a=b")).isNull());
    EXPECT_EQ(settings.userSetting(QStringLiteral("a")), "b=c");
    EXPECT_TRUE(capture.output().contains("a=b"));
}

// With a host option attached, the entries live in its list. There the text is plain, "k=v;w"; in
// the store the semicolon gets a backslash, so the value still reads back as one entry.
TEST_F(EnvironmentSettingsTest, HostUserSettingsOptionHoldsTheEntries)
{
    Option host(QStringLiteral("Environment/User Settings"), QStringLiteral("(Internal)"));
    settings.userSettings = &host.value;
    settings.setUserSetting(QStringLiteral("k"), QStringLiteral("v;w"));
    EXPECT_EQ(host.value.toStringList(), QStringList({ QStringLiteral("k=v;w") }));
    EXPECT_EQ(second->value("Environment/User Settings"), "k=v\\;w");
    // The host option dies at the end of this test, while the settings live on until the fixture
    // is destroyed.
    settings.userSettings = nullptr;
}

// Find records -------------------------------------------------------------

struct FindFlagCase
{
    const char *name;
    // Points to the member of the settings that holds the option to switch on. The two numbers
    // after it are the flags then expected in the find record and in the find in files record.
    EnvironmentPropertyValue *EnvironmentSettings::*member;
    int findFlags;
    int findInFilesFlags;
};

class FindRecordFlags : public EnvironmentSettingsTest,
                        public ::testing::WithParamInterface<FindFlagCase>
{
};

// Attaches eight Boolean options that default to off, switches on the one under test and checks
// the flags of both records. A mixed-up member or a flag leaking into the other record shows as a
// wrong number.
TEST_P(FindRecordFlags, EachOptionSetsItsFlag)
{
    using S = EnvironmentSettings;
    const std::pair<EnvironmentPropertyValue *S::*, const char *> members[] = {
        { &S::findMatchCase, "MatchCase" },
        { &S::findWholeWord, "WholeWord" },
        { &S::findRegularExpression, "RegExp" },
        { &S::findGreedy, "Greedy" },
        { &S::findInFilesMatchCase, "FifMatchCase" },
        { &S::findInFilesWholeWord, "FifWholeWord" },
        { &S::findInFilesRegularExpression, "FifRegExp" },
        { &S::findInFilesDependencies, "FifDependencies" },
    };
    // The settings keep the addresses of the values, so the options are held by pointer: they stay
    // put when the vector grows.
    std::vector<std::unique_ptr<Option>> options;
    for (const auto &[member, name] : members) {
        options.push_back(std::make_unique<Option>(QStringLiteral("Environment/Find/") + name, false));
        settings.*member = &options.back()->value;
    }
    (settings.*GetParam().member)->setValue(true);

    FindParameters find;
    // Leftovers that no case expects. They must be gone afterwards, which shows that the record is
    // filled afresh and not added to.
    find.flags = 0x8;
    find.folder = QStringLiteral("stale");
    settings.findOptions(find);
    EXPECT_EQ(find.flags, GetParam().findFlags);
    EXPECT_TRUE(find.folder.isEmpty());
    FindParameters inFiles;
    settings.findInFilesOptions(inFiles);
    EXPECT_EQ(inFiles.flags, GetParam().findInFilesFlags);

    for (const auto &entry : members)
        settings.*entry.first = nullptr;
}

// The options of one search leave the other at 0, for example match_case gives 4 and 0. Greedy is
// shared and sets 256 in both; dependencies has no counterpart in the plain search and gives 0 and
// 128.
INSTANTIATE_TEST_SUITE_P(
        Options, FindRecordFlags,
        ::testing::Values(
                FindFlagCase{ "match_case", &EnvironmentSettings::findMatchCase, 4, 0 },
                FindFlagCase{ "whole_word", &EnvironmentSettings::findWholeWord, 2, 0 },
                FindFlagCase{ "regular_expression", &EnvironmentSettings::findRegularExpression, 1, 0 },
                FindFlagCase{ "greedy_for_both", &EnvironmentSettings::findGreedy, 256, 256 },
                FindFlagCase{ "files_match_case", &EnvironmentSettings::findInFilesMatchCase, 0, 4 },
                FindFlagCase{ "files_whole_word", &EnvironmentSettings::findInFilesWholeWord, 0, 2 },
                FindFlagCase{ "files_regular_expression",
                              &EnvironmentSettings::findInFilesRegularExpression, 0, 1 },
                FindFlagCase{ "files_dependencies", &EnvironmentSettings::findInFilesDependencies,
                              0, 128 }),
        [](const auto &info) { return std::string(info.param.name); });

// Each record takes its texts from the first entries of its own histories. The semicolon in
// "newest;one" checks that an entry is not split when the list is read back.
TEST_F(EnvironmentSettingsTest, FindRecordsTakeTheFirstHistoryEntries)
{
    Option find(QStringLiteral("Environment/Find/History"), QStringLiteral("Find"));
    Option replace(QStringLiteral("Environment/Find/Replace History"), QStringLiteral("Find"));
    Option filesFind(QStringLiteral("Environment/Find In Files/History"), QStringLiteral("Find"));
    Option filesReplace(QStringLiteral("Environment/Find In Files/Replace History"),
                        QStringLiteral("Find"));
    Option matchCase(QStringLiteral("Environment/Find/Match Case"), true);
    settings.findHistory = &find.value;
    settings.replaceHistory = &replace.value;
    settings.findInFilesHistory = &filesFind.value;
    settings.findInFilesReplaceHistory = &filesReplace.value;
    settings.findMatchCase = &matchCase.value;
    find.value.addToHistory(QStringLiteral("older"));
    find.value.addToHistory(QStringLiteral("newest;one"));
    // The first entry is empty on purpose: it must be taken as it is, without falling through to
    // "old replacement".
    replace.value.setValue(joinEscapedList({ QString(), QStringLiteral("old replacement") }));
    filesFind.value.addToHistory(QStringLiteral("in files"));
    filesReplace.value.setValue(joinEscapedList({ QStringLiteral("files replacement"), QString() }));

    FindParameters record;
    settings.findOptions(record);
    EXPECT_EQ(record.findText, "newest;one");
    EXPECT_TRUE(record.replaceText.isEmpty()); // the empty entry is the latest
    EXPECT_EQ(record.flags, FindParameters::MatchCase); // from the option's default
    // The same record is used again, so the flag and texts of the first search must not remain in
    // it.
    settings.findInFilesOptions(record);
    EXPECT_EQ(record.findText, "in files");
    EXPECT_EQ(record.replaceText, "files replacement");
    EXPECT_EQ(record.flags, 0);

    // Options that are not attached count as off and empty. Clearing the pointers also detaches
    // the locals before they are destroyed.
    settings.findHistory = settings.replaceHistory = settings.findMatchCase = nullptr;
    settings.findInFilesHistory = settings.findInFilesReplaceHistory = nullptr;
    settings.findOptions(record);
    EXPECT_EQ(record.flags, 0);
    EXPECT_TRUE(record.findText.isEmpty() && record.replaceText.isEmpty());
    settings.findInFilesOptions(record);
    EXPECT_EQ(record.flags, 0);
}

// Pages and the name index ---------------------------------------------------

TEST_F(EnvironmentSettingsTest, PagesInNameOrderOneEntryPerClass)
{
    // Made out of name order, so that the sorted page list below cannot come from the order of
    // construction.
    Option zeta(QStringLiteral("Environment/Zeta/A"), QStringLiteral("Zeta"));
    Option alpha(QStringLiteral("Environment/Alpha/A"), QStringLiteral("Alpha"));
    Option mid(QStringLiteral("Environment/Mid/A"), QStringLiteral("Mid"));
    Option alpha2(QStringLiteral("Environment/Alpha/B"), QStringLiteral("Alpha"));
    Option hidden(QStringLiteral("Environment/Hidden/A"), QStringLiteral("(Internal)"));

    QStringList names;
    for (const auto &[page, list] : settings.pages())
        names << page;
    EXPECT_EQ(names, QStringList({ "Alpha", "Mid", "Zeta" }));
    ASSERT_EQ(settings.pageOptions("Alpha").size(), 2);
    // Inside a page the options keep the order in which they were made.
    EXPECT_EQ(settings.pageOptions("Alpha").at(1), &alpha2.value);
    EXPECT_EQ(settings.option("Environment/Hidden/A"), nullptr);

    // A second value of a listed class: not listed again, but found by name.
    EnvironmentPropertyValue again(&alpha.cls, 1);
    EXPECT_EQ(settings.pageOptions("Alpha").size(), 2);
    EXPECT_EQ(settings.option("Environment/Alpha/A"), &again);
    // Zeta, both Alpha options and Mid. The second value took over the name of the first one and
    // added no entry; the internal option is not in the index.
    EXPECT_EQ(settings.options().size(), 4);
}

TEST_F(EnvironmentSettingsTest, ClasslessValueIsRefused)
{
    EnvironmentPropertyValue classless(nullptr, 1);
    // Started after the value is built, so the two messages counted below come from the two calls
    // that follow.
    DebugPrintCapture capture(DebugPrint::Errors);
    settings.addPropertyValue(QStringLiteral("Page"), &classless);
    settings.addPropertyValue(QStringLiteral("Page"), nullptr);
    EXPECT_EQ(capture.output().count("Bad property value"), 2);
    EXPECT_TRUE(settings.pages().empty());
    EXPECT_TRUE(settings.options().isEmpty());
}

// Removal works on both stores, matches by wildcard, and makes cached values fall back to their
// defaults at once, before a save. The star also spans slashes: the last one in the third pattern
// has to cover "Debug/State".
TEST_F(EnvironmentSettingsTest, RemoveMatchingDropsWindowSettingsAndRereads)
{
    Option geometry(QStringLiteral("Environment/Main Window/Geometry"), QString(), "0,0,1,1");
    Option hud(QStringLiteral("Environment/HUD 1/Perspectives/Debug"), QString(), "No");
    Option state(QStringLiteral("Environment/Output/Perspectives/Debug/State"), QString(), "Hide");
    Option tabs(QStringLiteral("Environment/Text Editor/Tab Size"), QStringLiteral("Editor"), "4");
    // Scope 0 puts this one in the first file, which shows that removal is not limited to the
    // second.
    Option machine(QStringLiteral("Environment/Main Window/Maximized"), QString(), "No", 0);
    geometry.value.setValue("1,2,3,4");
    hud.value.setValue("Yes");
    state.value.setValue("Active");
    tabs.value.setValue("8");
    machine.value.setValue("Yes");
    ASSERT_TRUE(settings.saveSettings());

    for (const char *pattern :
         { "Environment/Main Window/*", "Environment/HUD *", "Environment/*/Perspectives/*" })
        settings.removeMatching(QLatin1String(pattern));
    EXPECT_EQ(geometry.value.value(), "0,0,1,1");
    EXPECT_EQ(hud.value.value(), "No");
    EXPECT_EQ(state.value.value(), "Hide");
    EXPECT_EQ(machine.value.value(), "No");
    EXPECT_EQ(tabs.value.value(), "8");

    ASSERT_TRUE(settings.saveSettings());
    SettingsFile reread { Path(secondPath()) };
    ASSERT_TRUE(reread.reload());
    // Just the option that no pattern matched is left on disk, so the removed keys are not merged
    // back in from the old file.
    EXPECT_EQ(reread.entries().keys(), QStringList { "Environment/Text Editor/Tab Size" });
}
