/*
 * Drives a watch view against a simulated debug session and checks its rows, menus, columns and
 * tips as well as what reaches the target. Most tests add an expression in the selected frame, act
 * on the row that comes back, and then read the row, the debugger's journal or the target's value.
 * After a stop or a write they call updateValues() before reading the new text. Tests of column
 * widths, tips and row lookup use a view with no session. Dialogs are answered by scripted
 * helpers, which must exist before the call that opens the dialog.
 */
#include "debughostwindow.h"
#include "common/scriptedanswers.h"
#include "common/scriptedinput.h"
#include "common/whenmodal.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/debuggeroptions.h"
#include "debugviews/valuetext.h"
#include "debugviews/variableviewdynamictip.h"
#include "debugviews/variableviewitem.h"
#include "debugviews/watchvariableview.h"
#include "foundation/debugger/pointerdisplaymode.h"
#include "foundation/xml/xmlelement.h"
#include "gui/pagedialog.h"
#include "gui/qt3/q3header.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/zorvanaction.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include "common/qtprinters.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Starts a session on a fresh target for each test. The session needs the host and the debugger
// declared before it, and the view comes last so that it is destroyed first.
class VariableViewTest : public testing::Test
{
protected:
    VariableViewTest() : debugger(SimTarget(SimTarget::defaultFixture())), session(host, debugger)
    {
        session.start();
    }

    // Adds the expression at the top level, using it as the name too, and finds the new row by it.
    // The result is null when there is no such row. Clearing the parent item keeps the row from
    // being added below another one.
    VariableViewItem *add(const QString &expression)
    {
        EvaluationContext context;
        context.frame = host.selectedFrame();
        view.setParentItem(nullptr);
        view.addExpression(context, expression, expression);
        return view.findTopLevelItem(expression);
    }

    // Makes the row both selected and current, so a test doesn't depend on which of the two a
    // command looks at.
    void select(VariableViewItem *row)
    {
        view.setSelected(row, true);
        view.setCurrentItem(row);
    }

    // Names of the direct children in the order shown; deeper rows are not visited.
    static QStringList childNames(const Q3ListViewItem *row)
    {
        QStringList names;
        for (Q3ListViewItem *child = row->firstChild(); child; child = child->nextSibling())
            names.append(child->text(0));
        return names;
    }

    // Takes a pointer to a member of the settings, so a test can name any option while the lookup
    // of the live value stays in one place.
    static void setOption(EnvironmentPropertyValue *EnvironmentSettings::*member, const QString &text)
    {
        environmentOption(member)->setValue(text);
    }

    DebugHostWindow host;
    SimDebugger debugger;
    SimDebugSession session;
    WatchVariableView view { nullptr };
};

// Asks whether a colour is stored for the value column. Comparing textColor() would not tell a
// cleared mark from a default that happens to look alike.
bool hasValueColour(const VariableViewItem *row)
{
    return row->m_columnColors.contains(1);
}

} // namespace

