/*
 * Checks the call tree that CallGraphWindow builds from an output file: names and stack totals,
 * cut recursion, shared subtrees, the depth limit, the heaviest-path filter and the commands. The
 * fixture sets host.outputFile and then calls window.update(); tests that swap the file repeat
 * these two steps in that order. Rows are found by their text, with the name in column 0, the
 * function's own frame in column 1 and the total in column 2.
 */
#include "debughostwindow.h"
#include "simoutputfile.h"
#include "simtarget.h"

#include "debugviews/callgraphlistviewitem.h"
#include "debugviews/callgraphwindow.h"
#include "gui/lists/zorvanlistview.h"
#include "mainwindow/zorvanaction.h"

#include "common/qtprinters.h"

#include <QJsonArray>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The application of the fixture: main (frame 8) calls process_input (16)
// and update_display (2); process_input calls parse_number (4), which calls
// process_input again; update_display calls process_input.
QJsonObject application()
{
    return SimTarget::defaultFixture()
        .value("symbolTable").toObject().value("executables").toArray().at(1).toObject();
}

class CallGraphWindowTest : public testing::Test
{
protected:
    CallGraphWindowTest() : table(application())
    {
        host.outputFile = &table;
        window.update();
    }

    // Finds a direct child by the exact text of column 0, so a row marked as a cycle is not taken
    // for the plain function. A null parent means the top level; in nested calls a missing inner
    // row therefore makes the next search start there again.
    Q3ListViewItem *child(Q3ListViewItem *parent, const QString &text) const
    {
        Q3ListViewItem *row = parent ? parent->firstChild() : window.listView()->firstChild();
        for (; row; row = row->nextSibling())
            if (row->text(0) == text)
                return row;
        return nullptr;
    }

    static QStringList texts(Q3ListViewItem *row)
    {
        return { row->text(0), row->text(1), row->text(2) };
    }

    // Members are built in this order and destroyed in reverse, so the host and the table outlive
    // the window.
    DebugHostWindow host;
    SimOutputFile table;
    CallGraphWindow window;
};

} // namespace

