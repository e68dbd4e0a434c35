/*
 * Drives the register list window against a simulated debugger and checks its rows, sliders,
 * filter, menus, commands and the expressions it hands to the watch window. The fixture builds a
 * target from JSON, connects the window to the host and starts the session in its constructor, so
 * each test begins with a filled tree. Tests then act on the window and read the outcome from row
 * texts, the debugger's journal or target, or the host's requests. A parameterised fixture repeats
 * the same start with CR1 at different sizes.
 */
#include "debughostwindow.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/bitfieldlistviewitem.h"
#include "debugviews/memorywindow.h"
#include "debugviews/registergrouplistitem.h"
#include "debugviews/registerswindow.h"
#include "debugviews/variableviewitem.h"
#include "debugviews/watchvariableview.h"
#include "debugviews/watchwindow.h"
#include "gui/checkslider.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "gui/qt3/q3popupmenu.h"
#include "gui/qt3/q3widgetstack.h"
#include "mainwindow/zorvanaction.h"

#include "common/qtprinters.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// JSON values are copied on reading, so a change deep in the fixture reaches the result only by
// putting each level back: register into its array, array into its group, group into the list,
// list into the fixture. Leaving out one of these steps would return the default fixture
// unchanged.
QJsonObject fixtureWithCr1Size(int size)
{
    QJsonObject fixture = SimTarget::defaultFixture();
    QJsonArray groups = fixture.value("registerGroups").toArray();
    for (qsizetype g = 0; g < groups.size(); ++g) {
        QJsonObject group = groups.at(g).toObject();
        if (group.value("name").toString() != "USART1")
            continue;
        QJsonArray registers = group.value("registers").toArray();
        // CR1 is picked by position, not by name, so it must stay the last register of USART1 in
        // the default fixture.
        QJsonObject cr1 = registers.last().toObject();
        cr1.insert("size", size);
        cr1.remove("bitFields");
        registers.replace(registers.size() - 1, cr1);
        group.insert("registers", registers);
        groups.replace(g, group);
    }
    fixture.insert("registerGroups", groups);
    return fixture;
}

class RegistersWindowTest : public testing::Test
{
protected:
    // All the members exist before the body runs, so the windows are there when the session
    // starts. A different CR1 size has to come in here, because the target is built from it before
    // the start.
    explicit RegistersWindowTest(int cr1Size = 4)
        : debugger(SimTarget(fixtureWithCr1Size(cr1Size))), session(host, debugger)
    {
        connectDisplayWindow(&host, &window);
        session.start();
    }

    void hideAll()
    {
        QStringList names;
        debugger.primaryGroupNames(names);
        for (const QString &name : names)
            window.hideGroup(name);
    }

    QStringList groups() const
    {
        QStringList names;
        for (Q3ListViewItem *row = window.tree()->firstChild(); row; row = row->nextSibling())
            names.append(row->text(0));
        return names;
    }

    // Calls selectionChanged itself, so the window has handled the row before the test looks at a
    // command's state.
    void select(Q3ListViewItem *row)
    {
        window.tree()->setSelected(row, true);
        window.tree()->setCurrentItem(row);
        window.selectionChanged(row);
    }

    // Order matters: the session is built from host and debugger, so both come before it, and the
    // windows, declared last, are destroyed first.
    DebugHostWindow host;
    SimDebugger debugger;
    SimDebugSession session;
    MemoryWindow memory;
    WatchWindow watch;
    RegistersWindow window;
};

TEST_F(RegistersWindowTest, StartShowsThePrimaryGroupsWithTheirValues)
{
    EXPECT_EQ(groups(), QStringList({ "CPU", "CPU FPU", "CPUID", "SysTick", "GPIOA", "USART1" }));
    EXPECT_EQ(window.registerRow("CPU", "R0")->text(1), "0x00001234");
    EXPECT_EQ(window.registerRow("CPU FPU", "D1")->text(1), "0x4000000000000000");
    BitFieldListViewItem *ctrl = window.registerRow("SysTick", "CTRL");
    EXPECT_EQ(ctrl->text(1), "0x00010007");
    EXPECT_EQ(ctrl->firstChild()->text(1), "True");
    EXPECT_EQ(window.slider("SysTick")->state(), int(CheckSlider::On));
}

