/*
 * Pins down the behaviour of ExpressionValue: printing in a radix, parsing typed text, narrowing
 * to a size, arithmetic, comparison and the messages of refused operations. Most cases are rows of
 * a table: a struct holds the inputs and the expected result, INSTANTIATE_TEST_SUITE_P feeds the
 * rows to a TEST_P body, and the row's name becomes part of the test name. gtest builds the rows
 * before any test body runs, so a row whose expression would throw has to carry a callable instead
 * of a finished value. Behaviour that needs several steps on one object, such as a value backed by
 * a symbol, has its own TEST.
 */
#include "foundation/expression/expressionsymbol.h"
#include "foundation/expression/expressionvalue.h"
#include "foundation/parserexception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One call of toText with its expected output. Rows fill the fields by position, so swapping the
// two neighbouring bools would still compile and silently test something else.
struct TextCase
{
    // Appended to the test name by the lambda at the end of the table. gtest accepts only letters,
    // digits and underscores there, and two rows of one table must not share a name.
    const char *name;
    ExpressionValue value;
    // A radix outside the supported range falls back to decimal instead of failing: 35 prints as
    // "z" in radix 36 but as "35" in radix 99.
    int radix;
    // Matters for signed integers in decimal: the two-byte pattern 0xFFFF prints as 65535 when set
    // and as -1 when clear.
    bool unsignedDecimal;
    bool asCharacter;
    // A printf-style pattern for floating values. One floating conversion with literal text and %%
    // is accepted, so 2 through "x=%5.1f%%" gives "x=  2.0%". A %s, a second conversion, a * width
    // or a width of 99999 makes toText ignore the pattern and print the plain 1.5, because the
    // pattern must match the single double that is passed.
    const char *format;
    const char *expected;
};

// gtest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// TextCase. Without it a failing row would be reported as a dump of its bytes.
void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

class ValueText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ValueText, PrintsInRadix)
{
    const TextCase &c = GetParam();
    EXPECT_EQ(c.value.toText(c.radix, c.unsignedDecimal, c.asCharacter, QString::fromLatin1(c.format)),
              QString::fromLatin1(c.expected));
}

