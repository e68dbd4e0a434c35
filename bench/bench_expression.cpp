// Parse-and-evaluate speed of the expression parser on a typical watch
// expression, and the cost of making a parser (the XML preprocessor makes one
// per expression it evaluates).
#include "foundation/expression/expressionsymbol.h"
#include "foundation/expression/simpleexpressionparser.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

void BM_LiteralExpression(benchmark::State &state)
{
    SimpleExpressionParser parser;
    const QString text = QStringLiteral("(0x1000 + 4 * 12) & ~0xf | (1 << 3)");
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.parseAndEvaluate(text));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiteralExpression);

class WatchSymbol : public ExpressionSymbol
{
public:
    explicit WatchSymbol(qint64 value) : m_value(value) {}
    QString text(int) const override { return QStringLiteral("sym"); }
    ExpressionValue value() override { return ExpressionValue::fromSigned(m_value, 4); }
    void setFromText(const QString &) override {}

private:
    qint64 m_value;
};

// A debugger's parser in miniature: member and element hooks answer from
// fixed symbols, so the figure is the parser's own cost.
class WatchParser : public SimpleExpressionParser
{
public:
    ExpressionSymbol *lookupSymbol(const QString &) override { return &m_struct; }
    ExpressionValue member(ExpressionSymbol *, const QString &) override
    {
        return ExpressionValue::fromSymbol(&m_array);
    }
    ExpressionValue element(ExpressionSymbol *, qint64 index) override
    {
        m_element = WatchSymbol(index * 10);
        return ExpressionValue::fromSymbol(&m_element);
    }
    ExpressionValue valueOf(ExpressionSymbol *symbol) override { return symbol->value(); }

private:
    WatchSymbol m_struct { 0 };
    WatchSymbol m_array { 0 };
    WatchSymbol m_element { 0 };
};

void BM_WatchExpression(benchmark::State &state)
{
    WatchParser parser;
    const QString text = QStringLiteral("config.samples[3] * 2 + (config.samples[4] >> 1) == 85");
    for (auto _ : state)
        benchmark::DoNotOptimize(parser.parseAndEvaluate(text));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WatchExpression);

void BM_PreprocessorCondition(benchmark::State &state)
{
    const QString text = QStringLiteral("(5 >= 4) && (2 < 3)");
    for (auto _ : state) {
        SimpleExpressionParser parser;
        bool ok = false;
        benchmark::DoNotOptimize(ExpressionParser::evaluateBooleanExpression(parser, text, &ok));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PreprocessorCondition);

} // namespace

#include "corebenchmarkmain.h"
