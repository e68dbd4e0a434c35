/*
 * Runs a find window over open editors and over files in a temporary directory, and checks its
 * rows, status text, stop and refine controls and painting. A test builds search parameters,
 * starts the search and turns the event loop until the end is signalled, because the search
 * advances from that loop. Results are then read back from the tree of the result list, where a
 * grouped search puts each file's matches under a title and adds a closing line. The painting
 * tests watch the list's viewport through event filters while this goes on.
 */
#include "editortools/findwindow.h"

#include "common/findoptions.h"
#include "common/testsupport.h"
#include "editor/codeedit.h"
#include "editortools/findcombobox.h"
#include "foundation/punctuationprovider.h"
#include "gui/zorvanlineedit.h"
#include "project/buildlog.h"
#include "project/buildlogitem.h"
#include "project/buildloglistview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An editor given its text directly, so what it holds can differ from the file at its path.
class OpenEditor : public CodeEdit
{
public:
    OpenEditor(const QString &path, const QString &text)
    {
        setText(text);
        setFileName(path);
    }
};

class FindWindowTest : public ::testing::Test
{
protected:
    // Expected texts are written with plain characters such as "--", so typographic punctuation is
    // off while a test runs. The provider is one shared instance, which is why the destructor has
    // to turn it on again.
    FindWindowTest() { PunctuationProvider::instance().setTypographic(false); }
    ~FindWindowTest() override
    {
        PunctuationProvider::instance().setTypographic(true);
        // Editors are locals of the test bodies and are gone by now, so the current editor must
        // not carry over into the next test.
        CodeEdit::setCurrentCodeEdit(nullptr);
    }

    // An empty folder becomes the text $(SolutionDir), not the working directory. Flags are left
    // as FindParameters sets them; tests that need whole words or case change them on the returned
    // copy.
    FindParameters parameters(int scope, const QString &text, const QString &fileTypes = "*.*",
                              const QString &folder = QString())
    {
        FindParameters p;
        p.lookIn = scope;
        p.findText = text;
        p.fileTypes = fileTypes;
        p.folder = folder.isEmpty() ? QStringLiteral("$(SolutionDir)") : folder;
        return p;
    }

    // The end is listened for only after findInFiles returns. This works because the search
    // finishes from the event loop; an end signalled inside findInFiles would be missed and the
    // wait would run to its limit.
    void run(const FindParameters &p)
    {
        window.findInFiles(p);
        waitForEnd();
    }

    void waitForEnd()
    {
        bool done = false;
        QMetaObject::Connection c =
            QObject::connect(&window, &FindWindow::searchFinished, [&done] { done = true; });
        QElapsedTimer guard;
        guard.start();
        // Without arguments processEvents does not wait for events, so the loop keeps turning and
        // the two-minute limit holds even when nothing is queued.
        while (!done && guard.elapsed() < 120000)
            QApplication::processEvents();
        QObject::disconnect(c);
        // A failed assertion returns from this helper only; the calling test goes on with its own
        // checks.
        ASSERT_TRUE(done);
    }

    // Top-level texts, with each group's result titles indented beneath.
    QStringList rows() const
    {
        // Reads two levels and ignores visibility, so refined-away rows are listed too. Walking
        // the children also makes rows that were still pending, so anything about pending rows has
        // to be checked before calling this.
        QStringList out;
        for (Q3ListViewItem *top = window.resultList()->listView()->firstChild(); top;
             top = top->nextSibling()) {
            out << top->text(0);
            for (Q3ListViewItem *child = top->firstChild(); child; child = child->nextSibling())
                out << "  " + child->text(0);
        }
        return out;
    }

    QString file(const QString &name, const QByteArray &text)
    {
        return testsupport::writeFile(dir.filePath(name), text);
    }

    // Files of 400 lines holding "foo" only inside longer words, then once
    // whole: a whole-word search reads many lines for each row it makes.
    void writeFilesWithOneWholeFoo(int count)
    {
        // Each file has 401 lines and one whole-word match, on the last line. The expected total
        // is therefore the file count: 150 files give 150 matches out of 60150 lines.
        QByteArray text;
        for (int i = 0; i < 400; ++i)
            text += "\tvalue_" + QByteArray::number(i) + " = foobar(i);\n";
        text += "\tfoo(i);\n";
        for (int i = 0; i < count; ++i)
            file(QStringLiteral("f%1.c").arg(i), text);
    }

