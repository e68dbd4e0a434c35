/*
 * Exercises the keyboard shortcut code from file to screen: XML maps read into a KeyboardMap, maps
 * applied to a set of commands, searches for clashing keys, and the page and dialog that show
 * them. Map keys have the form "Save.primary" for a command's main key and "Save.secondary" for
 * its alternate. Most tests build throwaway commands under one owner widget, act on that owner,
 * then look the commands up again by name. Tests of the page also redirect the user's folder and
 * the installation to a temporary folder, because saving, resetting and starting up touch real
 * files there.
 */
#include "testhostwindow.h"

#include "common/scriptedanswers.h"
#include "common/testsupport.h"
#include "foundation/directories.h"
#include "foundation/installationconfig.h"
#include "mainwindow/keyboardmap.h"
#include "mainwindow/keyboardmapdialog.h"
#include "mainwindow/keyboardshortcutswidget.h"
#include "mainwindow/zorvanaction.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3listviewitem.h"

#include <gtest/gtest.h>

namespace {

// A window whose children are the commands, as the main window holds them.
struct Commands
{
    // Parent of the actions made by add(), so they are destroyed with it. The functions under test
    // are handed this widget and search its children.
    QWidget owner;
    // The one name becomes the action's text, menu text and object name, so a test that needs
    // these to differ sets them afterwards. Keys are given as text such as "Ctrl+K, Ctrl+C", where
    // the comma separates two chords pressed one after the other.
    ZorvanAction *add(const char *name, const QString &key = QString(),
                      const QString &alternate = QString())
    {
        auto *action = new ZorvanAction(QString::fromLatin1(name), QIcon(),
                                        QString::fromLatin1(name), QKeySequence(key), &owner,
                                        name);
        // Without an alternate the setter is not called, leaving the action as its constructor
        // made it.
        if (!alternate.isEmpty())
            action->setAlternateAccel(QKeySequence(alternate));
        return action;
    }
    // Looks the command up through findActionByName, itself under test here. An unknown name gives
    // null, which callers do not check before using the result, so ask only for names passed to
    // add().
    ZorvanAction *named(const char *name)
    {
        return qobject_cast<ZorvanAction *>(findActionByName(&owner, QString::fromLatin1(name)));
    }
};

QString keyText(const QKeySequence &key)
{
    // The portable form reads the same on each platform, so expectations can be written as plain
    // text. Tests of what the page displays compare with NativeText instead.
    return key.toString(QKeySequence::PortableText);
}

// One keyboard file and what reading it must do, both to the return value and to the map passed
// in.
struct MapCase
{
    const char *name;
    const char *xml;
    // Expected return value of readKeyboardMap. It is false for the rows whose XML is not well
    // formed.
    bool read;
    // Expected entries as "name=key" lines, in key order.
    QStringList entries;
};

class KeyboardMapFile : public ::testing::TestWithParam<MapCase>
{
};

TEST_P(KeyboardMapFile, Reads)
{
    const MapCase &c = GetParam();
    QTemporaryDir dir;
    const QString file = testsupport::writeFile(dir.filePath("keyboard.xml"), c.xml);
    KeyboardMap map;
    // An entry from before the read shows that reading merges into the map rather than replacing
    // it: "Old.primary=F1" must survive in each row, and must be the sole entry left after a
    // failed read.
    map.insert(QStringLiteral("Old.primary"), QKeySequence(QStringLiteral("F1")));
    EXPECT_EQ(readKeyboardMap(file, map), c.read);
    QStringList entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        entries.append(it.key() + QLatin1Char('=') + keyText(it.value()));
    EXPECT_EQ(entries, c.entries);
}

// In OnlyFirstKeyCounts, Ctrl+H is ignored because Ctrl+G came first, and F5 beats F6 although it
// sits inside a group element. In LaterItemReplacesEarlier the second Go has no alternate, so the
// first one's F5 disappears too: items are replaced whole, not key by key. An empty key element
// still makes an entry, "Go.primary=", unlike an absent one. The row names become part of the test
// names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeyboardMapFile,
    ::testing::Values(
        MapCase { "ItemWithoutNameSkipped",
                  "<k><item><key>Ctrl+A</key></item><item name=\"\"><key>Ctrl+B</key></item>"
                  "<item name=\"Go\"><key>Ctrl+G</key></item></k>",
                  true, { "Go.primary=Ctrl+G", "Old.primary=F1" } },
        MapCase { "OnlyFirstKeyCounts",
                  "<k><item name=\"Go\"><key>Ctrl+G</key><key>Ctrl+H</key>"
                  "<group><alt>F5</alt></group><alt>F6</alt></item></k>",
                  true, { "Go.primary=Ctrl+G", "Go.secondary=F5", "Old.primary=F1" } },
        MapCase { "LaterItemReplacesEarlier",
                  "<k><item name=\"Go\"><key>Ctrl+G</key><alt>F5</alt></item>"
                  "<deep><item name=\"Go\"><key>Ctrl+K, Ctrl+C</key></item></deep></k>",
                  true, { "Go.primary=Ctrl+K, Ctrl+C", "Old.primary=F1" } },
        MapCase { "EmptyKeyGivesEmptyKey", "<k><item name=\"Go\"><key/></item></k>", true,
                  { "Go.primary=", "Old.primary=F1" } },
        MapCase { "MalformedLeavesMapUnchanged", "<k><item name=\"Go\"><key>Ctrl+G</key></k>",
                  false, { "Old.primary=F1" } },
        MapCase { "MalformedAfterGoodItemsLeavesMapUnchanged",
                  "<k><item name=\"Go\"><key>Ctrl+G</key></item><item name=\"Run\"><key>F5</k>",
                  false, { "Old.primary=F1" } },
        // An item without keys of its own takes the first ones of an item
        // inside it, which keeps them too.
        MapCase { "NestedItemTakesItsOwnFirstKey",
                  "<k><item name=\"Outer\"><item name=\"Inner\"><key>Ctrl+I</key><alt>F7</alt></item>"
                  "<key>Ctrl+O</key></item></k>",
                  true, { "Inner.primary=Ctrl+I", "Inner.secondary=F7", "Old.primary=F1",
                          "Outer.primary=Ctrl+I", "Outer.secondary=F7" } },
        // A key's text is all the text inside it: split by markup, in CDATA or
        // an entity; white space between elements is none.
        MapCase { "KeyTextAcrossMarkupAndCData",
                  "<k>\n  <item name=\"Go\">\n    <key>Ctrl+<b>G</b></key>\n"
                  "    <alt><![CDATA[Shift+]]>F&#53;</alt>\n  </item>\n</k>",
                  true, { "Go.primary=Ctrl+G", "Go.secondary=Shift+F5", "Old.primary=F1" } },
        // Tags are read as written: a prefixed item is not an item, and an
        // undeclared prefix is no fault.
        MapCase { "PrefixedTagsAreOtherTags",
                  "<k><x:item name=\"Go\"><key>Ctrl+G</key></x:item>"
                  "<item name=\"Run\"><x:key>F6</x:key><key>F5</key></item></k>",
                  true, { "Old.primary=F1", "Run.primary=F5" } }),
    [](const auto &info) { return std::string(info.param.name); });

