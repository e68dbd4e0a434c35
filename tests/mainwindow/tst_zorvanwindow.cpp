/*
 * Checks the main window's signals and properties, its starting state, the registry of named
 * objects, activation by name, and the saving of sessions, histories and settings. Much of this
 * runs through process-wide state: building a window sets mainWindow, and a ProjectSystem is found
 * by saveSession without being passed to it, so both must be alive during the call. Questions to
 * the user are answered by a ScriptedAnswers object, which must exist before the command runs and
 * records the boxes shown. Failures and cancels raised inside a command travel as exceptions up to
 * activateActionByName, which ends them.
 */
#include "testhostwindow.h"

#include "common/keptfile.h"
#include "common/scratchfilesystem.h"
#include "common/scriptedanswers.h"
#include "common/testsupport.h"
#include "foundation/hexception.h"
#include "foundation/xml/settingsfile.h"
#include "foundation/zorvancancelexception.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvanlabel.h"
#include "gui/messageboxanswerprovider.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanaction.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A solution whose folder is a regular file, so nothing can be written
// below it (a read-only folder would not stop root).
struct BlockedSolution
{
    explicit BlockedSolution(TestHostWindow &window)
    {
        QFile blocker(window.folder.filePath("blocker"));
        // Opening for writing creates the file; it can stay empty, and the destructor closes it.
        blocker.open(QIODevice::WriteOnly);
        auto root = std::make_unique<ProjectElement>(QByteArrayLiteral("solution"));
        root->resolvedPath = Path(window.folder.filePath("blocker/App.v2.hzp"));
        root->resolved = true;
        // Ownership moves to the project system, so root is null from here on.
        projects.setSolution(std::move(root));
    }
    // A member, so that the solution stays in place for as long as the test holds this object.
    ProjectSystem projects;
};

} // namespace

TEST(ZorvanWindow, SignalsAndStoredProperties)
{
    const QStringList signalNames { "message", "invalidateDisplayWindows",
        "invalidateMemoryWindows", "preConnect", "onConnect", "onDisconnect", "startingDebugger",
        "switchingDebugger", "stoppingDebugger", "startingExecution", "solutionLoaded",
        "fileLinesChanged", "fileSaved", "installedPackagesChanged", "onDebugRun", "onDebugStop",
        "onShow", "currentCodeEditChanged", "sessionSettingChanged" };
    const QMetaObject &meta = ZorvanWindow::staticMetaObject;
    QStringList found;
    // Starting at methodOffset leaves out the signals inherited from the Qt base classes.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            found.append(QString::fromLatin1(meta.method(i).name()));
    // Compares just the leading names, in order. New signals may be added at the end, but
    // inserting, renaming or reordering one fails here.
    EXPECT_EQ(found.mid(0, signalNames.size()), signalNames);

    QStringList properties;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        if (meta.property(i).isStored())
            properties.append(QString::fromLatin1(meta.property(i).name()));
    // Here the whole list is compared, so adding a stored property fails the test as well.
    EXPECT_EQ(properties, QStringList({ "buildConfiguration", "activeProject",
        "fileDialogInitialDirectory", "fileDialogDefaultFilter", "debugSearchPath",
        "debugSearchFileMap", "sessionSettings" }));
}

TEST(ZorvanWindow, StateStartsNeutral)
{
    TestHostWindow window;
    EXPECT_EQ(mainWindow, &window);
    EXPECT_TRUE(window.displayEnabled());
    EXPECT_FALSE(window.restartRequested());
    EXPECT_FALSE(window.isClosing());
    EXPECT_FALSE(window.hasDebugContext());
    window.setDebugState(ZorvanWindow::TargetStopped);
    EXPECT_TRUE(window.hasDebugContext());
    window.setClosing(true);
    // Both answers were false at the start; marking the window as closing makes both true.
    EXPECT_TRUE(window.restartRequested() && window.isClosing());
    EXPECT_EQ(window.actions()->objectName(), "Actions");
    // Without the host's parts nothing is there to hand out.
    EXPECT_EQ(window.outputFileInfo(Path("/a.elf"), true), nullptr);
    EXPECT_EQ(window.propertyEditor(nullptr), nullptr);
    EXPECT_FALSE(window.hasPropertyEditor(nullptr));
    EXPECT_EQ(window.debuggerInterface(), nullptr);
    EXPECT_EQ(window.openFile(Path("/a.c")), nullptr);
}

