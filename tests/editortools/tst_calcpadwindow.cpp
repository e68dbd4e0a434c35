/*
 * Types commands into the calculator's console and checks the resulting stack, the last message
 * and the display. A line runs word by word, but a failing word undoes what the whole line did,
 * and earlier lines keep their effect. The buttons run the same commands and follow the same rule.
 * The stack holds raw 64-bit values with the top first, so floating results are compared by their
 * bit patterns.
 */
#include "editortools/calcpadwindow.h"

#include "common/qtprinters.h"

#include <QTest>

#include <bit>
#include <gtest/gtest.h>

namespace {

struct LineCase
{
    const char *name;
    QStringList lines;
    // The stack from the top down.
    QList<quint64> stack;
    // The last line of the console before the prompt, or empty.
    QString error;
};

class CalcpadLineTest : public ::testing::TestWithParam<LineCase>
{
};

// Searches upwards from the bottom, passing over empty lines and lines that start with the prompt.
// It returns an empty string when no message was ever printed, and a message from an earlier line
// is still found after later lines succeed.
QString lastError(const ConsoleWidget *console)
{
    for (int line = console->lineCount() - 1; line >= 0; --line) {
        const QString text = console->lineText(line);
        if (!text.isEmpty() && !text.startsWith(QLatin1String("> ")))
            return text;
    }
    return QString();
}

// Types the line into the console and presses Return.
void enter(CalcpadWindow &window, const QString &line)
{
    QTest::keyClicks(window.console(), line);
    QTest::keyClick(window.console(), Qt::Key_Return);
}

// Gives the pattern that a double leaves on the stack, so that expected values can be written as
// numbers.
quint64 bits(double value) { return std::bit_cast<quint64>(value); }

} // namespace

TEST_P(CalcpadLineTest, RunsTheLineOrUndoesItWhole)
{
    CalcpadWindow window;
    for (const QString &line : GetParam().lines)
        enter(window, line);
    EXPECT_EQ(window.state().stack, GetParam().stack);
    EXPECT_EQ(lastError(window.console()), GetParam().error);
    // The display shows what the calculator holds.
    EXPECT_EQ(window.display()->state, window.state());
}

// In "9 0 / 1" both numbers are pushed before the division fails, and the undo leaves just the 4
// from the line before. After "ff abc ac 1 2 x" only 1 and 2 remain, with 1 on top: ac empties the
// stack although it is also valid hex, and x swaps the last two. In the tax case =tax takes 0.2 as
// the rate, so 100 becomes 120, 120 goes back to 100, and tax alone gives 20.
INSTANTIATE_TEST_SUITE_P(
        Lines, CalcpadLineTest,
        ::testing::Values(
                LineCase{ "decimal_mod", { "10 3 mod" }, { 1 }, {} },
                LineCase{ "dup_multiply", { "5 dup *" }, { 25 }, {} },
                LineCase{ "division_by_zero_undoes_line", { "4", "9 0 / 1" }, { 4 }, "Division by zero" },
                LineCase{ "mod_by_zero_undoes_line", { "7 0 mod" }, {}, "Division by zero" },
                LineCase{ "not_enough_inputs", { "2", "+" }, { 2 }, "Not enough inputs" },
                LineCase{ "hex_prefixes", { ":hex $10 0x20 +" }, { 0x30 }, {} },
                LineCase{ "hex_words", { ":hex ff abc ac 1 2 x" }, { 1, 2 }, {} },
                LineCase{ "binary_xor", { ":bin 110 11 xor" }, { 5 }, {} },
                LineCase{ "binary_rejects_two", { ":bin 12" }, {}, "Bad command '12'" },
                LineCase{ "prefixed_bases", { "%101 #12" }, { 12, 5 }, {} },
                LineCase{ "lone_dollar", { ":hex $" }, {}, "Bad command '$'" },
                LineCase{ "no_minus_sign", { "-5" }, {}, "Bad command '-5'" },
                LineCase{ "bad_hex", { "$zz" }, {}, "Bad hex '$zz'" },
                LineCase{ "negate_integer", { "5 neg" }, { quint64(-5) }, {} },
                LineCase{ "float_cube_single", { ":flt :32 2 ^3" }, { 0x41000000 }, {} },
                LineCase{ "float_negate", { ":flt :64 2.5 neg" }, { bits(-2.5) }, {} },
                LineCase{ "float_fmod", { ":flt :64 7 2 mod" }, { bits(1.0) }, {} },
                LineCase{ "float_divide_by_zero", { ":flt :64 1 0 /" }, { bits(HUGE_VAL) }, {} },
                LineCase{ "float_width_16", { ":flt :16 1" }, {}, "Bad command '1'" },
                LineCase{ "decimal_point_in_integer_mode", { "1.5" }, { bits(1.5) }, {} },
                LineCase{ "decimal_point_at_width_8", { ":8 1.5" }, {}, "Bad command '1.5'" },
                LineCase{ "pi_at_16", { ":16 pi" }, {}, "Bad width for floating constant" },
                LineCase{ "sin_at_8", { "1 :8 sin" }, {}, "Bad width for floating operation" },
                LineCase{ "tax", { ":flt :64 0.2 =tax 100 +tax 120 -tax 100 tax" }, { bits(20), bits(100), bits(120) }, {} },
                LineCase{ "drop_on_empty", { "drop" }, {}, {} },
                LineCase{ "dup_on_empty", { "dup" }, {}, "Not enough inputs" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(CalcpadWindow, FailingButtonLeavesTheStackAsItWas)
{
    CalcpadWindow window;
    enter(window, "7 0");
    CalcpadButton *mod = nullptr;
    for (CalcpadButton *button : window.buttons()) {
        if (button->command == "mod")
            mod = button;
    }
    ASSERT_NE(mod, nullptr);
    mod->click();
    // The failed mod has put both of its inputs back, with 0 still on top.
    EXPECT_EQ(window.state().stack, (QList<quint64>{ 0, 7 }));
    EXPECT_EQ(lastError(window.console()), "Division by zero");

    // Drops the 0 and pushes 2, so the same button now computes 7 mod 2, which is 1.
    enter(window, "drop 2");
    mod->click();
    EXPECT_EQ(window.state().stack, (QList<quint64>{ 1 }));
}

TEST(CalcpadState, DisplayShowsTheStackInTheModeAndWidth)
{
    CalcpadState state;
    state.stack = { quint64(-1), 0x30 };
    // The texts run the other way from the stack: the top value, -1, is listed last.
    EXPECT_EQ(state.stackTexts(), QStringList({ "48", "-1" }));
    state.mode = CalcpadState::Hexadecimal;
    state.width = 16;
    // The width cuts the value only for display: -1 at 16 bits reads 0xFFFF, while the stored 64
    // bits stay as they are.
    EXPECT_EQ(state.stackTexts(), QStringList({ "0x30", "0xFFFF" }));
    state.mode = CalcpadState::Binary;
    state.width = 8;
    EXPECT_EQ(state.stackTexts(), QStringList({ "%110000", "%11111111" }));
    state.mode = CalcpadState::Floating;
    state.width = 32;
    state.stack = { 0x41000000 };
    // At width 32 the low bits are read as a single-precision number, and 0x41000000 is 8.
    EXPECT_EQ(state.stackTexts(), QStringList({ "8" }));
    EXPECT_EQ(state.modeText(), "FLT 32");
}
