/*
 * Drives the references window from a search request to result rows, filtering and replacement in
 * editors. The fixture copies the sample sources to a temporary directory and publishes them
 * through a process-wide lister; the window asks the indexer about those files on a worker thread
 * and gets its results while the test turns the event loop. One test uses the real clang indexer,
 * the others a scripted fake whose journal shows the order of jobs and cancels. Positions count
 * lines and columns from 1.
 */
#include "debughostwindow.h"
#include "fakesourceindexer.h"

#include "debugviews/clangsourceindexer.h"
#include "debugviews/editordebugwindows.h"
#include "debugviews/referenceswindow.h"
#include "editor/codeedit.h"
#include "foundation/punctuationprovider.h"
#include "gui/lists/searchbox.h"
#include "gui/zorvanlineedit.h"
#include "project/buildlog.h"
#include "project/buildlogitem.h"
#include "project/buildloglistview.h"
#include "projectwindow/projectwindow.h"

#include "common/qtprinters.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Opens every file in a code editor of its own, kept for the test to read.
class EditingHost : public DebugHostWindow
{
public:
    CodeEdit *locateTextEditor(const Path &file, int column, int line) override
    {
        DebugHostWindow::locateTextEditor(file, column, line);
        // One editor per path, loaded on the first visit only: a reload on a later visit would
        // throw away replacements already made. The map owns the editors, so the returned pointer
        // is valid as long as the host.
        std::unique_ptr<CodeEdit> &editor = editors[file.toString()];
        if (!editor) {
            editor = std::make_unique<CodeEdit>();
            editor->load(file);
        }
        return editor.get();
    }

    std::map<QString, std::unique_ptr<CodeEdit>> editors;
};

// Each test works on its own copy of the sources. The lister and the dash setting are global, so
// the destructor puts them back for the tests that follow, also after a test that changed them.
class ReferencesWindowTest : public testing::Test
{
protected:
    ReferencesWindowTest()
    {
        const QDir source(QStringLiteral(ZORVAN_SOURCE_DIR "/tests/debugviews/data/src"));
        for (const QString &name : source.entryList(QDir::Files))
            QFile::copy(source.filePath(name), dir.filePath(name));
        setFiles({ "counter.c", "main.c" });
        PunctuationProvider::instance().setTypographic(true);
    }

    ~ReferencesWindowTest() override
    {
        SourceFiles::setLister({});
        PunctuationProvider::instance().setTypographic(true);
    }

    // Cleaned so that the same file gives the same string wherever it serves as a key: in the
    // fake's references, its journal and the host's editors.
    QString path(const QString &name) const { return QDir::cleanPath(dir.filePath(name)); }

    void setFiles(const QStringList &names)
    {
        QList<SourceFile> files;
        for (const QString &name : names)
            files.append({ Path(path(name)), dir.path(), SourceFiles::arguments({}, dir.path(), Path(path(name))) });
        // The list is captured by value, since the lister is called long after this function has
        // returned.
        SourceFiles::setLister([files] { return files; });
    }