// A file that cannot be opened is reported by the return value alone, and nothing is put into the
// map.
TEST(KeyboardMap, MissingFileIsNotRead)
{
    KeyboardMap map;
    EXPECT_FALSE(readKeyboardMap(QStringLiteral("/nonexistent/keyboard.xml"), map));
    EXPECT_TRUE(map.isEmpty());
}

// Applying a map sets the whole state. Open has Ctrl+O and F3 but no entry in the map, so it loses
// both keys, while Save moves from Ctrl+S to Ctrl+Shift+S.
TEST(KeyboardMap, ApplyClearsWhatTheMapLacksAndWrittenCopyReadsBack)
{
    Commands commands;
    commands.add("Open", "Ctrl+O", "F3");
    commands.add("Save", "Ctrl+S");
    KeyboardMap map;
    map.insert(QStringLiteral("Save.primary"), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    applyKeyboardMap(&commands.owner, map);
    EXPECT_TRUE(commands.named("Open")->accel().isEmpty());
    EXPECT_TRUE(commands.named("Open")->alternateAccel().isEmpty());
    EXPECT_EQ(keyText(commands.named("Save")->accel()), "Ctrl+Shift+S");

    // A two-chord key contains a comma and a space, so it shows that the written file keeps the
    // sequence as one key rather than two.
    commands.named("Open")->setAlternateAccel(QKeySequence(QStringLiteral("Ctrl+K, Ctrl+O")));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("keyboard.xml"));
    ASSERT_TRUE(writeKeyboardMap(file, &commands.owner));
    KeyboardMap back;
    ASSERT_TRUE(readKeyboardMap(file, back));
    EXPECT_EQ(keyText(back.value("Open.secondary")), "Ctrl+K, Ctrl+O");
    EXPECT_EQ(keyText(back.value("Save.primary")), "Ctrl+Shift+S");
    // value() returns an empty sequence for a missing entry as well, so this holds whether the
    // writer leaves out a cleared key or writes it empty.
    EXPECT_TRUE(back.value("Open.primary").isEmpty());
}

