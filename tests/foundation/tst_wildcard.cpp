#include "foundation/wildcard.h"

#include <gtest/gtest.h>

namespace {

struct WildcardCase
{
    const char *name;
    const char *pattern;
    const char *text;
    bool matches;
};

class Wildcard : public ::testing::TestWithParam<WildcardCase>
{
};

TEST_P(Wildcard, Table)
{
    const auto &c = GetParam();
    const QRegularExpression rx = wildcardRegularExpression(QString::fromUtf8(c.pattern));
    EXPECT_TRUE(rx.isValid()) << rx.errorString().toStdString();
    EXPECT_EQ(wildcardMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.text)), c.matches);
}

INSTANTIATE_TEST_SUITE_P(Table, Wildcard,
    ::testing::Values(WildcardCase { "star_crosses_slash", "src/*.c", "src/lib/x.c", true },
        WildcardCase { "star_empty", "*.c", ".c", true },
        WildcardCase { "anchored_end", "*.c", "x.cpp", false },
        WildcardCase { "anchored_start", "x*", "ax", false },
        WildcardCase { "question_one", "a?c", "abc", true },
        WildcardCase { "question_not_none", "a?c", "ac", false },
        WildcardCase { "question_slash", "a?c", "a/c", true },
        WildcardCase { "class", "[ab]x", "bx", true },
        WildcardCase { "class_negated", "[!ab]x", "bx", false },
        WildcardCase { "class_range", "[0-9]", "7", true },
        WildcardCase { "unclosed_bracket", "a[b", "a[b", true },
        WildcardCase { "regex_chars_literal", "a+(b).$", "a+(b).$", true },
        WildcardCase { "dot_literal", "a.c", "abc", false },
        WildcardCase { "case_sensitive", "*.C", "x.c", false },
        WildcardCase { "newline_crossed", "a*b", "a\nb", true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Wildcard, CaseInsensitiveOnRequest)
{
    EXPECT_TRUE(wildcardMatch(QStringLiteral("*.C"), QStringLiteral("x.c"), Qt::CaseInsensitive));
}

} // namespace