TEST(Registry, NewestWinsAndEntriesDieWithTheirObject)
{
    QObject first;
    first.setObjectName("foo:1");
    GUIBuilder::registerObject(&first);
    {
        QObject second;
        second.setObjectName("foo:2");
        GUIBuilder::registerObject(&second);
        // The lookup ignores the colon and what follows it, so "foo" matches both objects and the
        // one registered last wins.
        EXPECT_EQ(GUIBuilder::lookupObject("foo"), &second);
    }
    // The older entry was hidden, not overwritten, and comes back once the newer object is
    // destroyed.
    EXPECT_EQ(GUIBuilder::lookupObject("foo"), &first);
    {
        QObject third;
        third.setObjectName("bar");
        GUIBuilder::registerObject(&third);
    }
    // With its sole entry gone the name must give null, not the address of a dead object.
    EXPECT_EQ(GUIBuilder::lookupObject("bar"), nullptr);
}

TEST(ZorvanAction, RegisteredUnderItsName)
{
    TestHostWindow window;
    ZorvanAction *action = window.addNamedAction("buildActive");
    EXPECT_EQ(GUIBuilder::lookupObject("buildActive"), action);
}

TEST(ActivateByName, FirstEnabledChildInChildOrder)
{
    TestHostWindow window;
    ZorvanAction *disabled = window.addNamedAction("off");
    disabled->setEnabled(false);
    ZorvanAction *first = window.addNamedAction("twice");
    ZorvanAction *second = window.addNamedAction("twice");
    ZorvanAction *toggle = window.addNamedAction("toggle", true);
    // Has a name but is no action, so activating it by name must do nothing.
    auto *plain = new QObject(&window);
    plain->setObjectName("plain");
    QSignalSpy offSpy(disabled, &Q3Action::activated);
    QSignalSpy firstSpy(first, &Q3Action::activated);
    QSignalSpy secondSpy(second, &Q3Action::activated);
    QSignalSpy toggleSpy(toggle, &Q3Action::activated);

    // This form is told where to search; the one without an object finds the same actions through
    // the main window.
    activateActionByName(window.actions(), "off");
    activateActionByName("twice");
    // By name the checkable action announces its activation but keeps its state, whereas calling
    // activate() on it directly would toggle it.
    activateActionByName("toggle");
    activateActionByName("plain");
    activateActionByName("unknown");
    EXPECT_EQ(offSpy.count(), 0);
    EXPECT_EQ(firstSpy.count(), 1);
    EXPECT_EQ(secondSpy.count(), 0);
    EXPECT_EQ(toggleSpy.count(), 1);
    EXPECT_FALSE(toggle->isOn()); // not turned over
}

TEST(ActivateByName, FailedCommandIsShownNotThrown)
{
    TestHostWindow window;
    ZorvanAction *action = window.addNamedAction("fails");
    // The exception leaves the slot while the signal is being emitted, so activateActionByName has
    // to catch it and show its text.
    QObject::connect(action, &Q3Action::activated, [] { throw HException("It broke."); });
    ScriptedAnswers answers("OK");
    activateActionByName("fails");
    ASSERT_EQ(answers.messages.size(), 1);
    EXPECT_TRUE(answers.messages.first().contains("It broke."));
}

TEST(SaveSession, WithoutSolutionWritesNothing)
{
    TestHostWindow window;
    ProjectSystem projects;
    // Having nothing to save counts as success; false would look like a failed save to the caller.
    EXPECT_TRUE(window.saveSession());
    EXPECT_TRUE(QDir(window.folder.path()).entryList(QDir::Files).isEmpty());
}