    // Returns quietly when the minute is over; the caller's own expectations then fail on the
    // unfinished result.
    void runSearch(const QString &key, const QString &name)
    {
        window.findReferences(key, name);
        // The work runs on a worker thread: wait for it by the clock, not by a
        // count of idle turns, which a loaded machine runs through first.
        for (const QDeadlineTimer deadline(60000); window.isSearching() && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    // The top-level rows with their result rows' texts.
    QStringList rows() const
    {
        QStringList texts;
        for (Q3ListViewItem *top = window.log()->listView()->firstChild(); top; top = top->nextSibling()) {
            texts.append(top->text(0));
            for (Q3ListViewItem *row = top->firstChild(); row; row = row->nextSibling())
                texts.append(QStringLiteral("  ") + row->text(0));
        }
        return texts;
    }

    // Counts result rows across all files in list order, skipping the top-level rows. With two
    // results under the first file, index 2 is the first result of the next one. Null when there
    // are fewer.
    Q3ListViewItem *resultRow(int index) const
    {
        for (Q3ListViewItem *top = window.log()->listView()->firstChild(); top; top = top->nextSibling())
            for (Q3ListViewItem *row = top->firstChild(); row; row = row->nextSibling())
                if (index-- == 0)
                    return row;
        return nullptr;
    }

    QTemporaryDir dir;
    EditingHost host;
    ReferencesWindow window;
};

SourceReference at(const QString &file, int line, int column)
{
    return { file, line, column };
}

} // namespace

TEST_F(ReferencesWindowTest, AHeaderReachedFromTwoSourcesGivesOneRowPerPosition)
{
    ClangSourceIndexer indexer;
    SourceIndexer::install(&indexer);
    QList<SourceEntry> entries;
    QList<SourceDiagnostic> diagnostics;
    // Indexes main.c once just to learn the key of count, which the search needs in place of the
    // plain name.
    ClangSourceIndexer::index({}, SourceFiles::arguments({}, dir.path(), Path(path("main.c"))), entries,
                              diagnostics);
    QString key;
    for (const SourceEntry &entry : entries)
        if (entry.displayName == "count")
            key = entry.key;
    runSearch(key, "count");
    // The indexer is a local object, so it is uninstalled once the search is done and before it
    // goes out of scope.
    SourceIndexer::install(nullptr);
    EXPECT_EQ(window.matches(), 7);
    EXPECT_EQ(window.statusText(), QString("Search complete ") + QChar(0x2014) + " 7 matches in 3 files");
    const QStringList texts = rows();
    EXPECT_EQ(texts.count("  extern int count;"), 1);
    EXPECT_EQ(texts.count("  return count >= COUNTER_LIMIT;"), 1);
    // Counted twice because the line uses the name twice: rows stand for positions, not lines. The
    // header's declaration above counts once, though two sources reach it.
    EXPECT_EQ(texts.count("  count = count + 1;"), 2);
    EXPECT_EQ(texts.last(), "Find complete");
}

TEST_F(ReferencesWindowTest, LeadingBlanksAreCutAndTheHighlightFollows)
{
    FakeSourceIndexer indexer;
    indexer.references[path("counter.c")]["c:@count"] = { at(path("counter.c"), 12, 4),
                                                         at(path("counter.c"), 13, 13) };
    runSearch("c:@count", "count");
    auto *first = dynamic_cast<ZorvanListViewItem *>(resultRow(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(0), "count++;");
    EXPECT_EQ(first->m_highlightStart, 0);
    EXPECT_EQ(first->m_highlightLength, 5);
    auto *second = dynamic_cast<ZorvanListViewItem *>(resultRow(1));
    EXPECT_EQ(second->text(0), "count = count + 1;");
    // The second use is at column 13, offset 12 from the line's start; the four blanks cut from
    // the text leave 12 - 4 = 8.
    EXPECT_EQ(second->m_highlightStart, 8);
    EXPECT_EQ(window.statusText(), QString("Search complete ") + QChar(0x2014) + " 2 matches in 1 file");
}

TEST_F(ReferencesWindowTest, AStoppedSearchIsInterruptedAndPlainDashesFollowTheSetting)
{
    PunctuationProvider::instance().setTypographic(false);
    FakeSourceIndexer indexer;
    // Keeps the fake's job busy for a few polls so that the stop arrives while it is still
    // running.
    indexer.slowPolls = 3;
    window.findReferences("c:@count", "count");
    QCoreApplication::processEvents();
    window.stopFind();
    for (int turn = 0; window.isSearching() && turn < 1000; ++turn)
        QCoreApplication::processEvents();
    // With typographic punctuation off, the status uses two hyphens where the other tests expect
    // the dash U+2014.
    EXPECT_EQ(window.statusText(), "Interrupted -- no matches");
    EXPECT_EQ(indexer.journal.last(), "cancel");
    EXPECT_FALSE(indexer.jobRunning());
    EXPECT_EQ(rows(), QStringList({ "Find interrupted" }));
}

TEST_F(ReferencesWindowTest, ClosingTheSolutionStopsARunningSearch)
{
    FakeSourceIndexer indexer;
    indexer.slowPolls = 1000;
    window.findReferences("c:@count", "count");
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.isSearching());
    // Nothing here connects the project window to the search: closing the solution must reach the
    // references window without the test's help.
    ProjectWindow projects;
    projects.closeSolution();
    for (int turn = 0; window.isSearching() && turn < 1000; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(window.isSearching());
    EXPECT_TRUE(window.statusText().startsWith(QStringLiteral("Interrupted")))
        << window.statusText().toStdString();
    EXPECT_EQ(indexer.journal.last(), "cancel");
}

TEST_F(ReferencesWindowTest, ANewSearchCancelsTheRunningJobFirst)
{
    FakeSourceIndexer indexer;
    indexer.slowPolls = 1000;
    indexer.references[path("main.c")]["c:@add"] = { at(path("main.c"), 9, 24) };
    window.findReferences("c:@count", "count");
    QCoreApplication::processEvents();
    ASSERT_TRUE(indexer.jobRunning());
    indexer.slowPolls = 0;
    // The new search must read the changed list. The journal then proves the order: the first job
    // is cancelled before the second starts, and main.c is never asked for the old key.
    setFiles({ "main.c" });
    runSearch("c:@add", "add");
    EXPECT_EQ(indexer.journal,
              QStringList({ "references " + path("counter.c") + " c:@count", "cancel",
                            "references " + path("main.c") + " c:@add" }));
    EXPECT_EQ(window.matches(), 1);
}

TEST_F(ReferencesWindowTest, ReplaceAllOnOneLineReplacesEachUse)
{
    FakeSourceIndexer indexer;
    indexer.references[path("counter.c")]["c:@count"] = { at(path("counter.c"), 13, 5),
                                                         at(path("counter.c"), 13, 13) };
    runSearch("c:@count", "count");
    window.replacementBox()->setText("n");
    EXPECT_TRUE(window.replaceAllButton()->isEnabled());
    window.replaceAllClicked();
    CodeEdit *editor = host.editors[path("counter.c")].get();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().split('\n').value(12), "    n = n + 1;");
    EXPECT_TRUE(window.isReplaced(resultRow(0)));
    EXPECT_TRUE(window.isReplaced(resultRow(1)));
}

TEST_F(ReferencesWindowTest, AReplacedResultOnlyMovesOn)
{
    FakeSourceIndexer indexer;
    indexer.references[path("counter.c")]["c:@count"] = { at(path("counter.c"), 12, 4),
                                                         at(path("counter.c"), 13, 5) };
    runSearch("c:@count", "count");
    window.replacementBox()->setText("total");
    window.log()->listView()->setCurrentItem(resultRow(0));
    window.replaceClicked();
    CodeEdit *editor = host.editors[path("counter.c")].get();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().split('\n').value(11), "  \ttotal++;");
    // Going back to the replaced row disables the button, and a direct call must also leave the
    // text alone: neither this line nor the next result's line may change.
    window.log()->listView()->setCurrentItem(resultRow(0));
    window.selectionChanged(resultRow(0));
    EXPECT_FALSE(window.replaceButton()->isEnabled());
    window.replaceClicked();
    EXPECT_EQ(editor->text().split('\n').value(11), "  \ttotal++;");
    EXPECT_EQ(editor->text().split('\n').value(12), "    count = count + 1;");
}

