// Lines inserted, deleted, moved and joined in a code editor of the IDE window
// with the keys a person uses: breakpoints, watches, bookmarks and build
// messages stay on their line's text wherever it goes, go only when none of
// it is left, and come back with it on Undo.
#include "testidewindow.h"

#include "common/scriptedanswers.h"
#include "scriptedcodeedit.h"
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
#include "gui/qt3/q3listview.h"
#include "mainwindow/keyboardmap.h"
#include "mainwindow/outputwindow.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanaction.h"
#include "project/buildlog.h"
#include "project/gccdiagnosticparser.h"
#include "settings/propertyclass.h"

#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Rows as text, so that a failure prints them.
using Lines = std::vector<std::string>;

Lines lines(const QStringList &texts)
{
    Lines out;
    for (const QString &text : texts)
        out.push_back(text.toStdString());
    return out;
}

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
        QObject::connect(&window, &ZorvanWindow::fileLinesEdited, &bookmarks,
                         &BookmarksWindow::editorLinesEdited);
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
    // The middle of a character cell of the text, line and column from 1
    // and 0, where the mouse presses or drops there.
    QPoint pointAt(int line, int column) const
    {
        return QPoint(edit->gutterWidth() + column * edit->charWidth() + 1,
                      (line - 1 - edit->topLine()) * edit->lineHeight() + edit->lineHeight() / 2);
    }

    // Opens another file of the window and makes it the one the helpers ask.
    void open(const QString &name, const QByteArray &text)
    {
        file = window.writeFile(name, text);
        edit = window.openTextFile(Path(file), 0);
    }

    // A breakpoint set from the editor; its ignore count names the line it
    // was set on, so that each one is known by the text of that line.
    void toggleBreakpoint(int line)
    {
        caretTo(line);
        edit->toggleBreakpoint();
        if (BreakpointListItem *item = breakpoints.find(Path(file), line)) {
            item->ignoreCount = line;
            setOn[line] = edit->lineText(line - 1).trimmed();
        }
    }

    // The text at a line (from 1), and the text a mark was set on when the
    // line holds another.
    QString onLine(int line, const QString &setOnText)
    {
        const QString now = edit->lineText(line - 1).trimmed();
        return now == setOnText ? now : QStringLiteral("%1 [line holds: %2]").arg(setOnText, now);
    }

    // The breakpoint window's rows for the file that are not removed.
    QList<BreakpointListItem *> fileBreakpoints()
    {
        QList<BreakpointListItem *> items;
        for (Q3ListViewItem *group = breakpoints.listView()->firstChild(); group;
             group = group->nextSibling())
            for (Q3ListViewItem *child = group->firstChild(); child; child = child->nextSibling()) {
                if (child->rtti() != BreakpointListItem::RTTI)
                    continue;
                auto *item = static_cast<BreakpointListItem *>(child);
                if (item->path == Path(file) && item->state != BreakpointListItem::Removed)
                    items.append(item);
            }
        return items;
    }

    // Each breakpoint as its line, that line's text and the line it was set
    // on, which tells apart breakpoints of equal lines.
    Lines breakpointOrigins()
    {
        QList<std::pair<int, QString>> rows;
        for (BreakpointListItem *item : fileBreakpoints())
            rows.append({ item->line, QStringLiteral("%1 %2 (set on %3)")
                                          .arg(item->line)
                                          .arg(edit->lineText(item->line - 1).trimmed())
                                          .arg(item->ignoreCount) });
        std::sort(rows.begin(), rows.end());
        QStringList texts;
        for (const auto &row : std::as_const(rows))
            texts.append(row.second);
        return lines(texts);
    }

    // The breakpoint window's rows for the file, by line: each row's text
    // and the text of the line its breakpoint was set on.
    Lines breakpointTexts()
    {
        QList<std::pair<int, QString>> rows;
        for (BreakpointListItem *item : fileBreakpoints())
            rows.append({ item->line,
                          QStringLiteral("%1: %2")
                              .arg(item->text(0), onLine(item->line, setOn.value(item->ignoreCount))) });
        std::sort(rows.begin(), rows.end());
        QStringList texts;
        for (const auto &row : std::as_const(rows))
            texts.append(row.second);
        return lines(texts);
    }

    // The bookmarks window's rows for the file: line (from 1) and the text
    // the row was made on.
    Lines bookmarkTexts()
    {
        QList<std::pair<int, QString>> rows;
        for (BookmarkItem *item : bookmarks.bookmarkList(Path(file)))
            rows.append({ item->line() + 1,
                          QStringLiteral("%1 %2").arg(item->line() + 1).arg(onLine(item->line() + 1, item->extra())) });
        std::sort(rows.begin(), rows.end());
        QStringList texts;
        for (const auto &row : std::as_const(rows))
            texts.append(row.second);
        return lines(texts);
    }

    // The build messages as the margin shows them, each with the text of its
    // line; the message names the line it was reported on.
    Lines messageTexts()
    {
        QStringList tips;
        QString tip;
        for (int line = 1; line <= edit->numberOfLines(); ++line)
            if (log->marginTip(Path(file), line, tip))
                tips.append(QStringLiteral("%1 %2: %3").arg(line).arg(tip, edit->lineText(line - 1).trimmed()));
        return lines(tips);
    }

    void message(int line)
    {
        log->processOutput(QStringLiteral("%1:%2:1: error: line %2").arg(file).arg(line), true);
    }

    // The undo the Edit menu forwards to the focused editor.
    void undo() { QMetaObject::invokeMethod(edit, "undo"); }
    void redo() { QMetaObject::invokeMethod(edit, "redo"); }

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
    QHash<int, QString> setOn;
};

