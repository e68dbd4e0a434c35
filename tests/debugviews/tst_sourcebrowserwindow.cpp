/*
 * Runs the source browser over a small C project copied to a temporary directory and checks the
 * symbol rows, filter, navigation, cache and log. setFiles says which files and arguments make up
 * the project, and runPass starts an update and keeps the event loop turning until indexing ends;
 * the tests then read the list. One fixture parses with libclang, while tests on the plain fixture
 * use a scripted indexer or none. The file lister and the installed indexer are global, so the
 * fixtures take back what they set.
 */
#include "debughostwindow.h"
#include "fakesourceindexer.h"

#include "debugviews/clangsourceindexer.h"
#include "debugviews/editordebugwindows.h"
#include "debugviews/referenceswindow.h"
#include "debugviews/sourcebrowserwindow.h"
#include "editor/debugwindowinterface.h"
#include "editortools/symbolsource.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/zorvanaction.h"
#include "project/buildlog.h"
#include "project/buildloglistview.h"

#include "common/qtprinters.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SourceBrowserTest : public testing::Test
{
protected:
    SourceBrowserTest()
    {
        // Copies are used so a test can add files of its own without touching the source tree.
        const QDir source(QStringLiteral(ZORVAN_SOURCE_DIR "/tests/debugviews/data/src"));
        for (const QString &name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), dir.filePath(name));
        setFiles({ "counter.c", "main.c" }, {});
    }

    // The lister is static and would otherwise go on handing out paths in a deleted directory.
    ~SourceBrowserTest() override { SourceFiles::setLister({}); }

    QString path(const QString &name) const { return QDir::cleanPath(dir.filePath(name)); }

    void setFiles(const QStringList &names, const QStringList &options)
    {
        QList<SourceFile> files;
        for (const QString &name : names)
            files.append({ Path(path(name)), dir.path(),
                           SourceFiles::arguments(options, dir.path(), Path(path(name))) });
        // Captured by value: the lister is called after this function has returned.
        SourceFiles::setLister([files] { return files; });
    }

    void runPass()
    {
        window.update();
        // The parse runs on a worker thread (the first one loads libclang):
        // wait for it by the clock, not by a count of idle turns, which a
        // loaded machine runs through before the parse is done.
        const QDeadlineTimer deadline(60000);
        // A pass that hangs ends this loop with the state still Indexing, so a caller that depends
        // on the result has to check the state or the rows.
        while (window.state() == SourceBrowserWindow::Indexing && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    Q3ListViewItem *heading(const QString &text) const
    {
        for (Q3ListViewItem *row = window.listView()->firstChild(); row; row = row->nextSibling())
            if (row->text(0) == text)
                return row;
        return nullptr;
    }

    // Takes a null parent and gives an empty list, so a heading that is missing fails a comparison
    // instead of crashing the test. Hidden rows are included.
    static QStringList childTexts(Q3ListViewItem *parent)
    {
        QStringList texts;
        for (Q3ListViewItem *row = parent ? parent->firstChild() : nullptr; row; row = row->nextSibling())
            texts.append(row->text(0));
        return texts;
    }

    // Declared first and so destroyed last, after the window that works on its files.
    QTemporaryDir dir;
    DebugHostWindow host;
    SourceBrowserWindow window;
};

class ClangSourceBrowserTest : public SourceBrowserTest
{
protected:
    ClangSourceBrowserTest() { SourceIndexer::install(&indexer); }
    // Runs before indexer is destroyed and while the base class still holds the window, so no
    // pointer to a dead indexer stays installed.
    ~ClangSourceBrowserTest() override { SourceIndexer::install(nullptr); }

    ClangSourceIndexer indexer;
};

} // namespace