TEST_F(ReferencesWindowTest, NoFilesGiveNoResults)
{
    FakeSourceIndexer indexer;
    setFiles({});
    // An empty file list ends the search inside the call, so no event loop turn is needed before
    // the checks.
    window.findReferences("c:@count", "count");
    EXPECT_FALSE(window.isSearching());
    EXPECT_EQ(window.statusText(), "Search within results");
    EXPECT_EQ(window.log()->listView()->emptyMessage(), "No results");
}

TEST_F(ReferencesWindowTest, TheFilterKeepsMatchingResultsAndCountsThem)
{
    FakeSourceIndexer indexer;
    indexer.references[path("counter.c")]["c:@count"] = { at(path("counter.c"), 12, 4),
                                                         at(path("counter.c"), 13, 5) };
    runSearch("c:@count", "count");
    // Blanks around the filter are ignored. The remaining ++ occurs in count++; but not in count =
    // count + 1; so one row stays.
    window.searchBox()->lineEdit()->setText("  ++ ");
    EXPECT_EQ(window.statusText(), "1 submatches");
    EXPECT_TRUE(resultRow(0)->isVisible());
    // Filtered rows are hidden, not removed, so indexes passed to resultRow() keep their meaning.
    EXPECT_FALSE(resultRow(1)->isVisible());
    window.searchBox()->lineEdit()->setText("nothing");
    EXPECT_EQ(window.statusText(), "No match");
    window.searchBox()->lineEdit()->setText("");
    EXPECT_EQ(window.statusText(), "");
    EXPECT_TRUE(resultRow(1)->isVisible());
}

TEST_F(ReferencesWindowTest, TheEditorsFindReferencesSearchesByTheUniqueName)
{
    FakeSourceIndexer indexer;
    indexer.references[path("counter.c")]["c:@count"] = { at(path("counter.c"), 13, 5) };
    // This object is given no pointer to the fixture's window, yet its request must start the
    // search there.
    EditorDebugWindows windows;
    windows.findReferences("c:@count", "count");
    // The work runs on a worker thread: wait for it by the clock, not by a
    // count of idle turns, which a loaded machine runs through first.
    for (const QDeadlineTimer deadline(60000); window.isSearching() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(window.matches(), 1);
    ASSERT_NE(resultRow(0), nullptr);
    EXPECT_EQ(resultRow(0)->text(0), "count = count + 1;");
}