// The stop changes pt.y from 2 to 9 and leaves pt.x alone, so one structure shows both a changed
// and an unchanged member.
TEST_F(VariableViewTest, AStopUpdatesRowsInPlaceAndMarksTheChangedMemberRed)
{
    VariableViewItem *pt = add("pt");
    ASSERT_TRUE(pt);
    VariableViewItem *x = pt->findChild("pt.x");
    VariableViewItem *y = pt->findChild("pt.y");
    ASSERT_TRUE(x && y);
    EXPECT_EQ(y->text(1), "2");

    ASSERT_TRUE(session.stopAtNext());
    view.updateValues(host.selectedFrame());
    // Compares pointers, not texts: a row that was deleted and made again would lose its open
    // state, format and selection.
    EXPECT_EQ(view.findTopLevelItem("pt"), pt) << "no row is replaced";
    EXPECT_EQ(pt->findChild("pt.x"), x);
    EXPECT_EQ(pt->findChild("pt.y"), y);
    EXPECT_EQ(y->text(1), "9");
    EXPECT_EQ(y->state, VariableViewItem::Changed);
    // The structure counts as changed because one of its members did, although its own row is not
    // the one marked red.
    EXPECT_EQ(pt->state, VariableViewItem::Changed);
    EXPECT_EQ(y->textColor(1), QColor(Qt::red));
    EXPECT_EQ(QColor(Qt::red), QColor(Qt::GlobalColor(7)));
    EXPECT_EQ(x->state, VariableViewItem::Current);
    EXPECT_FALSE(hasValueColour(x));
    EXPECT_EQ(y->previousValue.toSigned(), 2);

    // Reports the same stop a second time. The value is still 9, so the comparison is now 9 with 9
    // and the mark goes.
    view.updateValues(host.selectedFrame());
    EXPECT_EQ(y->state, VariableViewItem::Current);
    EXPECT_FALSE(hasValueColour(y)) << "the next unchanged report clears the red";
    EXPECT_EQ(pt->state, VariableViewItem::Current);
}

TEST_F(VariableViewTest, APointerShownAsAnArrayKeepsNumericOrderAndDropsElementsNoLongerShown)
{
    VariableViewItem *series = add("series");
    ASSERT_TRUE(series);
    EXPECT_TRUE(series->pointerModeApplies);
    // Twelve elements are the smallest useful case: a plain text sort would put "[10]" and "[11]"
    // between "[1]" and "[2]".
    view.redisplay(series, PointerDisplayMode::Array, 12, QString());
    QStringList expected;
    for (int i = 0; i < 12; ++i)
        expected.append(QStringLiteral("[%1]").arg(i));
    EXPECT_EQ(childNames(series), expected) << "\"2\" before \"10\"";
    // A child is found by its full expression, "(series)[11]", while its name column shows just
    // "[11]".
    EXPECT_EQ(series->findChild("(series)[11]")->text(1), "11");
    EXPECT_TRUE(series->isOpen());

    // Shrinking the count has to remove rows 5 to 11, not just hide them, so a lookup of element 7
    // finds nothing.
    view.redisplay(series, PointerDisplayMode::Array, 5, QString());
    EXPECT_EQ(childNames(series), expected.mid(0, 5));
    EXPECT_EQ(series->findChild("(series)[7]"), nullptr);
}

TEST_F(VariableViewTest, ARowWithoutANameSortsLastBothWays)
{
    // Added out of order, with the unnamed row in the middle, so that neither expected list can
    // come from insertion order.
    for (const char *name : { "b", "", "a", "10", "9" }) {
        auto *row = new VariableViewItem(&view, view.lastTopLevelItem());
        row->setText(0, name);
    }
    view.setSorting(0, true);
    QStringList ascending;
    for (Q3ListViewItem *row = view.firstChild(); row; row = row->nextSibling())
        ascending.append(row->text(0));
    EXPECT_EQ(ascending, QStringList({ "9", "10", "a", "b", "" }));
    // Reversing the direction turns the named rows round but not the unnamed one, so the
    // comparison can't be simply negated for a descending sort.
    view.setSorting(0, false);
    QStringList descending;
    for (Q3ListViewItem *row = view.firstChild(); row; row = row->nextSibling())
        descending.append(row->text(0));
    EXPECT_EQ(descending, QStringList({ "b", "a", "10", "9", "" }));
}

