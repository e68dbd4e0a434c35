/*
 * Checks the scanner half of the compiler by pulling tokens from short sources and comparing them
 * with tables. Most tests wrap a source in a CompilerHarness and run the scan inside failureOf,
 * which hands a syntax error back as a value with message and line. The token, line and error
 * tables go through scanAll, which turns the token stream into one string. Later tests call the
 * compiler directly to check what tokens share: the number pool in the harness's code object, the
 * interned atoms and the one-token peek. The token names used in messages are checked without a
 * harness.
 */
#include "compilerharness.h"

#include <gtest/gtest.h>

using namespace scripttest;

namespace {

// Tokens as text: "id:name", "n:value", "s:'text'", other tokens by code.
QString scanAll(CompilerHarness &h, bool withLines = false)
{
    QStringList tokens;
    ESCompiler *c = h.compiler();
    // The limit ends the loop if the scanner never reports the end. It also cuts longer sources
    // short without a word, so scanAll suits only inputs of fewer than 10000 tokens.
    for (int guard = 0; guard < 10000; ++guard) {
        const int token = c->nextToken();
        // The end token is not written out, so an empty source gives an empty string.
        if (token == ESToken::End)
            break;
        QString text;
        if (token == ESToken::Identifier)
            text = QStringLiteral("id:") + c->tokenAtom()->text;
        else if (token == ESToken::Number)
            text = QStringLiteral("n:") + numberText(h.code()->numbers.at(size_t(c->tokenValue())));
        else if (token == ESToken::String)
            text = QStringLiteral("s:") + quoted(c->tokenAtom()->text);
        else
            text = QString::number(token);
        // The line is read after the token has been scanned, so a string that runs over an escaped
        // line break shows the line it ends on. The "^" marks a token with a line break before it.
        if (withLines)
            text += QStringLiteral("@%1%2").arg(c->line()).arg(c->newlineBefore() ? "^" : "");
        tokens << text;
    }
    return tokens.join(QLatin1Char(' '));
}

struct TokenCase
{
    const char *name;
    const char16_t *source;
    // Tokens separated by single blanks, in the form scanAll writes.
    const char *expected;
};

class Tokens : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(Tokens, ScanAsTable)
{
    const TokenCase &c = GetParam();
    CompilerHarness h(QString::fromUtf16(c.source));
    QString tokens;
    // The lambda fills tokens from outside, so the text survives when failureOf returns only the
    // error.
    const auto failure = h.failureOf([&] { tokens = scanAll(h); });
    // The message is read only when the assertion fails, which is when there is a failure to read.
    ASSERT_FALSE(failure) << failure->message.toStdString();
    EXPECT_EQ(tokens.toStdString(), c.expected);
}

// Single-character operators use their character code, so "(" is 40. A leading 0 starts an octal
// number that stops at the first character that does not fit: "08" gives 0 and 8, "01.5" gives 1
// and 0.5. An exponent letter without digits is swallowed, so "1ex" is 1 and x. An octal escape
// takes a third digit only while the value fits in 255: '\400' is the blank \40 followed by 0,
// whereas '\377' is a single character.
INSTANTIATE_TEST_SUITE_P(Table, Tokens,
    ::testing::Values(
        TokenCase { "unsigned_shift_assign", u"a>>>=b", "id:a 134 id:b" },
        TokenCase { "unsigned_shift", u"a>>>b", "id:a 150 id:b" },
        TokenCase { "strict_operators_scan", u"!== ===", "143 142" },
        TokenCase { "longest_match_first",
            u"! != !== = == === < <= << <<= > >= >> >>= >>> >>>= & &= && | |= || + += ++ - -= -- * *= / /= % %= ^ ^=",
            "33 145 143 61 144 142 60 146 148 132 62 147 149 133 150 134 38 129 141 124 130 140 43 135 "
            "151 45 136 152 42 137 47 138 37 139 94 131" },
        TokenCase { "single_characters", u"( ) , : ; ? [ ] { } ~", "40 41 44 58 59 63 91 93 123 125 126" },
        TokenCase { "no_blank_between", u"a+++b", "id:a 151 43 id:b" },
        TokenCase { "leading_dot_number", u".5", "n:0.5" },
        TokenCase { "member_dot", u"a.b", "id:a 46 id:b" },
        TokenCase { "trailing_dot", u"1.", "n:1" },
        TokenCase { "trailing_dot_then_member", u"1..a", "n:1 46 id:a" },
        TokenCase { "hex", u"0x1F", "n:31" },
        TokenCase { "hex_capital_x", u"0X10 0xff", "n:16 n:255" },
        TokenCase { "octal", u"017", "n:15" },
        TokenCase { "zero_then_identifier", u"0e1", "n:0 id:e1" },
        TokenCase { "octal_then_fraction", u"01.5", "n:1 n:0.5" },
        TokenCase { "hex_without_digits", u"0x", "n:nan" },
        TokenCase { "hex_without_digits_continues", u"0xg", "n:nan id:g" },
        TokenCase { "octal_stops_at_eight", u"08", "n:0 n:8" },
        TokenCase { "zero_fraction", u"0.25 0.", "n:0.25 n:0" },
        TokenCase { "exponent", u"1e3 2.5e-3 1E+2", "n:1000 n:0.0025000000000000001 n:100" },
        TokenCase { "exponent_letter_without_digits", u"1e", "n:1" },
        TokenCase { "exponent_sign_without_digits", u"1e+", "n:1" },
        TokenCase { "exponent_letter_swallowed", u"1ex", "n:1 id:x" },
        TokenCase { "fraction_then_exponent", u"1.e2", "n:100" },
        TokenCase { "overflow_is_infinity", u"1e999", "n:inf" },
        TokenCase { "underflow_is_zero", u"1e-999", "n:0" },
        TokenCase { "long_integer", u"12345678901234567890", "n:1.2345678901234567e+19" },
        TokenCase { "number_then_keyword", u"3in", "n:3 176" },
        TokenCase { "keywords",
            u"this typeof delete void while for break continue with return function var if else in "
            u"new case default switch true false null",
            "162 163 164 165 166 167 168 169 170 171 172 173 174 175 176 177 178 179 180 181 182 183" },
        TokenCase { "reserved_words",
            u"catch class const debugger do enum export extends finally import super throw try",
            "199 200 201 202 203 204 205 206 207 208 209 210 211" },
        TokenCase { "instanceof_is_an_identifier", u"instanceof", "id:instanceof" },
        TokenCase { "identifier_characters", u"$a _b c9 Z", "id:$a id:_b id:c9 id:Z" },
        TokenCase { "keyword_prefix_is_identifier", u"iff variable", "id:iff id:variable" },
        TokenCase { "string_escapes_hex_octal_unicode", u"'\\x41\\101\\u0041'", "s:'AAA'" },
        TokenCase { "octal_escape_third_digit_limit", u"'\\400'", "s:' 0'" },
        TokenCase { "octal_escape_three_digits", u"'\\377\\0'", "s:'\\xff\\x00'" },
        TokenCase { "octal_escape_then_eight", u"'\\18'", "s:'\\x018'" },
        TokenCase { "control_escapes", u"'\\b\\f\\n\\r\\t'", "s:'\\x08\\x0c\\x0a\\x0d\\x09'" },
        TokenCase { "quote_escapes", u"\"a\\\"b\\'c\\\\\"", "s:'a\"b'c\\'" },
        TokenCase { "other_escape_is_itself", u"'\\v\\q'", "s:'vq'" },
        TokenCase { "other_quote_inside", u"\"it's\" 'say \"hi\"'", "s:'it's' s:'say \"hi\"'" },
        TokenCase { "empty_strings", u"'' \"\"", "s:'' s:''" },
        TokenCase { "escaped_line_break_kept", u"'a\\\nb'", "s:'a\\x0ab'" },
        TokenCase { "escaped_cr_lf_kept", u"'a\\\r\nb'", "s:'a\\x0d\\x0ab'" },
        TokenCase { "line_comment", u"a // comment ; b\nc", "id:a id:c" },
        TokenCase { "line_comment_at_end", u"a // comment", "id:a" },
        TokenCase { "block_comment", u"a /* b */ c", "id:a id:c" },
        TokenCase { "unterminated_block_comment", u"a /* b", "id:a" },
        TokenCase { "division_not_comment", u"a / b /= c", "id:a 47 id:b 138 id:c" },
        TokenCase { "blanks", u"\t\v\f\x1a a", "id:a" },
        TokenCase { "empty", u"", "" }),
    [](const auto &info) { return std::string(info.param.name); });

struct LineCase
{
    const char *name;
    const char16_t *source;
    // Each entry is a token, "@" and its line, then "^" if a line break came before it.
    const char *expected;
};

class Lines : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(Lines, CountAndNewlineFlag)
{
    const LineCase &c = GetParam();
    CompilerHarness h(QString::fromUtf16(c.source));
    QString tokens;
    // The second argument adds the line and the line break flag to each token.
    const auto failure = h.failureOf([&] { tokens = scanAll(h, true); });
    ASSERT_FALSE(failure) << failure->message.toStdString();
    EXPECT_EQ(tokens.toStdString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Lines,
    ::testing::Values(
        LineCase { "line_feed", u"a\nb", "id:a@1 id:b@2^" },
        LineCase { "cr_lf_counts_once", u"a\r\nb", "id:a@1 id:b@2^" },
        LineCase { "lone_cr_sets_flag_only", u"a\rb", "id:a@1 id:b@1^" },
        LineCase { "block_comment_counts_without_flag", u"a /*\n\n*/ b", "id:a@1 id:b@3" },
        LineCase { "line_comment_leaves_line_feed", u"a // x\nb", "id:a@1 id:b@2^" },
        LineCase { "blank_lines", u"\n\n\na", "id:a@4^" },
        LineCase { "same_line_no_flag", u"a b", "id:a@1 id:b@1" },
        LineCase { "escaped_line_break_in_string", u"'a\\\r\nb' c", "s:'a\\x0d\\x0ab'@2 id:c@2" }),
    [](const auto &info) { return std::string(info.param.name); });

struct LexErrorCase
{
    const char *name;
    const char16_t *source;
    const char16_t *message;
    // The line the error reports, counted from 1.
    int line;
};

class LexErrors : public ::testing::TestWithParam<LexErrorCase>
{
};

TEST_P(LexErrors, RaiseSyntaxErrorWithLine)
{
    const LexErrorCase &c = GetParam();
    CompilerHarness h(QString::fromUtf16(c.source));
    // The text of the tokens before the error is dropped, since only the failure matters here.
    const auto failure = h.failureOf([&] { scanAll(h); });
    // The checks below read through failure, so the test has to end here if the scan succeeded.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, QString::fromUtf16(c.message));
    EXPECT_EQ(failure->line, c.line);
}

INSTANTIATE_TEST_SUITE_P(Table, LexErrors,
    ::testing::Values(
        LexErrorCase { "hash", u"a #", u"unknown character '#'", 1 },
        LexErrorCase { "backslash", u"\\", u"unknown character '\\'", 1 },
        LexErrorCase { "above_255", u"\u03c0", u"unknown character '\u03c0'", 1 },
        LexErrorCase { "latin1_letter", u"caf\u00e9", u"unknown character '\u00e9'", 1 },
        LexErrorCase { "regular_expression_char", u"@", u"unknown character '@'", 1 },
        LexErrorCase { "unterminated_string", u"'abc", u"end of file in string constant", 1 },
        LexErrorCase { "backslash_at_end", u"'abc\\", u"end of file in string constant", 1 },
        LexErrorCase { "raw_line_feed_in_string", u"'a\nb'", u"newline in string constant", 1 },
        LexErrorCase { "raw_cr_in_string", u"\"a\rb\"", u"newline in string constant", 1 },
        LexErrorCase { "short_hex_escape", u"'\\x4'", u"malformed hex escape sequence", 1 },
        LexErrorCase { "bad_unicode_escape", u"'\\u12G4'", u"malformed hex escape sequence", 1 },
        LexErrorCase { "hex_escape_at_end", u"'\\x", u"malformed hex escape sequence", 1 },
        LexErrorCase { "cr_lf_line_numbers", u"a\r\nb\r\n#", u"unknown character '#'", 3 },
        LexErrorCase { "block_comment_line_numbers", u"/*\n\n*/ #", u"unknown character '#'", 3 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LexErrors, NulCharacter)
{
    // Built from a QChar because fromUtf16, used for the table, stops at the first zero and would
    // lose the character under test.
    CompilerHarness h(QString(QStringLiteral("a ")) + QChar(0));
    const auto failure = h.failureOf([&] { scanAll(h); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, QStringLiteral("unknown character '") + QChar(0) + QLatin1Char('\''));
}

TEST(LexerNumberPool, EqualValuesShareOneEntry)
{
    CompilerHarness h(QStringLiteral("1 2 1 0 -0 0.0 0x1 017 15"));
    QList<int> indexes;
    const auto failure = h.failureOf([&] {
        // The token is assigned inside the condition, so the loop ends on the end token without
        // handling it.
        for (int token; (token = h.compiler()->nextToken()) != ESToken::End;) {
            if (token == ESToken::Number)
                indexes << h.compiler()->tokenValue();
        }
    });
    ASSERT_FALSE(failure);
    // "-0" is the operator then 0; 0x1 is 1 again; 017 and 15 share.
    EXPECT_EQ(indexes, (QList<int>{0, 1, 0, 2, 2, 2, 0, 3, 3}));
    // The pool keeps the order in which values first appeared, with one entry for each of the four
    // different values.
    EXPECT_EQ(h.code()->numbers, (std::vector<double>{1, 2, 0, 15}));
}

// "0x" without digits gives NaN, which compares unequal even to itself. A search by equality
// cannot find the first entry, so the second "0x" adds another and the pool holds two.
TEST(LexerNumberPool, NotANumberIsNeverFound)
{
    CompilerHarness h(QStringLiteral("0x 0x"));
    h.compiler()->nextToken();
    const int first = h.compiler()->tokenValue();
    h.compiler()->nextToken();
    EXPECT_NE(h.compiler()->tokenValue(), first);
    EXPECT_EQ(h.code()->numbers.size(), 2u);
}

TEST(LexerNumberPool, ValuesAddedByOthersAreFound)
{
    CompilerHarness h(QStringLiteral("7"));
    // The pool is filled behind the scanner's back. The 7 must be found at index 1, so the scanner
    // cannot rely only on a record of the values it added itself.
    h.code()->numbers = {3, 7};
    h.compiler()->nextToken();
    EXPECT_EQ(h.compiler()->tokenValue(), 1);
    EXPECT_EQ(h.code()->numbers.size(), 2u);
}

// An identifier and a string with the same text yield the same atom, the one internName returns,
// so names can be compared by pointer.
TEST(LexerAtoms, SameTextSameAtom)
{
    CompilerHarness h(QStringLiteral("abc 'abc'"));
    h.compiler()->nextToken();
    ESAtom *identifier = h.compiler()->tokenAtom();
    h.compiler()->nextToken();
    EXPECT_EQ(h.compiler()->tokenAtom(), identifier);
    // For identifiers the token's value is the atom's index, not a position in the number pool.
    EXPECT_EQ(h.compiler()->tokenValue(), identifier->index);
    EXPECT_EQ(identifier, internName(QStringLiteral("abc")));
}

TEST(LexerPeek, PeekedTokenIsReturnedOnce)
{
    CompilerHarness h(QStringLiteral("a b"));
    // The peek already makes the token's atom readable, before nextToken is called.
    EXPECT_EQ(h.compiler()->peekToken(), int(ESToken::Identifier));
    EXPECT_EQ(h.compiler()->tokenAtom()->text, QStringLiteral("a"));
    // This call returns the peeked a and has to use it up, or the next one would return a again
    // instead of b.
    EXPECT_EQ(h.compiler()->nextToken(), int(ESToken::Identifier));
    EXPECT_EQ(h.compiler()->nextToken(), int(ESToken::Identifier));
    EXPECT_EQ(h.compiler()->tokenAtom()->text, QStringLiteral("b"));
    EXPECT_EQ(h.compiler()->nextToken(), int(ESToken::End));
    // Asking again after the end keeps giving the end token.
    EXPECT_EQ(h.compiler()->nextToken(), int(ESToken::End));
}

TEST(LexerExpect, NamesBothTokens)
{
    CompilerHarness h(QStringLiteral("a"));
    // The wanted token appears as its own character, the one found by its kind and not by its
    // text, so the message does not mention a.
    const auto failure = h.failureOf([&] { h.compiler()->expect(';'); });
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, QStringLiteral("expected ; found an identifier"));
}

struct NameCase
{
    int code;
    const char *name;
};

class TokenNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(TokenNames, AsMessagesShowThem)
{
    EXPECT_EQ(ESCompiler::tokenName(GetParam().code).toStdString(), GetParam().name);
}

// The codes below 128 appear as their character. A code with no name of its own falls back to its
// number, as 158 gives "token<158>". That includes 181 to 183, which the scanner returns for true,
// false and null. Several codes may share a name: 152 and 187 both read "--".
INSTANTIATE_TEST_SUITE_P(Table, TokenNames,
    ::testing::Values(NameCase { ';', ";" }, NameCase { 128, "end of input" }, NameCase { 129, "&=" },
        NameCase { 134, ">>>=" }, NameCase { 142, "===" }, NameCase { 152, "--" },
        NameCase { 153, "a number" }, NameCase { 154, "0" }, NameCase { 157, "3" },
        NameCase { 158, "token<158>" }, NameCase { 159, "an identifier" }, NameCase { 160, "token<160>" },
        NameCase { 161, "a string" }, NameCase { 162, "this" }, NameCase { 180, "switch" },
        NameCase { 181, "token<181>" }, NameCase { 182, "token<182>" }, NameCase { 183, "token<183>" },
        NameCase { 184, "#line" }, NameCase { 185, "#col" }, NameCase { 186, "++" }, NameCase { 187, "--" },
        NameCase { 188, "-" }, NameCase { 189, "+" }, NameCase { 190, "call" }, NameCase { 191, "newcall" },
        NameCase { 192, "forin" }, NameCase { 193, "forvar" }, NameCase { 194, "forvarin" },
        NameCase { 195, "arrayinit" }, NameCase { 196, "objectinit" }, NameCase { 197, "token<197>" },
        NameCase { 198, "token<198>" }, NameCase { 199, "catch" }, NameCase { 203, "do" },
        NameCase { 211, "try" }, NameCase { 212, "try-catch" }, NameCase { 213, "try-finally" },
        NameCase { 214, "try-catch-finally" }, NameCase { 215, "token<215>" }));

TEST(LexerScale, LongTextsScanInOnePass)
{
    // A long string, a long identifier and many tokens: each is one pass over
    // the characters, so this finishes at once; a scanner that copied the
    // text per character would not.
    const QString longString = QLatin1Char('\'') + QString(200000, QLatin1Char('x'))
        + QStringLiteral("\\n") + QString(200000, QLatin1Char('y')) + QLatin1Char('\'');
    // One string, one identifier and 100000 numbers make the 100002 tokens expected below.
    CompilerHarness h(longString + QLatin1Char(' ') + QString(100000, QLatin1Char('z'))
                      + QStringLiteral(" 1").repeated(100000));
    int count = 0;
    const auto failure = h.failureOf([&] {
        // Counts directly instead of through scanAll, whose limit of 10000 tokens would end the
        // scan early.
        while (h.compiler()->nextToken() != ESToken::End)
            ++count;
    });
    ASSERT_FALSE(failure);
    EXPECT_EQ(count, 100002);
    // Every number is 1, so 100000 lookups must leave a single entry.
    EXPECT_EQ(h.code()->numbers.size(), 1u);
}

} // namespace
