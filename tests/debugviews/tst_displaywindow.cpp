/*
 * Tests what display windows share: when they rebuild, how they follow a debug session, how a
 * failed evaluation is reported, and how their lines are saved or exported. CountingWindow stands
 * in for a real window and records each rebuild and session event. The saving and exporting tests
 * swap in handlers that outlive a single call, for the file dialog, the overwrite questions and
 * the exported lines, so each test has to put them back before the locals they refer to are gone.
 */
#include "debughostwindow.h"
#include "common/keptfile.h"
#include "common/scratchfilesystem.h"
#include "common/scriptedanswers.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/displaywindow.h"
#include "debugviews/exportlinestotextfile.h"
#include "foundation/debugger/evaluationcontext.h"
#include "foundation/hexception.h"
#include "foundation/zorvancheckedfile.h"
#include "gui/filedialog.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "common/qtprinters.h"

#include <gtest/gtest.h>

namespace {

// Counts its rebuilds; evaluates an expression when given one, as a real
// window would, and records the debugging events it hears.
class CountingWindow : public DisplayWindow
{
public:
    using DisplayWindow::DisplayWindow;

    // Nothing here catches or checks a failed evaluation, so reporting it is left to whoever calls
    // update().
    void update() override
    {
        ++updates;
        // There is no debugger interface once a session has stopped, so a rebuild at that time
        // counts but keeps the old text in shown.
        if (!expression.isEmpty() && mainWindow->debuggerInterface()) {
            EvaluationContext context;
            context.frame = mainWindow->selectedFrame();
            ExpressionValue value;
            mainWindow->debuggerInterface()->evaluate(context, expression, value);
            shown = value.toText();
        }
    }
    QStringList lines() override { return displayLines; }
    void onConnect() override { events.append("connect"); }
    void onDisconnect() override { events.append("disconnect"); }
    void start(ProjectElement *, const QString &configuration) override
    {
        events.append("start " + configuration);
    }
    void reset() override { events.append("reset"); }
    void targetExecuting() override { events.append("executing"); }

    int updates = 0;
    QString expression;
    QString shown;
    QStringList displayLines;
    QStringList events;
};

// Answers the overwrite question with a fixed reply for as long as the object lives, and counts
// how often it is asked. The initializer of m_previous runs before the constructor's body, so it
// saves the old handler before this one replaces it. Nested objects must end in reverse order for
// the right handler to come back.
class Questions : public CheckedFileQuestions
{
public:
    explicit Questions(bool replace) : m_replace(replace) { ZorvanCheckedFile::setQuestions(this); }
    ~Questions() override { ZorvanCheckedFile::setQuestions(m_previous); }
    bool replaceExistingFile(const QString &, bool) override
    {
        ++asked;
        return m_replace;
    }
    bool createMissingFolder(const QString &) override { return true; }
    void folderNotCreated(const QString &) override {}
    int asked = 0;

private:
    // Put back on the way out: the library installs its own as it loads.
    CheckedFileQuestions *const m_previous = ZorvanCheckedFile::questions();
    bool m_replace;
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // The marker tells a file that cannot be opened from one that is empty, which would give no
    // bytes at all.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

TEST(DisplayWindow, OnlyAVisibleWindowRebuildsOnInvalidate)
{
    CountingWindow window;
    // A hidden window only becomes out of date. The refresh() below rebuilds it but does not
    // settle that debt, so show() rebuilds once more: the count goes 0, 1, 2.
    window.invalidate();
    EXPECT_EQ(window.updates, 0);
    EXPECT_FALSE(window.upToDate());

    window.refresh();
    EXPECT_EQ(window.updates, 1) << "refresh rebuilds a hidden window";

    window.show();
    EXPECT_EQ(window.updates, 2) << "shown after a hidden invalidate, it catches up once";
    EXPECT_TRUE(window.upToDate());

    // A visible window rebuilds within invalidate() itself and is up to date again at once, which
    // is why hiding and showing it afterwards leaves the count at 3.
    window.invalidate();
    EXPECT_EQ(window.updates, 3);
    EXPECT_TRUE(window.upToDate());

    window.hide();
    window.show();
    EXPECT_EQ(window.updates, 3) << "an up-to-date window does not rebuild when shown again";
}

TEST(DisplayWindow, FollowsTheSessionThroughTheMainWindowsSignals)
{
    DebugHostWindow host;
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    CountingWindow window;
    window.expression = "counter";
    // Connected before the session exists, so the window hears the start and connect events too.
    connectDisplayWindow(&host, &window);
    window.show();

    SimDebugSession session(host, debugger);
    session.start();
    EXPECT_EQ(host.debugState(), 3);
    EXPECT_EQ(window.shown, "42");
    session.run();
    EXPECT_EQ(host.debugState(), 2);
    EXPECT_TRUE(host.isTargetRunning());
    ASSERT_TRUE(session.stopAtNext());
    // The simulated counter goes from 42 to 43 between the two stops, so a window that missed the
    // second stop would still show the old value.
    EXPECT_EQ(window.shown, "43");
    session.stop();
    EXPECT_EQ(host.debugState(), 4);
    // The order matters as much as the names: start comes before connect, and reset before
    // disconnect. The one run() gives the single "executing".
    EXPECT_EQ(window.events, QStringList({ "start Debug", "connect", "executing", "reset", "disconnect" }));
    EXPECT_EQ(host.debuggerInterface(), nullptr);
}

TEST(DisplayWindow, ADebuggerFailureInUpdateIsShownNotFatal)
{
    DebugHostWindow host;
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    SimDebugSession session(host, debugger);
    session.start();
    CountingWindow window;
    window.show();
    ScriptedAnswers answers("OK");
    // Set only after show(), so the rebuild on showing evaluates nothing and the two refreshes
    // account for both message boxes.
    window.expression = "nosuch";
    window.refresh();
    // The event loop runs between two commands; it takes the first box away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.expression = "secret";
    window.refresh();
    ASSERT_EQ(answers.messages.size(), 2);
    EXPECT_TRUE(answers.messages.at(0).contains("nosuch symbol not found"));
    EXPECT_TRUE(answers.messages.at(1).contains("cannot read memory at 0x50000000"));
}

TEST(DisplayWindow, SavesItsLinesEachEndedByALineFeed)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("display.txt");
    setFileDialogRunner([&](const FileDialogRequest &request) {
        EXPECT_TRUE(request.save);
        EXPECT_EQ(request.title, "Save Display As");
        return FileDialogAnswer { true, { path }, 0, QString() };
    });
    CountingWindow window;
    window.displayLines = QStringList({ "a", "b", "c" });
    {
        // The file does not exist yet, so the first save must not ask anything, whatever answer is
        // prepared.
        Questions questions(true);
        window.saveToFile();
        EXPECT_EQ(questions.asked, 0);
    }
    EXPECT_EQ(readAll(path), "a\nb\nc\n");