TEST_F(VariableViewTest, AFormatOnAStructureReRendersItsMembers)
{
    VariableViewItem *pt = add("pt");
    VariableViewItem *y = pt->findChild("pt.y");
    select(pt);
    ASSERT_TRUE(view.formatAction(DisplayFormat::Hexadecimal)->isEnabled()) << "a row with children";
    // Switching the action on runs the command for the selected row. On a structure the format is
    // passed to the members, which carry it as their own.
    view.formatAction(DisplayFormat::Hexadecimal)->setOn(true);
    EXPECT_EQ(y->format, DisplayFormat::Hexadecimal);
    EXPECT_EQ(y->text(1), valueText(y->value, DisplayFormat::Hexadecimal));
    // Makes sure that the text really changed; the line before would also hold if the format had
    // no effect on either side.
    EXPECT_NE(y->text(1), "2");

    // The actions follow the selection, so selecting the member shows the format it was given
    // through its parent.
    select(y);
    EXPECT_TRUE(view.formatAction(DisplayFormat::Hexadecimal)->isOn());
    view.formatAction(DisplayFormat::Binary)->setOn(true);
    EXPECT_EQ(y->format, DisplayFormat::Binary);
    EXPECT_EQ(pt->findChild("pt.x")->format, DisplayFormat::Hexadecimal) << "only the member changes";
}

TEST_F(VariableViewTest, ANewEnvironmentFormatReRendersOnlyRowsThatFollowIt)
{
    VariableViewItem *counter = add("counter");
    VariableViewItem *value = add("value");
    // A format chosen for a row pins it: this one stays at "5" when the environment changes, while
    // counter still follows the option.
    view.setFormat(value, DisplayFormat::Decimal);
    EXPECT_EQ(counter->text(1), "42");
    // Changing the option is enough to redraw the rows. No stop and no updateValues() comes in
    // between.
    setOption(&EnvironmentSettings::debuggerDisplayFormat, "Hexadecimal");
    EXPECT_EQ(counter->text(1), valueText(counter->value, DisplayFormat::Hexadecimal));
    EXPECT_NE(counter->text(1), "42");
    EXPECT_EQ(value->text(1), "5");
}

TEST_F(VariableViewTest, APointerShowsItsAddressInHexadecimalWhateverTheDefaultFormat)
{
    setOption(&EnvironmentSettings::debuggerDisplayFormat, "Decimal");
    VariableViewItem *p = add("p");
    VariableViewItem *value = add("value");
    ASSERT_TRUE(p && value);
    EXPECT_EQ(p->text(1), "0x20000208");
    EXPECT_EQ(value->text(1), "5");
    // A format chosen for the row still applies.
    view.setFormat(p, DisplayFormat::Decimal);
    // The same address in the other base: 0x20000000 is 536870912, and 0x208 adds 520.
    EXPECT_EQ(p->text(1), "536871432");
}

TEST_F(VariableViewTest, ExpandingADefaultPointerShowsItsValue)
{
    VariableViewItem *p = add("p");
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isExpandable());
    EXPECT_EQ(p->displayMode, PointerDisplayMode::Default);
    // Opening is what settles the mode: a pointer in default mode is expandable, and on opening it
    // switches to showing its value through a single child, "*(p)".
    view.setOpen(p, true);
    EXPECT_EQ(p->displayMode, PointerDisplayMode::Value);
    ASSERT_EQ(p->childCount(), 1);
    EXPECT_EQ(static_cast<VariableViewItem *>(p->firstChild())->expression(), "*(p)");
    EXPECT_EQ(p->firstChild()->text(1), "5");
}

TEST_F(VariableViewTest, ExpandingALongArrayAsksForACountAndCancelLeavesItClosed)
{
    // The array has 500 elements, above this limit of 100, so opening it has to ask how many to
    // show.
    setOption(&EnvironmentSettings::debuggerLargestArrayExpanded, "100");
    VariableViewItem *big = add("big");
    ASSERT_TRUE(big);
    EXPECT_TRUE(big->isExpandable());
    {
        // The braces end this script before the next one is made, so the cancel and the number
        // can't be mixed up.
        ScriptedInput input({ ScriptedInput::cancel() });
        view.setOpen(big, true);
        ASSERT_EQ(input.questions.size(), 1);
        EXPECT_EQ(input.questions.at(0).title, "Array display");
        EXPECT_EQ(input.questions.at(0).label, "Number of elements");
        // The question proposes the full length of the array, not the limit.
        EXPECT_EQ(input.questions.at(0).value, 500);
    }
    // After a cancel nothing may be left half open. The row stays closed and childless, so opening
    // it again asks again.
    EXPECT_FALSE(big->isOpen());
    EXPECT_EQ(big->childCount(), 0);

    ScriptedInput input({ ScriptedInput::number(4) });
    view.setOpen(big, true);
    EXPECT_EQ(childNames(big), QStringList({ "[0]", "[1]", "[2]", "[3]" }));
}

