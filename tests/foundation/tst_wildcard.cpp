/*
 * Checks the translation of file name wildcards into regular expressions and the matching built on
 * it. A pattern must cover the whole text, and case counts unless the caller passes
 * Qt::CaseInsensitive.
 */
#include "foundation/wildcard.h"

#include <gtest/gtest.h>

namespace {

struct WildcardWildcardCase
{
    const char *name;
    const char *pattern;
    const char *text;
    bool matches;
};

class Wildcard : public ::testing::TestWithParam<WildcardWildcardCase>
{
};

TEST_P(Wildcard, Table)
{
    const auto &c = GetParam();
    const QRegularExpression rx = wildcardRegularExpression(QString::fromUtf8(c.pattern));
    // Checked apart from the match, because an invalid expression matches nothing and would let a
    // row expecting false pass for the wrong reason.
    EXPECT_TRUE(rx.isValid()) << rx.errorString().toStdString();
    EXPECT_EQ(wildcardMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.matches);
}

// Neither * nor ? stops at a slash, and * crosses a newline too. A bracket without its end is
// plain text, so "a[b" matches itself; expression characters such as + and $ are literal as well.
INSTANTIATE_TEST_SUITE_P(Table, Wildcard,
    ::testing::Values(WildcardWildcardCase { "star_crosses_slash", "src/*.c", "src/lib/x.c", true },
        WildcardWildcardCase { "star_empty", "*.c", ".c", true },
        WildcardWildcardCase { "anchored_end", "*.c", "x.cpp", false },
        WildcardWildcardCase { "anchored_start", "x*", "ax", false },
        WildcardWildcardCase { "question_one", "a?c", "abc", true },
        WildcardWildcardCase { "question_not_none", "a?c", "ac", false },
        WildcardWildcardCase { "question_slash", "a?c", "a/c", true },
        WildcardWildcardCase { "class", "[ab]x", "bx", true },
        WildcardWildcardCase { "class_negated", "[!ab]x", "bx", false },
        WildcardWildcardCase { "class_range", "[0-9]", "7", true },
        WildcardWildcardCase { "unclosed_bracket", "a[b", "a[b", true },
        WildcardWildcardCase { "regex_chars_literal", "a+(b).$", "a+(b).$", true },
        WildcardWildcardCase { "dot_literal", "a.c", "abc", false },
        WildcardWildcardCase { "case_sensitive", "*.C", "x.c", false },
        WildcardWildcardCase { "newline_crossed", "a*b", "a\nb", true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Wildcard, CaseInsensitiveOnRequest)
{
    EXPECT_TRUE(wildcardMatch(QStringLiteral("*.C"), QStringLiteral("x.c"), Qt::CaseInsensitive));
}

} // namespace