TEST(SaveSession, WritesNextToTheSolution)
{
    TestHostWindow window;
    ProjectSystem projects;
    auto root = std::make_unique<ProjectElement>(QByteArrayLiteral("solution"));
    root->resolvedPath = Path(window.folder.filePath("App.v2.hzp"));
    root->resolved = true;
    projects.setSolution(std::move(root));
    // Only the last suffix is replaced. Cutting at the first dot would give "App.hvSession", and
    // two versions of a solution would share one session.
    EXPECT_EQ(window.sessionPath(), window.folder.filePath("App.v2.hvSession"));
    EXPECT_TRUE(window.saveSession());
    EXPECT_TRUE(QFile::exists(window.folder.filePath("App.v2.hvSession")));
}

// The session of the plain main window over one the user keeps behind a
// link, with mode 0640 and a group of its own: the link, the mode and the
// group stay; onto a full disk the last session stays whole, never cut or
// emptied, and the question says why.
TEST(SaveSession, KeepsTheUsersFileAndAFullDiskNeverCutsIt)
{
    TestHostWindow window;
    // Lies inside the window's folder and is declared after the window, so it is taken down before
    // that folder is removed.
    testsupport::ScratchFileSystem disk(window.folder.path());
    ProjectSystem projects;
    auto root = std::make_unique<ProjectElement>(QByteArrayLiteral("solution"));
    root->resolvedPath = Path(disk.filePath("App.v2.hzp"));
    root->resolved = true;
    projects.setSolution(std::move(root));
    const QByteArray last = "<?xml version=\"1.0\"?>\n<session><Files/></session>\n";
    testsupport::KeptFile session(window.sessionPath(), last);
    EXPECT_TRUE(window.saveSession());
    // This window has no session content of its own, so a successful save replaces the old text
    // with an empty session element.
    EXPECT_TRUE(session.keptWith("<session/>"));

    // Puts the earlier content back through the real file, not the link. It must happen before the
    // disk is filled, since afterwards there would be no room for it.
    testsupport::writeFile(session.real(), last);
    ASSERT_TRUE(disk.fill());
    QStringList messages;
    {
        ScriptedAnswers answers("Ignore");
        EXPECT_FALSE(window.saveSession());
        // Copied out because the answers object ends with this block.
        messages = answers.messages;
    }
    disk.empty();
    EXPECT_EQ(session.bytes(), last);
    ASSERT_EQ(messages.size(), 1);
    // The system's wording depends on how the shortage is produced: a mounted disk really runs
    // full, while without a mount the write meets a limit on file size.
    const QString reason = disk.mounted() ? QStringLiteral("No space left on device")
                                          : QStringLiteral("File too large");
    // The box shows rich text, so the expected message is escaped as a whole, path and reason
    // included.
    EXPECT_EQ(messages.first(),
              QStringLiteral("Cannot write %1: %2.").arg(session.link(), reason).toHtmlEscaped());
}

// One scripted sequence of answers to the failing save, and how the save should end.
struct AnswerCase
{
    const char *name;
    QStringList buttons;
    int expectedBoxes;
    int result; // 0 false, 1 true, -1 cancelled
};

class SaveSessionAnswers : public testing::TestWithParam<AnswerCase>
{
};

TEST_P(SaveSessionAnswers, OnAnUnwritablePath)
{
    const AnswerCase &row = GetParam();
    TestHostWindow window;
    BlockedSolution solution(window);
    QSignalSpy messages(&window, &ZorvanWindow::message);
    ScriptedAnswers answers(row.buttons);
    // Stays at -1 if saveSession throws, because the assignment is then not reached; that is how a
    // cancel is told from a plain false.
    int result = -1;
    try {
        result = window.saveSession() ? 1 : 0;
    } catch (const ZorvanCancelException &) {
    }
    EXPECT_EQ(result, row.result);
    // Stops the test on a mismatch, since the calls to first() below need lists that are not
    // empty.
    ASSERT_EQ(answers.headings.size(), row.expectedBoxes);
    // Every failed attempt emits the signal once and shows one box, so a retry counts twice.
    EXPECT_EQ(messages.count(), row.expectedBoxes);
    EXPECT_EQ(messages.first().first().toString(), "Cannot save session file");
    EXPECT_EQ(answers.headings.first(), "Cannot save session file");
    // The box shows the text as rich text, with the system's reason.
    EXPECT_TRUE(answers.messages.first().contains(
        "Cannot write " + window.folder.filePath("blocker/App.v2.hvSession") + ": "))
        << answers.messages.first().toStdString();
}