    // Files f00.c, f01.c, … of 40 lines each holding "foo" once: 40 results
    // a file.
    void writeFilesOfFoos(int count)
    {
        QByteArray text;
        for (int i = 0; i < 40; ++i)
            text += "\tfoo_" + QByteArray::number(i) + " = 0;\n";
        // Numbers are padded to two digits so that name order is also number order, up to 100
        // files.
        for (int i = 0; i < count; ++i)
            file(QStringLiteral("f%1.c").arg(i, 2, 10, QLatin1Char('0')), text);
    }

    // Members are destroyed in reverse order: the window goes first, while the options and the
    // directory it was used with still exist.
    QTemporaryDir dir;
    testsupport::FindOptions env;
    FindWindow window;
};

TEST_F(FindWindowTest, StatusCountsMatchesFilesAndWhatTheRefineBoxHides)
{
    // The file on disk is empty, so both matches can come only from the editor's text.
    OpenEditor edit(file("a.c", ""), "int foo;\nfoo();\nbar\n");
    run(parameters(FindWindow::OpenDocuments, "foo"));
    const QString name = QFileInfo(edit.fileName().toString()).fileName();
    EXPECT_EQ(rows(), QStringList({name + " - " + QDir::toNativeSeparators(dir.path()),
                                   "  int foo;", "  foo();", "Find complete"}));
    EXPECT_EQ(window.statusText(), "Search complete -- 2 matches in 1 file");
    // Refining hides rows without changing the result: "int" keeps "int foo;" and hides "foo();",
    // so the total stays at 2 and 1 is reported as filtered out.
    window.refineEdit()->setText("int");
    EXPECT_EQ(window.statusText(), "Search complete -- 2 matches in 1 file -- 1 filtered out");
    EXPECT_EQ(window.refineEdit()->statusText(), "1 submatches");
}

TEST_F(FindWindowTest, TheCurrentDocumentIsSearchedWhateverItsTypeAndWithoutFileCounts)
{
    OpenEditor edit(file("main.c", ""), "foo\n");
    CodeEdit::setCurrentCodeEdit(&edit);
    // The file types name only *.txt while the document is main.c, so the match shows that this
    // scope skips the type filter.
    run(parameters(FindWindow::CurrentDocument, "foo", "Text (*.txt)"));
    EXPECT_EQ(window.engine().totalMatches(), 1);
    EXPECT_EQ(window.statusText(), "Search complete -- 1 match");
}

TEST_F(FindWindowTest, AnOpenEditorsUnsavedTextIsSearchedNotItsFile)
{
    const QString path = file("s.c", "foo on disk\n");
    OpenEditor edit(path, "unsaved foo\nfoo again\n");
    run(parameters(FindWindow::Folder, "foo", "*.c", dir.path()));
    // The first row is the group title. The two after it are the editor's lines; reading the disk
    // would have given the single line "foo on disk".
    EXPECT_EQ(rows().mid(1, 2), QStringList({"  unsaved foo", "  foo again"}));
}

TEST_F(FindWindowTest, SolutionDirWithoutASolutionFindsNothing)
{
    file("x.c", "foo\n");
    // The working directory holds a matching file, so a search that fell back on it when
    // $(SolutionDir) has no solution would show up as a result.
    QDir::setCurrent(dir.path());
    run(parameters(FindWindow::FolderAndSubfolders, "foo"));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(window.statusText(), "Search complete -- no matches");
    EXPECT_EQ(window.resultList()->listView()->emptyMessage(), "No results");
}

