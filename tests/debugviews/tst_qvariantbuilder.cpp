/*
 * Checks how a stream of reported values becomes one nested QVariant: structures turn into maps
 * keyed by member name, arrays into lists, and scalars into 64-bit integers, doubles, booleans or
 * strings. The table calls the builder by hand, passing the handle from each begin call to its
 * matching end call, innermost first. The last test lets the simulated debugger make the reports
 * for real target expressions instead.
 */
#include "debughostwindow.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/qvariantbuilder.h"
#include "foundation/debugger/evaluationcontext.h"

#include <QVariantList>
#include <QVariantMap>

#include "common/qtprinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Aggregates have no value of their own, so this empty one is passed for them. At namespace scope
// the captureless lambdas below can use it.
ExpressionValue none;

// The report function plays the evaluator's part: it makes the builder calls whose combined result
// must equal the expected value.
struct VariantRow
{
    const char *name;
    std::function<void(QVariantBuilder &)> report;
    QVariant expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the name; without it a failing row
// would be shown as raw bytes.
void PrintTo(const VariantRow &row, std::ostream *os)
{
    *os << row.name;
}

class VariantRows : public testing::TestWithParam<VariantRow>
{
};

QVariantMap mapOf(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    QVariantMap map;
    for (const auto &[key, value] : entries)
        map.insert(key, value);
    return map;
}

} // namespace

TEST_P(VariantRows, BuildsTheNestedValue)
{
    QVariantBuilder builder;
    GetParam().report(builder);
    const QVariant result = builder.result();
    EXPECT_EQ(result, GetParam().expected);
    // QVariant equality can hold between different numeric types, so a plain int 7 would pass the
    // check above in place of a qint64. The type id pins the outer type.
    EXPECT_EQ(result.typeId(), GetParam().expected.typeId());
}

INSTANTIATE_TEST_SUITE_P(
    QVariantBuilder, VariantRows,
    testing::Values(
        VariantRow { "signedScalar",
                     [](QVariantBuilder &b) {
                         b.addPrimitive("n", "n", ExpressionValue::fromSigned(7, 4), "int", "");
                     },
                     QVariant(qint64(7)) },
        VariantRow { "unsignedMaskedToItsSize",
                     [](QVariantBuilder &b) {
                         // One byte keeps the low 8 bits: 0x1ff becomes 0xff, widened to quint64.
                         b.addPrimitive("u", "u", ExpressionValue::fromUnsigned(0x1ff, 1), "unsigned char", "");
                     },
                     QVariant(quint64(0xff)) },
        VariantRow { "nestedStruct",
                     [](QVariantBuilder &b) {
                         void *outer = b.beginStruct("s", "s", none, "S", "", 12);
                         b.addPrimitive("id", "s.id", ExpressionValue::fromSigned(7, 4), "int", "");
                         void *inner = b.beginStruct("inner", "s.inner", none, "I", "", 8);
                         b.addPrimitive("v", "s.inner.v", ExpressionValue::fromDouble(2.5, 8), "double", "");
                         b.endStruct(inner);
                         b.endStruct(outer);
                     },
                     QVariant(mapOf({ { "id", qint64(7) }, { "inner", mapOf({ { "v", 2.5 } }) } })) },
        VariantRow { "arrayOfStructs",
                     [](QVariantBuilder &b) {
                         void *array = b.beginArray("a", "a", none, "P[2]", "", 16);
                         // Elements are reported under names such as [0], but the list keeps only
                         // their order. The booleans make the two elements differ in both members.
                         for (int i = 0; i < 2; ++i) {
                             const QString index = QStringLiteral("[%1]").arg(i);
                             void *element = b.beginStruct(index, "a" + index, none, "P", "", 8);
                             b.addPrimitive("x", "a" + index + ".x", ExpressionValue::fromSigned(i, 4), "int", "");
                             b.addPrimitive("ok", "a" + index + ".ok", ExpressionValue::fromBool(i == 1), "bool", "");
                             b.endStruct(element);
                         }
                         b.endArray(array);
                     },
                     QVariant(QVariantList({ mapOf({ { "x", qint64(0) }, { "ok", false } }),
                                             mapOf({ { "x", qint64(1) }, { "ok", true } }) })) },
        VariantRow { "sameMemberNameKeepsTheSecond",
                     [](QVariantBuilder &b) {
                         void *s = b.beginStruct("s", "s", none, "S", "", 8);
                         b.addPrimitive("a", "s.a", ExpressionValue::fromSigned(1, 4), "int", "");
                         // The second report under the same key replaces the first, so the map
                         // ends with one entry, 2.
                         b.addPrimitive("a", "s.a", ExpressionValue::fromSigned(2, 4), "int", "");
                         b.endStruct(s);
                     },
                     QVariant(mapOf({ { "a", qint64(2) } })) },
        VariantRow { "aggregateThroughAddPrimitiveIsInvalid",
                     [](QVariantBuilder &b) {
                         // A symbol value stands for an aggregate and has no scalar form, so the
                         // builder yields an invalid variant.
                         b.addPrimitive("s", "s", ExpressionValue::fromSymbol(nullptr), "S", "");
                     },
                     QVariant() },
        VariantRow { "nothingReported", [](QVariantBuilder &) {}, QVariant() }),
    [](const testing::TestParamInfo<VariantRow> &info) { return std::string(info.param.name); });

TEST(QVariantBuilder, NestedMembersOfATargetStructureReachThePage)
{
    DebugHostWindow host;
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    SimDebugSession session(host, debugger);
    session.start();
    QVariantBuilder builder;
    EvaluationContext context;
    context.frame = host.selectedFrame();
    context.flag = false;
    // The debugger walks the structure and reports into the builder, so the checks below cover a
    // scalar, an array of structures and a nested structure in one pass.
    ASSERT_TRUE(debugger.evaluateInto(context, "packet", "packet", builder));
    const QVariantMap packet = builder.result().toMap();
    EXPECT_EQ(packet.value("id"), QVariant(qint64(7)));
    const QVariantList samples = packet.value("samples").toList();
    ASSERT_EQ(samples.size(), 2);
    EXPECT_EQ(samples.at(1).toMap().value("y"), QVariant(qint64(4)));
    EXPECT_EQ(packet.value("flags").toMap().value("mode"), QVariant(quint64(5)));

    // A fresh builder keeps the packet's result out of this one.
    QVariantBuilder text;
    ASSERT_TRUE(debugger.evaluateInto(context, "message", "message", text));
    EXPECT_EQ(text.result(), QVariant(QString("hello"))) << "a char pointer is read as a string";
}