// Twenty-five lines of a function body, indented by eight spaces.
QByteArray indentedText()
{
    QByteArray text;
    for (int line = 1; line <= 25; ++line)
        text += "        v" + QByteArray::number(line) + " = " + QByteArray::number(line) + ";\n";
    return text;
}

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
        message(line);
    ASSERT_EQ(messageTips(), QStringList({ "11 line 11", "14 line 14", "21 line 21" }));

    deleteLines(10, 12);
    ASSERT_EQ(edit->lineText(9), QStringLiteral("value = 13;"));

    // The breakpoint of line 13 now stands on line 10, with its text; that
    // of the deleted line 10 is gone (which the set of lines alone, {10,
    // 17}, would not tell apart).
    EXPECT_EQ(breakpointTexts(), Lines({ "lines.c, line 10: value = 13;",
                                               "lines.c, line 17: flags = 20;" }));
    EXPECT_EQ(bookmarkTexts(), Lines({ "11 counter = 14;" }));
    EXPECT_EQ(bookmarkMarks(), QList<int>({ 11 }));
    EXPECT_EQ(messageTexts(), Lines({ "11 line 14: counter = 14;", "18 line 21: counter = 21;" }));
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

// A line moved down and up again, by the commands (no key or IDE command is
// bound to them; a host's menu runs the slots by name) and by Undo and Redo,
// takes its breakpoint, bookmark and build message with it; the line it
// passes takes its own the other way.
TEST_F(EditLines, MovingALineTakesItsMarksWithItBothWaysAndThroughUndo)
{
    ASSERT_NE(edit, nullptr);
    toggleBreakpoint(14);
    toggleBreakpoint(15);
    bookmark(14);
    message(14);
    const Lines before { "lines.c, line 14: counter = 14;", "lines.c, line 15: counter = 15;" };
    ASSERT_EQ(breakpointTexts(), before);
    ASSERT_EQ(bookmarkTexts(), Lines({ "14 counter = 14;" }));
    ASSERT_EQ(messageTexts(), Lines({ "14 line 14: counter = 14;" }));

    const auto expectMovedDown = [&](const char *step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(edit->lineText(14), QStringLiteral("counter = 14;"));
        EXPECT_EQ(breakpointTexts(), Lines({ "lines.c, line 14: counter = 15;",
                                                   "lines.c, line 15: counter = 14;" }));
        EXPECT_EQ(bookmarkTexts(), Lines({ "15 counter = 14;" }));
        EXPECT_EQ(bookmarkMarks(), QList<int>({ 15 }));
        EXPECT_EQ(messageTexts(), Lines({ "15 line 14: counter = 14;" }));
    };
    const auto expectInPlace = [&](const char *step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(edit->lineText(13), QStringLiteral("counter = 14;"));
        EXPECT_EQ(breakpointTexts(), before);
        EXPECT_EQ(bookmarkTexts(), Lines({ "14 counter = 14;" }));
        EXPECT_EQ(bookmarkMarks(), QList<int>({ 14 }));
        EXPECT_EQ(messageTexts(), Lines({ "14 line 14: counter = 14;" }));
    };

    edit->setFocus();
    caretTo(14);
    QMetaObject::invokeMethod(edit, "moveSelectedLineDown");
    expectMovedDown("moved down");
    QMetaObject::invokeMethod(edit, "moveSelectedLineUp");
    expectInPlace("moved up again");
    undo();
    expectMovedDown("first undo");
    undo();
    expectInPlace("second undo");
    redo();
    expectMovedDown("redo");
    // Transpose Lines on line 15 swaps it with line 14: a move as well.
    caretTo(15);
    QMetaObject::invokeMethod(edit, "transposeLines");
    expectInPlace("transposed");
    undo();
    expectMovedDown("transpose undone");
}