TEST_F(FindWindowTest, StoppingMidSearchEndsWithAnInterruptedLine)
{
    QByteArray text;
    for (int i = 0; i < 5000; ++i)
        text += "foo\n";
    // Far more than a turn of the event loop gets through, however fast
    // the search and the machine.
    constexpr int FileCount = 40;
    for (int i = 0; i < FileCount; ++i)
        file(QStringLiteral("f%1.c").arg(i), text);
    window.findInFiles(parameters(FindWindow::Folder, "foo", "*.c", dir.path()));
    EXPECT_TRUE(window.isSearching());
    EXPECT_EQ(window.findButton()->text(), "Stop");
    QApplication::processEvents();
    // The checks below mean something only if the stop lands in a running search, so a search that
    // already ended fails here with its reason.
    ASSERT_TRUE(window.isSearching()) << "the search ended within one turn of the event loop";
    window.findAllOrStop();
    EXPECT_FALSE(window.isSearching());
    // The search no longer counts as running, yet its end signal is still due. The wait connects
    // only now and would time out if stopping had already sent it.
    waitForEnd();
    EXPECT_LT(window.engine().totalMatches(), FileCount * 5000);
    EXPECT_EQ(rows().last(), "Find interrupted");
    EXPECT_TRUE(window.statusText().startsWith("Interrupted"));
    EXPECT_EQ(window.findButton()->text(), "Find");
    // A second search runs normally.
    run(parameters(FindWindow::Folder, "foo", "f0.c", dir.path()));
    // The pattern f0.c picks one of the 40 files, and the count starts afresh instead of adding to
    // the interrupted search.
    EXPECT_EQ(window.engine().totalMatches(), 5000);
    EXPECT_EQ(rows().last(), "Find complete");
}

// The rows found are painted a few times a second while the search runs,
// not after every step of it, and the finished list is painted whole. Lines
// that hold the word only inside longer words are read and tested without
// becoming rows, so the steps are many and short.
TEST_F(FindWindowTest, TheShownListIsRepaintedAFewTimesASecondWhileItSearches)
{
    writeFilesWithOneWholeFoo(150);
    window.resize(600, 400);
    window.show();
    QWidget *rows = window.resultList()->listView()->viewport();
    struct PaintCounter : QObject
    {
        // Returning false lets each paint go on to the viewport, so counting does not change what
        // is drawn.
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
        int paints = 0;
    } counter;
    rows->installEventFilter(&counter);
    FindParameters p = parameters(FindWindow::Folder, "foo", "*.c", dir.path());
    p.flags = FindParameters::WholeWord | FindParameters::MatchCase;
    QElapsedTimer clock;
    clock.start();
    run(p);
    // Time and count are taken together before the next turn of the event loop, so the final paint
    // of the finished list is not held against the limit.
    const qint64 searchMs = clock.elapsed();
    const int searchPaints = counter.paints;
    EXPECT_EQ(window.engine().totalMatches(), 150);
    // The limit grows with the time taken: a search of 1000 ms may paint 3 + 12 = 15 times. A
    // paint after every step would go far beyond it.
    EXPECT_LE(searchPaints, 3 + int(searchMs / 80)) << searchMs << " ms";
    EXPECT_TRUE(rows->updatesEnabled());
    QApplication::processEvents();
    EXPECT_GE(counter.paints, 1);
    rows->removeEventFilter(&counter);
}

// The rows are first painted a quarter of a second into a search, so that
// one that ends sooner is painted once, finished; a longer one is still
// painted while it runs, its status counting the matches so far.
TEST_F(FindWindowTest, TheRowsArePaintedFirstAQuarterSecondIntoTheSearch)
{
    writeFilesWithOneWholeFoo(400);
    window.resize(600, 400);
    window.show();
    // Lets the paints caused by showing the window pass before the filter is installed.
    QApplication::processEvents();
    QWidget *rows = window.resultList()->listView()->viewport();
    struct FirstPaint : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Only the first paint during the search is kept; atMs stays at -1 until then, and
            // still is -1 afterwards if the search ended before any paint.
            if (event->type() == QEvent::Paint && window->isSearching() && atMs < 0) {
                atMs = clock.elapsed();
                status = window->statusText();
            }
            return false;
        }
        FindWindow *window = nullptr;
        QElapsedTimer clock;
        qint64 atMs = -1;
        QString status;
    } first;
    first.window = &window;
    rows->installEventFilter(&first);
    FindParameters p = parameters(FindWindow::Folder, "foo", "*.c", dir.path());
    p.flags = FindParameters::WholeWord | FindParameters::MatchCase;
    // Started just before the search, so the recorded time is never shorter than the time the
    // search had really run.
    first.clock.start();
    run(p);
    const qint64 searchMs = first.clock.elapsed();
    rows->removeEventFilter(&first);
    EXPECT_EQ(window.engine().totalMatches(), 400);
    if (first.atMs >= 0) {
        EXPECT_GE(first.atMs, 250) << searchMs << " ms in all";
        EXPECT_TRUE(first.status.startsWith("Searching")) << qPrintable(first.status);
    }
    // Far past the first paint's time (a slice of the search is a few
    // milliseconds), the rows were painted while it ran.
    if (searchMs > 1500)
        EXPECT_GE(first.atMs, 0) << searchMs << " ms";
}