TEST_F(ClangSourceBrowserTest, AFunctionDeclaredAndDefinedGivesOneRowAtItsDefinition)
{
    runPass();
    ASSERT_EQ(window.state(), SourceBrowserWindow::Indexed);
    EXPECT_EQ(childTexts(heading("Functions")),
              QStringList({ "add(int, int)", "at_limit()", "bump()", "main()" }));
    EXPECT_EQ(childTexts(heading("Macros")), QStringList({ "COUNTER_H", "COUNTER_LIMIT" }));
    EXPECT_EQ(childTexts(heading("Typedefs")), QStringList({ "tick_t" }));
    EXPECT_EQ(childTexts(heading("Variables")), QStringList({ "count", "ticks" }));
    Q3ListViewItem *add = heading("Functions")->firstChild();
    window.listView()->setCurrentItem(add);
    window.selectionChanged();
    EXPECT_TRUE(window.goToDefinitionAction()->isEnabled());
    EXPECT_FALSE(window.goToDeclarationAction()->isEnabled());
    // Cleared so that the comparison below sees this one request alone.
    host.requests.clear();
    window.goToDefinition();
    EXPECT_EQ(host.requests, QStringList({ "locateTextEditor " + path("counter.c") + " 5 5" }));
}

TEST_F(ClangSourceBrowserTest, ASecondUpdateWithNothingChangedParsesNothing)
{
    runPass();
    ASSERT_EQ(window.parsedFiles(), 2);
    const QStringList before = childTexts(heading("Functions"));
    runPass();
    // parsedFiles() adds up over passes, so 2 after the second pass means nothing was parsed
    // again.
    EXPECT_EQ(window.parsedFiles(), 2);
    EXPECT_EQ(childTexts(heading("Functions")), before);
}

TEST_F(ClangSourceBrowserTest, AChangedArgumentParsesEveryFileAgainAndKeepsTheOldRecords)
{
    runPass();
    setFiles({ "counter.c", "main.c" }, { "-DNDEBUG" });
    runPass();
    // Two files parsed twice make 4. The cache also holds 4, as changed arguments make new records
    // and the first two stay.
    EXPECT_EQ(window.parsedFiles(), 4);
    EXPECT_EQ(window.cachedFiles(), 4);
}

TEST_F(ClangSourceBrowserTest, HeadingsCountTheirRowsOrTheirMatches)
{
    runPass();
    auto *functions = dynamic_cast<ZorvanListViewItem *>(heading("Functions"));
    ASSERT_NE(functions, nullptr);
    EXPECT_EQ(functions->badgeText(0, 0), "4 functions");
    window.filterBox()->lineEdit()->setText("a");
    // add, at_limit and main; bump has no "a".
    EXPECT_EQ(functions->badgeText(0, 0), "3 matches");
    window.filterBox()->lineEdit()->setText("");
    EXPECT_EQ(functions->badgeText(0, 0), "4 functions");
}

TEST_F(ClangSourceBrowserTest, TheFilterIsCutBeforeTheParameterList)
{
    runPass();
    Q3ListViewItem *add = heading("Functions")->firstChild();
    // The filter is matched against the name before the bracket, so add( finds nothing although
    // the row reads add(int, int). With no match left under it, the heading is hidden too.
    window.filterBox()->lineEdit()->setText("add(");
    EXPECT_FALSE(add->isVisible());
    EXPECT_FALSE(heading("Functions")->isVisible());
    EXPECT_EQ(window.listView()->emptyMessage(), "No matches");
    window.filterBox()->lineEdit()->setText("ADD");
    EXPECT_TRUE(add->isVisible());
    EXPECT_FALSE(heading("Variables")->isVisible());
    auto *row = dynamic_cast<ZorvanListViewItem *>(add);
    EXPECT_EQ(row->m_highlightStart, 0);
    EXPECT_EQ(row->m_highlightLength, 3);
}

TEST_F(ClangSourceBrowserTest, TheSymbolSourceListsTheRowsForTheChooser)
{
    runPass();
    ASSERT_EQ(SymbolSource::installed(), &window);
    EXPECT_TRUE(window.isIndexComplete());
    QStringList texts;
    for (const SymbolSource::Row &row : window.symbolRows())
        texts.append(row.text);
    EXPECT_TRUE(texts.contains("add(int, int)"));
    EXPECT_TRUE(texts.contains("COUNTER_LIMIT"));
}

