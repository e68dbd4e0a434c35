// Lines inserted and deleted in a code editor of the IDE window with the keys
// a person uses: breakpoints, watches, bookmarks and build messages stay on
// their text; those of deleted lines go.
#include "testidewindow.h"

#include "common/scriptedanswers.h"
#include "simdebugger.h"

#include "debugviews/breakpointlistitem.h"
#include "debugviews/breakpointwindow.h"
#include "debugviews/displaywindow.h"
#include "debugviews/variableviewitem.h"
#include "debugviews/watchvariableview.h"
#include "debugviews/watchwindow.h"
#include "editor/codeedit.h"
#include "editor/codeeditbuffer.h"
#include "editor/codeeditline.h"
#include "editortools/bookmarkswindow.h"
#include "gui/filedialog.h"
#include "mainwindow/outputwindow.h"
#include "project/buildlog.h"
#include "project/gccdiagnosticparser.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The IDE window as a host with the simulated engine, so that the watch
// window evaluates.
class SessionWindow : public TestIdeWindow
{
public:
    SimDebugger *debugger = nullptr;
    DebuggerInterface *debuggerInterface() override { return debugger; }
    bool isDebuggerActive() override { return debugger != nullptr; }
};

class EditLines : public ::testing::Test
{
protected:
    EditLines() : debugger(SimTarget(SimTarget::defaultFixture()))
    {
        // The stop's source file is not on this machine: where it is, is
        // not asked of anyone.
        setFileDialogRunner([](const FileDialogRequest &) { return FileDialogAnswer(); });
        window.setOutputWindow(&output);
        log = new BuildLog(&output, "BuildLog");
        log->setDiagnosticParser(&parser);
        window.attachLog(log, QStringLiteral("Build"));
        mainBuildLog = log;
        // What a host does for its bookmarks window.
        QObject::connect(&window, &ZorvanWindow::fileLinesChanged, &bookmarks,
                         &BookmarksWindow::editorLinesChanged);
        connectDisplayWindow(&window, &watches);
        window.resize(900, 700);
        window.show();
        QApplication::setActiveWindow(&window);
        QByteArray text;
        // Each line names a global of the simulated target.
        for (int line = 1; line <= 25; ++line) {
            const char *name = line == 11 ? "x" : line == 13 ? "value" : line == 20 ? "flags" : "counter";
            text += QByteArray(name) + " = " + QByteArray::number(line) + ";\n";
        }
        file = window.writeFile(QStringLiteral("lines.c"), text);
        edit = window.openTextFile(Path(file), 0);
    }

    ~EditLines() override
    {
        mainBuildLog = nullptr;
        window.debugger = nullptr;
        setFileDialogRunner({});
    }

    // The caret to the start of a line (from 1), as a click there puts it.
    void caretTo(int line) { edit->setCaret({line - 1, 0}); }

    void toggleBreakpoint(int line)
    {
        caretTo(line);
        edit->toggleBreakpoint();
    }

    void bookmark(int line)
    {
        caretTo(line);
        edit->bookmarkToggle();
    }

    void watch(int line)
    {
        edit->setCaret({line - 1, 0}); // on the line's name
        edit->addToWatch();
    }

