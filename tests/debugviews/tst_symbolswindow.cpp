/*
 * Checks how the symbols window lists, groups, filters and describes the symbols of a simulated
 * target. The fixture gives the host window an output file built from JSON, and the window takes
 * its symbols from there when update() runs. A test therefore changes settings first, has the
 * columns or the grouping set up again, updates, and then reads the rows back as text. What the
 * window asks of the main window is recorded by the host as strings. The last test runs over a
 * small table of symbol kinds.
 */
#include "debughostwindow.h"
#include "simdebugger.h"
#include "simdebugsession.h"
#include "simoutputfile.h"

#include "debugviews/symbolslistviewitem.h"
#include "debugviews/symbolswindow.h"
#include "foundation/debugger/symbolinfo.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistview.h"
#include "mainwindow/zorvanaction.h"
#include "gui/zorvanlineedit.h"
#include "settings/environmentpropertyvalue.h"

#include "common/qtprinters.h"

#include <QComboBox>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Picks one executable from the fixture's symbol table. A missing key or an index past the end
// gives an empty object, since Qt's JSON classes do not fail on either. Index 1 is app.elf; index
// 0 is the one with boot_main.
QJsonObject executable(int index)
{
    return SimTarget::defaultFixture()
        .value("symbolTable").toObject().value("executables").toArray().at(index).toObject();
}

class SymbolsWindowTest : public testing::Test
{
protected:
    // Turns the optional columns and the grouping off, so that a test starts from the name column
    // and a flat list whatever the settings held before.
    SymbolsWindowTest() : table(executable(1))
    {
        for (int column = 0; column < SymbolsWindow::ColumnCount; ++column)
            window.columnSetting(SymbolsWindow::Column(column))->setValue(false);
        window.groupingSetting()->setValue(int(SymbolsWindow::NoGrouping));
        window.setUpColumns();
        window.setUpGrouping();
        host.outputFile = &table;
    }

    // Puts the grouping setting back to BySourceFile, so that a test's own choice is not left
    // behind in it.
    ~SymbolsWindowTest() override
    {
        window.groupingSetting()->setValue(int(SymbolsWindow::BySourceFile));
    }

    // The grouping and the filter text go in before setUpGrouping() and update(), so the rows are
    // built once with both in place. Leaving the filter out clears an earlier one.
    void fill(SymbolsWindow::Grouping grouping, const QString &filter = QString())
    {
        window.groupingSetting()->setValue(int(grouping));
        window.filterBox()->lineEdit()->setText(filter);
        window.setUpGrouping();
        window.update();
    }

    // Adds to the columns already on and hides none; column numbers must be asked for after this
    // call, as they depend on which columns are shown.
    void showColumns(std::initializer_list<SymbolsWindow::Column> columns)
    {
        for (SymbolsWindow::Column column : columns)
            window.columnSetting(column)->setValue(true);
        window.setUpColumns();
        window.update();
    }

    QStringList topTexts() const
    {
        QStringList texts;
        for (Q3ListViewItem *row = window.listView()->firstChild(); row; row = row->nextSibling())
            texts.append(row->text(0));
        return texts;
    }

    // Gives the first top-level row with this exact text, or null. Rows inside a group are not
    // searched.
    Q3ListViewItem *topRow(const QString &text) const
    {
        for (Q3ListViewItem *row = window.listView()->firstChild(); row; row = row->nextSibling())
            if (row->text(0) == text)
                return row;
        return nullptr;
    }

    // Takes null as a parent without children, so a failed topRow() lookup shows up as an empty
    // list in the comparison.
    static QStringList childTexts(Q3ListViewItem *parent)
    {
        QStringList texts;
        for (Q3ListViewItem *row = parent ? parent->firstChild() : nullptr; row; row = row->nextSibling())
            texts.append(row->text(0));
        return texts;
    }

    // The order matters: the window is built last and destroyed first, so the host and the table
    // it reads exist for its whole life.
    DebugHostWindow host;
    SimOutputFile table;
    SymbolsWindow window;
};

} // namespace