TEST_F(VariableViewTest, AListThroughItsNextFieldShowsEveryNode)
{
    VariableViewItem *list = add("list");
    select(list);
    EXPECT_TRUE(view.listAction()->isEnabled());
    ScriptedInput input({ ScriptedInput::text("next") });
    view.showAsList();
    ASSERT_EQ(input.questions.size(), 1);
    EXPECT_EQ(input.questions.at(0).title, "List display");
    EXPECT_EQ(input.questions.at(0).label, "Name of next field");
    EXPECT_EQ(input.questions.at(0).text, "next");
    ASSERT_TRUE(list->listTemplate());
    // The typed field name is appended to a fixed expression, and that is how each following node
    // is reached from the current one.
    EXPECT_EQ(list->listTemplate()->attribute("Next"), "(*($(T))CURRENT).next");
    ASSERT_EQ(list->childCount(), 3);
    QStringList values;
    for (Q3ListViewItem *node = list->firstChild(); node; node = node->nextSibling())
        values.append(node->firstChild()->text(1));
    EXPECT_EQ(values, QStringList({ "1", "2", "3" }));
    EXPECT_TRUE(view.listAction()->isOn());
}

TEST(VariableViewItem, AListTemplateTakesALongNextFieldWhole)
{
    DebugHostWindow host;
    WatchVariableView view(nullptr);
    auto *row = new VariableViewItem(&view, nullptr);
    // Far longer than any real field name, to show that the expression is built without cutting it
    // at a fixed length.
    const QString field(2000, QLatin1Char('n'));
    row->setListTemplate(field);
    EXPECT_EQ(row->listTemplate()->attribute("Next"), "(*($(T))CURRENT)." + field.toLatin1());
    // A null string removes the template again instead of storing one with an empty field.
    row->setListTemplate(QString());
    EXPECT_EQ(row->listTemplate(), nullptr);
}

// Data commands put the row's expression in parentheses.
struct DataCommandRow
{
    const char *name;
    const char *expression;
    // A pointer to the command itself, which lets one test body call a different method for each
    // row.
    void (VariableView::*command)();
    const char *statement;
};

void PrintTo(const DataCommandRow &row, std::ostream *os)
{
    *os << row.name;
}

// VariableViewTest is a plain fixture, so the parameter is mixed in through WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class DataCommands : public VariableViewTest, public testing::WithParamInterface<DataCommandRow>
{
};

TEST_P(DataCommands, SendTheParenthesisedStatement)
{
    VariableViewItem *row = add(GetParam().expression);
    ASSERT_TRUE(row);
    select(row);
    // Adding the row has already caused evaluations. Clearing the journal leaves just those that
    // the command makes.
    debugger.journal.clear();
    (view.*GetParam().command)();
    EXPECT_TRUE(debugger.journal.contains(QStringLiteral("evaluate(frame 0, %1)").arg(GetParam().statement)))
            << debugger.journal.join('\n').toStdString();
}