// Home on line 13 puts the caret after the indentation; Shift+Down twice and
// Delete leave line 13's indentation and line 15's code on one line. Line
// 15's breakpoint, bookmark and message stay with its code on line 13.
TEST_F(EditLines, ADeletionFromWithinALineKeepsTheMarksOfTheLineWhoseCodeIsLeft)
{
    open(QStringLiteral("main.c"), indentedText());
    ASSERT_NE(edit, nullptr);
    for (int line : { 12, 15, 22 })
        toggleBreakpoint(line);
    bookmark(15);
    message(15);
    edit->setFocus();
    caretTo(13);
    QTest::keyClick(edit, Qt::Key_Home);
    ASSERT_EQ(edit->caret().column, 8);
    QTest::keyClick(edit, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    ASSERT_EQ(edit->lineText(12), QStringLiteral("        v15 = 15;"));

    EXPECT_EQ(breakpointTexts(), Lines({ "main.c, line 12: v12 = 12;",
                                               "main.c, line 13: v15 = 15;",
                                               "main.c, line 20: v22 = 22;" }));
    EXPECT_EQ(bookmarkTexts(), Lines({ "13 v15 = 15;" }));
    EXPECT_EQ(bookmarkMarks(), QList<int>({ 13 }));
    EXPECT_EQ(messageTexts(), Lines({ "13 line 15: v15 = 15;" }));
    // Undo splits the lines again: each mark is back on its own line.
    undo();
    ASSERT_EQ(edit->lineText(14), QStringLiteral("        v15 = 15;"));
    EXPECT_EQ(breakpointTexts(), Lines({ "main.c, line 12: v12 = 12;",
                                               "main.c, line 15: v15 = 15;",
                                               "main.c, line 22: v22 = 22;" }));
    EXPECT_EQ(bookmarkTexts(), Lines({ "15 v15 = 15;" }));
    EXPECT_EQ(bookmarkMarks(), QList<int>({ 15 }));
    EXPECT_EQ(messageTexts(), Lines({ "15 line 15: v15 = 15;" }));
}

// Text typed or pasted over a selection from inside line 13 to inside line
// 15 keeps line 13's head and line 15's tail ("5;"): line 15's bookmark and
// message go where its tail lands, on line 13 beside line 13's own when the
// two meet, on the pasted text's last line when they do not.
TEST_F(EditLines, TextReplacingASelectionAcrossLinesKeepsTheMarksOfTheLinesWhoseTextIsLeft)
{
    struct Row
    {
        const char *name;
        const char *pasted; // null: "x" typed
        Lines text; // lines 13 and 14 after the edit
        Lines bookmarks;
        Lines messages;
    };
    const Row rows[] = {
        { "typed", nullptr, { "v13 = 1x5;", "v16 = 16;" },
          { "12 v12 = 12;", "13 v15 = 15; [line holds: v13 = 1x5;]" },
          { "13 line 13\nline 15: v13 = 1x5;" } },
        { "pasted", "A\nB", { "v13 = 1A", "B5;" },
          { "12 v12 = 12;", "14 v15 = 15; [line holds: B5;]" },
          { "13 line 13: v13 = 1A", "14 line 15: B5;" } },
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        open(QStringLiteral("main%1.c").arg(++n), indentedText());
        ASSERT_NE(edit, nullptr);
        bookmark(12);
        bookmark(15);
        message(13);
        message(15);
        edit->setFocus();
        edit->setCaret({ 12, 15 }); // after "v13 = 1"
        QTest::keyClick(edit, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_Down, Qt::ShiftModifier);
        ASSERT_EQ(edit->caret(), CodeEditBufferPosition(14, 15));
        if (row.pasted) {
            QApplication::clipboard()->setText(QString::fromLatin1(row.pasted));
            QMetaObject::invokeMethod(edit, "paste");
        } else {
            QTest::keyClicks(edit, "x");
        }
        ASSERT_EQ(lines({ edit->lineText(12).trimmed(), edit->lineText(13).trimmed() }), row.text);
        EXPECT_EQ(bookmarkTexts(), row.bookmarks);
        EXPECT_EQ(messageTexts(), row.messages);
    }
}

// Undo puts deleted lines back, and with them their breakpoints (as they
// were set), bookmarks and build messages; Redo takes them again.
TEST_F(EditLines, UndoingADeletionBringsBackTheMarksOfTheDeletedLines)
{
    ASSERT_NE(edit, nullptr);
    for (int line : { 10, 11, 13 })
        toggleBreakpoint(line);
    breakpoints.find(Path(file), 11)->setState(BreakpointListItem::Disabled);
    for (int line : { 11, 14 })
        bookmark(line);
    for (int line : { 12, 14 })
        message(line);
    const auto expectAll = [&](const char *step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(edit->lineText(10), QStringLiteral("x = 11;"));
        EXPECT_EQ(breakpointTexts(), Lines({ "lines.c, line 10: counter = 10;",
                                                   "lines.c, line 11: x = 11;",
                                                   "lines.c, line 13: value = 13;" }));
        BreakpointListItem *disabled = breakpoints.find(Path(file), 11);
        ASSERT_NE(disabled, nullptr);
        EXPECT_EQ(disabled->state, BreakpointListItem::Disabled);
        EXPECT_EQ(bookmarkTexts(), Lines({ "11 x = 11;", "14 counter = 14;" }));
        EXPECT_EQ(bookmarkMarks(), QList<int>({ 11, 14 }));
        EXPECT_EQ(messageTexts(), Lines({ "12 line 12: counter = 12;", "14 line 14: counter = 14;" }));
    };
    const auto expectDeleted = [&](const char *step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(edit->lineText(9), QStringLiteral("value = 13;"));
        EXPECT_EQ(breakpointTexts(), Lines({ "lines.c, line 10: value = 13;" }));
        EXPECT_EQ(bookmarkTexts(), Lines({ "11 counter = 14;" }));
        EXPECT_EQ(bookmarkMarks(), QList<int>({ 11 }));
        EXPECT_EQ(messageTexts(), Lines({ "11 line 14: counter = 14;" }));
    };
    expectAll("before");
    deleteLines(10, 12);
    expectDeleted("deleted");
    undo();
    expectAll("undone");
    redo();
    expectDeleted("redone");
    undo();
    expectAll("undone again");
}

// The engine's reason a breakpoint is not set names its line; when lines
// move, the row names the line the breakpoint is on now.
TEST_F(EditLines, ABreakpointRowsReasonNamesTheLineItIsOnNow)
{
    ASSERT_NE(edit, nullptr);
    window.debugger = &debugger;
    window.setDebugState(ZorvanWindow::TargetStopped);
    toggleBreakpoint(14);
    BreakpointListItem *item = breakpoints.find(Path(file), 14);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->state, BreakpointListItem::NotAccepted);
    ASSERT_TRUE(item->text(3).contains("line 14")) << item->text(3).toStdString();

    edit->setFocus();
    caretTo(1);
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(breakpointTexts(), Lines({ "lines.c, line 16: counter = 14;" }));
    item = breakpoints.find(Path(file), 16);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->text(3).contains("line 16")) << item->text(3).toStdString();
    EXPECT_FALSE(item->text(3).contains("line 14")) << item->text(3).toStdString();

    caretTo(16);
    QMetaObject::invokeMethod(edit, "moveSelectedLineDown");
    ASSERT_EQ(breakpointTexts(), Lines({ "lines.c, line 17: counter = 14;" }));
    EXPECT_TRUE(item->text(3).contains("line 17")) << item->text(3).toStdString();
}