// A pair of key sequences and whether pressing one gets in the way of the other.
struct OverlapCase
{
    const char *name;
    const char *a;
    const char *b;
    bool overlap;
};

class KeyOverlap : public ::testing::TestWithParam<OverlapCase>
{
};

TEST_P(KeyOverlap, ChordByChord)
{
    const OverlapCase &c = GetParam();
    // Checked in both orders, since the answer must not depend on which sequence is the shorter or
    // comes first.
    EXPECT_EQ(keysOverlap(QKeySequence(QString::fromLatin1(c.a)), QKeySequence(QString::fromLatin1(c.b))),
              c.overlap);
    EXPECT_EQ(keysOverlap(QKeySequence(QString::fromLatin1(c.b)), QKeySequence(QString::fromLatin1(c.a))),
              c.overlap);
}

// Two sequences overlap when one equals the other's opening chords. Ctrl+K overlaps "Ctrl+K,
// Ctrl+C" because the first press is already a full match for one of them. Ctrl+C does not, as it
// appears there only as the second chord. An empty sequence means no key, so it overlaps nothing
// even though it could be called a prefix of everything.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeyOverlap,
    ::testing::Values(OverlapCase { "Equal", "Ctrl+K", "Ctrl+K", true },
                      OverlapCase { "Prefix", "Ctrl+K", "Ctrl+K, Ctrl+C", true },
                      OverlapCase { "SecondChordDiffers", "Ctrl+K, Ctrl+D", "Ctrl+K, Ctrl+C", false },
                      OverlapCase { "SameKeyLaterChord", "Ctrl+C", "Ctrl+K, Ctrl+C", false },
                      OverlapCase { "EmptyNever", "", "Ctrl+K", false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KeyboardMap, FindsByNameAndKeyInChildOrder)
{
    Commands commands;
    // Comment is added before Kill so that the overlap search below, which returns both, also
    // proves that results follow child order.
    commands.add("Comment", "Ctrl+K, Ctrl+C");
    commands.add("Kill", "Ctrl+K");
    commands.add("Alt", "F2", "Ctrl+K, Ctrl+U");
    new QObject(&commands.owner); // not a command
    EXPECT_EQ(findActionByName(&commands.owner, "Kill"), commands.named("Kill"));
    // Names are matched with regard to case.
    EXPECT_EQ(findActionByName(&commands.owner, "kill"), nullptr);
    // The first flag asks for an exact match: with true only Kill is found, with false Comment is
    // found as well because its first chord is Ctrl+K. The second flag picks the alternate keys
    // instead of the main ones, so the last search finds Alt alone.
    EXPECT_EQ(findActionsByKey(&commands.owner, QKeySequence("Ctrl+K"), true, false),
              QList<Q3Action *>({ commands.named("Kill") }));
    EXPECT_EQ(findActionsByKey(&commands.owner, QKeySequence("Ctrl+K"), false, false),
              QList<Q3Action *>({ commands.named("Comment"), commands.named("Kill") }));
    EXPECT_EQ(findActionsByKey(&commands.owner, QKeySequence("Ctrl+K"), false, true),
              QList<Q3Action *>({ commands.named("Alt") }));
}

// Each clashing command is listed once, against the earliest child it clashes with: Third is
// paired with First and not also with Second. Equal keys are printed once, differing ones as
// "later and earlier", as in "Ctrl+K, Ctrl+C and Ctrl+K". Clean clashes with nothing and is left
// out.
TEST(KeyboardMap, ConflictReportNamesTheFirstOwner)
{
    Commands commands;
    commands.add("First", "Ctrl+B");
    commands.add("Second", "Ctrl+B");
    commands.add("Third", "Ctrl+B");
    commands.add("Kill", "Ctrl+K");
    commands.add("Comment", "Ctrl+K, Ctrl+C");
    commands.add("Clean", "F9");
    EXPECT_EQ(keymapConflicts(&commands.owner),
              "Second conflicts with First (Ctrl+B)\n"
              "Third conflicts with First (Ctrl+B)\n"
              "Comment conflicts with Kill (Ctrl+K, Ctrl+C and Ctrl+K)");
}

// The keyboard page over a set of commands, with the user's data and the
// installation in a temporary folder.
class KeyboardPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The variable is set before the cache is cleared, so the next lookup of the user's folder
        // works out the new path instead of returning a remembered one.
        qputenv("TAMSOLIN_ROOT_USER_DIR", m_dir.filePath(QStringLiteral("user")).toLocal8Bit());
        clearRootUserDirectoryCache();
        // Must be read before the directories are replaced below, as TearDown puts this value
        // back.
        m_previousInstallation = installationDirectory();
        // The folder has to exist before writeDefaultMap can put a file in it. The path given next
        // ends in a program name, and its folder is where the default map is looked for.
        QDir().mkpath(m_dir.filePath(QStringLiteral("install/bin")));
        setInstallationDirectories(m_dir.filePath(QStringLiteral("install/bin/ide")), 1);
    }
    void TearDown() override
    {
        // Undone in the same order as SetUp: variable first, then the cache, so later tests in
        // this process do not keep a path into the deleted folder.
        qunsetenv("TAMSOLIN_ROOT_USER_DIR");
        clearRootUserDirectoryCache();
        // The saved value is a folder while the setter takes a program path, hence the added
        // "/ide". If nothing was set before, adding it to an empty string would point at the file
        // system root, so a folder that should not exist is used.
        setInstallationDirectories((m_previousInstallation.isEmpty() ? QStringLiteral("/nonexistent-installation") : m_previousInstallation) + QStringLiteral("/ide"), 0);
    }
    // SetUp does not call this, so a test has no default map until it writes one.
    void writeDefaultMap(const QByteArray &xml)
    {
        testsupport::writeFile(m_dir.filePath(QStringLiteral("install/bin/keyboard.xml")), xml);
    }

    // Each test gets its own fixture object and so its own folder, which is removed with its
    // contents when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_previousInstallation;
    Commands commands;
};

