/*
 * Exports small list views as text and compares the lines blank by blank, then checks the
 * clipboard the text is copied to. A column is as wide as its widest cell, with indentation
 * counted in the first one, and four blanks follow each column, the last included. The block flag
 * lives in the one ZorvanClipboard instance and outlasts a test, so the tests that look at it set
 * it first.
 */
#include "gui/lists/listviewtextexporter.h"
#include "gui/qt3/q3listview.h"
#include "gui/qt3/q3listviewitem.h"
#include "gui/zorvanclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

QString spaces(int count)
{
    return QString(count, u' ');
}

} // namespace

TEST(ListViewTextExporter, NestedRowsKeepTheSecondColumnLinedUp)
{
    Q3ListView view;
    view.addColumn("Name");
    view.addColumn("Value");
    auto *top = new Q3ListViewItem(&view, "a", "bb");
    new Q3ListViewItem(top, "ccc", "d");
    top->setOpen(false); // closed rows are exported as well

    ListViewTextExporter exporter(&view);
    const QStringList lines = exporter.lines();
    ASSERT_EQ(lines.size(), 2);
    // The first column is 7 wide, 4 blanks of indentation plus ccc, so a is padded by 6 and the
    // gap of 4 makes 10.
    EXPECT_EQ(lines[0], "a" + spaces(10) + "bb" + spaces(4));
    EXPECT_EQ(lines[1], spaces(4) + "ccc" + spaces(4) + "d" + spaces(5));
    EXPECT_EQ(lines[0].indexOf("bb"), 11);
    EXPECT_EQ(lines[1].indexOf("d"), 11);
    EXPECT_EQ(exporter.itemCount(), 2);
    EXPECT_EQ(exporter.maximumDepth(), 1);
}

TEST(ListViewTextExporter, KeepsEveryColumnOfAWideView)
{
    Q3ListView view;
    QStringList texts;
    for (int column = 0; column < 12; ++column) {
        view.addColumn(QStringLiteral("C%1").arg(column));
        texts << QString(column + 1, QChar(u'a' + column));
    }
    auto *item = new Q3ListViewItem(&view);
    for (int column = 0; column < 12; ++column)
        item->setText(column, texts[column]);

    ListViewTextExporter exporter(&view);
    const QStringList lines = exporter.lines();
    ASSERT_EQ(lines.size(), 1);
    // With one row each cell is the widest of its column and gets the gap alone.
    EXPECT_EQ(lines[0], texts.join(spaces(4)) + spaces(4));
    EXPECT_EQ(exporter.columnWidths().size(), 12u);
    EXPECT_EQ(exporter.columnWidths().back(), 12);
}

TEST(ListViewTextExporter, CopiesLinesEachEndedByANewLineAndClearsTheBlockFlag)
{
    Q3ListView view;
    view.addColumn("Register");
    view.addColumn("Value");
    // Sorting off keeps r0 above pc; by name pc would come first.
    view.setSorting(-1);
    auto *first = new Q3ListViewItem(&view, "r0", "0x1");
    new Q3ListViewItem(&view, first, "pc", "0x20000000");

    ZorvanClipboard::instance()->setText("block", true);
    ListViewTextExporter(&view).copyToClipboard();
    // The second column is 10 wide: 0x1 takes 7 blanks to fill it, then the gap of 4.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "r0" + spaces(4) + "0x1" + spaces(7 + 4) + "\n" + "pc" + spaces(4) + "0x20000000"
                      + spaces(4) + "\n");
    EXPECT_FALSE(ZorvanClipboard::instance()->isBlock());
}

TEST(ListViewTextExporter, WithoutAViewThereAreNoLines)
{
    ListViewTextExporter exporter;
    EXPECT_TRUE(exporter.lines().isEmpty());
    EXPECT_EQ(exporter.itemCount(), 0);
}

TEST(ZorvanClipboard, AnotherCopyClearsTheBlockFlagASelectionChangeDoesNot)
{
    ZorvanClipboard *clipboard = ZorvanClipboard::instance();
    EXPECT_EQ(clipboard, ZorvanClipboard::instance());
    clipboard->setText("column block", true);
    EXPECT_TRUE(clipboard->isBlock());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "column block");

    // The offscreen platform has no selection: its change is reported directly.
    clipboard->changed(QClipboard::Selection);
    EXPECT_TRUE(clipboard->isBlock());

    // Goes through Qt's clipboard and not the wrapper, so the flag has to fall in answer to the
    // change itself.
    QGuiApplication::clipboard()->setText("copied elsewhere");
    EXPECT_FALSE(clipboard->isBlock());
}
