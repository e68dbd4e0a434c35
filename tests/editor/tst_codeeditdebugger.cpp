#include "editor/codeedit.h"
#include "editor/debugwindowinterface.h"

#include "common/qtprinters.h"
#include "editortestsupport.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QMap>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

using CodeeditdebuggerPos = CodeEditBufferPosition;

// The breakpoint and watch windows as the editor sees them: states by line,
// every call written down.
class FakeDebugWindows : public DebugWindowInterface
{
public:
    QMap<int, int> states;
    QStringList calls;
    // Counts lookups, not calls that change something, so a test can tell an answer the editor
    // kept from one it asked for again.
    int queries = 0;

    int breakpointState(const Path &, int line, bool *tracepoint) override
    {
        ++queries;
        *tracepoint = false;
        // A line absent from the map reads as 1, no breakpoint, which is why setting state 1 below
        // removes the entry instead of storing it.
        return states.value(line, 1);
    }
    void setBreakpoint(const Path &, int line, int state) override
    {
        calls << QStringLiteral("set %1 %2").arg(line).arg(state);
        if (state == 1)
            states.remove(line);
        else
            states[line] = state;
    }
    void setExpressionBreakpoint(const Path &, int line, const QString &expression) override
    {
        calls << QStringLiteral("expression %1 %2").arg(line).arg(expression);
    }
    void editBreakpoint(const Path &, int line) override
    {
        calls << QStringLiteral("edit %1").arg(line);
    }
    void addWatch(const Path &, int line, const QString &expression, bool show) override
    {
        // The bool goes through arg() as a number, so a shown watch is recorded with a trailing 1.
        calls << QStringLiteral("watch %1 %2 %3").arg(line).arg(expression).arg(show);
    }
    void removeWatch(const Path &, int line, const QString &expression) override
    {
        calls << QStringLiteral("unwatch %1 %2").arg(line).arg(expression);
    }
    void quickWatch(const Path &, int line, const QString &expression) override
    {
        calls << QStringLiteral("quick %1 %2").arg(line).arg(expression);
    }
    void locateMemory(const QString &address, const QString &size) override
    {
        calls << QStringLiteral("memory %1 %2").arg(address, size);
    }
};

// An editor in a debug session whose engine reports code on the lines given.
class DebuggingEdit : public CodeEdit
{
public:
    bool debugging = true;
    QList<int> codeLines;
    bool hasDebugContext() const override { return debugging; }
    qint64 lineAddress(int line) override
    {
        return codeLines.contains(line) ? 0x1000 + line * 4 : -1;
    }
    void clickMargin(int line, Qt::KeyboardModifiers modifiers)
    {
        // Aims two pixels in from the left and at the middle of the line's height. Subtracting
        // topLine() keeps the point right when the text is scrolled.
        const QPointF at(2, (line - topLine()) * lineHeight() + lineHeight() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, modifiers);
        // Calls the handler directly, so the click doesn't depend on event delivery or on a margin
        // being shown.
        marginClicked(&press);
    }
};

class DebuggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DebugWindowInterface::install(&windows);
        edit.resize(600, 400);
        edit.setText(QStringLiteral("int a;\nint b;\nx = a.b->c + d;\n"));
    }
    // Uninstalls before the members are destroyed, so the global pointer doesn't outlive the fake
    // it points to.
    void TearDown() override { DebugWindowInterface::install(nullptr); }
    void clickMargin(int line, Qt::KeyboardModifiers mods) { edit.clickMargin(line, mods); }

    // Declared before the editor and so destroyed after it.
    FakeDebugWindows windows;
    DebuggingEdit edit;
};

TEST_F(DebuggerTest, CodeLineWithoutBreakpointIsStateZeroAndToggleMakesAnEnabledOne)
{
    edit.codeLines = {1};
    EXPECT_EQ(edit.breakpointState(1), 0);
    edit.setCaret({1, 0});
    // The state 0 read above has to be dropped by the toggle, otherwise the last check would still
    // see 0 instead of 2.
    edit.toggleBreakpoint();
    EXPECT_EQ(windows.calls, QStringList({"set 2 2"}));
    EXPECT_EQ(edit.breakpointState(1), 2);
}

// With Ctrl a click on a disabled breakpoint enables it (3 to 2), and a plain click removes it (3
// to 1).
TEST_F(DebuggerTest, MarginClicksOnADisabledBreakpoint)
{
    windows.states[1] = 3;
    clickMargin(0, Qt::ControlModifier);
    EXPECT_EQ(windows.calls, QStringList({"set 1 2"}));
    windows.states[1] = 3;
    // The state was put back to 3 behind the editor's back, so its kept answer must be discarded
    // before the next click.
    edit.invalidateBreakpoints();
    clickMargin(0, Qt::NoModifier);
    EXPECT_EQ(windows.calls, QStringList({"set 1 2", "set 1 1"}));
}

TEST_F(DebuggerTest, StatesAreAskedOncePerLineUntilInvalidated)
{
    windows.states[2] = 2;
    EXPECT_EQ(edit.breakpointState(1), 2);
    EXPECT_EQ(edit.breakpointState(1), 2);
    EXPECT_EQ(windows.queries, 1);
    windows.states[2] = 3;
    // The window already says 3, but the editor goes on answering 2 until it is told to ask again.
    EXPECT_EQ(edit.breakpointState(1), 2);
    edit.invalidateBreakpoints();
    EXPECT_EQ(edit.breakpointState(1), 3);
    EXPECT_EQ(windows.queries, 2);
}

