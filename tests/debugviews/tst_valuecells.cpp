// Values typed into the writable value cells of the watch, locals, globals,
// registers and memory windows, against the simulated target: a number the
// cell's type takes reaches the target; text that is no such number is told
// in an error box and writes nothing.
#include "debughostwindow.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/bitfieldlistviewitem.h"
#include "debugviews/debugwindows.h"
#include "debugviews/displaywindow.h"
#include "debugviews/globalswindow.h"
#include "debugviews/localswindow.h"
#include "debugviews/memorywindow.h"
#include "debugviews/memorywindowview.h"
#include "debugviews/registerswindow.h"
#include "debugviews/registerswindowlistview.h"
#include "debugviews/variableview.h"
#include "debugviews/variableviewitem.h"
#include "debugviews/watchvariableview.h"
#include "debugviews/watchwindow.h"
#include "debugviews/valuetext.h"
#include "gui/qt3/q3header.h"

#include "common/qtprinters.h"
#include "common/scriptedanswers.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Clicks the row's cell and types the text into the editor that opens there,
// ending with Return; false when no editor opened.
bool typeIntoCell(Q3ListView *view, Q3ListViewItem *row, int column, const QString &text)
{
    // The row is scrolled into view first, because the click below is aimed with itemRect(), and
    // only a row on screen gives a position that can be clicked.
    view->ensureItemVisible(row);
    // Section positions are measured across the whole contents, so contentsX() is taken off to get
    // viewport coordinates. The 4 pixels put the click inside the cell instead of on its left
    // edge.
    const QPoint at(view->header()->sectionPos(column) - view->contentsX() + 4,
                    view->itemRect(row).center().y());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    // The editor is found by its object name under the viewport. One that exists but is hidden
    // counts as not opened, so the text is never sent to a box left over from an earlier edit.
    auto *box = view->viewport()->findChild<QLineEdit *>("qt_renamebox");
    if (!box || !box->isVisible())
        return false;
    // The editor's old text is selected so that typing replaces it. Without this, typing 7 into a
    // cell showing 42 could give 427 or 742.
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
    return true;
}

// Which window a row types into. Only Watch needs its variable added by the test; the other two
// windows are expected to list theirs once the session has started.
enum class Window { Watch, Locals, Globals };

// One typed value and its outcome. Both text expectations have to be non-null: message is
// dereferenced to see whether it is empty, and held is compared in every case, so a refused entry
// must name the value the target had before.
struct VariableCellRow
{
    const char *name;
    Window window;
    const char *variable;
    const char *typed;
    // Empty when the value is taken.
    const char *message;
    // The variable's value on the target afterwards, in radix 10.
    const char *held;
    // Has the test put the cell in character format before typing, so that "A" is stored as 65.
    // The default lets the other rows leave it out.
    bool asCharacter = false;
};

// GoogleTest finds this overload through the namespace of the type, so it must stay beside the
// struct. Failures then name the row instead of dumping its bytes.
void PrintTo(const VariableCellRow &row, std::ostream *os)
{
    *os << row.name;
}

// Gives every table row a simulated target, a session and three windows of its own, so a value
// written by one row can't change what the next one starts from.
class VariableCells : public testing::TestWithParam<VariableCellRow>
{
protected:
    VariableCells() : debugger(SimTarget(SimTarget::defaultFixture())), session(host, debugger)
    {
        // The windows are connected and shown before the session starts. They have to be shown for
        // typeIntoCell() as well: a box inside a hidden window is not visible, and the helper
        // would report that no editor opened.
        for (DisplayWindow *window : std::initializer_list<DisplayWindow *> { &watch, &locals, &globals }) {
            connectDisplayWindow(&host, window);
            window->resize(700, 400);
            window->show();
        }
        session.start();
    }

    VariableView *view(Window window)
    {
        switch (window) {
        case Window::Watch:
            return watch.watchView();
        case Window::Locals:
            return locals.view();
        case Window::Globals:
            return globals.view();
        }
        // Reached only for a value outside the enumeration; each named window returns from the
        // switch.
        return nullptr;
    }

