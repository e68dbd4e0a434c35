#include "debughostwindow.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/debuglocatedialog.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/lists/zorvanlistviewitem.h"

#include "common/qtprinters.h"

#include <gtest/gtest.h>

namespace {

class DebugLocateTest : public testing::Test
{
protected:
    DebugLocateTest() : debugger(SimTarget(SimTarget::defaultFixture())), session(host, debugger)
    {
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

    QStringList sets() const { return debugger.journal.filter("useRegisterSet("); }

    DebugHostWindow host;
    SimDebugger debugger;
    SimDebugSession session;
    std::unique_ptr<DebugLocateDialog> dialog;
};

TEST_F(DebugLocateTest, ListsEveryRegisterWithItsValueInHexadecimal)
{
    EXPECT_EQ(dialog->listView()->childCount(), debugger.target().registers().size());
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
    ASSERT_EQ(sets().size(), 1);
    EXPECT_EQ(debugger.target().registerNamed("R2")->value, GetParam().sent);
    EXPECT_EQ(debugger.target().registerNamed("R0")->value, 0x1234u);
}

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

TEST_P(DebugLocateRefusedTest, TextThatIsNotANumberRefusesOkAndSendsNothing)
{
    Q3ListViewItem *pc = row("PC");
    pc->setText(1, GetParam().typed);
    dialog->accept();
    EXPECT_NE(dialog->result(), int(QDialog::Accepted));
    EXPECT_TRUE(sets().isEmpty());
    EXPECT_EQ(debugger.target().registerNamed("PC")->value, 0x08000100u);
    EXPECT_EQ(dialog->listView()->currentItem(), pc);
    EXPECT_TRUE(static_cast<ZorvanListViewItem *>(pc)->m_columnColors.contains(1));
    EXPECT_TRUE(dialog->problem().contains("PC"));
}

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

} // namespace
