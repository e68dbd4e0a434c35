/*
 * Checks DebugLocateDialog, which lists the target's registers and, on OK, sends the value that
 * was edited. The fixture starts a session first and then creates the dialog, and the debugger's
 * journal shows which register writes followed. Some tests change the row text and call accept()
 * or reject() directly; others show the dialog and work through keys and clicks. Column 0 holds
 * the register's name and column 1 its value.
 */
#include "debughostwindow.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/debuglocatedialog.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/lists/zorvanlistviewitem.h"

#include "common/dialogkeys.h"
#include "common/qtprinters.h"
#include "common/testsupport.h"
#include "gui/qt3/q3header.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DebugLocateTest : public testing::Test
{
protected:
    DebugLocateTest() : debugger(SimTarget(SimTarget::defaultFixture())), session(host, debugger)
    {
        // The dialog lists nothing without a session, so the session starts first; clearing the
        // journal keeps what the start recorded out of the checks.
        session.start();
        debugger.journal.clear();
        dialog = std::make_unique<DebugLocateDialog>();
    }

    Q3ListViewItem *row(const QString &name) const
    {
        for (Q3ListViewItem *item = dialog->listView()->firstChild(); item; item = item->nextSibling())
            if (item->text(0) == name)
                return item;
        return nullptr;
    }

    // filter() keeps the entries that contain the text; with the bracket, a call whose name merely
    // begins the same way is not counted.
    QStringList sets() const { return debugger.journal.filter("useRegisterSet("); }

    DebugHostWindow host;
    SimDebugger debugger;
    SimDebugSession session;
    std::unique_ptr<DebugLocateDialog> dialog;
};

TEST_F(DebugLocateTest, ListsEveryRegisterWithItsValueInHexadecimal)
{
    EXPECT_EQ(dialog->listView()->childCount(), debugger.target().registers().size());
    // The number of digits follows the register's size: 8 for R0, 16 for D1.
    EXPECT_EQ(row("R0")->text(1), "0x00001234");
    EXPECT_EQ(row("D1")->text(1), "0x4000000000000000");
    EXPECT_TRUE(row("PC")->renameEnabled(1));
}

struct LocateRow
{
    const char *name;
    const char *typed;
    quint64 sent;
};

class DebugLocateValueTest : public DebugLocateTest, public testing::WithParamInterface<LocateRow>
{
};

TEST_P(DebugLocateValueTest, TypedValuesReachTheTargetInTheirBase)
{
    row("R2")->setText(1, GetParam().typed);
    dialog->accept();
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    // One edited row gives one call; R0 was left alone and keeps its value.
    ASSERT_EQ(sets().size(), 1);
    EXPECT_EQ(debugger.target().registerNamed("R2")->value, GetParam().sent);
    EXPECT_EQ(debugger.target().registerNamed("R0")->value, 0x1234u);
}

// The prefix chooses the base: 0x1F is 16 + 15 = 31, and the leading 0 of 0777 makes it octal, 7 *
// 64 + 7 * 8 + 7 = 511. A lone 0 is still zero, and blanks around the number are ignored.
INSTANTIATE_TEST_SUITE_P(Rows, DebugLocateValueTest,
                         testing::Values(LocateRow { "Hexadecimal", "0x1F", 31 }, LocateRow { "Octal", "0777", 511 },
                                         LocateRow { "Decimal", "42", 42 }, LocateRow { "Zero", "0", 0 },
                                         LocateRow { "BlanksAround", " 0x20001000 ", 0x20001000 }),
                         [](const testing::TestParamInfo<LocateRow> &info) { return std::string(info.param.name); });

struct RefusedRow
{
    const char *name;
    const char *typed;
};

class DebugLocateRefusedTest : public DebugLocateTest, public testing::WithParamInterface<RefusedRow>
{
};

// A refused OK leaves the dialog unaccepted, makes the offending row current, colours its value
// and names the register in the message.
TEST_P(DebugLocateRefusedTest, TextThatIsNotANumberRefusesOkAndSendsNothing)
{
    Q3ListViewItem *pc = row("PC");
    pc->setText(1, GetParam().typed);
    dialog->accept();
    EXPECT_NE(dialog->result(), int(QDialog::Accepted));
    EXPECT_TRUE(sets().isEmpty());
    EXPECT_EQ(debugger.target().registerNamed("PC")->value, 0x08000100u);
    EXPECT_EQ(dialog->listView()->currentItem(), pc);
    // This cast is not checked at run time; it holds only while the dialog fills its list with
    // ZorvanListViewItem rows.
    EXPECT_TRUE(static_cast<ZorvanListViewItem *>(pc)->m_columnColors.contains(1));
    EXPECT_TRUE(dialog->problem().contains("PC"));
}

// 09 is refused because its leading 0 asks for octal, which has no digit 9.
INSTANTIATE_TEST_SUITE_P(Rows, DebugLocateRefusedTest,
                         testing::Values(RefusedRow { "Letters", "abc" }, RefusedRow { "Empty", "" },
                                         RefusedRow { "BadOctal", "09" }, RefusedRow { "BadHex", "0xg" }),
                         [](const testing::TestParamInfo<RefusedRow> &info) { return std::string(info.param.name); });