// A watch of a deleted line stays when Undo brings the line back before the
// next stop.
TEST_F(EditLines, AWatchOfADeletedLineThatUndoBringsBackStays)
{
    ASSERT_NE(edit, nullptr);
    window.debugger = &debugger;
    window.setDebugState(ZorvanWindow::TargetStopped);
    for (int line : { 11, 13 })
        watch(line);
    deleteLines(10, 12);
    undo();
    ScriptedAnswers answers("No");
    window.setDebugState(ZorvanWindow::TargetStopped);
    window.updateDebugState();
    EXPECT_EQ(lines(watchRows()), Lines({ "x@11", "value@13" }));
}

// A watch of a moved line moves with it and stays past the next stop.
TEST_F(EditLines, AWatchOfAMovedLineMovesWithIt)
{
    ASSERT_NE(edit, nullptr);
    window.debugger = &debugger;
    window.setDebugState(ZorvanWindow::TargetStopped);
    for (int line : { 11, 13 })
        watch(line);
    edit->setFocus();
    caretTo(11);
    QMetaObject::invokeMethod(edit, "moveSelectedLineDown");
    ASSERT_EQ(edit->lineText(11), QStringLiteral("x = 11;"));
    ScriptedAnswers answers("No");
    window.setDebugState(ZorvanWindow::TargetStopped);
    window.updateDebugState();
    EXPECT_EQ(lines(watchRows()), Lines({ "x@12", "value@13" }));
}