    // Evaluates the variable afresh in the selected frame instead of reading a cell. The check on
    // the target therefore doesn't depend on whether the window has refreshed.
    QString held(const QString &variable)
    {
        EvaluationContext context;
        context.frame = host.selectedFrame();
        ExpressionValue value;
        debugger.evaluate(context, variable, value);
        value.resolve();
        return value.toText();
    }

    // Order matters here: the session is constructed from the host and the debugger, so both must
    // be declared before it. Members are destroyed in reverse, which takes the windows down before
    // the session, debugger and host.
    DebugHostWindow host;
    SimDebugger debugger;
    SimDebugSession session;
    WatchWindow watch;
    LocalsWindow locals;
    GlobalsWindow globals;
};

} // namespace

// Types one text into one cell, then checks three places: the target's value, the error boxes that
// appeared, and, for a refused entry, the text the cell falls back to.
TEST_P(VariableCells, TypedTextReachesTheTargetOnlyAsAValueOfItsType)
{
    const VariableCellRow &row = GetParam();
    if (row.window == Window::Watch)
        watch.addWatch(Path(), 0, row.variable, row.variable);
    VariableView *cells = view(row.window);
    VariableViewItem *item = cells->findTopLevelItem(row.variable);
    ASSERT_TRUE(item) << row.variable;
    // The format is set before shownBefore is taken, so the later comparison is between two texts
    // in the same format.
    if (row.asCharacter)
        cells->setFormat(item, DisplayFormat::Character);
    const QString before = held(row.variable);
    const QString shownBefore = item->text(VariableView::ValueColumn);

    // Must be in place before the typing, since a refused value opens its error box while Return
    // is being handled. It answers the box with OK and records the message.
    ScriptedAnswers answers("OK");
    ASSERT_TRUE(typeIntoCell(cells, item, VariableView::ValueColumn, row.typed));

    EXPECT_EQ(held(row.variable), QString::fromLatin1(row.held));
    // The row is looked up again because a write can lead the window to refresh its rows, and the
    // earlier pointer need not outlive that.
    item = cells->findTopLevelItem(row.variable);
    ASSERT_TRUE(item);
    if (*row.message) {
        // Comparing the whole list also proves that the box came up exactly once.
        EXPECT_EQ(answers.messages, QStringList({ QString::fromLatin1(row.message) }));
        EXPECT_EQ(held(row.variable), before) << "nothing is written";
        EXPECT_EQ(item->text(VariableView::ValueColumn), shownBefore) << "the cell shows what the target holds";
    } else {
        EXPECT_EQ(answers.messages, QStringList());
    }
}