// Once the results are all in, the list is painted as it stays, at its top
// under the finished status, and not first at its end.
TEST_F(FindWindowTest, TheFinishedListIsPaintedAtItsTopOnly)
{
    writeFilesOfFoos(30);
    window.resize(600, 400);
    window.show();
    QApplication::processEvents();
    Q3ListView *list = window.resultList()->listView();
    struct Paints : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            // Before the search starts isSearching is false as well, so the searched flag is
            // needed to tell paints of the finished list from earlier ones.
            if (event->type() == QEvent::Paint && !window->isSearching() && searched) {
                tops << list->contentsY();
                statuses << window->statusText();
            }
            return false;
        }
        FindWindow *window = nullptr;
        Q3ListView *list = nullptr;
        bool searched = false;
        QList<int> tops;
        QStringList statuses;
    } paints;
    paints.window = &window;
    paints.list = list;
    list->viewport()->installEventFilter(&paints);
    window.findInFiles(parameters(FindWindow::Folder, "foo", "*.c", dir.path()));
    paints.searched = true;
    waitForEnd();
    // Gives a paint queued by the end of the search its turn before the filter is removed.
    QApplication::processEvents();
    list->viewport()->removeEventFilter(&paints);
    EXPECT_EQ(window.engine().totalMatches(), 1200);
    ASSERT_FALSE(paints.tops.isEmpty());
    // Compares with a list of zeros of the same length, so a single paint at another scroll
    // position fails the test.
    EXPECT_EQ(paints.tops, QList<int>(paints.tops.size(), 0));
    EXPECT_TRUE(paints.statuses.last().startsWith("Search complete")) << qPrintable(paints.statuses.last());
}

// A file's group is titled with its name and its folder, as QFileInfo
// splits the path, whatever dots the names hold.
TEST_F(FindWindowTest, GroupTitlesNameTheFileAndItsFolder)
{
    QStringList paths;
    for (const char *name : {"plain.c", ".hidden.c", "...c", "..data/a.c", ".x/.y./b.c"}) {
        QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path());
        paths << file(name, "foo\n");
    }
    run(parameters(FindWindow::FolderAndSubfolders, "foo", "*.*", dir.path()));
    QStringList titles;
    for (Q3ListViewItem *top = window.resultList()->listView()->firstChild(); top;
         top = top->nextSibling()) {
        // Only groups have children, which leaves the closing line out of the titles.
        if (top->firstChild())
            titles << top->text(0);
    }
    QStringList expected;
    for (const QString &path : std::as_const(paths)) {
        const QFileInfo info(path);
        expected << info.fileName() + " - " + info.absolutePath();
    }
    // Both lists are sorted because the test is about how titles are split, not about the order in
    // which folders are searched.
    titles.sort();
    expected.sort();
    EXPECT_EQ(titles, expected);
}

