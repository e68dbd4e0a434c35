/*
 * Checks the text valueText() gives for a value in a display format, and the radix that
 * displayRadixSetting() reads from the environment's format option. Each table row makes a host
 * window, sets the option's text through its settings and then compares one result, so the option
 * must be set before the call. Format -1 leaves the choice to the option for integers, while a
 * double stays decimal.
 */
#include "debughostwindow.h"

#include "debugviews/valuetext.h"
#include "settings/environmentpropertyvalue.h"

#include "common/qtprinters.h"

#include <gtest/gtest.h>

namespace {

struct ValuetextTextRow
{
    const char *name;
    ExpressionValue value;
    int format;
    const char *environmentFormat;
    const char *text;
};

class ValueText : public testing::TestWithParam<ValuetextTextRow>
{
};

} // namespace

TEST_P(ValueText, ShowsTheValueInTheFormat)
{
    const ValuetextTextRow &row = GetParam();
    DebugHostWindow host;
    // Set for every row, though only format -1 depends on it. The other rows show that a format of
    // their own outranks the option.
    setOptionText(host.settings.debuggerDisplayFormat, row.environmentFormat);
    EXPECT_EQ(valueText(row.value, row.format), row.text);
}

// Digits are padded to the value's width. Four bytes need 11 octal digits plus the leading 0, so
// 31 gives 12 characters; a bit field of 3 bits shows just 3 binary digits. Unsigned decimal reads
// the same bits without a sign: -1 in one byte is 255.
INSTANTIATE_TEST_SUITE_P(
        Formats, ValueText,
        testing::Values(
                ValuetextTextRow { "Octal", ExpressionValue::fromUnsigned(31, 4), 8, "Decimal", "000000000037" },
                ValuetextTextRow { "Hexadecimal", ExpressionValue::fromUnsigned(31, 4), 16, "Decimal", "0x0000001f" },
                ValuetextTextRow { "BitFieldBinary", ExpressionValue::fromUnsigned(5, 4, 3), 2, "Decimal", "0b101" },
                ValuetextTextRow { "ByteBinary", ExpressionValue::fromUnsigned(5, 1), 2, "Decimal", "0b00000101" },
                ValuetextTextRow { "ShortOctal", ExpressionValue::fromUnsigned(0xffff, 2), 8, "Decimal", "0177777" },
                ValuetextTextRow { "PrintableCharacter", ExpressionValue::fromSigned(126, 1), 1, "Decimal", "~" },
                ValuetextTextRow { "DeleteCharacter", ExpressionValue::fromSigned(127, 1), 1, "Decimal", "\\u007f" },
                ValuetextTextRow { "LineFeedCharacter", ExpressionValue::fromSigned(10, 1), 1, "Decimal", "\\u000a" },
                ValuetextTextRow { "DoubleFollowsDecimal", ExpressionValue::fromDouble(-1, 8), -1, "Hexadecimal", "-1" },
                ValuetextTextRow { "IntegerFollowsEnvironment", ExpressionValue::fromSigned(255, 2), -1,
                          "Hexadecimal", "0x00ff" },
                ValuetextTextRow { "UnsignedDecimal", ExpressionValue::fromSigned(-1, 1), 11, "Decimal", "255" },
                ValuetextTextRow { "Boolean", ExpressionValue::fromBool(true), 16, "Decimal", "true" }),
        [](const testing::TestParamInfo<ValuetextTextRow> &info) { return info.param.name; });

namespace {

struct RadixRow
{
    const char *name;
    const char *text;
    int radix;
};

class DisplayRadixSetting : public testing::TestWithParam<RadixRow>
{
};

} // namespace

TEST_P(DisplayRadixSetting, ReadsTheEnvironmentsFormat)
{
    DebugHostWindow host;
    setOptionText(host.settings.debuggerDisplayFormat, GetParam().text);
    EXPECT_EQ(displayRadixSetting(), GetParam().radix);
}

// The match is exact, including case. Text that isn't recognised falls to 8, the same result as
// "Octal", which is what the last row pins down.
INSTANTIATE_TEST_SUITE_P(
        Texts, DisplayRadixSetting,
        testing::Values(RadixRow { "Hexadecimal", "Hexadecimal", 16 }, RadixRow { "Decimal", "Decimal", 10 },
                        RadixRow { "Binary", "Binary", 2 },
                        RadixRow { "UnsignedDecimal", "Unsigned Decimal", 11 },
                        RadixRow { "Ascii", "ASCII", 1 }, RadixRow { "Octal", "Octal", 8 },
                        RadixRow { "CaseMatters", "hexadecimal", 8 }),
        [](const testing::TestParamInfo<RadixRow> &info) { return info.param.name; });

// No host window is made here, so there is no option to read. That gives 10, unlike an option with
// unknown text, which gives 8.
TEST(DisplayRadixSettingDefault, IsDecimalWithoutAnOption)
{
    EXPECT_EQ(displayRadixSetting(), 10);
}