TEST_F(ClangSourceBrowserTest, TheEditorSeesTheIndexStateThroughTheDebugWindows)
{
    EditorDebugWindows windows;
    // The object is given no window, so it has to find the state through what the browser shares.
    // The value is 0 before the first pass and 2 after a complete one.
    EXPECT_EQ(windows.sourceIndexState(), 0);
    runPass();
    EXPECT_EQ(windows.sourceIndexState(), 2);
}

TEST_F(ClangSourceBrowserTest, DiagnosticsGoToTheSourceNavigatorLog)
{
    QFile broken(path("broken.c"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("int broken(void) { return missing; }\n");
    broken.close();
    // gone.c is listed but was not created, so a file with an error and a file that isn't there
    // must both reach the log. broken() still gets its row despite the error in its body.
    setFiles({ "broken.c", "gone.c" }, {});
    runPass();
    ASSERT_NE(window.log(), nullptr);
    QStringList groups;
    for (Q3ListViewItem *row = window.log()->listView()->firstChild(); row; row = row->nextSibling())
        groups.append(row->text(0));
    EXPECT_TRUE(groups.contains("Parsing " + path("broken.c")));
    EXPECT_TRUE(groups.contains("Parsing " + path("gone.c")));
    EXPECT_EQ(childTexts(heading("Functions")), QStringList({ "broken()" }));
}

TEST_F(SourceBrowserTest, StopDuringAPassCancelsTheJobAndShowsNoProject)
{
    FakeSourceIndexer fake;
    fake.slowPolls = 1000;
    window.update();
    // One turn of the event loop lets the job start; slowPolls keeps it from finishing meanwhile.
    QCoreApplication::processEvents();
    ASSERT_TRUE(fake.jobRunning());
    window.stop();
    for (int turn = 0; window.state() == SourceBrowserWindow::Indexing && turn < 100; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(window.state(), SourceBrowserWindow::Idle);
    EXPECT_EQ(fake.journal.last(), "cancel");
    EXPECT_FALSE(fake.jobRunning());
    EXPECT_EQ(window.listView()->emptyMessage(), "No project");
}

TEST_F(SourceBrowserTest, ClearWhileAJobRunsCancelsItFirst)
{
    FakeSourceIndexer fake;
    fake.slowPolls = 1000;
    window.update();
    QCoreApplication::processEvents();
    ASSERT_TRUE(fake.jobRunning());
    window.clear();
    // No events are processed in between: clear() must have cancelled the job by the time it
    // returns.
    EXPECT_FALSE(fake.jobRunning());
    EXPECT_EQ(fake.journal.last(), "cancel");
    EXPECT_EQ(window.cachedFiles(), 0);
}

TEST_F(SourceBrowserTest, ABusyIndexerIsWaitedFor)
{
    FakeSourceIndexer fake;
    fake.busyPolls = 3;
    SourceEntry entry;
    entry.key = "c:@F@only";
    entry.displayName = "only()";
    entry.file = path("main.c");
    entry.line = 1;
    entry.column = 1;
    entry.definition = true;
    // Kind 8 goes under Functions; kind 2, below, has no heading, which leaves one top-level row.
    entry.kind = 8;
    SourceEntry struct_;
    struct_.key = "c:@S@shape";
    struct_.displayName = "shape";
    struct_.kind = 2;
    fake.entries[path("main.c")] = { entry, struct_ };
    setFiles({ "main.c" }, {});
    runPass();
    EXPECT_EQ(fake.busyPolls, 0);
    // A kind without a heading gives no row.
    EXPECT_EQ(childTexts(heading("Functions")), QStringList({ "only()" }));
    EXPECT_EQ(window.listView()->childCount(), 1);
}

TEST_F(SourceBrowserTest, WithoutAnIndexerTheListSaysSo)
{
    // No pass is awaited: with no indexer installed, update() sets both messages before it
    // returns.
    window.update();
    EXPECT_EQ(window.statusText(), "No indexer");
    EXPECT_EQ(window.listView()->emptyMessage(), "No indexer");
}