// In the second row "Retry" makes a second attempt, which fails on the same path and asks again,
// and "Ignore" then returns false: two boxes and result 0.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveSessionAnswers,
    testing::Values(AnswerCase { "Ignore", { "Ignore" }, 1, 0 },
                    AnswerCase { "RetryThenIgnore", { "Retry", "Ignore" }, 2, 0 },
                    AnswerCase { "Cancel", { "Cancel" }, 1, -1 }),
    [](const testing::TestParamInfo<AnswerCase> &info) { return info.param.name; });

TEST(SaveSession, CancelEndsTheCommandOnly)
{
    TestHostWindow window;
    BlockedSolution solution(window);
    ZorvanAction *action = window.addNamedAction("saveSession");
    bool after = false;
    QObject::connect(action, &Q3Action::activated, [&] {
        // The cancel is thrown out of this call, so the rest of the command is skipped.
        window.saveSession();
        after = true;
    });
    ScriptedAnswers answers("Cancel");
    activateActionByName("saveSession");
    EXPECT_FALSE(after);
    EXPECT_EQ(answers.headings.size(), 1); // no second box for the cancel
}

namespace {
// Lives outside the test because the saver is installed as a plain function, which cannot capture
// a local counter.
int historySaves = 0;
void countHistorySave()
{
    ++historySaves;
}
} // namespace

TEST(SaveAll, WritesTheHistoryStoresThroughTheInstalledSaver)
{
    TestHostWindow window;
    historySaves = 0;
    setHistoryStoreSaver(countHistorySave);
    window.saveAll();
    EXPECT_EQ(historySaves, 1);
    // Removes the saver so that later tests do not reach it, and shows that saveAll works without
    // one.
    setHistoryStoreSaver(nullptr);
    window.saveAll();
    EXPECT_EQ(historySaves, 1);
}

// The user's settings file cut in half by a crash: the window that starts
// over it says once, in a box, which file could not be read and where it
// was kept; the settings before the cut stay; the next start says nothing.
TEST(DamagedSettings, AreKeptAsideAndToldOnceInTheWindow)
{
    QTemporaryDir stores;
    const QString user = stores.filePath(QStringLiteral("user.xml"));
    // Ends in the middle of the second value with its elements still open, so "Kept" is complete
    // and "Lost" is not.
    const QByteArray cut = "<!DOCTYPE Tamsolin_Settings_File>\n<settings>\n"
                           "  <setting name=\"Environment/Kept\">yes</setting>\n"
                           "  <setting name=\"Environment/Lost\">ha";
    {
        // The block closes the file, so its bytes are on disk before a window reads them.
        QFile file(user);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(cut);
    }
    QStringList messages;
    {
        ScriptedAnswers answers("OK");
        {
            TestHostWindow window({}, stores.path());
            // The box is shown from the event loop, which does not run by itself in a test. The
            // second round picks up events that the first one posted.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_EQ(window.settings.store(0)->value(QStringLiteral("Environment/Kept")),
                      QStringLiteral("yes"));
            // Writes the recovered settings back as a readable file, which the next window then
            // loads.
            window.settings.saveSettings();
        }
        // Taken before the second start, so the comparison further down would reveal a box shown
        // by that start.
        messages = answers.messages;
        TestHostWindow again({}, stores.path());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(again.settings.store(0)->value(QStringLiteral("Environment/Kept")),
                  QStringLiteral("yes"));
        EXPECT_EQ(answers.messages, messages);
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("The settings file %1 could not be read")
                                              .arg(user)))
        << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("kept unchanged as %1.damaged").arg(user)))
        << messages.first().toStdString();
    // The copy set aside must hold the damaged bytes exactly, including the half value that could
    // not be recovered.
    QFile aside(user + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), cut);
}