using ExpressionvalueV = ExpressionValue;
// NaN compares unequal to itself, so the expectations that use it look at the printed text or the
// converted integer, not at the double.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Digits are padded to the width of the value. One byte takes two hex digits, eight binary digits,
// or three octal digits after the leading 0, hence 0001; a field of 3 bits takes three binary
// digits, hence 0b101. Negative integers show their two's complement at their own size, so -1 in
// four bytes is 0xffffffff. A floating value in hex shows its encoding, so 1.5 differs by size:
// 0x3ff8000000000000, 0x3fc00000 and 0x3e00.
INSTANTIATE_TEST_SUITE_P(
        Table, ValueText,
        ::testing::Values(
                TextCase{"unsigned_byte_wrapped", ExpressionvalueV::fromUnsigned(256, 1), 16, false, false, "", "0x00"},
                TextCase{"signed_short_unsigned_decimal", ExpressionvalueV::fromSigned(0xFFFF, 2), 10, true, false, "", "65535"},
                TextCase{"signed_short_decimal", ExpressionvalueV::fromSigned(0xFFFF, 2), 10, false, false, "", "-1"},
                TextCase{"bitfield_binary", ExpressionvalueV::fromSigned(5, 1, 3), 2, false, false, "", "0b101"},
                TextCase{"bitfield_hex", ExpressionvalueV::fromUnsigned(0x1f, 4, 5), 16, false, false, "", "0x1f"},
                TextCase{"double_hex_size8", ExpressionvalueV::fromDouble(1.5, 8), 16, false, false, "", "0x3ff8000000000000"},
                TextCase{"double_hex_size4", ExpressionvalueV::fromDouble(1.5, 4), 16, false, false, "", "0x3fc00000"},
                TextCase{"double_hex_size2", ExpressionvalueV::fromDouble(1.5, 2), 16, false, false, "", "0x3e00"},
                TextCase{"double_decimal", ExpressionvalueV::fromDouble(1.5, 8), 10, false, false, "", "1.5"},
                TextCase{"double_format", ExpressionvalueV::fromDouble(1.5, 8), 10, false, false, "%.2f", "1.50"},
                TextCase{"double_format_with_text", ExpressionvalueV::fromDouble(2, 8), 10, false, false, "x=%5.1f%%", "x=  2.0%"},
                TextCase{"double_format_string_refused", ExpressionvalueV::fromDouble(1.5, 8), 10, false, false, "%s", "1.5"},
                TextCase{"double_format_two_conversions_refused", ExpressionvalueV::fromDouble(1.5, 8), 10, false, false, "%f %f", "1.5"},
                TextCase{"double_format_star_refused", ExpressionvalueV::fromDouble(1.5, 8), 10, false, false, "%*f", "1.5"},
                TextCase{"double_format_huge_width_refused", ExpressionvalueV::fromDouble(1.5, 8), 10, false, false, "%99999f", "1.5"},
                TextCase{"nan", ExpressionvalueV::fromDouble(kNaN, 8), 10, false, false, "", "NaN"},
                TextCase{"minus_infinity", ExpressionvalueV::fromDouble(-kInf, 8), 10, false, false, "", "-Inf"},
                TextCase{"character_letter", ExpressionvalueV::fromSigned(65, 1), 10, false, true, "", "A"},
                TextCase{"character_newline", ExpressionvalueV::fromSigned(10, 1), 10, false, true, "", "\\u000a"},
                TextCase{"character_latin", ExpressionvalueV::fromUnsigned(0xE9, 2), 16, false, true, "", "\\u00e9"},
                TextCase{"octal_short", ExpressionvalueV::fromUnsigned(0xFFFF, 2), 8, false, false, "", "0177777"},
                TextCase{"octal_byte_padded", ExpressionvalueV::fromUnsigned(1, 1), 8, false, false, "", "0001"},
                TextCase{"hex_int_negative", ExpressionvalueV::fromSigned(-1, 4), 16, false, false, "", "0xffffffff"},
                TextCase{"hex_long_negative", ExpressionvalueV::fromSigned(-255, 8), 16, false, false, "", "0xffffffffffffff01"},
                TextCase{"binary_byte", ExpressionvalueV::fromUnsigned(5, 1), 2, false, false, "", "0b00000101"},
                TextCase{"unsigned_decimal_max", ExpressionvalueV::fromUnsigned(~quint64(0), 8), 10, false, false, "", "18446744073709551615"},
                TextCase{"signed_decimal_min", ExpressionvalueV::fromSigned(std::numeric_limits<qint64>::min(), 8), 10, false, false, "", "-9223372036854775808"},
                TextCase{"radix36", ExpressionvalueV::fromUnsigned(35, 8), 36, false, false, "", "z"},
                TextCase{"radix_out_of_range_is_decimal", ExpressionvalueV::fromUnsigned(35, 8), 99, false, false, "", "35"},
                TextCase{"boolean", ExpressionvalueV::fromBool(true), 16, false, true, "", "true"},
                TextCase{"text", ExpressionvalueV::fromString(QStringLiteral("abc")), 16, false, false, "", "abc"},
                TextCase{"none", ExpressionvalueV(), 16, false, false, "", ""}),
        [](const auto &info) { return std::string(info.param.name); });

// A value without content still answers the conversions below with zero or empty text instead of
// throwing, although operators refuse it as a left operand.
TEST(ExpressionValue, DefaultIsNoneOfSizeTwo)
{
    const ExpressionValue v;
    EXPECT_EQ(v.kind(), ExpressionValue::None);
    EXPECT_EQ(v.size(), 2);
    EXPECT_EQ(v.toSigned(), 0);
    EXPECT_EQ(v.toUnsigned(), 0u);
    EXPECT_EQ(v.toDouble(), 0.0);
    EXPECT_TRUE(v.toText().isEmpty());
}

// Narrowing keeps the low bits given by the size in bytes or, when a third argument is present, by
// the width in bits. The signed reading then extends the top bit that was kept.
TEST(ExpressionValue, NarrowsBySizeAndBitWidth)
{
    // 256 is 0x100, and its low byte is 0.
    EXPECT_EQ(ExpressionValue::fromUnsigned(256, 1).toUnsigned(), 0u);
    EXPECT_EQ(ExpressionValue::fromSigned(0xFFFF, 2).toSigned(), -1);
    EXPECT_EQ(ExpressionValue::fromSigned(5, 1, 3).toSigned(), -3);
    EXPECT_EQ(ExpressionValue::fromSigned(3, 1, 3).toSigned(), 3);
    // toSigned extends the sign from the value's own size even when the kind is unsigned:
    // 0x80000000 - 2^32 = -2147483648.
    EXPECT_EQ(ExpressionValue::fromUnsigned(0x80000000u, 4).toSigned(), -2147483648LL);
    // Conversion to an integer cuts toward zero, it does not round down to -3.
    EXPECT_EQ(ExpressionValue::fromDouble(-2.9, 8).toSigned(), -2);
    // For a floating value toUnsigned returns the encoding, not the number. Negative zero in two
    // bytes has only the sign bit set, which is 0x8000, while positive zero gives 0.
    EXPECT_EQ(ExpressionValue::fromDouble(-0.0, 2).toUnsigned(), 0x8000u);
    EXPECT_EQ(ExpressionValue::fromDouble(0.0, 2).toUnsigned(), 0u);
    // Three bytes match no floating encoding, so the bits read as 0.
    EXPECT_EQ(ExpressionValue::fromDouble(1.5, 3).toUnsigned(), 0u);
}