// The parentheses keep the operator on the whole expression. Without them, incrementing *p would
// send *p++, which moves the pointer and leaves the int alone.
INSTANTIATE_TEST_SUITE_P(
    VariableView, DataCommands,
    testing::Values(DataCommandRow { "Increment", "*p", &VariableView::dataIncrement, "(*p)++" },
                    DataCommandRow { "Decrement", "value", &VariableView::dataDecrement, "(value)--" },
                    DataCommandRow { "SetToZero", "value", &VariableView::dataSetToZero, "(value)=0" },
                    DataCommandRow { "SetToOne", "value", &VariableView::dataSetToOne, "(value)=1" },
                    DataCommandRow { "Invert", "flags", &VariableView::dataInvert, "(flags)=~(flags)" },
                    DataCommandRow { "Negate", "value", &VariableView::dataNegate, "(value)=-(value)" }),
    [](const testing::TestParamInfo<DataCommandRow> &info) { return std::string(info.param.name); });

TEST_F(VariableViewTest, IncrementOnADereferenceChangesTheTargetNotThePointer)
{
    VariableViewItem *row = add("*p");
    select(row);
    view.dataIncrement();
    ExpressionValue value;
    EvaluationContext context;
    context.frame = host.selectedFrame();
    // Both expressions are evaluated on the target: the int goes from 5 to 6, while p must still
    // hold its old address.
    debugger.evaluate(context, "*p", value);
    value.resolve();
    EXPECT_EQ(value.toSigned(), 6);
    debugger.evaluate(context, "p", value);
    value.resolve();
    EXPECT_EQ(value.toUnsigned(), 0x20000208u);
    // The command asks the host to select the frame again, which is how other views learn of the
    // write. This test's view is then updated by hand.
    EXPECT_TRUE(host.requests.contains("selectCallFrame 0")) << "which re-evaluates the views";
    view.updateValues(host.selectedFrame());
    EXPECT_EQ(row->text(1), "6");
}

TEST_F(VariableViewTest, EditingAValueAssignsItAndCharacterFormatStoresTheCode)
{
    VariableViewItem *row = add("value");
    // Calls the handler for a finished edit directly, with column 1 as the value column, so no
    // editor has to be opened.
    view.renamedItem(row, 1, "0x20");
    view.updateValues(host.selectedFrame());
    EXPECT_EQ(row->text(1), "32");
    view.setFormat(row, DisplayFormat::Character);
    view.renamedItem(row, 1, "A");
    // Back to decimal, so that the stored character code can be read as 65 instead of "A".
    view.setFormat(row, DisplayFormat::Decimal);
    view.updateValues(host.selectedFrame());
    EXPECT_EQ(row->text(1), "65");
}

// 0x08000000 is flash, which the engine refuses to write.
TEST_F(VariableViewTest, EditingAValueInReadOnlyMemoryShowsTheEnginesErrorAndKeepsTheValue)
{
    VariableViewItem *row = add("*(int *)0x08000000");
    ASSERT_TRUE(row);
    const QString before = row->text(1);
    ScriptedAnswers answers("OK");
    view.renamedItem(row, 1, "7");
    EXPECT_EQ(answers.messages, QStringList({ "cannot write memory at 0x08000000" }));
    // Reads the target again before comparing, so the text can't be just what the cell kept from
    // before the refused edit.
    view.updateValues(host.selectedFrame());
    EXPECT_EQ(row->text(1), before);
}

TEST_F(VariableViewTest, ADataCommandOnReadOnlyMemoryShowsTheEnginesError)
{
    VariableViewItem *row = add("*(int *)0x08000000");
    ASSERT_TRUE(row);
    select(row);
    ScriptedAnswers answers("OK");
    // Incrementing also writes to the target, so it has to report the same refusal as a typed
    // value does.
    view.dataIncrement();
    EXPECT_EQ(answers.messages, QStringList({ "cannot write memory at 0x08000000" }));
}