// Sort Lines reorders the selected lines, down to the last line, which has no
// line break: each line's breakpoint, bookmark and build message go with its
// text, equal lines keep their order and so their marks, and Undo and Redo
// move them back and forth with the text.
TEST_F(EditLines, SortingLinesTakesEachLinesMarksWithItsTextBothWaysAndThroughUndo)
{
    open(QStringLiteral("sort.c"), "int top;\nb = 2;\nd = 3;\na = 4;\nd = 3;\nc = 6;");
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->numberOfLines(), 6);
    toggleBreakpoint(3);
    toggleBreakpoint(6);
    bookmark(2);
    bookmark(5);
    message(3);
    message(4);
    struct Expected
    {
        Lines text;
        Lines breakpoints;
        Lines bookmarks;
        Lines messages;
    };
    const Expected inPlace {
        { "int top;", "b = 2;", "d = 3;", "a = 4;", "d = 3;", "c = 6;" },
        { "3 d = 3; (set on 3)", "6 c = 6; (set on 6)" },
        { "2 b = 2;", "5 d = 3;" },
        { "3 line 3: d = 3;", "4 line 4: a = 4;" },
    };
    const Expected ascending {
        { "int top;", "a = 4;", "b = 2;", "c = 6;", "d = 3;", "d = 3;" },
        { "4 c = 6; (set on 6)", "5 d = 3; (set on 3)" },
        { "3 b = 2;", "6 d = 3;" },
        { "2 line 4: a = 4;", "5 line 3: d = 3;" },
    };
    const Expected descending {
        { "int top;", "d = 3;", "d = 3;", "c = 6;", "b = 2;", "a = 4;" },
        { "2 d = 3; (set on 3)", "4 c = 6; (set on 6)" },
        { "3 d = 3;", "5 b = 2;" },
        { "2 line 3: d = 3;", "6 line 4: a = 4;" },
    };
    const auto expect = [&](const Expected &expected, const char *step) {
        SCOPED_TRACE(step);
        QStringList texts;
        for (int line = 0; line < edit->numberOfLines(); ++line)
            texts.append(edit->lineText(line));
        ASSERT_EQ(lines(texts), expected.text);
        EXPECT_EQ(breakpointOrigins(), expected.breakpoints);
        EXPECT_EQ(bookmarkTexts(), expected.bookmarks);
        QList<int> marked;
        for (const std::string &row : expected.bookmarks)
            marked.append(std::stoi(row));
        EXPECT_EQ(bookmarkMarks(), marked);
        EXPECT_EQ(messageTexts(), expected.messages);
    };
    expect(inPlace, "set");

    // Lines 2 to the end of line 6, selected with Shift+Down and Shift+End.
    const auto sort = [&](const char *command) {
        edit->setFocus();
        caretTo(2);
        for (int line = 2; line < 6; ++line)
            QTest::keyClick(edit, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_End, Qt::ShiftModifier);
        ASSERT_EQ(edit->caret(), CodeEditBufferPosition(5, 6));
        QMetaObject::invokeMethod(edit, command);
    };
    sort("sortAscending");
    expect(ascending, "sorted ascending");
    undo();
    expect(inPlace, "ascending undone");
    redo();
    expect(ascending, "ascending redone");
    undo();
    sort("sortDescending");
    expect(descending, "sorted descending");
    undo();
    expect(inPlace, "descending undone");
    redo();
    expect(descending, "descending redone");
    // Sorting the sorted lines the other way moves them all again.
    sort("sortAscending");
    expect(ascending, "sorted the other way");
    undo();
    expect(descending, "the other way undone");
}