TEST_F(DebuggerTest, ToggleEnableAndDelete)
{
    windows.states[1] = 3;
    edit.setCaret({0, 0});
    EXPECT_TRUE(edit.canToggleBreakpointEnable());
    edit.toggleBreakpointEnable();
    edit.setCaret({1, 0});
    edit.toggleBreakpointEnable();
    edit.setCaret({0, 0});
    edit.deleteBreakpoint();
    EXPECT_EQ(windows.calls, QStringList({"set 1 2", "set 2 2", "set 1 1"}));
}

TEST_F(DebuggerTest, WatchAndMemoryCommandsTakeTheCaretWord)
{
    // Column 4 of "int a;" is the a, the word each command below must pick up. The memory command
    // turns it into an address and a size expression.
    edit.setCaret({0, 4});
    edit.addToWatch();
    edit.removeFromWatch();
    edit.quickWatch();
    edit.locateMemory();
    edit.setExpressionBreakpoint();
    edit.editBreakpoint();
    EXPECT_EQ(windows.calls,
              QStringList({"watch 1 a 1", "unwatch 1 a", "quick 1 a", "memory &a sizeof a",
                           "expression 1 a", "edit 1"}));
}

TEST_F(DebuggerTest, ModifiedDocumentLosesItsExecutionMarker)
{
    edit.setExecutionLine(1);
    edit.core().insertText({0, 0}, QStringLiteral(" "));
    // The marker is read only after a breakpoint lookup, so this covers the edit and the lookup
    // together, not the edit alone.
    edit.breakpointState(1);
    EXPECT_EQ(edit.executionLine(), -1);
}

struct HoverCase
{
    const char *name;
    const char *line;
    int column;
    // An empty string means that no tip is expected at that column.
    const char *expression;
};

class HoverExpression : public ::testing::TestWithParam<HoverCase>
{
};

TEST_P(HoverExpression, TakesTheWholeChain)
{
    EXPECT_EQ(CodeEdit::tipExpression(QString::fromUtf8(GetParam().line), GetParam().column),
              QString::fromUtf8(GetParam().expression));
}

// In "a.b->c" the dot at column 1 still gives the whole chain, while the arrow's head at column 4
// gives nothing. A blank directly after a name counts as that name: in "x = ab + c" column 6
// yields ab, but the plus at column 7 yields nothing.
INSTANTIATE_TEST_SUITE_P(Rows, HoverExpression,
                         ::testing::Values(HoverCase {"OverFirstName", "a.b->c", 0, "a.b->c"},
                                           HoverCase {"OverDot", "a.b->c", 1, "a.b->c"},
                                           HoverCase {"OverLastName", "a.b->c", 5, "a.b->c"},
                                           HoverCase {"OverArrowHead", "a.b->c", 4, ""},
                                           HoverCase {"BlankAfterName", "x = ab + c", 6, "ab"},
                                           HoverCase {"OperatorAfterBlank", "x = ab + c", 7, ""},
                                           HoverCase {"PastTheEnd", "ab", 2, ""}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DebuggerTest, DataTipAsksForTheChainAndMarginTipForTheLine)
{
    QStringList asked;
    QObject::connect(&edit, &CodeEdit::dataTipRequested,
                     [&asked](CodeEdit *e, int line, const QString &expression) {
                         asked << QStringLiteral("%1:%2").arg(line).arg(expression);
                         e->appendTipText(QStringLiteral("42"));
                     });
    QObject::connect(&edit, &CodeEdit::marginTipRequested,
                     [&asked](CodeEdit *, int line) { asked << QStringLiteral("margin %1").arg(line); });
    CodeEditOptions options;
    options.showMargin = true;
    CodeEdit::environmentOptions() = options;
    edit.settingChanged();
    // The editor has taken the options over by now, so the global ones can be reset at once, and
    // later tests start without a margin.
    CodeEdit::environmentOptions() = CodeEditOptions();
    // The margin tip below is asked for at x = 2, which must lie inside the gutter.
    ASSERT_GT(edit.gutterWidth(), 4);
    const int y = 2 * edit.lineHeight() + edit.lineHeight() / 2;
    // Column 6 of "x = a.b->c + d;" is the b. Half a character more puts the point inside the
    // letter instead of on its edge.
    const int x = edit.gutterWidth() + edit.columnX({2, 6}) + edit.charWidth() / 2;
    QHelpEvent overText(QEvent::ToolTip, QPoint(x, y), edit.mapToGlobal(QPoint(x, y)));
    QCoreApplication::sendEvent(&edit, &overText);
    QHelpEvent overMargin(QEvent::ToolTip, QPoint(2, y), edit.mapToGlobal(QPoint(2, y)));
    QCoreApplication::sendEvent(&edit, &overMargin);
    EXPECT_EQ(asked, QStringList({"2:a.b->c", "margin 2"}));
}

// No windows are installed here, since the fixture takes its own out again after each test. The
// lookup then falls back to 1, and the toggle must cope with having nobody to tell.
TEST(DebuggerWithoutWindows, EveryLineHasNoBreakpointAndCommandsDoNothing)
{
    CodeEdit edit;
    edit.setText(QStringLiteral("a\nb"));
    EXPECT_EQ(edit.breakpointState(0), 1);
    edit.toggleBreakpoint();
    EXPECT_FALSE(edit.isCodeLine());
    EXPECT_FALSE(edit.breakpointAtCaret());
}

} // namespace
