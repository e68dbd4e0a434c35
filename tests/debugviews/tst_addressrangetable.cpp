/*
 * Looks addresses up in a small table of ranges and checks both the found flag and the value
 * handed back. A parameter row gives an address and its answer, run against a table that
 * sampleTable builds anew, and one more test asks a table without ranges.
 */
#include "debugviews/addressrangetable.h"

#include <gtest/gtest.h>

namespace {

struct RangeRow
{
    const char *name;
    quint32 address;
    bool found;
    quint32 value;
};

class AddressRangeLookup : public testing::TestWithParam<RangeRow>
{
};

AddressRangeTable sampleTable()
{
    AddressRangeTable table;
    table.append(0x08000100, 4, 1);
    table.append(0x08000104, 2, 2);
    // A gap after this one.
    table.append(0x08000106, 2, 3);
    table.append(0x08000200, 0x10, 4);
    // The end, 0xfffff000 + 0x1000, is 0x100000000 and wraps to 0 in 32 bits, so a comparison
    // against a 32-bit end would miss 0xffffffff.
    table.append(0xfffff000, 0x1000, 5);
    return table;
}

} // namespace

TEST_P(AddressRangeLookup, FindsTheRangeHoldingTheAddress)
{
    const RangeRow &row = GetParam();
    // No range holds 99, so a failed lookup that still writes to value is noticed.
    quint32 value = 99;
    EXPECT_EQ(sampleTable().find(row.address, value), row.found);
    EXPECT_EQ(value, row.found ? row.value : 99u);
}

INSTANTIATE_TEST_SUITE_P(
        Addresses, AddressRangeLookup,
        testing::Values(RangeRow { "Start", 0x08000100, true, 1 },
                        RangeRow { "Inner", 0x08000103, true, 1 },
                        RangeRow { "EndStartsTheNextRange", 0x08000104, true, 2 },
                        RangeRow { "EndInAGap", 0x08000108, false, 0 },
                        RangeRow { "InsideTheGap", 0x080001ff, false, 0 },
                        RangeRow { "BelowTheFirst", 0x080000ff, false, 0 },
                        RangeRow { "Zero", 0, false, 0 },
                        RangeRow { "LastRangeStart", 0xfffff000, true, 5 },
                        RangeRow { "TopOfTheAddressSpace", 0xffffffff, true, 5 }),
        [](const testing::TestParamInfo<RangeRow> &info) { return info.param.name; });

TEST(AddressRangeTable, EmptyTableFindsNothing)
{
    AddressRangeTable table;
    quint32 value = 7;
    EXPECT_FALSE(table.find(0, value));
    EXPECT_FALSE(table.find(0xffffffff, value));
    EXPECT_EQ(value, 7u);
}