namespace {

// The IDE window with F9 on Toggle Breakpoint in its Debug menu and the
// Breakpoints window docked below the editor.

class MarginWindow : public EditLines
{
protected:
    MarginWindow()
    {
        KeyboardMap keys;
        keys.insert(QStringLiteral("DebugToggleBreakpoint.primary"), QKeySequence(Qt::Key_F9));
        applyKeyboardMap(&window, keys);
        window.debugCommand("DebugToggleBreakpoint")
            ->addTo(window.menuBar()->addMenu(QStringLiteral("&Debug")));
        // The Breakpoints window docked below the editors.
        auto *bottom = new WindowGroup(&window, "BottomGroup");
        window.addWindowGroup(bottom, Qt::BottomDockWidgetArea);
        bottom->addWidget(&breakpoints, WindowGroup::Current);
        window.showWindow(&breakpoints);
        QCoreApplication::processEvents();
        edit->setFocus();
        QCoreApplication::processEvents();
        // Taller until line 22 and the one after it are in sight above the
        // Breakpoints window, whatever the font's line height.
        for (int step = 0; step < 4 && edit->visibleLines() < 23; ++step) {
            window.resize(window.width(), window.height() + (23 - edit->visibleLines()) * edit->lineHeight());
            QCoreApplication::processEvents();
        }
    }
    ~MarginWindow() override { breakpoints.setParent(nullptr); }