TEST_F(RegistersWindowTest, RemovingRegistersTurnsTheSliderToSomeThenOff)
{
    EXPECT_EQ(window.slider("SysTick")->state(), int(CheckSlider::On));
    window.removeRegister("SysTick", "LOAD");
    EXPECT_EQ(window.slider("SysTick")->state(), int(CheckSlider::Partial));
    window.removeRegister("SysTick", "CTRL");
    window.removeRegister("SysTick", "VAL");
    EXPECT_FALSE(window.groupRow("SysTick"));
    EXPECT_EQ(window.slider("SysTick")->state(), int(CheckSlider::Off));
    // One register is enough to bring the group row back; with VAL alone out of three the slider
    // stands at Partial, not On.
    window.addRegister("SysTick", "VAL");
    EXPECT_EQ(window.slider("SysTick")->state(), int(CheckSlider::Partial));
    EXPECT_EQ(window.groupRow("SysTick")->sortRank(), -1);
}

// Hiding everything first means groups() shows just what the command added. CPUID begins with the
// same letters as the CPU groups, so the test would catch a plain prefix match.
TEST_F(RegistersWindowTest, TheCpuCommandShowsCpuGroupsButNotCpuId)
{
    hideAll();
    window.showCPURegistersGroup();
    EXPECT_EQ(groups(), QStringList({ "CPU", "CPU FPU" }));
    window.hideCPURegistersGroup();
    EXPECT_TRUE(groups().isEmpty());
}

TEST_F(RegistersWindowTest, ASliderClickHidesAShownGroupAndShowsAHiddenOne)
{
    CheckSlider *slider = window.slider("GPIOA");
    slider->click();
    EXPECT_FALSE(window.groupRow("GPIOA"));
    // The slider pointer is taken once and used across both clicks, so the slider has to outlive
    // the group's row.
    slider->click();
    EXPECT_TRUE(window.groupRow("GPIOA"));
    EXPECT_EQ(slider->state(), int(CheckSlider::On));
}

TEST_F(RegistersWindowTest, TheFilterListsMatchingRegistersWithTheirMarks)
{
    window.filterBox()->setText(" sp ");
    EXPECT_EQ(window.pages()->visibleWidget(), window.selectList());
    QStringList shown;
    QList<int> marks;
    // The filter hides rows instead of removing them, so visibility has to be tested row by row.
    for (Q3ListViewItem *row = window.selectList()->firstChild(); row; row = row->nextSibling())
        if (row->isVisible()) {
            shown.append(row->text(0));
            marks.append(static_cast<ZorvanListViewItem *>(row)->m_highlightStart);
        }
    // xPSR holds "ps", not "sp".
    EXPECT_EQ(shown, QStringList({ "SP", "MSP", "PSP" }));
    // The marks are offsets of the match in the name, with the blanks around the filter and its
    // case ignored: sp starts at 0 in SP and at 1 in MSP and PSP.
    EXPECT_EQ(marks, QList<int>({ 0, 1, 1 }));
    window.filterBox()->clear();
    EXPECT_EQ(window.pages()->visibleWidget(), window.tree());
}

TEST_F(RegistersWindowTest, PressingASelectListRowTogglesItsRegister)
{
    window.filterBox()->setText("moder");
    Q3ListViewItem *row = window.selectList()->firstChild();
    while (row && row->text(0) != "MODER")
        row = row->nextSibling();
    ASSERT_TRUE(row);
    window.selectListViewItemPressed(row);
    EXPECT_FALSE(window.registerRow("GPIOA", "MODER"));
    window.selectListViewItemPressed(row);
    EXPECT_TRUE(window.registerRow("GPIOA", "MODER"));
}