    window.displayLines = QStringList({ "d" });
    {
        // Now the file exists: the question comes once, the answer is no, and the old three lines
        // must survive.
        Questions questions(false);
        window.saveToFile();
        EXPECT_EQ(questions.asked, 1);
    }
    EXPECT_EQ(readAll(path), "a\nb\nc\n") << "a declined overwrite writes nothing";

    // A default answer plays the part of a dialog the user gave up, after which the file must be
    // as it was.
    setFileDialogRunner([](const FileDialogRequest &) { return FileDialogAnswer(); });
    window.saveToFile();
    setFileDialogRunner({});
    EXPECT_EQ(readAll(path), "a\nb\nc\n");
}

// Saving the display over a file the user keeps behind a link, with mode
// 0640 and a group of its own: the link, the mode and the group stay; then
// onto a full disk: the old file stays whole and a box says why.
TEST(DisplayWindow, SaveKeepsTheUsersFileAndSaysWhyAFullDiskStopsIt)
{
    QTemporaryDir folder;
    testsupport::ScratchFileSystem disk(folder.path());
    testsupport::KeptFile kept(disk.filePath(QStringLiteral("display.txt")), "old\n");
    setFileDialogRunner([&](const FileDialogRequest &) {
        return FileDialogAnswer { true, { kept.link() }, 0, QString() };
    });
    CountingWindow window;
    window.displayLines = QStringList({ "new line" });
    QStringList messages;
    {
        Questions questions(true);
        window.saveToFile();
        EXPECT_TRUE(kept.keptWith("new line\n"));
        // The disk is filled only after the first save has succeeded, so the second save is the
        // one that fails, and "new line" is the content that has to survive it.
        ASSERT_TRUE(disk.fill());
        ScriptedAnswers answers("OK");
        window.displayLines = QStringList({ "newer line" });
        window.saveToFile();
        // Copied out because the scripted answers end with this block, while the messages are
        // checked after the disk and the dialog runner have been put back.
        messages = answers.messages;
    }
    disk.empty();
    setFileDialogRunner({});
    EXPECT_EQ(kept.bytes(), "new line\n");
    ASSERT_EQ(messages.size(), 1);
    // The reason depends on how the scratch disk limits space: a mounted one runs full, otherwise
    // the write fails on the size of the file.
    const QString reason = disk.mounted() ? QStringLiteral("No space left on device")
                                          : QStringLiteral("File too large");
    EXPECT_EQ(messages.first(),
              QStringLiteral("Cannot write %1: %2.").arg(kept.link(), reason).toHtmlEscaped());
}

TEST(DisplayWindow, ExportOpensAnEditorOnlyForLines)
{
    DebugHostWindow host;
    QList<ExportedLines> exports;
    // Takes the place of the code that fills the new editor and keeps what it was handed. It holds
    // a reference to the local list, so it is removed before the test ends.
    setExportedLinesFiller([&](CodeEdit *, const ExportedLines &exported) { exports.append(exported); });
    CountingWindow window;
    window.exportToZorvan();
    EXPECT_TRUE(host.requests.isEmpty()) << "no lines, no editor";

    window.displayLines = QStringList({ "R0 = 0x1234" });
    window.exportToZorvan();
    setExportedLinesFiller({});
    // The host records the name pattern as it was passed, with %1 not yet replaced by a number.
    EXPECT_EQ(host.requests, QStringList({ "newTextEditor File%1.txt" }));
    ASSERT_EQ(exports.size(), 1);
    EXPECT_EQ(exports.at(0).lines, window.displayLines);
    EXPECT_TRUE(exports.at(0).fileName.isEmpty());
}
