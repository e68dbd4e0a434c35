/*
 * Builds register rows with bit field children in a list view and checks how a value is read,
 * split into fields, edited, written back and formatted. FixedView hands out FixedRow objects,
 * which answer reads and take writes from static members in place of a target. Those statics are
 * shared by the rows of a test, so the BitFieldTest constructor resets them before the test body
 * runs. A test sets held first, then calls readRegister, readGroup or readAll and looks at the
 * rows.
 */
#include "debugviews/bitfieldlistview.h"
#include "debugviews/bitfieldlistviewitem.h"
#include "debugviews/enumeratedbitfieldlistviewitem.h"
#include "debugviews/numericbitfieldlistviewitem.h"
#include "debugviews/registergrouplistitem.h"

#include "common/qtprinters.h"

#include "common/scriptedanswers.h"

#include <gtest/gtest.h>

namespace {

// A register row whose target holds a fixed value, or fails.
class FixedRow : public BitFieldListViewItem
{
public:
    using BitFieldListViewItem::BitFieldListViewItem;

    bool readValue(quint32, int, quint64 &result) override
    {
        // Counted before the failure check, so a failed attempt is a read too; result is left
        // untouched then.
        ++reads;
        if (fails)
            return false;
        result = held;
        return true;
    }

    void writeValue(quint64 written) override { held = written; }

    // Static, so a test can set the value before buildRegisterRow creates the row.
    static inline quint64 held = 0;
    static inline bool fails = false;
    static inline int reads = 0;
};

class FixedView : public BitFieldListView
{
public:
    BitFieldListViewItem *createRegisterRow(Q3ListViewItem *parent, quint32 address, int size,
                                            const QString &name, int access) override
    {
        return new FixedRow(parent, address, size, name, access);
    }
};

// The size stays 4 bytes even for the 64-bit field row; FixedRow ignores address and size and
// hands over held whole.
RegisterDescriptor descriptor(const QList<BitFieldDescriptor> &fields, int access = RegisterDescriptor::ReadWrite)
{
    RegisterDescriptor result;
    result.name = QStringLiteral("REG");
    result.address = 0x40000000;
    result.size = 4;
    result.access = access;
    result.bitFields = fields;
    return result;
}

BitFieldDescriptor field(const char *name, int offset, int width, int offset2 = 0, int width2 = 0)
{
    BitFieldDescriptor result;
    result.name = QLatin1String(name);
    result.offset = offset;
    result.width = width;
    result.offset2 = offset2;
    result.width2 = width2;
    return result;
}

class BitFieldTest : public testing::Test
{
protected:
    BitFieldTest()
    {
        FixedRow::held = 0;
        FixedRow::fails = false;
        FixedRow::reads = 0;
        group = new RegisterGroupListItem(&view, "Group");
    }