// With thousands of results in the shown window, rows are made for what the
// list shows; the rest are made as the list is walked, each under its file
// in the order found, and locating the next result steps through them.
TEST_F(FindWindowTest, ResultsOutOfSightGetTheirRowsWhenTheListIsWalked)
{
    writeFilesOfFoos(30);
    window.resize(600, 400);
    window.show();
    run(parameters(FindWindow::Folder, "foo", "*.c", dir.path()));
    QApplication::processEvents();
    EXPECT_EQ(window.engine().totalMatches(), 1200);
    BuildLog *log = window.resultList();
    ASSERT_EQ(log->messageCount(), 1200);
    // Counted before rows() walks the list. The window is 400 pixels high and cannot show much of
    // 1200 results, so at least 20 of the 30 groups must still have rows to make.
    int groupsWaiting = 0;
    for (Q3ListViewItem *top = log->listView()->firstChild(); top; top = top->nextSibling())
        groupsWaiting += top->pendingChildCount() > 0;
    EXPECT_GE(groupsWaiting, 20);
    EXPECT_EQ(log->messages()[1199].item, nullptr);

    // This walk makes the remaining rows, which is why the last message has no item before it and
    // has one after it.
    const QStringList all = rows();
    ASSERT_EQ(all.size(), 30 + 1200 + 1);
    // A file takes 41 rows, its title and 40 results: file 2 has its title at row 82 and its
    // results at rows 83 to 122.
    for (int f = 0; f < 30; ++f) {
        EXPECT_TRUE(all.at(f * 41).contains(QRegularExpression("^f\\d\\d\\.c - ")))
            << qPrintable(all.at(f * 41));
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(all.at(f * 41 + 1 + i), QStringLiteral("  foo_%1 = 0;").arg(i));
    }
    ASSERT_NE(log->messages()[1199].item, nullptr);
    EXPECT_EQ(log->messages()[1199].item->text(0), "foo_39 = 0;");

    QSignalSpy located(log, &BuildLog::locateBookmark);
    log->locateMessage(1000);
    log->locateNext();
    ASSERT_EQ(located.count(), 2);
    const Bookmark next = located.at(1).at(0).value<Bookmark>();
    EXPECT_EQ(next.location(), log->messageBookmark(1000).location());
    EXPECT_EQ(next.line(), 2);
    EXPECT_EQ(log->listView()->selectedItem(), log->messages()[1001].item);
}

TEST_F(FindWindowTest, RefiningToNothingHidesEveryGroupAndClearingShowsThemAgain)
{
    file("a.c", "foo 1\nfoo 2\n");
    file("b.c", "foo 3\n");
    run(parameters(FindWindow::Folder, "foo", "*.c", dir.path()));
    window.refineEdit()->setText("zzz");
    EXPECT_EQ(window.refineEdit()->statusText(), "No match");
    int visibleGroups = 0;
    // The closing line has no children and is not counted; it stays in the list while the groups
    // are hidden.
    for (Q3ListViewItem *top = window.resultList()->listView()->firstChild(); top;
         top = top->nextSibling())
        visibleGroups += top->firstChild() && top->isVisible();
    EXPECT_EQ(visibleGroups, 0);
    EXPECT_EQ(rows().last(), "Find complete");
    EXPECT_EQ(window.filteredOut(), 3);
    window.refineEdit()->clear();
    for (Q3ListViewItem *top = window.resultList()->listView()->firstChild(); top;
         top = top->nextSibling()) {
        EXPECT_TRUE(top->isVisible());
        for (Q3ListViewItem *child = top->firstChild(); child; child = child->nextSibling())
            EXPECT_TRUE(child->isVisible());
    }
    EXPECT_TRUE(window.refineEdit()->statusText().isEmpty());
    EXPECT_EQ(window.filteredOut(), 0);
}

TEST_F(FindWindowTest, AFlatListShowsPathAndLineAndAddsNoClosingLine)
{
    const QString path = file("a.c", "x\n\tfoo\n");
    env.filesFlatList.value.setValue(true);
    run(parameters(FindWindow::Folder, "foo", "*.c", dir.path()));
    // The list must equal this one row, so neither a group title nor a closing line may appear.
    // The line's leading tab is dropped from the text.
    EXPECT_EQ(rows(), QStringList({QDir::cleanPath(path) + "(2):foo"}));
    const QList<Bookmark> messages = window.resultList()->messageBookmarks();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].line(), 2);
    // Columns count from one and the tab takes the first, so "foo" starts at 2.
    EXPECT_EQ(messages[0].column(), 2);
    EXPECT_EQ(messages[0].severity(), Bookmark::FindResult);
}