// The limits follow the variable's width: 0x100000000 is 2^32 and needs 33 bits, and 40000 is
// above 32767, the largest short. A prefix picks the base, so 017 is 1*8+7 = 15 and 0b101 is 5. A
// negative number is taken by an unsigned variable too: -1 in the 32 bits of flags reads back as
// 4294967295.
INSTANTIATE_TEST_SUITE_P(
    Table, VariableCells,
    testing::Values(
        // counter is an int holding 42, ratio a double holding -1.5; i is an
        // int local holding 3, x a short local holding 9.
        VariableCellRow { "WatchWord", Window::Watch, "counter", "seven", "'seven' is not a number", "42" },
        VariableCellRow { "WatchTrailingLetters", Window::Watch, "counter", "12abc", "'12abc' is not a number",
                          "42" },
        VariableCellRow { "WatchFractionIntoInt", Window::Watch, "counter", "1.5", "'1.5' is not a number", "42" },
        VariableCellRow { "WatchNoHexDigit", Window::Watch, "counter", "0x1g", "'0x1g' is not a number", "42" },
        VariableCellRow { "WatchTooLarge", Window::Watch, "counter", "0x100000000",
                          "'0x100000000' does not fit in 32 bits", "42" },
        VariableCellRow { "WatchWordIntoDouble", Window::Watch, "ratio", "seven", "'seven' is not a number",
                          "-1.5" },
        VariableCellRow { "WatchDecimal", Window::Watch, "counter", "7", "", "7" },
        VariableCellRow { "WatchHex", Window::Watch, "counter", "0x1F", "", "31" },
        VariableCellRow { "WatchOctal", Window::Watch, "counter", "017", "", "15" },
        VariableCellRow { "WatchNegative", Window::Watch, "counter", "-5", "", "-5" },
        VariableCellRow { "WatchSuffix", Window::Watch, "counter", "12u", "", "12" },
        VariableCellRow { "WatchDouble", Window::Watch, "ratio", "2.25", "", "2.25" },
        VariableCellRow { "WatchDoubleExponent", Window::Watch, "ratio", "-1e3", "", "-1000" },
        VariableCellRow { "WatchCharacter", Window::Watch, "counter", "A", "", "65", true },
        VariableCellRow { "WatchTwoCharacters", Window::Watch, "counter", "AB", "'AB' is not one character", "42",
                          true },
        VariableCellRow { "LocalWord", Window::Locals, "i", "abc", "'abc' is not a number", "3" },
        VariableCellRow { "LocalTooLargeForAShort", Window::Locals, "x", "40000", "'40000' does not fit in 16 bits",
                          "9" },
        VariableCellRow { "LocalHex", Window::Locals, "i", "0x10", "", "16" },
        VariableCellRow { "LocalNegativeShort", Window::Locals, "x", "-2", "", "-2" },
        VariableCellRow { "GlobalWord", Window::Globals, "counter", "seven", "'seven' is not a number", "42" },
        VariableCellRow { "GlobalTrailingLetters", Window::Globals, "counter", "12abc", "'12abc' is not a number",
                          "42" },
        VariableCellRow { "GlobalBinary", Window::Globals, "counter", "0b101", "", "5" },
        VariableCellRow { "GlobalUnsignedAllOnes", Window::Globals, "flags", "-1", "", "4294967295" }),
    [](const testing::TestParamInfo<VariableCellRow> &info) { return std::string(info.param.name); });

namespace {

// One text typed into R3. An empty, non-null message means that the text is taken; held is checked
// either way, so refused rows repeat the 3 the register starts with.
struct RegisterCellRow
{
    const char *name;
    const char *typed;
    const char *message;
    quint64 held; // R3 afterwards; it holds 3 before
};

void PrintTo(const RegisterCellRow &row, std::ostream *os)
{
    *os << row.name;
}

// The same arrangement as for the variable cells, with the registers window alone. It is shown
// before the session starts, so that its value cell can be clicked and its editor counts as
// visible.
class RegisterCells : public testing::TestWithParam<RegisterCellRow>
{
protected:
    RegisterCells() : debugger(SimTarget(SimTarget::defaultFixture())), session(host, debugger)
    {
        connectDisplayWindow(&host, &window);
        window.resize(600, 600);
        window.show();
        session.start();
    }

    DebugHostWindow host;
    SimDebugger debugger;
    SimDebugSession session;
    RegistersWindow window;
};

} // namespace

TEST_P(RegisterCells, TypedTextReachesTheRegisterOnlyAsANumberItHolds)
{
    const RegisterCellRow &row = GetParam();
    // The row is found by group and register name. Column 1 is its value column, the one typed
    // into and compared below.
    BitFieldListViewItem *r3 = window.registerRow("CPU", "R3");
    ASSERT_TRUE(r3);
    const QString shownBefore = r3->text(1);
    ScriptedAnswers answers("OK");
    ASSERT_TRUE(typeIntoCell(window.tree(), r3, 1, row.typed));
    // Read from the simulated target itself, so a row that merely displayed the typed number would
    // not pass.
    EXPECT_EQ(debugger.target().registerNamed("R3")->value, row.held);
    if (*row.message) {
        EXPECT_EQ(answers.messages, QStringList({ QString::fromLatin1(row.message) }));
        EXPECT_EQ(r3->text(1), shownBefore);
    } else {
        EXPECT_EQ(answers.messages, QStringList());
    }
}