TEST_F(DebugLocateTest, CancelChangesNothing)
{
    row("R2")->setText(1, "0x99");
    dialog->reject();
    EXPECT_TRUE(sets().isEmpty());
    EXPECT_EQ(debugger.target().registerNamed("R2")->value, 2u);
}

TEST(DebugLocateWithoutSession, ListsNothingAndOkSendsNothing)
{
    DebugHostWindow host;
    DebugLocateDialog dialog;
    EXPECT_EQ(dialog.listView()->childCount(), 0);
    dialog.accept();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

// By keys alone: the dialog starts on the register list, its buttons stand
// in the platform's order, and a value is edited as in Qt's item views (F2,
// a click on the selected value, a double-click), Return ending the edit and
// then pressing OK.
enum class EditStart { F2, ClickOnSelected, DoubleClick };

struct EditStartRow
{
    const char *name;
    EditStart start;
};

// The TEST_F below can use this class only because it never calls GetParam(), which has no value
// there.
class DebugLocateKeysTest : public DebugLocateTest, public testing::WithParamInterface<EditStartRow>
{
};

TEST_F(DebugLocateKeysTest, StartsOnTheListWithOkBeforeCancelAsThePlatformHasThem)
{
    // A fatal failure inside the helper returns from the helper alone; this macro ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(dialogkeys::showActive(dialog.get()));
    EXPECT_EQ(dialogkeys::focus(), dialog->listView());
    const QList<QPushButton *> buttons = dialogkeys::buttonsInRow(dialog.get());
    ASSERT_EQ(buttons.size(), 2);
    const QStringList expected = dialogkeys::platformPutsOkFirst() ? QStringList { "OK", "Cancel" }
                                                                   : QStringList { "Cancel", "OK" };
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ((QStringList { buttons[0]->text(), buttons[1]->text() }), expected);
    // Tab from the list reaches both buttons and comes back.
    const QList<QWidget *> walk = dialogkeys::tabWalk(dialog.get(), true);
    EXPECT_EQ(walk.size(), 3) << dialogkeys::describeAll(walk).join(", ").toStdString();
}

TEST_P(DebugLocateKeysTest, AValueIsEditedAndSentByKeysAndClicks)
{
    ASSERT_NO_FATAL_FAILURE(dialogkeys::showActive(dialog.get()));
    ZorvanListView *list = dialog->listView();
    Q3ListViewItem *r2 = row("R2");
    ASSERT_NE(r2, nullptr);
    list->setFocus();
    // Down from the first row to R2, as a person would reach it.
    for (int i = 0; i < 40 && list->currentItem() != r2; ++i)
        dialogkeys::press(dialog.get(), Qt::Key_Down);
    // The loop ends with R2 current or after 40 key presses, so it alone does not prove that R2
    // was reached.
    ASSERT_EQ(list->currentItem(), r2);
    // ClickOnSelected depends on this: its single click is expected to start an edit because the
    // row is already selected.
    ASSERT_TRUE(r2->isSelected());
    const QRect cell = list->itemRect(r2);
    // A point in the viewport: 5 pixels into column 1, less the horizontal scroll, at half the
    // row's height. With the column at 80 and a scroll of 10, x is 75.
    const QPoint value(list->header()->sectionPos(1) + 5 - list->contentsX(), cell.center().y());
    switch (GetParam().start) {
    case EditStart::F2:
        dialogkeys::press(dialog.get(), Qt::Key_F2);
        break;
    case EditStart::ClickOnSelected:
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, value);
        break;
    case EditStart::DoubleClick:
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, value);
        break;
    }
    // Polled, because the edit need not open at once after a click.
    ASSERT_TRUE(testsupport::waitUntil([&] { return list->isRenaming(); }, 60000));
    auto *editor = qobject_cast<QLineEdit *>(dialogkeys::focus());
    ASSERT_NE(editor, nullptr);
    // Selects the old value first, so that the typed text replaces it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "0x77");
    // The first Return must end only the edit; the one after it presses OK and sends the value.
    dialogkeys::press(dialog.get(), Qt::Key_Return);
    EXPECT_FALSE(list->isRenaming());
    EXPECT_TRUE(dialog->isVisible()) << "the Return that ended the edit closed the dialog";
    EXPECT_EQ(r2->text(1), "0x77");
    dialogkeys::press(dialog.get(), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    EXPECT_EQ(debugger.target().registerNamed("R2")->value, 0x77u);
}

INSTANTIATE_TEST_SUITE_P(Starts, DebugLocateKeysTest,
    testing::Values(EditStartRow { "F2", EditStart::F2 },
        EditStartRow { "ClickOnSelected", EditStart::ClickOnSelected },
        EditStartRow { "DoubleClick", EditStart::DoubleClick }),
    [](const testing::TestParamInfo<EditStartRow> &info) { return std::string(info.param.name); });

} // namespace
