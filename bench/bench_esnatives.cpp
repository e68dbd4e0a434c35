// The natives on the interpreter's hot paths, called through the C++ API as
// the machine calls them: Array push, element reads and pop, String charAt,
// indexOf and concat. Each grows with its range argument; a time per item
// that stays flat shows the natives are linear.
#include "script/escontext.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times script natives through callFunction, with each benchmark working in contexts of its own. A
// Context owns one ESContext and finds natives by owner and name. The string benchmarks build
// theirs before the timed loop, while the array benchmark builds a new one in every iteration.
struct Context
{
    Context() : cx(initializeContext(nullptr)) {}

    // Looks the owner up on the global object, then the native on its prototype, so "Array" and
    // "push" give Array.prototype.push. Math is the exception, since its functions sit on the
    // object itself. The owner and the name must both exist, as the last value's object is taken
    // without a type check.
    ESObject *function(const char *owner, const char *name)
    {
        ESValue o = cx->getProperty(cx->globalObject(), internName(QLatin1StringView(owner)));
        if (o.isObject() && qstrcmp(owner, "Math") != 0)
            o = cx->getProperty(o.object, atomPrototype);
        return cx->getProperty(o.object, internName(QLatin1StringView(name))).object;
    }

    std::unique_ptr<ESContext> cx;
};

void ArrayPushReadPop(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        // Setup and teardown of this context fall inside the timed region, spread over the n
        // items.
        Context c;
        ESObject *push = c.function("Array", "push");
        ESObject *pop = c.function("Array", "pop");
        ESObject *array = c.cx->newArray(0, nullptr);
        ESValue result;
        for (int i = 0; i < n; ++i) {
            const ESValue value = ESValue::fromNumber(i);
            c.cx->callFunction(push, array, 1, &value, &result);
        }
        double sum = 0;
        // Adding up the elements gives the reads a used result; for n = 1000 the sum is 499500.
        for (int i = 0; i < n; ++i)
            sum += c.cx->getProperty(array, elementName(quint32(i))).number;
        for (int i = 0; i < n; ++i)
            c.cx->callFunction(pop, array, 0, nullptr, &result);
        benchmark::DoNotOptimize(sum);
    }
    // One item is therefore a push, a read and a pop together.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(ArrayPushReadPop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void StringCharAtIndexOf(benchmark::State &state)
{
    const int n = int(state.range(0));
    Context c;
    ESObject *charAt = c.function("String", "charAt");
    ESObject *indexOf = c.function("String", "indexOf");
    QString text;
    for (int i = 0; i < n; ++i)
        text += QChar(u'a' + i % 26);
    ESObject *wrapper = c.cx->toObject(ESValue::fromAtom(internName(text)));
    // The text repeats the alphabet, so "xyz" first occurs at index 23 at every registered size.
    const ESValue needle = ESValue::fromAtom(internName(QStringLiteral("xyz")));
    for (auto _ : state) {
        ESValue result;
        for (int i = 0; i < n; ++i) {
            const ESValue position = ESValue::fromNumber(i);
            c.cx->callFunction(charAt, wrapper, 1, &position, &result);
        }
        const ESValue arguments[2] = {needle, ESValue::fromNumber(0)};
        c.cx->callFunction(indexOf, wrapper, 2, arguments, &result);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(StringCharAtIndexOf)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void StringConcat(benchmark::State &state)
{
    const int n = int(state.range(0));
    Context c;
    ESObject *concat = c.function("String", "concat");
    const ESValue piece = ESValue::fromAtom(internName(QStringLiteral("abcdefgh")));
    for (auto _ : state) {
        ESObject *wrapper = c.cx->toObject(ESValue::fromAtom(internName(QString())));
        ESValue result;
        // The result is not fed back: every call gets the same wrapper and piece, so the string
        // does not grow with i.
        for (int i = 0; i < n; ++i)
            c.cx->callFunction(concat, wrapper, 1, &piece, &result);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(StringConcat)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
