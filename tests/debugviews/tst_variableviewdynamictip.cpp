/*
 * Pins the text that the variable tip builds for a value and the switches that decide which
 * formats it lists. The tests that depend on options first create a DebugHostWindow and write
 * option texts into its settings; the static functions of VariableViewDynamicTip are not handed
 * that host, yet their results follow it. Expected rows are put together with tipRow itself, and
 * the last test alone spells out the table markup.
 */
#include "debughostwindow.h"

#include "debugviews/variableviewdynamictip.h"
#include "settings/environmentpropertyvalue.h"

#include "common/qtprinters.h"

#include <gtest/gtest.h>

TEST(VariableViewDynamicTip, ListsTheSwitchedOnFormatsInOrder)
{
    DebugHostWindow host;
    // Switched on in the opposite order to the expected rows, so the row order cannot come from
    // the order of setting.
    setOptionText(host.settings.debuggerTipHexadecimal, "Yes");
    setOptionText(host.settings.debuggerTipDecimal, "Yes");
    EXPECT_EQ(VariableViewDynamicTip::formatsTable(ExpressionValue::fromUnsigned(255, 1)),
              VariableViewDynamicTip::tipRow("Decimal:&nbsp;", "255")
                      + VariableViewDynamicTip::tipRow("Hexadecimal:&nbsp;", "0xff"));
}

TEST(VariableViewDynamicTip, OnlyDecimalUsesTheFloatFormat)
{
    DebugHostWindow host;
    setOptionText(host.settings.debuggerTipDecimal, "Yes");
    setOptionText(host.settings.debuggerTipUnsigned, "Yes");
    setOptionText(host.settings.debuggerFloatFormat, "%.2f");
    // The format "%.2f" turns 1.5 into 1.50 in the Decimal row, while the Unsigned row keeps the
    // plain 1.5.
    EXPECT_EQ(VariableViewDynamicTip::formatsTable(ExpressionValue::fromDouble(1.5, 8)),
              VariableViewDynamicTip::tipRow("Decimal:&nbsp;", "1.50")
                      + VariableViewDynamicTip::tipRow("Unsigned:&nbsp;", "1.5"));
}

TEST(VariableViewDynamicTip, AStringIsItsTextAlone)
{
    DebugHostWindow host;
    setOptionText(host.settings.debuggerTipDecimal, "Yes");
    EXPECT_EQ(VariableViewDynamicTip::formatsTable(ExpressionValue::fromString("hello")), "hello");
}

namespace {

struct SwitchRow
{
    // Becomes the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char *name;
    const char *text;
    bool on;
};

class ShowsExtraFormats : public testing::TestWithParam<SwitchRow>
{
};

} // namespace

TEST_P(ShowsExtraFormats, ReadsASwitchLikeAPropertyFlag)
{
    DebugHostWindow host;
    EXPECT_FALSE(VariableViewDynamicTip::showsExtraFormats()) << "all six are off by default";
    setOptionText(host.settings.debuggerTipOctal, GetParam().text);
    EXPECT_EQ(VariableViewDynamicTip::showsExtraFormats(), GetParam().on);
}

// Case does not matter for yes and true, but the word "on" counts as off.
INSTANTIATE_TEST_SUITE_P(
        Texts, ShowsExtraFormats,
        testing::Values(SwitchRow { "SecondChoice", "Yes", true }, SwitchRow { "FirstChoice", "No", false },
                        SwitchRow { "LowerYes", "yes", true }, SwitchRow { "One", "1", true },
                        SwitchRow { "True", "TRUE", true }, SwitchRow { "Other", "on", false }),
        [](const testing::TestParamInfo<SwitchRow> &info) { return info.param.name; });

TEST(VariableViewDynamicTip, TipLayout)
{
    EXPECT_EQ(VariableViewDynamicTip::tip("x", VariableViewDynamicTip::tipRow("a", "b")),
              "<center><b>&nbsp;&nbsp;&nbsp;<u>x</u>&nbsp;&nbsp;&nbsp;</b></center><p><table "
              "border=\"0\" cellpadding=\"0\" cellspacing=\"0\"><tr><td align=\"right\"><b>a</b></td>"
              "<td>b</td></tr></table></p><p></p>");
}