// Kill takes Ctrl+K, the first chord of Comment's "Ctrl+K, Ctrl+C". Comment loses its whole
// sequence, since its second chord could not be reached once Ctrl+K runs Kill.
TEST_F(KeyboardPage, AssigningPrefixTakesOverlappingKeyAway)
{
    commands.add("Comment", "Ctrl+K, Ctrl+C");
    commands.add("Kill");
    KeyboardShortcutsWidget page(nullptr, &commands.owner);
    page.selectAction("Kill");
    // Kill has no key yet, so there is nothing to remove.
    EXPECT_FALSE(page.removeButton()->isEnabled());
    // Setting the text stands in for typing: the page answers by filling in the conflicts and
    // enabling the button, with no further call.
    page.keyField()->setText("Ctrl+K");
    EXPECT_EQ(page.conflictsField()->text(), "Comment");
    EXPECT_TRUE(page.conflictsField()->isEnabled());
    ASSERT_TRUE(page.assignButton()->isEnabled());
    page.assignButton()->click();
    // The commands change at the click, before anything is saved; isModified() then records that
    // the file is behind.
    EXPECT_TRUE(commands.named("Comment")->accel().isEmpty());
    EXPECT_EQ(keyText(commands.named("Kill")->accel()), "Ctrl+K");
    EXPECT_TRUE(page.keyField()->text().isEmpty());
    EXPECT_TRUE(page.isModified());
}