TEST_F(VariableViewTest, DeleteWatchOnTheFirstWatchSelectsTheOneBelow)
{
    VariableViewItem *counter = add("counter");
    // The second watch gives the selection somewhere to go: counter is first, so there is no row
    // above it to fall back on.
    add("value");
    select(counter);
    view.deleteWatch();
    EXPECT_EQ(view.findTopLevelItem("counter"), nullptr);
    ASSERT_TRUE(view.selectedVariableItem());
    EXPECT_EQ(view.selectedVariableItem()->expression(), "value");

    // The view is never left quite empty; one row without a name stays after the last watch is
    // gone.
    view.deleteAllWatches();
    ASSERT_TRUE(view.firstChild());
    EXPECT_TRUE(view.firstChild()->text(0).isEmpty()) << "only the blank row is left";
    EXPECT_EQ(view.firstChild()->nextSibling(), nullptr);
}

// The display commands are made with the menu, when a row is first
// right-clicked, not with the view: the menu key on a pointer row offers its
// formats and pointer modes in the state the row gives them.
TEST_F(VariableViewTest, TheMenuKeyOnARowOffersItsFormatsAndPointerModes)
{
    // Checked before any menu is asked for, since building the menu is what creates these actions.
    EXPECT_TRUE(view.findChildren<ZorvanAction *>().isEmpty()) << "made with the view";
    VariableViewItem *message = add("message");
    ASSERT_TRUE(message);
    view.show();
    select(message);
    QStringList offered;
    // The menu holds up sendEvent() until it closes, so it can't be examined after that call. The
    // timer fires while the menu is open, notes its entries and closes it; without the close the
    // test would hang.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&offered] {
        if (QWidget *menu = QApplication::activePopupWidget()) {
            for (QAction *action : menu->actions())
                if (!action->text().isEmpty())
                    offered << QStringLiteral("%1 %2%3").arg(action->text(), action->isEnabled() ? "on" : "off",
                                                             action->isChecked() ? " checked" : "");
            menu->close();
        }
    });
    poll.start(5);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QApplication::sendEvent(view.viewport(), &key);
    // A character pointer: no number format, shown as a string.
    EXPECT_EQ(offered, QStringList({ "&Binary off", "&Octal off", "&Decimal off checked", "&Unsigned off",
                                     "&Hexadecimal off", "&Character off", "&String on checked", "A&rray on",
                                     "Va&lue on", "L&ist on", "Delete &All Watches on", "Pr&operties on" }));
}

TEST_F(VariableViewTest, TheMenuHoldsTheHostsSharedCommands)
{
    // The host must own the shared commands before the menu is filled, because the menu takes them
    // from there.
    for (const QString &name : VariableView::sharedCommandNames())
        host.addNamedAction(name.toLatin1().constData());
    view.fillContextMenu();
    QStringList names;
    // Entries of the view's own have no object name, so the names collected are the shared
    // commands alone, and their order is compared too.
    for (QAction *action : view.contextMenu()->actions())
        if (!action->objectName().isEmpty())
            names.append(action->objectName());
    EXPECT_EQ(names, VariableView::sharedCommandNames());
    EXPECT_EQ(view.contextMenu()->actions().last()->text(), "Pr&operties");
}

TEST_F(VariableViewTest, ClearRestartsTheNumbering)
{
    add("counter");
    add("value");
    // Numbering starts at 0, so the second row gets 1. After clear() the same expression gets 0
    // again.
    EXPECT_EQ(view.findTopLevelItem("value")->sequence, 1);
    view.clear();
    EXPECT_EQ(add("value")->sequence, 0);
}

TEST_F(VariableViewTest, AReuseRowIsFilledInsteadOfANewOne)
{
    auto *reuse = new VariableViewItem(&view, nullptr);
    view.setReuseItem(reuse);
    // The waiting row is filled and handed back, and the view then forgets it. A second add
    // therefore makes a new row instead of overwriting this one.
    EXPECT_EQ(add("counter"), reuse);
    EXPECT_EQ(view.reuseItem(), nullptr);
}

// ---- columns and the tip ----