    // A line (from 1) as the editor paints it afresh: its margin's dot or
    // its colour, whichever the options show.
    QImage linePicture(int line)
    {
        QImage image(edit->size(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        edit->render(&image);
        const int top = (line - 1 - edit->topLine()) * edit->lineHeight();
        return image.copy(0, top, image.width(), edit->lineHeight());
    }
    // A click on the text of a line (from 1), as the mouse puts the caret.
    void clickLine(int line)
    {
        const int y = (line - 1 - edit->topLine()) * edit->lineHeight() + edit->lineHeight() / 2;
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier,
                          QPoint(edit->gutterWidth() + 4 * edit->charWidth(), y));
    }
};

} // namespace

// F9 on line 22, then the breakpoint's row clicked in the Breakpoints window
// and Delete: the row goes, and so does the dot, whatever the editor is
// asked next (a click elsewhere, a page down and back).
TEST_F(MarginWindow, ABreakpointDeletedInTheBreakpointsWindowLeavesTheMargin)
{
    ASSERT_NE(edit, nullptr);
    ASSERT_GE(edit->visibleLines(), 23) << "line 22 must be in sight";
    clickLine(5);
    const QImage plain = linePicture(22);
    clickLine(22);
    ASSERT_EQ(edit->caret().line, 21);
    QTest::keyClick(edit, Qt::Key_F9);
    clickLine(5);
    ASSERT_EQ(breakpointLines(), QList<int>({ 22 }));
    ASSERT_TRUE(linePicture(22) != plain) << "F9 shows a dot on line 22";

    BreakpointListItem *row = breakpoints.find(Path(file), 22);
    ASSERT_NE(row, nullptr);
    Q3ListView *list = breakpoints.listView();
    list->ensureItemVisible(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->itemRect(row).center());
    ASSERT_EQ(list->selectedItem(), row);
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(breakpointLines(), QList<int>());

    edit->setFocus();
    clickLine(5);
    EXPECT_TRUE(linePicture(22) == plain) << "the dot stays after a click on line 5";
    QTest::keyClick(edit, Qt::Key_PageDown);
    QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(edit->topLine(), 0);
    EXPECT_TRUE(linePicture(22) == plain) << "the dot stays after PageDown and Ctrl+Home";
}

// Line 10 selected whole and dragged with the mouse to the start of line
// 16 (Text Drag and Drop on): its breakpoint, bookmark and build message
// land with it, and Undo and Redo take them back and forth with the text.
TEST_F(EditLines, DraggingAWholeLineTakesItsMarksWithIt)
{
    ASSERT_NE(edit, nullptr);
    settings.settings.editorOptions.textDragAndDrop = settings.addOption(
        nullptr, QStringLiteral("Editor/Text Drag and Drop"), PropertyClass::Boolean, QStringLiteral("Yes"));
    edit->settingChanged();
    toggleBreakpoint(10);
    toggleBreakpoint(16);
    bookmark(10);
    message(10);
    const Lines before { "lines.c, line 10: counter = 10;", "lines.c, line 16: counter = 16;" };
    ASSERT_EQ(breakpointTexts(), before);

    // From the start of line 10, Shift+Down selects it with its break.
    edit->setFocus();
    caretTo(10);
    QTest::keyClick(edit, Qt::Key_Down, Qt::ShiftModifier);
    auto *scripted = qobject_cast<ScriptedCodeEdit *>(edit);
    ASSERT_NE(scripted, nullptr);
    scripted->dropAt = pointAt(16, 0);
    QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, pointAt(10, 3));
    QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, pointAt(16, 0));
    scripted->dropAt.reset();

    const auto expectMoved = [&](const char *step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(edit->lineText(14), QStringLiteral("counter = 10;"));
        ASSERT_EQ(edit->lineText(9), QStringLiteral("x = 11;"));
        EXPECT_EQ(breakpointTexts(), Lines({ "lines.c, line 15: counter = 10;",
                                             "lines.c, line 16: counter = 16;" }));
        EXPECT_EQ(bookmarkTexts(), Lines({ "15 counter = 10;" }));
        EXPECT_EQ(bookmarkMarks(), QList<int>({ 15 }));
        EXPECT_EQ(messageTexts(), Lines({ "15 line 10: counter = 10;" }));
    };
    expectMoved("dropped");
    EXPECT_EQ(edit->numberOfLines(), 26);

    undo();
    {
        SCOPED_TRACE("undone");
        ASSERT_EQ(edit->lineText(9), QStringLiteral("counter = 10;"));
        EXPECT_EQ(breakpointTexts(), before);
        EXPECT_EQ(bookmarkTexts(), Lines({ "10 counter = 10;" }));
        EXPECT_EQ(bookmarkMarks(), QList<int>({ 10 }));
        EXPECT_EQ(messageTexts(), Lines({ "10 line 10: counter = 10;" }));
    }
    redo();
    expectMoved("redone");
}