TEST_F(SymbolsWindowTest, AFilterListsMatchingSymbolsFlatWithTheMatchHighlighted)
{
    // The blanks around the filter are dropped and case is ignored: TICK matches at offset 3 in
    // SysTick_Handler and at 0 in tick_count, with a highlight of 4 characters. The list is flat
    // although grouping by source file is set.
    fill(SymbolsWindow::BySourceFile, QStringLiteral("  TICK "));
    EXPECT_EQ(topTexts(), QStringList({ "SysTick_Handler", "tick_count" }));
    auto *row = dynamic_cast<ZorvanListViewItem *>(topRow("SysTick_Handler"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->firstChild(), nullptr);
    EXPECT_EQ(row->m_highlightStart, 3);
    EXPECT_EQ(row->m_highlightLength, 4);
    auto *second = dynamic_cast<ZorvanListViewItem *>(topRow("tick_count"));
    EXPECT_EQ(second->m_highlightStart, 0);
}

TEST_F(SymbolsWindowTest, SourceFileGroupsSumTheirSymbolsAndUnknownGetsNone)
{
    // Sizes are shown with a trailing blank, and a group with nothing to sum in a column shows an
    // empty text instead of a zero. The (Unknown) group has six children and still shows no sums.
    showColumns({ SymbolsWindow::Code, SymbolsWindow::Data, SymbolsWindow::Const });
    fill(SymbolsWindow::BySourceFile);
    EXPECT_EQ(topTexts(), QStringList({ "(Unknown)", "display.c", "input.c", "main.c", "startup.c" }));
    const int code = window.columnNumber(SymbolsWindow::Code);
    const int data = window.columnNumber(SymbolsWindow::Data);
    const int constant = window.columnNumber(SymbolsWindow::Const);
    Q3ListViewItem *main = topRow("main.c");
    // SysTick_Handler 32 + main 64 in code, version_string 16 const, tick_count 4 data.
    EXPECT_EQ(main->text(code), "96 ");
    EXPECT_EQ(main->text(constant), "16 ");
    EXPECT_EQ(main->text(data), "4 ");
    EXPECT_EQ(topRow("input.c")->text(code), "80 ");
    EXPECT_EQ(topRow("input.c")->text(constant), "10 ");
    EXPECT_EQ(topRow("input.c")->text(data), "");
    Q3ListViewItem *unknown = topRow("(Unknown)");
    EXPECT_EQ(childTexts(unknown).size(), 6);
    EXPECT_EQ(unknown->text(code), "");
    EXPECT_EQ(unknown->text(data), "");
    EXPECT_TRUE(childTexts(main).contains("SysTick_Handler"));
}

TEST_F(SymbolsWindowTest, AFunctionShowsItsSizeUnderCodeOnly)
{
    // The size is repeated under Code because main is a function; Data and Const stay empty. The
    // range includes its last byte: 0x08000140 + 64 - 1 = 0x0800017f.
    showColumns({ SymbolsWindow::Size, SymbolsWindow::Code, SymbolsWindow::Data,
                  SymbolsWindow::Const, SymbolsWindow::Range });
    fill(SymbolsWindow::NoGrouping);
    Q3ListViewItem *main = topRow("main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->text(window.columnNumber(SymbolsWindow::Code)), "64 ");
    EXPECT_EQ(main->text(window.columnNumber(SymbolsWindow::Data)), "");
    EXPECT_EQ(main->text(window.columnNumber(SymbolsWindow::Const)), "");
    EXPECT_EQ(main->text(window.columnNumber(SymbolsWindow::Size)), "64 ");
    EXPECT_EQ(main->text(window.columnNumber(SymbolsWindow::Range)), "0x08000140-0x0800017f");
}

TEST_F(SymbolsWindowTest, NamesSortWithoutCaseAndFrameSizesSigned)
{
    // A comparison that respects case would put BETA before alpha. For frame sizes, -1 has to come
    // before 0, which an unsigned comparison would turn round; the cell of a symbol without a
    // frame holds a single blank.
    showColumns({ SymbolsWindow::FrameSize });
    fill(SymbolsWindow::NoGrouping);
    const QStringList names = topTexts();
    EXPECT_LT(names.indexOf("alpha"), names.indexOf("BETA"));
    EXPECT_LT(names.indexOf("BETA"), names.indexOf("digit_table"));
    const int frame = window.columnNumber(SymbolsWindow::FrameSize);
    // tick_count has no frame (-1), Reset_Handler a frame of 0.
    EXPECT_LT(topRow("tick_count")->compare(topRow("Reset_Handler"), frame, true), 0);
    EXPECT_GT(topRow("Reset_Handler")->compare(topRow("tick_count"), frame, true), 0);
    EXPECT_EQ(topRow("tick_count")->text(frame), " ");
    EXPECT_EQ(topRow("main")->text(frame), "8 ");
}

TEST_F(SymbolsWindowTest, AllColumnsThenNoColumnsRebuildOnceEach)
{
    // Switching the whole set of columns changes many settings but may rebuild the list once, not
    // once per setting. The name column is not optional: it is the extra 1 in the count and the
    // one left after noColumns(). Const has number 9 with the full set shown.
    const int before = window.columnRebuilds();
    window.allColumns();
    EXPECT_EQ(window.columnRebuilds(), before + 1);
    EXPECT_EQ(window.listView()->columns(), 1 + SymbolsWindow::ColumnCount);
    EXPECT_EQ(window.columnNumber(SymbolsWindow::Const), 9);
    EXPECT_TRUE(window.columnAction(SymbolsWindow::Type)->isOn());
    window.noColumns();
    EXPECT_EQ(window.columnRebuilds(), before + 2);
    EXPECT_EQ(window.listView()->columns(), 1);
    EXPECT_FALSE(window.columnAction(SymbolsWindow::Type)->isOn());
}

TEST_F(SymbolsWindowTest, TogglingAColumnActionStoresTheSettingAndAddsTheColumn)
{
    // Setting the action is enough: the setting and the list follow without a call to
    // setUpColumns(). Section gets number 1 as the first column after the name.
    window.columnAction(SymbolsWindow::Section)->setOn(true);
    EXPECT_TRUE(window.columnSetting(SymbolsWindow::Section)->toBool());
    EXPECT_EQ(window.columnNumber(SymbolsWindow::Section), 1);
    EXPECT_EQ(window.listView()->columnText(1), "Section");
}

TEST_F(SymbolsWindowTest, SectionGroupingKeepsSectionRowsAndGathersTheRest)
{
    // A section symbol serves as the group row itself, so .data appears at the top and not among
    // its own children. Symbols outside a section, source files included, go under (No section).
    fill(SymbolsWindow::BySection);
    EXPECT_EQ(topTexts(), QStringList({ "(No section)", ".data", ".rodata", ".text" }));
    EXPECT_EQ(childTexts(topRow(".data")), QStringList({ "alpha", "BETA", "tick_count" }));
    EXPECT_EQ(childTexts(topRow("(No section)")), QStringList({ "main.c", "STACK_SIZE", "__stack_top" }));
}

TEST_F(SymbolsWindowTest, TypeGroupingUsesOneFolderPerKind)
{
    // Sections and source files are symbols too and get folders of their own here. The folders
    // start open.
    fill(SymbolsWindow::ByType);
    EXPECT_EQ(topTexts(), QStringList({ "Equates", "Functions", "Labels", "Sections", "Source Files",
                                        "Variables" }));
    EXPECT_EQ(childTexts(topRow("Labels")), QStringList({ "fault_loop", "__stack_top" }));
    EXPECT_TRUE(topRow("Functions")->isOpen());
}

TEST_F(SymbolsWindowTest, CyclingGroupingGoesSourceTypeSectionNone)
{
    // Four steps come back to the start, so the order is checked as a full circle.
    fill(SymbolsWindow::BySourceFile);
    window.cycleGroupByType();
    EXPECT_EQ(window.groupingSetting()->toInt(), int(SymbolsWindow::ByType));
    window.cycleGroupByType();
    EXPECT_EQ(window.groupingSetting()->toInt(), int(SymbolsWindow::BySection));
    window.cycleGroupByType();
    EXPECT_EQ(window.groupingSetting()->toInt(), int(SymbolsWindow::NoGrouping));
    window.cycleGroupByType();
    EXPECT_EQ(window.groupingSetting()->toInt(), int(SymbolsWindow::BySourceFile));
}

TEST_F(SymbolsWindowTest, TwoExecutablesFromTheDebuggerShowTheBoxAndChooseTheLast)
{
    // The fixture's output file is still set here, yet the box counts 2: with a session running
    // the executables come from the debugger. The last one is chosen at first, and choosing index
    // 0 replaces the rows with those of the other executable.
    SimDebugger debugger { SimTarget(SimTarget::defaultFixture()) };
    SimDebugSession session(host, debugger);
    session.start();
    fill(SymbolsWindow::NoGrouping);
    EXPECT_FALSE(window.executableBox()->isHidden());
    EXPECT_EQ(window.executableBox()->count(), 2);
    EXPECT_EQ(window.executableBox()->currentText(), "app.elf");
    EXPECT_TRUE(topTexts().contains("SysTick_Handler"));
    window.executableSelected(0);
    EXPECT_EQ(topTexts(), QStringList({ ".text", "boot_flags", "boot_main" }));
}

TEST_F(SymbolsWindowTest, OneOutputFileHidesTheBox)
{
    fill(SymbolsWindow::NoGrouping);
    EXPECT_TRUE(window.executableBox()->isHidden());
    EXPECT_EQ(window.executableBox()->currentText(), "app.elf");
    // Without an output file an update empties the list instead of keeping the old rows.
    host.outputFile = nullptr;
    window.update();
    EXPECT_EQ(window.listView()->firstChild(), nullptr);
}

TEST_F(SymbolsWindowTest, CommandsOnASymbolReachTheMainWindow)
{
    fill(SymbolsWindow::NoGrouping);
    window.listView()->setCurrentItem(topRow("main"));
    // Cleared after the selection, so that the comparison covers just the two commands. The
    // disassembly request carries the start address of main's range.
    host.requests.clear();
    window.goToDefinition();
    window.locateDisassembly();
    EXPECT_EQ(host.requests, QStringList({ "openDebugSourceFile app.elf main.c 52",
                                           "locateDisassembly 0x08000140" }));
    EXPECT_TRUE(window.goToDefinitionAction()->isEnabled());
    window.listView()->setCurrentItem(topRow("STACK_SIZE"));
    EXPECT_FALSE(window.goToDefinitionAction()->isEnabled());
}

// One case: name becomes the test's suffix, symbol is the row looked up, and labels are the
// expected property names in order.
struct PropertyRow
{
    const char *name;
    const char *symbol;
    QStringList labels;
};

// Adds the parameter through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class SymbolPropertiesTest : public SymbolsWindowTest, public testing::WithParamInterface<PropertyRow>
{
};

TEST_P(SymbolPropertiesTest, RowsFollowTheKind)
{
    // No grouping, since topRow() finds top-level rows only.
    fill(SymbolsWindow::NoGrouping);
    QStringList labels;
    for (const auto &[label, text] : window.propertyRows(topRow(GetParam().symbol)))
        labels.append(label);
    EXPECT_EQ(labels, GetParam().labels);
}

// The wording depends on the kind: a function has Function Range and Function Size, a section
// plain Range and Size, a label an Address and no size. Case names must be unique and usable in a
// test name, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SymbolPropertiesTest,
    testing::Values(
        PropertyRow { "Function", "main",
                      { "Name", "Section", "Function Range", "Source File", "Function Size",
                        "Frame Size", "Type" } },
        PropertyRow { "Equate", "STACK_SIZE", { "Name", "Value", "Source File", "Size", "Type" } },
        PropertyRow { "Section", ".text", { "Name", "Section", "Range", "Size", "Type" } },
        PropertyRow { "Label", "fault_loop", { "Name", "Section", "Address", "Source File", "Type" } }),
    [](const testing::TestParamInfo<PropertyRow> &info) { return std::string(info.param.name); });
