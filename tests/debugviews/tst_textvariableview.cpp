/*
 * Evaluates expressions with the simulated debugger into a TextVariableView and compares the one
 * string the view has built up, from cut arrays and collapsed structs to radix and character
 * strings. The table-driven test varies the constructor arguments row by row. The others check
 * which values the view hands back, what text survives an exception, and how entries are separated
 * when primitives are added without a debugger.
 */
#include "simdebugger.h"

#include "debugviews/textvariableview.h"
#include "foundation/debugger/evaluationcontext.h"
#include "foundation/parserexception.h"

#include "common/qtprinters.h"

#include <gtest/gtest.h>

namespace {

struct RenderRow
{
    const char *name;
    const char *expression;
    int radix;
    // Applies to each array on its own. With 2, the outer array of matrix ends in ",..." while its
    // inner pairs print in full; with 3, arr prints all of its elements and no dots.
    int elementLimit;
    bool showNames;
    bool charsAsStrings;
    // When false, a struct becomes "{...}" as a whole, so the nested members of packet leave no
    // trace either.
    bool expandAggregates;
    const char *text;
};

class TextVariableViewRenders : public testing::TestWithParam<RenderRow>
{
};

} // namespace

TEST_P(TextVariableViewRenders, TheWholeValueAsOneText)
{
    const RenderRow &row = GetParam();
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    // The bare booleans are positional and easy to swap. The third and last stay false here; the
    // last test sets both and gets a type before each name and a line per entry.
    TextVariableView view(row.radix, row.elementLimit, false, row.showNames, true, row.charsAsStrings,
                          "%g", row.expandAggregates, false, false);
    ASSERT_TRUE(debugger.evaluateInto({}, row.expression, row.expression, view));
    EXPECT_EQ(view.text(), row.text);
}

INSTANTIATE_TEST_SUITE_P(
        Values, TextVariableViewRenders,
        testing::Values(
                RenderRow { "StructWithCutArray", "pair", 10, 2, false, true, true, "{x=1, arr=[4, 5,...]}" },
                RenderRow { "OuterArrayKeepsItsCut", "matrix", 10, 2, false, true, true, "[[1, 2], [3, 4],...]" },
                RenderRow { "NothingCut", "arr", 10, 3, false, true, true, "[4, 5, 6]" },
                RenderRow { "Collapsed", "origin", 10, 16, false, true, false, "{...}" },
                RenderRow { "CollapsedHidesNested", "packet", 10, 16, false, true, false, "{...}" },
                RenderRow { "NamedScalar", "counter", 10, 16, true, true, true, "counter=42" },
                RenderRow { "Hexadecimal", "origin", 16, 16, false, true, true, "{x=0x00000001, y=0x00000002}" },
                RenderRow { "CharArrayAsString", "buf", 10, 16, false, true, true, "hello" },
                RenderRow { "CharPointerAsString", "message", 10, 16, false, true, true, "hello" },
                RenderRow { "CharPointerAsNumber", "message", 16, 16, false, false, true, "0x20000010" },
                RenderRow { "NestedStructsInArray", "packet.samples", 10, 16, false, true, true,
                            "[{x=1, y=2}, {x=3, y=4}]" }),
        [](const testing::TestParamInfo<RenderRow> &info) { return info.param.name; });

TEST(TextVariableView, GetValueHoldsOnlyATopLevelScalar)
{
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    TextVariableView scalar(10, 16, false, false, true, true, "%g", true, false, false);
    debugger.evaluateInto({}, "counter", "counter", scalar);
    ExpressionValue value;
    // A single scalar at the top level can be read back as a value, whereas a struct, though it
    // renders as text, yields false.
    ASSERT_TRUE(scalar.getValue(value));
    EXPECT_EQ(value.toSigned(), 42);

    TextVariableView structure(10, 16, false, false, true, true, "%g", true, false, false);
    debugger.evaluateInto({}, "origin", "origin", structure);
    EXPECT_FALSE(structure.getValue(value));
}

TEST(TextVariableView, KeepsWhatArrivedBeforeAFailure)
{
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    TextVariableView view(10, 16, false, false, true, true, "%g", true, false, false);
    // The exception leaves the evaluation halfway, after two members have reached the view. Their
    // text stays and the closing brace is absent, since nothing completes the struct.
    EXPECT_THROW(debugger.evaluateInto({}, "edge", "edge", view), ParserException);
    EXPECT_EQ(view.text(), "{a=11, b=12");
}

TEST(TextVariableView, TopLevelLinesSeparateEntries)
{
    TextVariableView view(10, 16, true, true, true, true, "%g", true, false, true);
    view.addPrimitive("a", "a", ExpressionValue::fromSigned(1, 4), "int", QString());
    view.addPrimitive("b", "b", ExpressionValue::fromSigned(2, 4), "int", QString());
    EXPECT_EQ(view.text(), "int a=1\nint b=2");
}