// Only the key that clashes is taken away. F3 leaves Find's alternate, its main Ctrl+F stays, and
// Next swaps F4 for F3.
TEST_F(KeyboardPage, AssigningAnotherActionsAlternateClearsIt)
{
    commands.add("Find", "Ctrl+F", "F3");
    commands.add("Next", "F4");
    KeyboardShortcutsWidget page(nullptr, &commands.owner);
    page.selectAction("Next");
    page.keyField()->setText("F3");
    EXPECT_EQ(page.conflictsField()->text(), "Find");
    page.assignButton()->click();
    EXPECT_TRUE(commands.named("Find")->alternateAccel().isEmpty());
    EXPECT_EQ(keyText(commands.named("Find")->accel()), "Ctrl+F");
    EXPECT_EQ(keyText(commands.named("Next")->accel()), "F3");
}

TEST_F(KeyboardPage, TypingTheShownKeysLeavesAssignDisabled)
{
    commands.add("Find", "Ctrl+F");
    KeyboardShortcutsWidget page(nullptr, &commands.owner);
    page.selectAction("Find");
    // The text is copied from the page's own display, so it is in native form, and the page must
    // recognise it as the keys the command already has.
    page.keyField()->setText(page.currentKeysField()->text());
    EXPECT_FALSE(page.assignButton()->isEnabled());
}

// One click removes one key, the main one first. The alternate F3 stays, so the button remains
// enabled for another click.
TEST_F(KeyboardPage, RemoveLeavesTheAlternateShown)
{
    commands.add("Find", "Ctrl+F", "F3");
    KeyboardShortcutsWidget page(nullptr, &commands.owner);
    page.selectAction("Find");
    EXPECT_EQ(page.currentKeysField()->text(),
              QKeySequence("Ctrl+F").toString(QKeySequence::NativeText) + " or "
                  + QKeySequence("F3").toString(QKeySequence::NativeText));
    page.removeButton()->click();
    EXPECT_EQ(page.currentKeysField()->text(), QKeySequence("F3").toString(QKeySequence::NativeText));
    EXPECT_TRUE(page.removeButton()->isEnabled());
    EXPECT_TRUE(commands.named("Find")->accel().isEmpty());
}

TEST_F(KeyboardPage, ResetAppliesTheDefaultAndDeletesTheUsersCopy)
{
    commands.add("Find", "Ctrl+F", "F3");
    commands.add("Next", "F4");
    // The default names Next alone. After the reset Next has F8, neither its original F4 nor the
    // assigned F5, and Find, which the default lacks, loses both keys.
    writeDefaultMap("<keyboard><item name=\"Next\"><key>F8</key></item></keyboard>");
    const QString copy = userKeyboardMapFile();
    // The user's folder is fresh and may lack the map's parent folder, which must exist before the
    // file can be written.
    QDir().mkpath(QFileInfo(copy).absolutePath());
    testsupport::writeFile(copy, "<keyboard/>");
    KeyboardShortcutsWidget page(nullptr, &commands.owner);
    page.selectAction("Next");
    page.keyField()->setText("F5");
    page.assignButton()->click();
    ASSERT_TRUE(page.isModified());

    // Has to be alive before resetClicked() runs, because the page asks for confirmation during
    // that call.
    ScriptedAnswers answers("Yes");
    page.resetClicked();
    EXPECT_TRUE(commands.named("Find")->accel().isEmpty());
    EXPECT_TRUE(commands.named("Find")->alternateAccel().isEmpty());
    EXPECT_EQ(keyText(commands.named("Next")->accel()), "F8");
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_FALSE(page.isModified());
}

// Two ways a reset comes to nothing: the user says no although a default exists, then a yes is
// ready but the default file is gone. Find keeps Ctrl+F both times, so the keys are not cleared
// before the default has been read.
TEST_F(KeyboardPage, ResetDeclinedOrWithoutDefaultChangesNothing)
{
    commands.add("Find", "Ctrl+F");
    KeyboardShortcutsWidget page(nullptr, &commands.owner);
    {
        writeDefaultMap("<keyboard/>");
        // The inner scope ends this script before the next one, with a different answer, is
        // created.
        ScriptedAnswers answers("No");
        page.resetClicked();
    }
    EXPECT_EQ(keyText(commands.named("Find")->accel()), "Ctrl+F");
    QFile::remove(m_dir.filePath(QStringLiteral("install/bin/keyboard.xml")));
    ScriptedAnswers answers("Yes");
    page.resetClicked();
    EXPECT_EQ(keyText(commands.named("Find")->accel()), "Ctrl+F");
}