    FixedView view;
    RegisterGroupListItem *group;
};

struct FieldRow
{
    const char *name;
    quint64 value;
    int offset;
    int width;
    int offset2;
    int width2;
    quint64 expected;
};

class BitFieldValueTest : public BitFieldTest, public testing::WithParamInterface<FieldRow>
{
};

TEST_P(BitFieldValueTest, AFieldTakesItsBitsWithTheSecondPartAbove)
{
    const FieldRow &row = GetParam();
    FixedRow::held = row.value;
    BitFieldListViewItem *reg =
        buildRegisterRow(&view, group, descriptor({ field("F", row.offset, row.width, row.offset2, row.width2) }));
    readRegister(reg, false);
    auto *child = dynamic_cast<BitFieldListViewItemBase *>(reg->firstChild());
    ASSERT_TRUE(child);
    EXPECT_EQ(child->value, row.expected);
}

// TwoPiecesWide: bits 4 to 11 of 0x12345678 are 0x67 and bits 20 to 23 are 0x3; the second part
// goes above the 8 bits of the first, 0x3 << 8 | 0x67 = 0x367.
INSTANTIATE_TEST_SUITE_P(
    Rows, BitFieldValueTest,
    testing::Values(FieldRow { "TwoPiecesWide", 0x12345678, 4, 8, 20, 4, 0x367 },
                    FieldRow { "TwoPiecesNarrow", 0x3A5F, 4, 4, 12, 2, 0x35 },
                    FieldRow { "OnePiece", 0x12345678, 8, 8, 0, 0, 0x56 },
                    FieldRow { "TopBit", 0x80000000, 31, 1, 0, 0, 1 },
                    FieldRow { "HighHalfOf64", 0xABCD000000000000ull, 48, 16, 0, 0, 0xABCD }),
    [](const testing::TestParamInfo<FieldRow> &info) { return std::string(info.param.name); });

TEST_F(BitFieldTest, ASingleBitWithoutNamesBecomesFalseOrTrue)
{
    // 0x4 is bit 2, so EN reads 1 and shows the second name; N is 3 bits wide and gets a numeric
    // row.
    FixedRow::held = 0x4;
    BitFieldListViewItem *reg = buildRegisterRow(&view, group, descriptor({ field("EN", 2, 1), field("N", 4, 3) }));
    readRegister(reg, false);
    auto *bit = dynamic_cast<EnumeratedBitFieldListViewItem *>(reg->firstChild());
    ASSERT_TRUE(bit);
    ASSERT_EQ(bit->enumerators().size(), 2);
    EXPECT_EQ(bit->enumerators().at(0).name, "False");
    EXPECT_EQ(bit->enumerators().at(1).name, "True");
    EXPECT_EQ(bit->text(1), "True");
    EXPECT_TRUE(dynamic_cast<NumericBitFieldListViewItem *>(reg->firstChild()->nextSibling()));
}

TEST_F(BitFieldTest, WriteOnlyRegistersAreReadOnlyWhenForced)
{
    FixedRow::held = 7;
    BitFieldListViewItem *reg = buildRegisterRow(&view, group, descriptor({}, RegisterDescriptor::WriteOnly));
    // Reading by group passes a write-only register by, so the target sees no read and the value
    // column stays empty until the forced read below.
    readGroup(group);
    EXPECT_EQ(FixedRow::reads, 0);
    EXPECT_TRUE(reg->text(1).isEmpty());
    readRegister(reg, true);
    EXPECT_EQ(reg->text(1), "0x00000007");
}

TEST_F(BitFieldTest, AFailingReadLeavesTheRowAndItsFields)
{
    FixedRow::held = 0x30;
    BitFieldListViewItem *reg = buildRegisterRow(&view, group, descriptor({ field("F", 4, 4) }));
    readRegister(reg, false);
    // Had the failed read been taken over, F would show 5 instead of 3.
    FixedRow::held = 0x50;
    FixedRow::fails = true;
    readRegister(reg, false);
    EXPECT_EQ(reg->value, 0x30u);
    EXPECT_EQ(dynamic_cast<BitFieldListViewItemBase *>(reg->firstChild())->value, 3u);
}

TEST_F(BitFieldTest, ReadAllStopsAtTheFirstRowThatIsNoGroup)
{
    buildRegisterRow(&view, group, descriptor({}));
    auto *stray = new ZorvanListViewItem(&view, group, "stray");
    auto *later = new RegisterGroupListItem(&view, "Later");
    buildRegisterRow(&view, later, descriptor({}));
    readAll(&view);
    // One read is the register of one group; going on past stray to the other group would make it
    // two.
    EXPECT_EQ(FixedRow::reads, 1);
    EXPECT_TRUE(stray);
}

TEST_F(BitFieldTest, EditingAFieldWritesTheRegisterWithTheOtherBitsKept)
{
    FixedRow::held = 0xF0F0;
    BitFieldDescriptor mode = field("MODE", 4, 4);
    mode.enumerators = { { "Off", 0 }, { "Fast", 5 } };
    BitFieldListViewItem *reg = buildRegisterRow(&view, group, descriptor({ mode }));
    readRegister(reg, false);
    // MODE is bits 4 to 7, so writing 5 turns 0xF0F0 into 0xF050. The name is matched without
    // regard to case and shown as the enumerator spells it.
    view.onItemRenamed(reg->firstChild(), 1, "fast");
    EXPECT_EQ(FixedRow::held, 0xF050u);
    EXPECT_EQ(reg->firstChild()->text(1), "Fast");
    view.onItemRenamed(reg, 1, "0x12");
    EXPECT_EQ(FixedRow::held, 0x12u);
    // Has to exist before the bad edit, which raises a message to be answered.
    ScriptedAnswers answers("OK");
    view.onItemRenamed(reg, 1, "twelve");
    EXPECT_EQ(FixedRow::held, 0x12u);
    EXPECT_EQ(reg->text(1), "0x00000012");
    EXPECT_EQ(answers.messages, QStringList({ "'twelve' is not a number" }));
}

struct FormatRow
{
    const char *name;
    quint64 value;
    int bits;
    int radix;
    const char *text;
};

class BitFieldFormatTest : public testing::TestWithParam<FormatRow>
{
};

TEST_P(BitFieldFormatTest, ValuesShowInTheRowsFormat)
{
    const FormatRow &row = GetParam();
    EXPECT_EQ(BitFieldListViewItemBase::formatValue(row.value, row.bits, row.radix), row.text);
}

// The bit count sets the padding and the sign: 0x1f in 16 bits has four hex digits, and 0xff in 8
// bits is -1 in radix 10 but 255 in radix 11. Characters come high byte first, 0x4142 as 'AB'.
INSTANTIATE_TEST_SUITE_P(
    Rows, BitFieldFormatTest,
    testing::Values(FormatRow { "Hex", 0x1f, 16, 16, "0x001F" }, FormatRow { "Binary", 5, 4, 2, "0b0101" },
                    FormatRow { "Octal", 8, 8, 8, "010" }, FormatRow { "SignedByte", 0xff, 8, 10, "-1" },
                    FormatRow { "Unsigned", 0xff, 8, 11, "255" }, FormatRow { "Character", 0x4142, 16, 1, "'AB'" }),
    [](const testing::TestParamInfo<FormatRow> &info) { return std::string(info.param.name); });

} // namespace