// The register takes 32 bits. 0x100000000 is one more than the largest value that fits, while -1
// is taken as all ones, 0xffffffff, and not widened to the 64 bits of the held field.
INSTANTIATE_TEST_SUITE_P(
    Table, RegisterCells,
    testing::Values(RegisterCellRow { "Word", "seven", "'seven' is not a number", 3 },
                    RegisterCellRow { "TrailingLetters", "12abc", "'12abc' is not a number", 3 },
                    RegisterCellRow { "Fraction", "1.5", "'1.5' is not a number", 3 },
                    RegisterCellRow { "NoHexDigit", "0x1g", "'0x1g' is not a number", 3 },
                    RegisterCellRow { "WiderThanTheRegister", "0x100000000",
                                      "'0x100000000' does not fit in 32 bits", 3 },
                    RegisterCellRow { "Decimal", "12", "", 12 },
                    RegisterCellRow { "Hex", "0x40", "", 0x40 },
                    RegisterCellRow { "Octal", "017", "", 15 },
                    RegisterCellRow { "Negative", "-1", "", 0xffffffffu }),
    [](const testing::TestParamInfo<RegisterCellRow> &info) { return std::string(info.param.name); });

namespace {

// One text typed into the first byte shown. The radix is part of the row because it decides which
// numbers the cell accepts.
struct MemoryCellRow
{
    const char *name;
    int radix; // the radix command: 10 unsigned decimal, 11 signed decimal
    const char *typed;
    const char *message;
    quint8 held; // the byte at 0x20000000 afterwards; it holds 0x2a before
};

void PrintTo(const MemoryCellRow &row, std::ostream *os)
{
    *os << row.name;
}

// Connects and shows a memory window before the session starts, on a fresh target, so each row
// finds the byte unwritten.
class MemoryCells : public testing::TestWithParam<MemoryCellRow>
{
protected:
    MemoryCells() : debugger(SimTarget(SimTarget::defaultFixture())), session(host, debugger)
    {
        connectDisplayWindow(&host, &window);
        window.resize(900, 400);
        window.show();
        session.start();
    }

    DebugHostWindow host;
    SimDebugger debugger;
    SimDebugSession session;
    MemoryWindow window;
};

} // namespace

TEST_P(MemoryCells, ADecimalCellWritesOnlyANumberItsElementHolds)
{
    const MemoryCellRow &row = GetParam();
    window.sizeBox()->setText("4");
    window.addressBox()->setText("0x20000000");
    // Setting the text of the boxes from code is not the same as a user finishing an edit, so the
    // new address and size are applied by this call.
    window.addressUpdated();
    window.setRadix(row.radix);
    // Guards the starting point: the window must really show the byte at 0x20000000, holding 0x2a,
    // or the checks after typing would prove nothing.
    ASSERT_EQ(window.view()->element(0).value, 0x2au);
    ScriptedAnswers answers("OK");
    // There is no separate editor here. The keys go to the view itself and land in element 0, and
    // Return finishes the entry.
    window.view()->setFocus();
    QTest::keyClicks(window.view(), row.typed);
    QTest::keyClick(window.view(), Qt::Key_Return);
    // The cast keeps the comparison unsigned. Where char is signed, a stored 200 would otherwise
    // come back as -56.
    EXPECT_EQ(quint8(debugger.target().read(QString(), 0x20000000, 1).at(0)), row.held);
    EXPECT_EQ(window.view()->element(0).value, row.held);
    if (*row.message)
        EXPECT_EQ(answers.messages, QStringList({ QString::fromLatin1(row.message) }));
    else
        EXPECT_EQ(answers.messages, QStringList());
}

// A byte holds 0 to 255 in radix 10 and -128 to 127 in radix 11, so 300 and -129 are each just a
// refusal for size. -1 is stored as 0xff.
INSTANTIATE_TEST_SUITE_P(
    Table, MemoryCells,
    testing::Values(MemoryCellRow { "TooLargeForAByte", 10, "300", "'300' does not fit in 8 bits", 0x2a },
                    MemoryCellRow { "TooNegativeForAByte", 11, "-129", "'-129' does not fit in 8 bits", 0x2a },
                    MemoryCellRow { "SignAlone", 11, "-", "'-' is not a number", 0x2a },
                    // Letters are not taken by a decimal cell at all.
                    MemoryCellRow { "Word", 10, "seven", "", 0x2a },
                    MemoryCellRow { "Unsigned", 10, "200", "", 200 },
                    MemoryCellRow { "Signed", 11, "-1", "", 0xff }),
    [](const testing::TestParamInfo<MemoryCellRow> &info) { return std::string(info.param.name); });