TEST_F(CallGraphWindowTest, TotalsAddTheDeepestChainToTheOwnFrame)
{
    // Worked from the leaves: parse_number is 4, process_input 16 + 4 = 20, update_display 2 + 20
    // = 22, and main 8 plus the larger of 20 and 22, so 30. The recursive call adds nothing. Sizes
    // are shown with a trailing space.
    Q3ListViewItem *main = child(nullptr, "main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(texts(main), QStringList({ "main", "8 ", "30 " }));
    Q3ListViewItem *input = child(main, "process_input");
    Q3ListViewItem *display = child(main, "update_display");
    ASSERT_TRUE(input && display);
    EXPECT_EQ(texts(input), QStringList({ "process_input", "16 ", "20 " }));
    EXPECT_EQ(texts(display), QStringList({ "update_display", "2 ", "22 " }));
    Q3ListViewItem *parse = child(input, "parse_number");
    ASSERT_NE(parse, nullptr);
    EXPECT_EQ(texts(parse), QStringList({ "parse_number", "4 ", "4 " }));
    EXPECT_EQ(texts(child(nullptr, "SysTick_Handler")), QStringList({ "SysTick_Handler", "8 ", "8 " }));
}

TEST_F(CallGraphWindowTest, RecursionIsCutAndMarked)
{
    Q3ListViewItem *parse = child(child(child(nullptr, "main"), "process_input"), "parse_number");
    ASSERT_NE(parse, nullptr);
    auto *cycle = dynamic_cast<CallGraphListViewItem *>(parse->firstChild());
    ASSERT_NE(cycle, nullptr);
    EXPECT_EQ(texts(cycle), QStringList({ "process_input (cycle detected)", "", "" }));
    // The name process_input has 13 characters, so the marking starts at index 13; the space and
    // "(cycle detected)" make up the 17 marked ones.
    EXPECT_EQ(cycle->m_highlightStart, 13);
    EXPECT_EQ(cycle->m_highlightLength, 17);
    EXPECT_EQ(cycle->firstChild(), nullptr);
    EXPECT_FALSE(cycle->isExpandable());
}

TEST_F(CallGraphWindowTest, ALaterCallSharesTheTotalAndCopiesTheRowsWhenOpened)
{
    // The cycle row under parse_number came first but must not stand for
    // process_input: the later call gets the real total and can open.
    Q3ListViewItem *later = child(child(child(nullptr, "main"), "update_display"), "process_input");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(texts(later), QStringList({ "process_input", "16 ", "20 " }));
    // No child rows exist yet although the row can be opened; setOpen(true) creates them, so the
    // search for parse_number has to come after it.
    EXPECT_EQ(later->firstChild(), nullptr);
    EXPECT_TRUE(later->isExpandable());
    later->setOpen(true);
    Q3ListViewItem *parse = child(later, "parse_number");
    ASSERT_NE(parse, nullptr);
    EXPECT_EQ(texts(parse), QStringList({ "parse_number", "4 ", "4 " }));
    ASSERT_NE(parse->firstChild(), nullptr);
    EXPECT_EQ(parse->firstChild()->text(0), "process_input (cycle detected)");
    auto *copy = dynamic_cast<CallGraphListViewItem *>(parse);
    EXPECT_FALSE(copy->ownsSymbol());
}

TEST_F(CallGraphWindowTest, ShowLargestKeepsTheHeaviestPath)
{
    Q3ListViewItem *main = child(nullptr, "main");
    window.listView()->setCurrentItem(main);
    EXPECT_TRUE(window.showLargestButton()->isEnabled());
    window.showLargest(true);
    // Below main the path follows the larger total, 22 of update_display against 20 of
    // process_input, though process_input has the larger frame of its own.
    Q3ListViewItem *display = child(main, "update_display");
    EXPECT_TRUE(display->isVisible());
    EXPECT_TRUE(display->isOpen());
    EXPECT_FALSE(child(main, "process_input")->isVisible());
    EXPECT_FALSE(child(nullptr, "SysTick_Handler")->isVisible());
    Q3ListViewItem *input = child(display, "process_input");
    EXPECT_TRUE(input->isVisible());
    EXPECT_TRUE(child(input, "parse_number")->isVisible());
    window.showLargest(false);
    EXPECT_TRUE(child(main, "process_input")->isVisible());
    EXPECT_TRUE(child(nullptr, "SysTick_Handler")->isVisible());
    EXPECT_FALSE(main->isOpen());
}

TEST_F(CallGraphWindowTest, ExpandAndCollapseFollowTheRow)
{
    Q3ListViewItem *main = child(nullptr, "main");
    window.listView()->setCurrentItem(main);
    window.selectionChanged(main);
    // main is closed and has children, so at first only expanding is offered; once it is expanded,
    // collapsing is too.
    EXPECT_TRUE(window.expandAction()->isEnabled());
    EXPECT_FALSE(window.collapseAction()->isEnabled());
    window.expand();
    EXPECT_TRUE(child(main, "process_input")->isOpen());
    EXPECT_TRUE(window.collapseAction()->isEnabled());
    window.collapse();
    EXPECT_FALSE(main->isOpen());
}

TEST_F(CallGraphWindowTest, ACallChainDeeperThanTheLimitEndsWithoutTotals)
{
    SimOutputFile chain;
    QHash<QString, QStringList> calls;
    // Builds f0 to f109, each with a frame of 1 and a call to the next; the addresses step by 4 to
    // stay distinct.
    for (int level = 0; level < 110; ++level) {
        SimSymbolRecord record;
        record.name = QStringLiteral("f%1").arg(level);
        record.address = 0x1000 + quint32(level) * 4;
        record.frameSize = 1;
        chain.addSymbol(record);
        calls[record.name] = { QStringLiteral("f%1").arg(level + 1) };
    }
    chain.setCallGraph({ "f0" }, calls);
    host.outputFile = &chain;
    window.update();
    Q3ListViewItem *row = window.listView()->firstChild();
    int depth = 0;
    // Each step down is one call, so depth equals the number in the function's name. The rows are
    // reached without opening any.
    while (row->firstChild()) {
        row = row->firstChild();
        ++depth;
    }
    EXPECT_EQ(depth, CallGraphWindow::MaxDepth + 1);
    EXPECT_EQ(row->text(0), "f101");
    EXPECT_EQ(row->text(1), "");
    EXPECT_EQ(row->text(2), "");
    EXPECT_FALSE(row->isExpandable());
    // The rows f0 to f100 count 1 each, which gives 101; f101 is the row past the limit and adds
    // nothing.
    EXPECT_EQ(window.listView()->firstChild()->text(2), "101 ");
}

TEST_F(CallGraphWindowTest, NoCallInformationShowsTheFilesMessage)
{
    SimOutputFile empty;
    empty.setCallGraphMessage(QStringLiteral("Link with stack usage information to see calls"));
    host.outputFile = &empty;
    window.update();
    EXPECT_EQ(window.listView()->firstChild(), nullptr);
    EXPECT_EQ(window.listView()->emptyMessage(), "Link with stack usage information to see calls");
    // Without a file the earlier message must go too, not stay from the previous update.
    host.outputFile = nullptr;
    window.update();
    EXPECT_EQ(window.listView()->emptyMessage(), "");
}

TEST_F(CallGraphWindowTest, CommandsReachTheMainWindow)
{
    window.listView()->setCurrentItem(child(nullptr, "main"));
    // Drops whatever was recorded up to here, since the whole list is compared below, order
    // included.
    host.requests.clear();
    window.goToDefinition();
    window.locateDisassembly();
    EXPECT_EQ(host.requests, QStringList({ "openDebugSourceFile  main.c 52", "locateDisassembly 0x08000140" }));
}
