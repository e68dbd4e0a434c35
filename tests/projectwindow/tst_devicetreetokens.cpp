/*
 * Splits device tree text into tokens and compares the pieces with what is expected. A table of
 * texts goes through the static splitter as a whole. One more test reads tokens singly through an
 * object, where peek looks ahead, next consumes, and last tells where the consumed token began.
 */
#include "projectwindow/devicetreetokens.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct TokenRow
{
    const char *name;
    const char *text;
    QStringList tokens;
};

class DeviceTreeTokenizing : public ::testing::TestWithParam<TokenRow>
{
};

TEST_P(DeviceTreeTokenizing, SplitsTheText)
{
    QStringList texts;
    for (const DeviceTreeTokens::Token &token :
         DeviceTreeTokens::tokenizeDeviceTree(QString::fromUtf8(GetParam().text)))
        texts.append(token.text);
    EXPECT_EQ(texts, GetParam().tokens);
}

// Quoted text stays one token with its quotes, and a quote that never closes ends the scan: a
// "open b c yields just a, so b and c are dropped too.
INSTANTIATE_TEST_SUITE_P(
    Texts, DeviceTreeTokenizing,
    ::testing::Values(
        TokenRow { "NumberInBrackets", "clock-frequency = <48000000>;",
                   { "clock-frequency", "=", "<", "48000000", ">", ";" } },
        TokenRow { "TwoCells", "reg = <0x40000000 0x1000>;", { "reg", "=", "<", "0x40000000", "0x1000", ">", ";" } },
        TokenRow { "QuotedKeepsCommaAndQuotes", "label = \"x, y\";", { "label", "=", "\"x, y\"", ";" } },
        TokenRow { "UnitAddress", "i2c@40005400", { "i2c", "@", "40005400" } },
        TokenRow { "HashName", "#size-cells", { "#size-cells" } },
        TokenRow { "FinalWord", "a = b", { "a", "=", "b" } },
        TokenRow { "UnclosedQuoteEndsTheScan", "a \"open b c", { "a" } },
        TokenRow { "Reference", "<&gpio 3>", { "<", "&", "gpio", "3", ">" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DeviceTreeTokens, ReadsInOrderThenEmpty)
{
    DeviceTreeTokens tokens(QStringLiteral("a { b"));
    EXPECT_EQ(tokens.peek(), "a");
    EXPECT_EQ(tokens.next(), "a");
    EXPECT_EQ(tokens.next(), "{");
    // The start counts characters from the beginning of the text: in "a { b" the brace is at 2.
    EXPECT_EQ(tokens.last().start, 2);
    EXPECT_EQ(tokens.next(), "b");
    EXPECT_TRUE(tokens.atEnd());
    EXPECT_EQ(tokens.next(), "");
}

} // namespace