TEST_F(RegistersWindowTest, TheRegisterMenuListsSortedNamesAndTogglesThem)
{
    QToolButton *selectButton = qobject_cast<QToolButton *>(window.groupRow("SysTick")->buttons().at(1));
    ASSERT_TRUE(selectButton && selectButton->menu());
    auto *menu = qobject_cast<Q3PopupMenu *>(selectButton->menu());
    ASSERT_TRUE(menu);
    // Emitted by hand so that whatever the menu does on opening happens without popping it up.
    emit menu->aboutToShow();
    QStringList names;
    int load = -1;
    for (int i = 0; i < menu->count(); ++i) {
        const int id = menu->idAt(i);
        if (menu->text(id).isEmpty())
            continue;
        names.append(menu->text(id));
        if (menu->text(id) == "LOAD")
            load = id;
    }
    EXPECT_EQ(names, QStringList({ "CTRL", "LOAD", "VAL" }));
    EXPECT_TRUE(menu->isItemChecked(load));
    menu->findActionForId(load)->trigger();
    EXPECT_FALSE(window.registerRow("SysTick", "LOAD"));
    EXPECT_EQ(window.slider("SysTick")->state(), int(CheckSlider::Partial));
}

// BSRR has no text after the start because the group read leaves it out. An explicit read of the
// selected row then gives zero, which shows as eight digits and so differs from a value that was
// not read.
TEST_F(RegistersWindowTest, ReadGroupSkipsTheWriteOnlyRegisterAndForceReadReadsIt)
{
    BitFieldListViewItem *bsrr = window.registerRow("GPIOA", "BSRR");
    EXPECT_TRUE(bsrr->text(1).isEmpty());
    select(bsrr);
    EXPECT_TRUE(window.command(RegistersWindow::ForceRead)->isEnabled());
    window.forceRead();
    EXPECT_EQ(bsrr->text(1), "0x00000000");
}

TEST_F(RegistersWindowTest, AFailingReadKeepsTheShownValue)
{
    // The failure is set after the start has read MODER once, so there is an older text to keep.
    debugger.fail("readMemory", SimDebugger::Failure::MemoryAccess, "gone");
    window.refresh();
    EXPECT_EQ(window.registerRow("GPIOA", "MODER")->text(1), "0x000028A8");
}

TEST_F(RegistersWindowTest, EditingAProcessorRegisterAssignsAndReadsBack)
{
    BitFieldListViewItem *r3 = window.registerRow("CPU", "R3");
    window.tree()->onItemRenamed(r3, 1, "0x40");
    EXPECT_EQ(r3->text(1), "0x00000040");
    EXPECT_EQ(debugger.target().registerNamed("R3")->value, 0x40u);
    BitFieldListViewItem *odr = window.registerRow("GPIOA", "ODR");
    // Editing a field writes its whole register: setting bit 0 of ODR sends four bytes to
    // 0x40020014, and the register's row then shows 0x00000001.
    window.tree()->onItemRenamed(odr->firstChild(), 1, "True");
    EXPECT_TRUE(debugger.journal.contains("writeMemory(, 0x40020014, 4)"));
    EXPECT_EQ(odr->text(1), "0x00000001");
}

TEST_F(RegistersWindowTest, TheSelectionEnablesTheCommandsThatFitIt)
{
    select(window.groupRow("CPU"));
    EXPECT_TRUE(window.command(RegistersWindow::Refresh)->isEnabled());
    EXPECT_FALSE(window.command(RegistersWindow::Properties)->isEnabled());
    EXPECT_FALSE(window.formatAction(16)->isEnabled());
    // A processor register has no address to cast, so it can't be added to the watch; SR is in
    // memory and can be.
    select(window.registerRow("CPU", "PC"));
    EXPECT_FALSE(window.command(RegistersWindow::AddToWatch)->isEnabled());
    EXPECT_TRUE(window.formatAction(16)->isOn());
    select(window.registerRow("USART1", "SR"));
    EXPECT_TRUE(window.command(RegistersWindow::AddToWatch)->isEnabled());
    EXPECT_TRUE(window.command(RegistersWindow::LocateMemory)->isEnabled());
}