// Line 11 selected whole and dragged with the mouse into line 16, within its
// code or after it (Text Drag and Drop on): its breakpoint, bookmark, build
// message and watch land with its text, and Undo and Redo take them back
// and forth with it. Line 17's breakpoint stays with line 17's text.
struct IntoLineRow
{
    const char *name;
    int column; // where in line 16 the drop lands
    Lines text; // lines 15 to 17 after the drop
    Lines breakpoints;
    Lines bookmarks;
    Lines messages;
};

class DropIntoALine : public EditLines, public ::testing::WithParamInterface<IntoLineRow>
{
};

TEST_P(DropIntoALine, TakesTheDraggedLinesMarksWithIt)
{
    const IntoLineRow &row = GetParam();
    ASSERT_NE(edit, nullptr);
    settings.settings.editorOptions.textDragAndDrop = settings.addOption(
        nullptr, QStringLiteral("Editor/Text Drag and Drop"), PropertyClass::Boolean, QStringLiteral("Yes"));
    edit->settingChanged();
    window.debugger = &debugger;
    window.setDebugState(ZorvanWindow::TargetStopped);
    toggleBreakpoint(11);
    toggleBreakpoint(17);
    bookmark(11);
    message(11);
    watch(11);
    const auto expectInPlace = [&](const char *step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(edit->lineText(10), QStringLiteral("x = 11;"));
        EXPECT_EQ(breakpointOrigins(), Lines({ "11 x = 11; (set on 11)", "17 counter = 17; (set on 17)" }));
        EXPECT_EQ(bookmarkTexts(), Lines({ "11 x = 11;" }));
        EXPECT_EQ(bookmarkMarks(), QList<int>({ 11 }));
        EXPECT_EQ(messageTexts(), Lines({ "11 line 11: x = 11;" }));
        EXPECT_EQ(watchRows(), QStringList({ "x@11" }));
    };
    expectInPlace("set");

    // From the start of line 11, Shift+Down selects it with its break.
    edit->setFocus();
    caretTo(11);
    QTest::keyClick(edit, Qt::Key_Down, Qt::ShiftModifier);
    auto *scripted = qobject_cast<ScriptedCodeEdit *>(edit);
    ASSERT_NE(scripted, nullptr);
    scripted->dropAt = pointAt(16, row.column);
    QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, pointAt(11, 1));
    QTest::mouseRelease(edit, Qt::LeftButton, Qt::NoModifier, pointAt(16, row.column));
    scripted->dropAt.reset();

    const auto expectDropped = [&](const char *step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(lines({ edit->lineText(14), edit->lineText(15), edit->lineText(16) }), row.text);
        EXPECT_EQ(breakpointOrigins(), row.breakpoints);
        EXPECT_EQ(bookmarkTexts(), row.bookmarks);
        EXPECT_EQ(bookmarkMarks(), QList<int>({ 15 }));
        EXPECT_EQ(messageTexts(), row.messages);
        EXPECT_EQ(watchRows(), QStringList({ "x@15" }));
    };
    expectDropped("dropped");
    EXPECT_EQ(edit->numberOfLines(), 26);
    undo();
    expectInPlace("undone");
    redo();
    expectDropped("redone");
}

INSTANTIATE_TEST_SUITE_P(
    Drops, DropIntoALine,
    ::testing::Values(
        IntoLineRow { "WithinTheCode", 3, { "coux = 11;", "nter = 16;", "counter = 17;" },
                      { "15 coux = 11; (set on 11)", "17 counter = 17; (set on 17)" },
                      { "15 x = 11; [line holds: coux = 11;]" },
                      { "15 line 11: coux = 11;" } },
        IntoLineRow { "AfterTheCode", 13, { "counter = 16;x = 11;", "", "counter = 17;" },
                      { "15 counter = 16;x = 11; (set on 11)", "17 counter = 17; (set on 17)" },
                      { "15 x = 11; [line holds: counter = 16;x = 11;]" },
                      { "15 line 11: counter = 16;x = 11;" } }),
    [](const auto &info) { return std::string(info.param.name); });