    // Lines first to last (from 1), selected from column 0 with Shift+Down
    // and deleted with Delete.
    void deleteLines(int first, int last)
    {
        edit->setFocus();
        caretTo(first);
        for (int line = first; line <= last; ++line)
            QTest::keyClick(edit, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
    }

    // The lines (from 1) with a breakpoint that is not removed.
    QList<int> breakpointLines()
    {
        QList<int> lines;
        for (int line = 1; line <= edit->numberOfLines(); ++line)
            if (BreakpointListItem *item = breakpoints.find(Path(file), line);
                item && item->state != BreakpointListItem::Removed)
                lines.append(line);
        return lines;
    }

    // The lines (from 1) of the bookmarks window's rows for the file.
    QList<int> bookmarkRows()
    {
        QList<int> lines;
        for (BookmarkItem *item : bookmarks.bookmarkList(Path(file)))
            lines.append(item->line() + 1);
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // The lines (from 1) the editor's margin marks as bookmarked.
    QList<int> bookmarkMarks()
    {
        QList<int> lines;
        for (int line = 0; line < edit->numberOfLines(); ++line) {
            const CodeEditLine *record = edit->core().buffer().lineAt(line);
            if (record && (record->flags() & CodeEditLine::Bookmark))
                lines.append(line + 1);
        }
        return lines;
    }

    // The lines (from 1) and texts of the build messages, as the margin
    // shows them.
    QStringList messageTips()
    {
        QStringList tips;
        QString tip;
        for (int line = 1; line <= edit->numberOfLines(); ++line)
            if (log->marginTip(Path(file), line, tip))
                tips.append(QStringLiteral("%1 %2").arg(line).arg(tip));
        return tips;
    }

    // The watches' names with their lines (from 1).
    QStringList watchRows()
    {
        QStringList rows;
        for (Q3ListViewItem *item = watches.watchView()->firstChild(); item; item = item->nextSibling()) {
            auto *row = static_cast<VariableViewItem *>(item);
            if (!row->text(0).isEmpty())
                rows.append(QStringLiteral("%1@%2").arg(row->text(0)).arg(row->line));
        }
        return rows;
    }

    IdeTestSettings settings;
    SimDebugger debugger;
    SessionWindow window;
    OutputWindow output { &window, "Output" };
    GccDiagnosticParser parser;
    BuildLog *log = nullptr;
    BreakpointWindow breakpoints;
    WatchWindow watches;
    BookmarksWindow bookmarks { &window };
    QString file;
    CodeEdit *edit = nullptr;
};

} // namespace

TEST_F(EditLines, DeletingWholeLinesKeepsBreakpointsBookmarksAndMessagesOnTheirText)
{
    ASSERT_NE(edit, nullptr);
    for (int line : { 10, 13, 20 })
        toggleBreakpoint(line);
    ASSERT_EQ(breakpointLines(), QList<int>({ 10, 13, 20 }));
    for (int line : { 10, 14 })
        bookmark(line);
    ASSERT_EQ(bookmarkRows(), QList<int>({ 10, 14 }));
    for (int line : { 11, 14, 21 })
        log->processOutput(QStringLiteral("%1:%2:1: error: line %2").arg(file).arg(line), true);
    ASSERT_EQ(messageTips(), QStringList({ "11 line 11", "14 line 14", "21 line 21" }));

    deleteLines(10, 12);
    ASSERT_EQ(edit->lineText(9), QStringLiteral("value = 13;"));

    EXPECT_EQ(breakpointLines(), QList<int>({ 10, 17 }));
    EXPECT_EQ(bookmarkRows(), QList<int>({ 11 }));
    EXPECT_EQ(bookmarkMarks(), QList<int>({ 11 }));
    EXPECT_EQ(messageTips(), QStringList({ "11 line 14", "18 line 21" }));
}

TEST_F(EditLines, ANewLineAfterALineLeavesItsBreakpointAndBookmarkThere)
{
    ASSERT_NE(edit, nullptr);
    toggleBreakpoint(10);
    toggleBreakpoint(11);
    bookmark(10);
    edit->setFocus();
    edit->setCaret({9, int(edit->lineText(9).size())});
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(edit->lineText(10).trimmed(), QString());

    EXPECT_EQ(breakpointLines(), QList<int>({ 10, 12 }));
    EXPECT_EQ(bookmarkRows(), QList<int>({ 10 }));
    EXPECT_EQ(bookmarkMarks(), QList<int>({ 10 }));

    // Return at the start of a line moves the line, marks and all.
    edit->setCaret({9, 0});
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(breakpointLines(), QList<int>({ 11, 13 }));
    EXPECT_EQ(bookmarkRows(), QList<int>({ 11 }));
    EXPECT_EQ(bookmarkMarks(), QList<int>({ 11 }));
}

// A watch added in the editor follows its line; once its line is deleted it
// goes when the target next stops.
TEST_F(EditLines, AWatchOfADeletedLineGoesAtTheNextStop)
{
    ASSERT_NE(edit, nullptr);
    window.debugger = &debugger;
    window.setDebugState(ZorvanWindow::TargetStopped);
    for (int line : { 11, 13, 20 })
        watch(line);
    ASSERT_EQ(watchRows(), QStringList({ "x@11", "value@13", "flags@20" }));

    deleteLines(10, 12);
    ScriptedAnswers answers("No");
    window.setDebugState(ZorvanWindow::TargetStopped);
    window.updateDebugState();
    EXPECT_EQ(watchRows(), QStringList({ "value@10", "flags@17" }));
}