// In C++ casting a double that does not fit the integer type is undefined, so toSigned has to
// settle these inputs before it casts: it clamps to the nearest limit and turns NaN into 0.
TEST(ExpressionValue, OutOfRangeFloatingSaturates)
{
    EXPECT_EQ(ExpressionValue::fromDouble(1e300, 8).toSigned(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(ExpressionValue::fromDouble(-1e300, 8).toSigned(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(ExpressionValue::fromDouble(kNaN, 8).toSigned(), 0);
    // 1e300 exceeds the range of a four-byte float and becomes infinity, whose encoding is
    // 0x7f800000.
    EXPECT_EQ(ExpressionValue::fromDouble(1e300, 4).toUnsigned(), 0x7f800000u);
}

struct FromTextCase
{
    const char *name;
    // Supplies the kind, the size and the bit width for the parsed value. Its own content must not
    // leak into the result: the row "zero" starts from 5 and has to read 0, and "boolean_true"
    // starts from false.
    ExpressionValue templateValue;
    const char *text;
    const char *expected; // toText in radix 10
};

void PrintTo(const FromTextCase &c, std::ostream *os)
{
    *os << c.name;
}

class ValueFromText : public ::testing::TestWithParam<FromTextCase> {};

TEST_P(ValueFromText, ReadsTemplateKind)
{
    const FromTextCase &c = GetParam();
    // A template backed by a symbol takes another path, in which the text is handed to the symbol;
    // SymbolsResolveToTheirValue covers that.
    const ExpressionValue v = ExpressionValue::fromText(c.templateValue, QString::fromLatin1(c.text));
    EXPECT_EQ(v.kind(), c.templateValue.kind());
    EXPECT_EQ(v.size(), c.templateValue.size());
    EXPECT_EQ(v.toText(), QString::fromLatin1(c.expected));
}

// Integers follow C notation: -0x10 is -16, 017 is octal 15, and a suffix such as u or UL is
// skipped, as are surrounding spaces. Range rules depend on the notation. A signed byte takes 0xff
// as a bit pattern and yields -1, although decimal 128 is refused in the next table. An unsigned
// target accepts -1 and wraps it to its maximum, 4294967295 for four bytes.
INSTANTIATE_TEST_SUITE_P(
        Table, ValueFromText,
        ::testing::Values(
                FromTextCase{"boolean_true", ExpressionvalueV::fromBool(false), "true", "true"},
                FromTextCase{"boolean_false", ExpressionvalueV::fromBool(true), "false", "false"},
                FromTextCase{"signed_negative_hex", ExpressionvalueV::fromSigned(0, 8), "-0x10", "-16"},
                FromTextCase{"unsigned_binary", ExpressionvalueV::fromUnsigned(0, 4), "0b101", "5"},
                FromTextCase{"octal", ExpressionvalueV::fromSigned(0, 8), "017", "15"},
                FromTextCase{"suffixes", ExpressionvalueV::fromSigned(0, 8), "0x1Fu", "31"},
                FromTextCase{"spaces_and_plus", ExpressionvalueV::fromSigned(0, 8), "  +12UL", "12"},
                FromTextCase{"floating", ExpressionvalueV::fromDouble(0, 8), " 2.25", "2.25"},
                FromTextCase{"floating_exponent", ExpressionvalueV::fromDouble(0, 8), "-1.5e1 ", "-15"},
                FromTextCase{"floating_integer", ExpressionvalueV::fromDouble(0, 8), "3", "3"},
                FromTextCase{"single_precision", ExpressionvalueV::fromDouble(0, 4), "0.5", "0.5"},
                FromTextCase{"signed_byte_lowest", ExpressionvalueV::fromSigned(0, 1), "-128", "-128"},
                FromTextCase{"signed_byte_all_ones", ExpressionvalueV::fromSigned(0, 1), "0xff", "-1"},
                FromTextCase{"signed_byte_highest", ExpressionvalueV::fromSigned(0, 1), "127", "127"},
                FromTextCase{"unsigned_byte_highest", ExpressionvalueV::fromUnsigned(0, 1), "255", "255"},
                FromTextCase{"unsigned_minus_one", ExpressionvalueV::fromUnsigned(0, 4), "-1", "4294967295"},
                FromTextCase{"bit_field_top", ExpressionvalueV::fromUnsigned(0, 4, 3), "7", "7"},
                FromTextCase{"zero", ExpressionvalueV::fromSigned(5, 4), "0", "0"},
                FromTextCase{"largest_unsigned", ExpressionvalueV::fromUnsigned(0, 8), "18446744073709551615",
                             "18446744073709551615"},
                FromTextCase{"text", ExpressionvalueV::fromString(QString()), "hello", "hello"}),
        [](const auto &info) { return std::string(info.param.name); });

struct RefusedTextCase
{
    const char *name;
    ExpressionValue templateValue;
    const char *text;
    // Compared in full, so rewording a message in the parser means changing the rows too. The text
    // is quoted as typed, including its sign and suffix.
    const char *message;
};

void PrintTo(const RefusedTextCase &c, std::ostream *os)
{
    *os << c.name;
}

class RefusedText : public ::testing::TestWithParam<RefusedTextCase> {};

// Text a user types that is no value of the type is refused with a reason,
// never read as some other number.
TEST_P(RefusedText, SaysWhy)
{
    const RefusedTextCase &c = GetParam();
    // EXPECT_THROW would check only the type of the exception; catching it by hand lets the
    // message be compared as well.
    try {
        const ExpressionValue v = ExpressionValue::fromText(c.templateValue, QString::fromLatin1(c.text));
        // Reached only when the text was accepted. The failure shows the number it was read as,
        // which tells a wrong parse from a missing range check.
        ADD_FAILURE() << "read as " << v.toText().toStdString();
    } catch (const ParserException &error) {
        EXPECT_EQ(error.message(), QString::fromLatin1(c.message));
    }
}

// Two groups of refusals: text that breaks the notation, and well-formed numbers that do not fit.
// The second kind names the width that was exceeded, so 8 in a three-bit field reports 3 bits and
// not the 32 of its four bytes. A decimal for a signed byte must lie in -128 to 127, which is why
// 128 fails. 1e39 would fit a double but is beyond the largest four-byte float, about 3.4e38.
// Booleans are matched with regard to case, so "True" is refused.
INSTANTIATE_TEST_SUITE_P(
        Table, RefusedText,
        ::testing::Values(
                RefusedTextCase{"word", ExpressionvalueV::fromSigned(0, 4), "seven", "'seven' is not a number"},
                RefusedTextCase{"trailing_letters", ExpressionvalueV::fromSigned(0, 4), "12abc",
                                "'12abc' is not a number"},
                RefusedTextCase{"fraction_into_integer", ExpressionvalueV::fromSigned(0, 4), "1.5",
                                "'1.5' is not a number"},
                RefusedTextCase{"no_hex_digit", ExpressionvalueV::fromUnsigned(0, 4), "0x1g",
                                "'0x1g' is not a number"},
                RefusedTextCase{"no_octal_digit", ExpressionvalueV::fromSigned(0, 4), "019", "'019' is not a number"},
                RefusedTextCase{"no_binary_digit", ExpressionvalueV::fromSigned(0, 4), "0b102",
                                "'0b102' is not a number"},
                RefusedTextCase{"prefix_alone", ExpressionvalueV::fromSigned(0, 4), "0x", "'0x' is not a number"},
                RefusedTextCase{"empty", ExpressionvalueV::fromSigned(0, 4), "", "'' is not a number"},
                RefusedTextCase{"sign_alone", ExpressionvalueV::fromSigned(0, 4), "-", "'-' is not a number"},
                RefusedTextCase{"two_numbers", ExpressionvalueV::fromSigned(0, 4), "12 34",
                                "'12 34' is not a number"},
                RefusedTextCase{"letters_after_suffix", ExpressionvalueV::fromSigned(0, 4), "12ux",
                                "'12ux' is not a number"},
                RefusedTextCase{"too_large_for_a_byte", ExpressionvalueV::fromUnsigned(0, 1), "256",
                                "'256' does not fit in 8 bits"},
                RefusedTextCase{"decimal_beyond_signed_byte", ExpressionvalueV::fromSigned(0, 1), "128",
                                "'128' does not fit in 8 bits"},
                RefusedTextCase{"too_negative_for_a_byte", ExpressionvalueV::fromSigned(0, 1), "-129",
                                "'-129' does not fit in 8 bits"},
                RefusedTextCase{"too_large_for_a_bit_field", ExpressionvalueV::fromUnsigned(0, 4, 3), "8",
                                "'8' does not fit in 3 bits"},
                RefusedTextCase{"beyond_64_bits", ExpressionvalueV::fromUnsigned(0, 8), "18446744073709551616",
                                "'18446744073709551616' does not fit in 64 bits"},
                RefusedTextCase{"word_into_double", ExpressionvalueV::fromDouble(0, 8), "seven",
                                "'seven' is not a number"},
                RefusedTextCase{"double_with_letters", ExpressionvalueV::fromDouble(0, 8), "-1.5e1xyz",
                                "'-1.5e1xyz' is not a number"},
                RefusedTextCase{"double_overflow", ExpressionvalueV::fromDouble(0, 8), "1e999",
                                "'1e999' is too large for a floating-point value of 8 bytes"},
                RefusedTextCase{"float_overflow", ExpressionvalueV::fromDouble(0, 4), "1e39",
                                "'1e39' is too large for a floating-point value of 4 bytes"},
                RefusedTextCase{"boolean_other", ExpressionvalueV::fromBool(true), "True",
                                "'True' is neither true nor false"}),
        [](const auto &info) { return std::string(info.param.name); });

// parseCInteger knows no target size: it yields 64 bits and lets them wrap. The refusal of
// 18446744073709551616 seen in the table above is therefore a stricter rule of fromText.
TEST(ExpressionValue, ParseCInteger)
{
    EXPECT_EQ(parseCInteger("017"), 15u);
    EXPECT_EQ(parseCInteger("0x1Fu"), 31u);
    EXPECT_EQ(parseCInteger("12UL"), 12u);
    EXPECT_EQ(parseCInteger("0"), 0u);
    // The minus sign negates modulo 2^64, so -1 sets all 64 bits.
    EXPECT_EQ(parseCInteger("-1"), ~quint64(0));
    EXPECT_EQ(parseCInteger(" 0x10 "), 16u);
    // wraps around instead of overflowing
    EXPECT_EQ(parseCInteger("18446744073709551616"), 0u);
    // A character that is no digit of the radix is no part of a number.
    EXPECT_THROW(parseCInteger("12 34"), ParserException);
    EXPECT_THROW(parseCInteger("seven"), ParserException);
    // The leading 0 selects octal, where 8 is no digit.
    EXPECT_THROW(parseCInteger("08"), ParserException);
}

// These helpers write a sign and a magnitude, with no prefix and no padding. That differs from
// toText, which prints -255 in hex as 0xffffffffffffff01.
TEST(ExpressionValue, FormatSignedAndUnsigned)
{
    EXPECT_EQ(formatSigned(-255, 16), QStringLiteral("-ff"));
    // The magnitude is 2^63, a 1 followed by 63 zeros, so 64 digits and the minus sign make 65.
    // That magnitude does not fit into a qint64, so plain negation would overflow.
    EXPECT_EQ(formatSigned(std::numeric_limits<qint64>::min(), 2).size(), 65);
    // Zero still needs one digit; a loop that stops once the rest is 0 would otherwise produce
    // empty text.
    EXPECT_EQ(formatUnsigned(0, 2), QStringLiteral("0"));
    EXPECT_EQ(formatUnsigned(35, 36), QStringLiteral("z"));
}

// A symbol double that counts reads and records writes. Its text "sym" is unrelated to its value
// 40, so a result shows which of the two methods was asked.
class CountingSymbol : public ExpressionSymbol
{
public:
    QString text(int) const override { return QStringLiteral("sym"); }
    ExpressionValue value() override
    {
        // Lets the test prove that copying and printing leave the value unread.
        ++reads;
        return ExpressionValue::fromSigned(40, 4);
    }
    // Keeps the raw text and leaves value() at 40, so a write can be seen only through stored.
    void setFromText(const QString &text) override { stored = text; }
    int reads = 0;
    QString stored;
};

TEST(ExpressionValue, SymbolsResolveToTheirValue)
{
    // Values refer to the symbol by address, so it is declared first and outlives them.
    CountingSymbol symbol;
    const ExpressionValue v = ExpressionValue::fromSymbol(&symbol);
    // The text comes straight from the symbol; the read count checked below shows that its value
    // was not fetched for it.
    EXPECT_EQ(v.toText(), QStringLiteral("sym"));
    const ExpressionValue copy = v;
    // A copy keeps pointing to the same symbol and does not freeze its current value.
    EXPECT_EQ(copy.symbol(), &symbol);
    // The operator resolves the symbol to a signed 40 of four bytes and adds 2. Kind and size come
    // from that resolved left operand, so the sum has size 4 and not the 8 of the right one.
    const ExpressionValue sum = v + ExpressionValue::fromSigned(2, 8);
    EXPECT_EQ(sum.kind(), ExpressionValue::Signed);
    EXPECT_EQ(sum.toSigned(), 42);
    EXPECT_EQ(sum.size(), 4);
    // One read in total, made by the addition. Asking the sum for its kind, number and size did
    // not go back to the symbol, so the sum stands on its own.
    EXPECT_EQ(symbol.reads, 1);

    // With a symbol as template, fromText passes the text on unparsed and returns a value that
    // still refers to the symbol.
    const ExpressionValue written = ExpressionValue::fromText(v, QStringLiteral("7"));
    EXPECT_EQ(written.symbol(), &symbol);
    EXPECT_EQ(symbol.stored, QStringLiteral("7"));
}

struct OperatorCase
{
    const char *name;
    // Computed while the row is built, outside any test body. An operation that throws belongs in
    // FailureCase.
    ExpressionValue result;
    // For integer arithmetic the kind follows the left operand, but a floating right operand turns
    // the result into Floating. Comparisons give Boolean, whereas && and || on integers give 1 or
    // 0 in the left operand's kind.
    ExpressionValue::Kind kind;
    const char *text;
    // Integer results keep the left operand's size, even beside a wider right one: two bytes times
    // eight bytes stays at 2. Booleans report 0.
    int size;
};

void PrintTo(const OperatorCase &c, std::ostream *os)
{
    *os << c.name;
}

class ValueOperator : public ::testing::TestWithParam<OperatorCase> {};

TEST_P(ValueOperator, LeftOperandDecides)
{
    const OperatorCase &c = GetParam();
    EXPECT_EQ(c.result.kind(), c.kind);
    EXPECT_EQ(c.result.toText(), QString::fromLatin1(c.text));
    EXPECT_EQ(c.result.size(), c.size);
}

// Shared by the operator table and by a row of the failure table, so they must be declared ahead
// of both.
const ExpressionvalueV kTrue = ExpressionvalueV::fromBool(true);
const ExpressionvalueV kFalse = ExpressionvalueV::fromBool(false);

// A boolean left operand uses only the low byte of an integer on the right, so true & 256 is
// false. Unsigned 0 - 1 in one byte wraps to 255. The lowest qint64 divided by -1 would be 2^63,
// which does not fit and is undefined in plain C++; the operator must yield the lowest value
// again, and 0 for the remainder. Remainders take the sign of the dividend: -7 % 2 is -1. Unlike
// addition, a comparison does not promote the left integer to floating, so 1 < 1.5 gives false.
INSTANTIATE_TEST_SUITE_P(
        Table, ValueOperator,
        ::testing::Values(
                OperatorCase{"bool_plus", kTrue + kFalse, ExpressionvalueV::Boolean, "true", 0},
                OperatorCase{"bool_minus", kTrue - kTrue, ExpressionvalueV::Boolean, "false", 0},
                OperatorCase{"bool_and_takes_first_byte", kTrue & ExpressionvalueV::fromSigned(256, 8), ExpressionvalueV::Boolean, "false", 0},
                OperatorCase{"bool_xor", kTrue ^ kFalse, ExpressionvalueV::Boolean, "true", 0},
                OperatorCase{"unsigned_wraps", ExpressionvalueV::fromUnsigned(0, 1) - ExpressionvalueV::fromSigned(1, 8), ExpressionvalueV::Unsigned, "255", 1},
                OperatorCase{"signed_keeps_left_size", ExpressionvalueV::fromSigned(3, 2) * ExpressionvalueV::fromUnsigned(5, 8), ExpressionvalueV::Signed, "15", 2},
                OperatorCase{"int_plus_double", ExpressionvalueV::fromSigned(1, 8) + ExpressionvalueV::fromDouble(2.5, 8), ExpressionvalueV::Floating, "3.5", 8},
                OperatorCase{"double_plus_int", ExpressionvalueV::fromDouble(2.5, 8) + ExpressionvalueV::fromSigned(1, 8), ExpressionvalueV::Floating, "3.5", 8},
                OperatorCase{"divide_by_half", ExpressionvalueV::fromSigned(7, 8) / ExpressionvalueV::fromDouble(0.5, 8), ExpressionvalueV::Floating, "14", 8},
                OperatorCase{"min_divided_by_minus_one", ExpressionvalueV::fromSigned(std::numeric_limits<qint64>::min(), 8) / ExpressionvalueV::fromSigned(-1, 8), ExpressionvalueV::Signed, "-9223372036854775808", 8},
                OperatorCase{"min_modulo_minus_one", ExpressionvalueV::fromSigned(std::numeric_limits<qint64>::min(), 8) % ExpressionvalueV::fromSigned(-1, 8), ExpressionvalueV::Signed, "0", 8},
                OperatorCase{"signed_remainder_sign", ExpressionvalueV::fromSigned(-7, 8) % ExpressionvalueV::fromSigned(2, 8), ExpressionvalueV::Signed, "-1", 8},
                OperatorCase{"unsigned_remainder", ExpressionvalueV::fromUnsigned(~quint64(0), 8) % ExpressionvalueV::fromSigned(10, 8), ExpressionvalueV::Unsigned, "5", 8},
                OperatorCase{"signed_logical_and", ExpressionvalueV::fromSigned(2, 4) && ExpressionvalueV::fromSigned(3, 8), ExpressionvalueV::Signed, "1", 4},
                OperatorCase{"unsigned_logical_or", ExpressionvalueV::fromUnsigned(0, 2) || ExpressionvalueV::fromSigned(0, 8), ExpressionvalueV::Unsigned, "0", 2},
                OperatorCase{"int_less_than_double", ExpressionvalueV::fromSigned(1, 8) < ExpressionvalueV::fromDouble(1.5, 8), ExpressionvalueV::Boolean, "false", 0},
                OperatorCase{"unsigned_compare", ExpressionvalueV::fromUnsigned(~quint64(0), 8) > ExpressionvalueV::fromSigned(1, 8), ExpressionvalueV::Boolean, "true", 0},
                OperatorCase{"signed_compare", ExpressionvalueV::fromSigned(-1, 8) < ExpressionvalueV::fromSigned(1, 8), ExpressionvalueV::Boolean, "true", 0},
                OperatorCase{"texts_equal", ExpressionvalueV::fromString(QStringLiteral("ab")) == ExpressionvalueV::fromString(QStringLiteral("ab")), ExpressionvalueV::Boolean, "true", 0},
                OperatorCase{"text_ordering", ExpressionvalueV::fromString(QStringLiteral("abb")) < ExpressionvalueV::fromString(QStringLiteral("abc")), ExpressionvalueV::Boolean, "true", 0}),
        [](const auto &info) { return std::string(info.param.name); });

struct FailureCase
{
    const char *name;
    // Deferred so that the exception is raised inside the test's try block. Stored as a finished
    // value, it would be thrown while gtest builds the table.
    std::function<ExpressionValue()> operation;
    const char *message;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class ValueFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ValueFailure, RaisesParserException)
{
    const FailureCase &c = GetParam();
    try {
        c.operation();
        // FAIL records the failure and returns without throwing a ParserException, so the handler
        // below does not see it.
        FAIL() << "no exception";
    } catch (const ParserException &e) {
        EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
    }
}

// Division refuses a zero divisor even for a floating left operand, where plain C++ would give
// infinity. true / 256 fails too, since the low byte of 256 is 0. Operators that a kind lacks,
// such as % and & on floating values or arithmetic on text, share one message, and comparisons
// have their own. Even == is refused when the left operand is floating, so code that needs
// equality for any kind has to use sameValue.
INSTANTIATE_TEST_SUITE_P(
        Table, ValueFailure,
        ::testing::Values(
                FailureCase{"divide_by_zero", [] { return ExpressionvalueV::fromSigned(7, 8) / ExpressionvalueV::fromSigned(0, 8); }, "divide by zero"},
                FailureCase{"modulo_by_zero", [] { return ExpressionvalueV::fromSigned(7, 8) % ExpressionvalueV::fromSigned(0, 8); }, "divide by zero"},
                FailureCase{"unsigned_modulo_by_zero", [] { return ExpressionvalueV::fromUnsigned(7, 8) % ExpressionvalueV::fromUnsigned(0, 8); }, "divide by zero"},
                FailureCase{"bool_divide_by_zero_byte", [] { return kTrue / ExpressionvalueV::fromSigned(256, 8); }, "divide by zero"},
                FailureCase{"double_divided_by_int_zero", [] { return ExpressionvalueV::fromDouble(7, 8) / ExpressionvalueV::fromSigned(0, 8); }, "divide by zero"},
                FailureCase{"divide_by_text", [] { return ExpressionvalueV::fromSigned(7, 8) / ExpressionvalueV::fromString(QStringLiteral("x")); }, "unsupported binary numeric operation"},
                FailureCase{"text_plus", [] { return ExpressionvalueV::fromString(QStringLiteral("x")) + ExpressionvalueV::fromSigned(1, 8); }, "unsupported binary numeric operation"},
                FailureCase{"double_modulo", [] { return ExpressionvalueV::fromDouble(7, 8) % ExpressionvalueV::fromSigned(2, 8); }, "unsupported binary numeric operation"},
                FailureCase{"double_and", [] { return ExpressionvalueV::fromDouble(7, 8) & ExpressionvalueV::fromSigned(2, 8); }, "unsupported binary numeric operation"},
                FailureCase{"none_or", [] { return ExpressionvalueV() || ExpressionvalueV::fromSigned(2, 8); }, "unsupported binary numeric operation"},
                FailureCase{"double_equal", [] { return ExpressionvalueV::fromDouble(1, 8) == ExpressionvalueV::fromDouble(1, 8); }, "unsupported comparison operation"},
                FailureCase{"none_less", [] { return ExpressionvalueV() < ExpressionvalueV::fromDouble(1, 8); }, "unsupported comparison operation"}),
        [](const auto &info) { return std::string(info.param.name); });

} // namespace

namespace {

// A pair for sameValue, which returns a plain bool and, unlike operator==, also answers for
// floating values and for values without content.
struct SameValueCase
{
    const char *name;
    ExpressionValue a;
    ExpressionValue b;
    bool same;
};

void PrintTo(const SameValueCase &row, std::ostream *os)
{
    *os << row.name;
}

// The fixture has no state; it only ties the row type to the test body and the table, which name
// it outside the unnamed namespace.
class SameValue : public ::testing::TestWithParam<SameValueCase>
{
};

const double notANumber = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Both orders are checked because the answer must be symmetric, whereas the operators above let
// the left operand decide.
TEST_P(SameValue, ComparesAsADisplayWould)
{
    EXPECT_EQ(ExpressionValue::sameValue(GetParam().a, GetParam().b), GetParam().same);
    EXPECT_EQ(ExpressionValue::sameValue(GetParam().b, GetParam().a), GetParam().same);
}

// Kind, size and content must all agree: 7 in four bytes differs from 7 in two bytes and from an
// unsigned 7. 0.5 is exact in both floating sizes, so the last row fails on size alone and not on
// rounding. Two values without content count as the same, but NaN differs even from itself, so a
// caller that looks for changes sees one each time.
INSTANTIATE_TEST_SUITE_P(
    ExpressionValue, SameValue,
    ::testing::Values(
        SameValueCase{"equalInts", ExpressionValue::fromSigned(7, 4), ExpressionValue::fromSigned(7, 4), true},
        SameValueCase{"otherSize", ExpressionValue::fromSigned(7, 4), ExpressionValue::fromSigned(7, 2), false},
        SameValueCase{"otherKind", ExpressionValue::fromSigned(7, 4), ExpressionValue::fromUnsigned(7, 4), false},
        SameValueCase{"differentInts", ExpressionValue::fromUnsigned(1, 4), ExpressionValue::fromUnsigned(2, 4), false},
        SameValueCase{"booleans", ExpressionValue::fromBool(true), ExpressionValue::fromBool(true), true},
        SameValueCase{"texts", ExpressionValue::fromString("a"), ExpressionValue::fromString("b"), false},
        SameValueCase{"noValues", ExpressionValue(), ExpressionValue(), true},
        SameValueCase{"doubles", ExpressionValue::fromDouble(0.5, 8), ExpressionValue::fromDouble(0.5, 8), true},
        SameValueCase{"nanNeverEqual", ExpressionValue::fromDouble(notANumber, 8), ExpressionValue::fromDouble(notANumber, 8), false},
        SameValueCase{"otherDoubleSize", ExpressionValue::fromDouble(0.5, 8), ExpressionValue::fromDouble(0.5, 4), false}),
    [](const auto &info) { return std::string(info.param.name); });