TEST_F(RegistersWindowTest, AFormatCommandChangesTheSelectedRow)
{
    BitFieldListViewItem *sr = window.registerRow("USART1", "SR");
    select(sr);
    // The argument is the number base. 0xC0 in base 2 is 11000000, padded to the register's 32
    // bits.
    window.formatAction(2)->setOn(true);
    EXPECT_EQ(sr->text(1), "0b00000000000000000000000011000000");
}

TEST_F(RegistersWindowTest, PropertiesNameTheFieldThenItsRegister)
{
    BitFieldListViewItem *ctrl = window.registerRow("SysTick", "CTRL");
    const QList<QPair<QString, QString>> texts = window.propertyTexts(ctrl->firstChild());
    const QList<QPair<QString, QString>> expected {
        { "Bit Field Name", "ENABLE" }, { "Bit Field Description", "Counter enable" }, { "Bit Offset", "0" },
        { "Bit Width", "1" },           { "Register Name", "CTRL" },
        { "Register Description", "Control and status" },
        { "Address", "0xe000e010" },     { "Size", "4" },
        { "Access", "Read/Write" },
    };
    EXPECT_EQ(texts, expected);
    const auto pc = window.propertyTexts(window.registerRow("CPU", "PC"));
    for (const auto &[name, text] : pc)
        EXPECT_NE(name, "Address");
}

TEST_F(RegistersWindowTest, LocateMemoryShowsTheRegistersBytes)
{
    select(window.registerRow("USART1", "CR1"));
    window.locateMemory();
    EXPECT_EQ(memory.currentAddress(), 0x4001100cu);
    EXPECT_EQ(memory.currentSize(), 4u);
    EXPECT_EQ(host.requests.last(), "showWindow Memory");
}

struct WatchRow
{
    const char *name;
    int size;
    const char *expression;
};

// gtest sets the parameter before it builds the fixture, so GetParam() can already be used for the
// base class, which needs the size before it starts the session.
class RegistersWatchTest : public RegistersWindowTest, public testing::WithParamInterface<WatchRow>
{
protected:
    RegistersWatchTest() : RegistersWindowTest(GetParam().size) {}
};

TEST_P(RegistersWatchTest, AddToWatchCastsTheAddressToTheRegistersSize)
{
    select(window.registerRow("USART1", "CR1"));
    window.addToWatch();
    QStringList expressions;
    // Rows of another class or without an expression are passed over, so the list holds just what
    // was added.
    for (Q3ListViewItem *row = watch.watchView()->firstChild(); row; row = row->nextSibling())
        if (auto *watched = dynamic_cast<VariableViewItem *>(row); watched && !watched->expression().isEmpty())
            expressions.append(watched->expression());
    EXPECT_EQ(expressions, QStringList({ GetParam().expression }));
    EXPECT_EQ(host.requests.last(), "showWindow Watch");
}

// Test names can't hold stars or brackets, so the suffix comes from the row's name and not from
// its expression.
INSTANTIATE_TEST_SUITE_P(
    Rows, RegistersWatchTest,
    testing::Values(WatchRow { "OneByte", 1, "*(unsigned char *)0x4001100c" },
                    WatchRow { "TwoBytes", 2, "*(unsigned short *)0x4001100c" },
                    WatchRow { "IntSized", 4, "*(unsigned *)0x4001100c" },
                    WatchRow { "EightBytes", 8, "*(unsigned long long *)0x4001100c" }),
    [](const testing::TestParamInfo<WatchRow> &info) { return std::string(info.param.name); });

} // namespace
