/*
 * Checks the memory view's text layout, automatic column count, paging, address order, copying,
 * hit positions and typing. Tables of rows drive the numeric cases, and a row's name becomes its
 * test name. A test sets columns, radix or mode, passes values to setElements with a start address
 * and a width in bytes, and reads the outcome from the view's accessors. What the view wants from
 * its owner comes out as signals: another start address, more elements, or the write of a typed
 * value.
 */
#include "debugviews/memorywindowview.h"

#include "common/qtprinters.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

std::vector<MemoryElement> elements(std::initializer_list<quint64> values)
{
    std::vector<MemoryElement> result;
    for (quint64 value : values)
        result.push_back({ value, MemoryElement::Readable });
    return result;
}

std::vector<MemoryElement> counting(int count)
{
    std::vector<MemoryElement> result;
    for (int i = 0; i < count; ++i)
        result.push_back({ quint64(i), MemoryElement::Readable });
    return result;
}

// Mode 0 shows data and text, 1 data only, 2 text only. The last three fields are expected
// results: characters per cell, cells per group (0 means no group gaps) and characters per line.
struct LayoutRow
{
    const char *name;
    int radix;
    bool isSigned;
    int width;
    int columns;
    int mode;
    int cell;
    int group;
    int length;
};

class MemoryViewLayoutTest : public testing::TestWithParam<LayoutRow>
{
};

TEST_P(MemoryViewLayoutTest, FixedColumnsGiveCellsGroupsAndLineLength)
{
    const LayoutRow &row = GetParam();
    MemoryWindowView view;
    view.setRadix(row.radix, row.isSigned);
    view.setColumns(row.columns);
    view.setMode(row.mode);
    view.setElements(0x20000000, row.width, counting(row.columns * 2));
    EXPECT_EQ(view.cellWidth(), row.cell);
    EXPECT_EQ(view.groupSize(), row.group);
    EXPECT_EQ(view.lineLength(), row.length);
    EXPECT_EQ(view.lineText(0).size(), row.length);
}

// A line is 8 address digits, a blank, columns x (cell + 1) and one more blank between groups;
// text adds two blanks and a character per column. Hex16 with 8 columns: 8 + 1 + 8 x 5 + 1 = 50,
// with text 50 + 2 + 8 = 60. Octal takes a digit per three bits, rounded up, so 16 bits need 6 and
// 64 bits need 22.
INSTANTIATE_TEST_SUITE_P(
    Rows, MemoryViewLayoutTest,
    testing::Values(LayoutRow { "Hex16With8ColumnsAndText", 16, false, 2, 8, 0, 4, 4, 60 },
                    LayoutRow { "Hex16With8ColumnsDataOnly", 16, false, 2, 8, 1, 4, 4, 50 },
                    LayoutRow { "Hex32With16Columns", 16, false, 4, 16, 0, 8, 2, 178 },
                    LayoutRow { "Octal2Bytes", 8, false, 2, 4, 1, 6, 4, 37 },
                    LayoutRow { "Octal8Bytes", 8, false, 8, 2, 1, 22, 1, 56 },
                    LayoutRow { "SignedDecimal2Bytes", 10, true, 2, 4, 1, 6, 4, 37 },
                    LayoutRow { "SignedDecimal8Bytes", 10, true, 8, 1, 1, 21, 1, 31 },
                    LayoutRow { "Binary4Bytes", 2, false, 4, 3, 1, 32, 0, 108 },
                    LayoutRow { "TextOnly", 16, false, 1, 16, 2, 2, 8, 26 }),
    [](const testing::TestParamInfo<LayoutRow> &info) { return std::string(info.param.name); });