struct VariableviewWidthRow
{
    // All widths here are in units of the view's character width, so the expected numbers hold
    // whatever font is in use.
    const char *name;
    int viewUnits;
    bool address, size, type;
    int expressionUnits, valueUnits;
};

void PrintTo(const VariableviewWidthRow &row, std::ostream *os)
{
    *os << row.name;
}

class ColumnWidths : public testing::TestWithParam<VariableviewWidthRow>
{
};

// The optional columns take their share first and the rest is halved. Wide: 60 units less 32 for
// address, size and type leaves 28, or 14 each. TypeOff gives back the 15 of the type column: 61
// less 17 is 44, or 22 each. When too little is left, the expression keeps at least 10 units and
// the value 12.
TEST_P(ColumnWidths, ShareTheRestBetweenExpressionAndValue)
{
    DebugHostWindow host;
    auto option = [&](const char *name, bool on) {
        return host.addOption(nullptr, name, PropertyClass::Boolean, on ? "Yes" : "No");
    };
    WatchVariableView view(nullptr);
    const int unit = view.charWidth();
    view.resize(GetParam().viewUnits * unit, 200);
    view.setColumnOptions(option("Environment/Test/Address", GetParam().address),
                          option("Environment/Test/Size", GetParam().size),
                          option("Environment/Test/Type", GetParam().type));
    EXPECT_EQ(view.columnWidth(0), GetParam().expressionUnits * unit);
    EXPECT_EQ(view.columnWidth(1), GetParam().valueUnits * unit);
    EXPECT_EQ(view.columnWidth(4), GetParam().type ? 15 * unit : 0);
    // A type column that is switched off is also fixed, so it can't be dragged open from its zero
    // width.
    EXPECT_EQ(view.header()->sectionResizeMode(4),
              GetParam().type ? QHeaderView::Interactive : QHeaderView::Fixed);
}

INSTANTIATE_TEST_SUITE_P(
    VariableView, ColumnWidths,
    testing::Values(VariableviewWidthRow { "Wide", 60, true, true, true, 14, 14 },
                    VariableviewWidthRow { "Narrow", 30, true, true, true, 10, 12 },
                    VariableviewWidthRow { "NoOptionalColumns", 100, false, false, false, 50, 50 },
                    VariableviewWidthRow { "TinyWithoutColumns", 20, false, false, false, 10, 12 },
                    VariableviewWidthRow { "TypeOff", 61, true, true, false, 22, 22 }),
    [](const testing::TestParamInfo<VariableviewWidthRow> &info) { return std::string(info.param.name); });

// Builds one row by hand, with no session behind it. The angle brackets in its expression and in
// column 2 are there to test escaping, and its size is left at the default.
class ValueTip : public testing::Test
{
protected:
    ValueTip()
    {
        view.resize(400, 200);
        view.show();
        row = new VariableViewItem(&view, nullptr);
        row->setText(0, "v");
        row->setExpression("v<w");
        row->setText(2, "<stack>");
        row->typeText = "int";
        row->value = ExpressionValue::fromSigned(5, 4);
        row->setText(1, "5");
    }

    // The tip is asked for at the middle of the row, which works only because the view was sized
    // and shown in the constructor.
    QString tip() { return view.toolTipAt(view.itemRect(row).center()); }

    DebugHostWindow host;
    WatchVariableView view { nullptr };
    VariableViewItem *row;
};

TEST_F(ValueTip, EscapesAnglesAndLeavesOutASizeOfZero)
{
    // One of the switches has to be on for a tip to appear at all; the next test shows that with
    // none there is no text.
    environmentOption(&EnvironmentSettings::debuggerTipHexadecimal)->setValue("Yes");
    const QString text = tip();
    EXPECT_TRUE(text.contains("&lt;stack&gt;")) << text.toStdString();
    EXPECT_FALSE(text.contains("<stack>"));
    EXPECT_FALSE(text.contains("Size:"));
    EXPECT_TRUE(text.contains("Hexadecimal:"));
    EXPECT_TRUE(text.contains("v&lt;w")) << "the title is escaped too";
    // With a size set, the line that was left out above comes in, so its absence really was due to
    // the zero.
    row->size = 4;
    EXPECT_TRUE(tip().contains(VariableViewDynamicTip::tipRow("Size:&nbsp;", "4")));
}