TEST_F(KeyboardPage, CheckReportsConflictsOrNone)
{
    commands.add("First", "Ctrl+B");
    KeyboardShortcutsWidget page(nullptr, &commands.owner);
    {
        ScriptedAnswers answers("OK");
        page.checkClicked();
        ASSERT_EQ(answers.messages.size(), 1);
        EXPECT_TRUE(answers.messages[0].contains("No conflicts found"));
    }
    // Added after the page was built, so the check must look at the owner's children when clicked
    // and not at a list taken earlier.
    commands.add("Second", "Ctrl+B");
    ScriptedAnswers answers("OK");
    page.checkClicked();
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages[0].contains("Second conflicts with First (Ctrl+B)"));
    EXPECT_FALSE(answers.messages[0].contains("No conflicts"));
}

TEST_F(KeyboardPage, SaveWritesTheUsersCopyOnlyWhenModified)
{
    commands.add("Find", "Ctrl+F");
    KeyboardShortcutsWidget page(nullptr, &commands.owner);
    // Saving with no changes succeeds but creates no file, so a user who changed nothing gets no
    // copy that would override later defaults.
    EXPECT_TRUE(page.save());
    EXPECT_FALSE(QFile::exists(userKeyboardMapFile()));
    page.selectAction("Find");
    page.keyField()->setText("Ctrl+Alt+F");
    page.assignButton()->click();
    ASSERT_TRUE(page.save());
    KeyboardMap map;
    ASSERT_TRUE(readKeyboardMap(userKeyboardMapFile(), map));
    EXPECT_EQ(keyText(map.value("Find.primary")), "Ctrl+Alt+F");

    // The IDE's start-up reads the installation's map, then this copy.
    commands.named("Find")->setAccel(QKeySequence());
    // Gives the two files different keys for Find. If the installation's map were applied last, or
    // alone, the result would be F6; Ctrl+Alt+F shows that the user's copy has the final say.
    writeDefaultMap("<keyboard><item name=\"Find\"><key>F6</key></item></keyboard>");
    applyInstalledKeyboardMaps(&commands.owner);
    EXPECT_EQ(keyText(commands.named("Find")->accel()), "Ctrl+Alt+F");
}

// The user's keyboard map cut short by a crash: the start says once, in a
// box, which file could not be read and where it was kept; changing a key
// then writes a new map and leaves the kept one as it was.
TEST_F(KeyboardPage, ADamagedUsersCopyIsKeptAsideAndToldOnce)
{
    commands.add("Find", "Ctrl+F");
    const QString copy = userKeyboardMapFile();
    // The text stops inside a tag, after one complete key, so the XML is not well formed although
    // part of it could be read.
    const QByteArray cut = "<?xml version=\"1.0\"?>\n<keyboard>\n <item name=\"Find\">\n"
                           "  <key>Ctrl+Alt+F</key>\n  <al";
    QDir().mkpath(QFileInfo(copy).absolutePath());
    testsupport::writeFile(copy, cut);
    TestHostWindow window;
    QStringList messages;
    {
        ScriptedAnswers answers("OK");
        applyInstalledKeyboardMaps(&commands.owner);
        // Events are processed before the messages are collected, so that a box opened from the
        // event loop is counted too.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // Kept for comparison after the second start, which must add no message.
        messages = answers.messages;

        KeyboardShortcutsWidget page(nullptr, &commands.owner);
        page.selectAction("Find");
        page.keyField()->setText("Ctrl+Shift+F");
        page.assignButton()->click();
        // The assignment marked the page as modified, so this writes a new, readable map in place
        // of the damaged one.
        ASSERT_TRUE(page.save());
        applyInstalledKeyboardMaps(&commands.owner);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(answers.messages, messages);
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("The keyboard map %1 could not be read")
                                              .arg(copy)))
        << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("kept unchanged as %1.damaged").arg(copy)))
        << messages.first().toStdString();
    QFile aside(copy + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    // Compared byte for byte after the save and the second start, to show that neither touched the
    // kept file.
    EXPECT_EQ(aside.readAll(), cut);
    EXPECT_EQ(keyText(commands.named("Find")->accel()), "Ctrl+Shift+F");
}