TEST_F(FindWindowTest, ReplaceAllChangesOpenDocumentsOnlyForTheEditorScopes)
{
    OpenEditor edit(file("r.c", ""), "foo foo\n");
    window.lookInCombo()->setCurrentIndex(FindWindow::CurrentProject);
    window.findCombo()->setCurrentText("foo");
    window.replaceCombo()->setCurrentText("bar");
    EXPECT_FALSE(window.replaceAllButton()->isEnabled());
    // Called directly although the button is disabled: the scope check has to hold in replaceAll
    // itself, not only in the button's state.
    window.replaceAll();
    EXPECT_EQ(edit.text(), "foo foo\n");
    window.lookInCombo()->setCurrentIndex(FindWindow::OpenDocuments);
    EXPECT_TRUE(window.replaceAllButton()->isEnabled());
    window.replaceAll();
    EXPECT_EQ(edit.text(), "bar bar\n");
}

TEST_F(FindWindowTest, ReadingTheWidgetsGivesTheSearchAndRecordsTheTexts)
{
    window.lookInCombo()->setCurrentIndex(FindWindow::FolderAndSubfolders);
    window.findCombo()->setCurrentText("needle");
    window.matchCaseBox()->setChecked(true);
    window.dependenciesBox()->setChecked(true);
    window.fileTypeCombo()->setEditText("C (*.c)");
    const FindParameters p = window.readParameters();
    EXPECT_EQ(p.lookIn, FindWindow::FolderAndSubfolders);
    EXPECT_EQ(p.flags, FindParameters::MatchCase | FindParameters::IncludeDependencies);
    EXPECT_EQ(p.folder, "$(SolutionDir)");
    EXPECT_EQ(window.filePattern(), "*.c");
    window.appendHistory();
    EXPECT_TRUE(env.filesHistory.value.value().contains("needle"));
    // The scope is recorded by its label, not by its index in the combo box.
    EXPECT_EQ(env.filesLookIn.value.value(), "Folder and Subfolders");
    EXPECT_EQ(env.filesFileTypes.value.value(), "C (*.c)");
}

// One scope, given as its index in the look-in box, with what the window must then show or enable.
// The name becomes part of the test's name.
struct AppearanceCase
{
    const char *name;
    int scope;
    bool fileTypes;
    bool folder;
    bool replaceAll;
};

class FindWindowAppearance : public FindWindowTest,
                             public ::testing::WithParamInterface<AppearanceCase>
{
};

TEST_P(FindWindowAppearance, RowsFollowTheScope)
{
    const AppearanceCase &c = GetParam();
    // A child widget reports itself visible only while its window is shown.
    window.show();
    window.lookInCombo()->setCurrentIndex(c.scope);
    // Selecting the index a combo box already has signals no change, so the test goes to another
    // scope and back. Scope 0 goes by way of 1, the others by way of 0.
    window.lookInCombo()->setCurrentIndex(c.scope == 0 ? 1 : 0);
    window.lookInCombo()->setCurrentIndex(c.scope);
    EXPECT_EQ(window.fileTypeRow()->isVisible(), c.fileTypes);
    EXPECT_EQ(window.folderRow()->isVisible(), c.folder);
    EXPECT_EQ(window.replaceAllButton()->isEnabled(), c.replaceAll);
}

INSTANTIATE_TEST_SUITE_P(
    Scopes, FindWindowAppearance,
    ::testing::Values(AppearanceCase {"currentDocument", 0, false, true, true},
                      AppearanceCase {"openDocuments", 1, true, false, true},
                      AppearanceCase {"project", 2, true, false, false},
                      AppearanceCase {"solution", 3, true, false, false},
                      AppearanceCase {"folder", 4, true, true, false},
                      AppearanceCase {"subfolders", 5, true, true, false},
                      AppearanceCase {"global", 6, false, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