TEST_F(ValueTip, NoSwitchOnGivesNoTip)
{
    EXPECT_TRUE(tip().isEmpty());
}

TEST(VariableView, PropertyClassesAreMadeOncePerProcess)
{
    DebugHostWindow host;
    WatchVariableView first(nullptr);
    // Taken between the two views: making the second must neither add classes nor replace these,
    // as the lists are compared by pointer.
    const QList<PropertyClass *> classes = VariableView::propertyClasses();
    WatchVariableView second(nullptr);
    EXPECT_EQ(VariableView::propertyClasses(), classes);
    ASSERT_EQ(classes.size(), 10);
    EXPECT_EQ(classes.at(9)->name(), "linenumber");
    EXPECT_EQ(classes.at(9)->type(), PropertyClass::Integer);
}

TEST(VariableViewItem, TheFirstRowInOrderWinsAndADeletedRowIsNotFound)
{
    DebugHostWindow host;
    WatchVariableView view(nullptr);
    auto *parent = new VariableViewItem(&view, nullptr);
    parent->setExpression("s");
    auto *a = new VariableViewItem(parent);
    a->setExpression("s.a");
    auto *b = new VariableViewItem(parent);
    b->setExpression("s.b");
    EXPECT_EQ(parent->findChild("s.a"), a);
    EXPECT_EQ(parent->findChild("s.b"), b);
    // Looked up just before, so an answer remembered by the parent would now point to a deleted
    // row.
    delete b;
    EXPECT_EQ(parent->findChild("s.b"), nullptr);

    auto *twin = new VariableViewItem(parent);
    twin->setExpression("s.a");
    // Moves a behind twin. Both carry the expression "s.a", so the lookup must now answer with
    // twin, though it found a earlier.
    a->moveItem(twin);
    EXPECT_EQ(parent->findChild("s.a"), twin) << "now first among the children";
    // Added after the lookups above, to show that a new child is found as well and that the answer
    // for "s.a" stays the same.
    auto *c = new VariableViewItem(parent);
    c->setExpression("s.c");
    EXPECT_EQ(parent->findChild("s.c"), c);
    EXPECT_EQ(parent->findChild("s.a"), twin);
}

TEST_F(VariableViewTest, PropertiesShowTheRowsFactsInTheirDialog)
{
    VariableViewItem *pt = add("pt");
    VariableViewItem *y = pt->findChild("pt.y");
    // The stop is needed for the previous value: pt.y goes from 2 to 9, and both numbers appear in
    // the list below.
    ASSERT_TRUE(session.stopAtNext());
    view.updateValues(host.selectedFrame());
    const QList<std::pair<QString, QString>> expected {
        { "name", "y" },          { "expression", "pt.y" }, { "type", "int" },
        { "address", "0x20000204" }, { "byteSize", "4" },  { "value", "9" },
        { "previousValue", "2" }, { "filename", "" },       { "linenumber", "0" },
    };
    EXPECT_EQ(VariableView::propertyTexts(y), expected);

    select(y);
    QString caption;
    int shown = 0;
    {
        // Set up before properties() is called, because that call doesn't return while the dialog
        // is open. The callback notes the title and rejects the dialog, which lets the test go on.
        WhenModal<SimplePropertiesDialog> close([&](SimplePropertiesDialog *dialog) {
            caption = dialog->windowTitle();
            dialog->reject();
        });
        view.properties();
        // Copied out because the helper ends with this block. The count must be 1, or the caption
        // was never read.
        shown = close.seen;
    }
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(caption.contains("Variable Properties")) << caption.toStdString();
}