TEST(MemoryViewLayout, LinesAreAddressCellsWithGroupGapsAndText)
{
    MemoryWindowView view;
    view.setColumns(8);
    // Control codes, so no glyph of the machine's fonts decides the text.
    view.setElements(0x2000, 2, elements({ 0x1f, 0x10, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ(view.lineText(0), "00002000  001F 0010 0001 0002  0003 0004 0005 0006  ........");
    // The short last line carries its own element only.
    EXPECT_EQ(view.lineText(1), "00002010  0007  .");
}

struct AutoRow
{
    const char *name;
    int visible;
    int cell;
    int mode;
    int width;
    bool powerOfTwo;
    int columns;
};

class MemoryViewAutoColumnsTest : public testing::TestWithParam<AutoRow>
{
};

TEST_P(MemoryViewAutoColumnsTest, ColumnsFitTheWidth)
{
    const AutoRow &row = GetParam();
    EXPECT_EQ(MemoryWindowView::automaticColumnsFor(row.visible, 8, row.cell, row.mode, row.width, row.powerOfTwo),
              row.columns);
}

// A column costs cell + 1 characters, and one more when text is shown. The power of two is rounded
// down, 22 to 16 and 13 to 8; too little room still gives one column.
INSTANTIATE_TEST_SUITE_P(
    Rows, MemoryViewAutoColumnsTest,
    // Room for 22 bytes as data only: 8 + 1 + 22 x 3 = 75 characters.
    testing::Values(AutoRow { "RoomFor22PowerOfTwo", 75, 2, 1, 1, true, 16 },
                    AutoRow { "RoomFor22AsIs", 75, 2, 1, 1, false, 22 },
                    AutoRow { "RoomFor13PowerOfTwo", 8 + 3 + 13 * 10, 8, 0, 4, true, 8 },
                    // Eight 8-bit cells with text need 8 + 3 + 32 = 43; the
                    // group gap of a second group is not needed for 8.
                    AutoRow { "ExactFitKeepsEight", 43, 2, 0, 1, true, 8 },
                    AutoRow { "NarrowerThanTheAddressShowsOne", 5, 2, 0, 1, false, 1 },
                    AutoRow { "WideIsCappedAt256", 5000, 2, 2, 1, false, 256 }),
    [](const testing::TestParamInfo<AutoRow> &info) { return std::string(info.param.name); });

// The view is shown at a fixed size because visibleRows() depends on its height; four fixed
// columns make page sizes computable.
class MemoryViewShownTest : public testing::Test
{
protected:
    MemoryViewShownTest()
    {
        view.resize(600, 300);
        view.setColumns(4);
        view.show();
    }

    MemoryWindowView view;
};

TEST_F(MemoryViewShownTest, PageUpOnTheFirstRowMovesTheStartAgainstTheOrder)
{
    view.setElements(0x1000, 4, counting(400));
    ASSERT_GT(view.visibleRows(), 0);
    // Bytes in a page: rows x 4 columns x 4 bytes, so 10 visible rows would give 160.
    const int page = view.visibleRows() * 4 * 4;
    QSignalSpy moves(&view, &MemoryWindowView::adjustStartAddress);
    view.pageUp();
    // Order 1 puts high addresses first, so the page above the first row lies higher and the
    // offset turns positive.
    view.setAddressOrder(1);
    view.pageUp();
    ASSERT_EQ(moves.size(), 2);
    EXPECT_EQ(moves.at(0).at(0).toInt(), -page);
    EXPECT_EQ(moves.at(1).at(0).toInt(), page);
}

TEST_F(MemoryViewShownTest, PageDownScrollsInsideHeldElementsBeforeMovingTheStart)
{
    // 400 elements in 4 columns make 100 rows, enough for one page down to stay inside what is
    // held.
    view.setElements(0x1000, 4, counting(400));
    QSignalSpy moves(&view, &MemoryWindowView::adjustStartAddress);
    view.pageDown();
    EXPECT_EQ(view.firstRow(), view.visibleRows());
    EXPECT_TRUE(moves.isEmpty());
    view.pageUp(false);
    EXPECT_EQ(view.firstRow(), 0);
    view.pageUp(false);
    EXPECT_TRUE(moves.isEmpty());
}

TEST_F(MemoryViewShownTest, AutomaticSizeAsksForMoreWhenTheViewOutgrowsTheElements)
{
    view.setAutomaticSize(true);
    QSignalSpy more(&view, &MemoryWindowView::delayedRefreshRequired);
    view.setElements(0x1000, 1, counting(4));
    EXPECT_EQ(more.size(), 1);
    view.setElements(0x1000, 1, counting(100000));
    // Surplus elements are not shown: the count is cut to the rows that fit, times 4 columns.
    EXPECT_EQ(view.shownCount(), view.visibleRows() * 4);
}

// The anchor is the index of the element shown first. When the last of the eight leads, its
// address is 0x100 + 7 x 4 = 0x11c.
struct OrderRow
{
    const char *name;
    int order;
    int anchor;
    quint32 firstAddress;
};

class MemoryViewOrderTest : public testing::TestWithParam<OrderRow>
{
};

TEST_P(MemoryViewOrderTest, TheAnchorPicksTheFirstElementShown)
{
    MemoryWindowView view;
    view.setColumns(4);
    view.setAddressOrder(GetParam().order);
    view.setElements(0x100, 4, counting(8));
    EXPECT_EQ(view.anchor(), GetParam().anchor);
    EXPECT_EQ(view.addressAt(0), GetParam().firstAddress);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MemoryViewOrderTest,
    testing::Values(OrderRow { "FromAscending", 0, 0, 0x100 }, OrderRow { "FromDescending", 1, 7, 0x11c },
                    OrderRow { "ToDescending", 2, 7, 0x11c }, OrderRow { "ToAscending", 3, 0, 0x100 }),
    [](const testing::TestParamInfo<OrderRow> &info) { return std::string(info.param.name); });

TEST(MemoryViewCopy, TheTextAreaCopiesZeroAsADotAndTheDataAreaCells)
{
    MemoryWindowView view;
    view.setColumns(4);
    view.setElements(0x10, 1, elements({ 0x41, 0x00, 0x07, 0x42 }));
    // The ends are addresses and may come high to low; the copy still runs from 0x10 up to 0x13.
    view.setSelection(0x13, 0x10);
    view.copySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), "41 00 07 42");
    view.setMode(MemoryWindowView::TextOnly);
    view.copySelection();
    // Copied text turns only the zero into a dot and keeps 0x07 as a character, while copied lines
    // below show a dot for both.
    EXPECT_EQ(QApplication::clipboard()->text(), QString("A.\u0007B"));
    view.copyLines();
    EXPECT_EQ(QApplication::clipboard()->text(), "00000010  A..B\n");
}

// The low byte 0x41 alone would read as A. Bit 32 is set too, so cutting the value to 32 bits
// before choosing the character would break this.
TEST(MemoryViewCopy, EightByteValuesAboveBit31ShowADot)
{
    MemoryWindowView view;
    view.setColumns(2);
    view.setMode(MemoryWindowView::TextOnly);
    view.setElements(0, 8, elements({ 0x100000041ull }));
    EXPECT_EQ(view.textCharacter(0), QChar('.'));
}

TEST(MemoryViewCopy, UnreadableElementsShowDashes)
{
    MemoryWindowView view;
    view.setColumns(2);
    std::vector<MemoryElement> held = elements({ 1, 2 });
    // Clearing the flags is enough: the value 2 is still held, yet the cell shows a dash per digit
    // and the text one dash.
    held[1].flags = 0;
    view.setElements(0, 2, held);
    EXPECT_EQ(view.lineText(0), "00000000  0001 ----  .-");
}

TEST(MemoryViewHit, ColumnsMapToElementsDigitsAndAreas)
{
    MemoryWindowView view;
    view.setColumns(8);
    view.setElements(0, 2, counting(16));
    // "00000000  0000 0001 0002 0003  0004 ..."
    MemoryWindowView::Hit hit = view.hitTest(10 + 5 + 2, 1);
    // Column 17 is 7 past the data start at 10; at 5 characters a cell that is cell 1, digit 2.
    // Row 1 adds 8 elements, hence position 9.
    EXPECT_EQ(hit.position, 9);
    EXPECT_EQ(hit.digit, 2);
    EXPECT_TRUE(hit.onCharacter);
    hit = view.hitTest(10 + 4 * 5, 0);
    EXPECT_FALSE(hit.onCharacter);
    // Text starts after 8 + 2 address, 40 data and 2 blank characters.
    hit = view.hitTest(52 + 3, 0);
    EXPECT_EQ(hit.area, int(MemoryWindowView::TextArea));
    EXPECT_EQ(hit.position, 3);
    EXPECT_EQ(view.hitTest(5, 0).position, -1);
}

// Records each value the view sends, then changes it. The signal passes the value by reference, so
// what the handler leaves there is what the view holds after the write.
class MemoryViewTypingTest : public testing::Test
{
protected:
    MemoryViewTypingTest()
    {
        view.setColumns(4);
        view.setElements(0x200, 2, elements({ 0x1234, 0x0000, 5, 6 }));
        view.show();
        view.setFocus();
        QObject::connect(&view, &MemoryWindowView::entryChanged, &view, [this](uint address, uint64_t &value) {
            writes.append(qMakePair(address, quint64(value)));
            // The target keeps only the low byte.
            value &= 0xff;
        });
    }

    MemoryWindowView view;
    QList<QPair<uint, quint64>> writes;
};

TEST_F(MemoryViewTypingTest, AHexDigitReplacesTheCursorsDigitAndTheTargetsValueIsShown)
{
    // One step right goes from digit 0 to digit 1, so f turns 0x1234 into 0x1f34. Hex writes at
    // once, and the cursor moves on to digit 2.
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClicks(&view, "f");
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes.first(), qMakePair(0x200u, quint64(0x1f34)));
    EXPECT_EQ(view.element(0).value, 0x34u);
    EXPECT_EQ(view.cursorDigit(), 2);
}

TEST_F(MemoryViewTypingTest, DecimalCellsAreWrittenFromTheEditBufferOnEnter)
{
    view.setRadix(10, false);
    // In decimal the same key moves by a whole cell, to element 1 at 0x200 + 2 = 0x202.
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClicks(&view, "300");
    EXPECT_TRUE(writes.isEmpty());
    EXPECT_EQ(view.cellText(1, true), "  300");
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes.first(), qMakePair(0x202u, quint64(300)));
    EXPECT_EQ(view.element(1).value, 300u & 0xff);
}

} // namespace