// Joins the first four columns of each top-level row with bars, so a whole list can be compared at
// once. Rows come in the view's order, and child items are not visited.
QStringList rows(ZorvanListView *view)
{
    QStringList result;
    for (Q3ListViewItem *item = view->firstChild(); item; item = item->nextSibling())
        result.append(item->text(0) + '|' + item->text(1) + '|' + item->text(2) + '|'
                      + item->text(3));
    return result;
}

// A command gets one row per key: FileOpen has two, and Zoom, without a key, still has one with an
// empty key column. The command whose name is in parentheses and the one created without a name
// are left out despite having keys.
TEST(KeyboardMapDialog, RowsPerKeyWithMenuPath)
{
    Commands commands;
    ZorvanAction *open = commands.add("FileOpen", "Ctrl+O", "F3");
    open->setMenuText("&Open...");
    open->setStatusTip("Open a file");
    commands.add("Zoom")->setStatusTip("Zoom");
    commands.add("(internal)", "F12");
    new ZorvanAction(QStringLiteral("x"), QIcon(), QStringLiteral("x"), QKeySequence("F11"),
                     &commands.owner);
    QMenuBar bar;
    QMenu file;
    file.setWindowTitle("&File");
    // Maps each object to the widget that holds it, so menuPath can climb from the action through
    // the File menu to the bar. The result drops the "&" mnemonic marks, and an action missing
    // from the map gets an empty path.
    const QMap<QObject *, QWidget *> parents { { open, &file }, { &file, &bar } };
    EXPECT_EQ(menuPath(open, parents), "File > Open");
    EXPECT_EQ(menuPath(commands.named("Zoom"), parents), "");

    KeyboardMapDialog dialog(nullptr, &commands.owner, &parents);
    const QString f3 = QKeySequence("F3").toString(QKeySequence::NativeText);
    const QString ctrlO = QKeySequence("Ctrl+O").toString(QKeySequence::NativeText);
    QStringList found = rows(dialog.listView());
    // Sorted so that the comparison does not depend on how the view orders its rows.
    found.sort();
    EXPECT_EQ(found, QStringList({ "  FileOpen|File > Open|" + ctrlO + "|Open a file",
                                   "  FileOpen|File > Open|" + f3 + "|Open a file",
                                   "  Zoom|||Zoom" }));
}

TEST(KeyboardMapDialog, ReportEscapesAndListsNamelessWithTip)
{
    Commands commands;
    ZorvanAction *build = commands.add("build-solution");
    build->setMenuText("&Build Solution");
    build->setText("Build");
    build->setStatusTip("Build <all> & more");
    // A command without a name is still reported, as "unnamed", if it has a status tip. The next
    // one has neither and does not appear.
    auto *nameless = new ZorvanAction(QStringLiteral("n"), QIcon(), QStringLiteral("n"),
                                      QKeySequence(), &commands.owner);
    nameless->setStatusTip("tip");
    new ZorvanAction(QStringLiteral("quiet"), QIcon(), QStringLiteral("quiet"), QKeySequence(),
                     &commands.owner);
    // Without a parent map the dialog can still be built and make its report.
    KeyboardMapDialog dialog(nullptr, &commands.owner, nullptr);
    dialog.generateReport();
    // The report goes to the clipboard. Markup characters are escaped and the menu text keeps its
    // mnemonic, so "&Build Solution" becomes "&amp;Build Solution".
    EXPECT_EQ(QApplication::clipboard()->text(),
              "<item name=\"build-solution\">\n"
              "  <menu>&amp;Build Solution</menu>\n"
              "  <text>Build</text>\n"
              "  <tip>Build &lt;all&gt; &amp; more</tip>\n"
              "</item>\n"
              "<item name=\"unnamed\">\n"
              "  <menu>n</menu>\n"
              "  <text>n</text>\n"
              "  <tip>tip</tip>\n"
              "</item>\n");
}

} // namespace
