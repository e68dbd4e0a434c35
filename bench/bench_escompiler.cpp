// The script compiler's front half: scanning and parsing a generated script
// of realistic statements at three sizes, so that the time per byte can be
// read off and compared between sizes (it must stay flat: both stages are
// linear in the text).
#include "script/esatom.h"
#include "script/escode.h"
#include "script/escompiler.h"
#include "script/escontext.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

ESContext *context()
{
    static std::unique_ptr<ESContext> cx(initializeContext(nullptr));
    return cx.get();
}

// A script of n functions, each with locals, loops, calls, object and array
// literals, strings with escapes and numbers, all distinct where a compiler
// would keep them apart (names, constants).
QString script(int functions)
{
    QString text;
    for (int i = 0; i < functions; ++i) {
        text += QStringLiteral(
            "// function %1\n"
            "function work%1(a, b) {\n"
            "    var total = 0, names = ['x%1', \"y\\t%1\", 'z\\x41'];\n"
            "    for (var i = 0; i < a.length; i++) {\n"
            "        total += a[i] * %1.5 + b.value%1 - 0x%2;\n"
            "        if (total > 1%1e3) { total = total / 2; } else total++;\n"
            "    }\n"
            "    /* objects */ var o = {first: total, 'second': names[1], 3: [1, , 2]};\n"
            "    while (o.first >= 1) o.first = o.first >> 1;\n"
            "    return typeof o == 'object' ? helper%1(o, function (x) { return x + 1; }) : "
            "null;\n"
            "}\n")
                    .arg(i)
                    .arg(i, 0, 16);
    }
    return text;
}

void BM_Lex(benchmark::State &state)
{
    const QString text = script(int(state.range(0)));
    for (auto _ : state) {
        ESCompiler compiler(context());
        auto code = std::make_unique<ESCode>();
        compiler.setSource(text);
        compiler.setCurrentCode(code.get());
        int tokens = 0;
        while (compiler.nextToken() != ESToken::End)
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void BM_Parse(benchmark::State &state)
{
    const QString text = script(int(state.range(0)));
    for (auto _ : state) {
        ESCompiler compiler(context());
        auto code = std::make_unique<ESCode>();
        compiler.setSource(text);
        benchmark::DoNotOptimize(compiler.parseText(code.get()));
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

} // namespace

BENCHMARK(BM_Lex)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
