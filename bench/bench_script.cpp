// The script interpreter against Debian's mujs and duktape command-line
// interpreters: the same workload files run through esrun, mujs and duk as
// child processes, each the best of a few runs, and the ratios to mujs
// printed. Times are the children's CPU time (user + system, from
// getrusage), which a machine shared with other work disturbs less than
// wall time. Each workload prints a check value, so all three must do
// the whole work; the values are compared too.
//
// Our interpreter is also timed in this process (the evaluation alone, CPU
// time), since esrun's process start-up (loading the library, making the
// context) is a large part of a short run.
//
//   bench_script [runs]
#include "script/escontext.h"
#include "script/esexception.h"
#include "script/esobject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

struct Workload
{
    const char *name;
    const char *script;
};

const Workload workloads[] = {
    {"fib", R"(
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
print(fib(27));
)"},
    {"properties", R"(
var o = {x: 1, y: 2, z: 3, count: 0};
for (var i = 0; i < 1000000; i++) {
    o.x = o.y + 1;
    o.y = o.z % 7;
    o.z = o.x + i % 13;
    o.count++;
}
print(o.x + o.y + o.z + o.count);
)"},
    {"strings", R"(
var total = 0;
for (var r = 0; r < 1000; r++) {
    var s = '';
    for (var i = 0; i < 100; i++) s += 'ab' + i;
    total += s.length;
}
print(total);
)"},
    {"sort", R"(
var sum = 0;
for (var round = 0; round < 20; round++) {
    var a = [];
    var seed = round + 1;
    for (var i = 0; i < 300; i++) { seed = (seed * 1103 + 12345) % 65536; a[i] = seed; }
    for (var i = 1; i < 300; i++) {
        var v = a[i];
        var j = i - 1;
        while (j >= 0 && a[j] > v) { a[j + 1] = a[j]; j--; }
        a[j + 1] = v;
    }
    sum += a[0] + a[150] + a[299];
}
print(sum);
)"},
    {"closures", R"(
function counter() { var n = 0; return function () { n++; return n; }; }
var total = 0;
for (var i = 0; i < 20000; i++) { var c = counter(); c(); c(); total += c(); }
print(total);
)"},
};

struct Timing
{
    double seconds = -1;
    QByteArray output;
};

double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class PrintClass : public ESClass
{
public:
    explicit PrintClass(QByteArray *output) : ESClass("print"), m_output(output) {}
    void callBuiltin(ESContext *context, ESObject *, ESObject *, int argumentCount, ESValue *arguments) override
    {
        QStringList parts;
        for (int i = 0; i < argumentCount; ++i)
            parts << context->toString(arguments[i]);
        *m_output += (parts.join(QLatin1Char(' ')) + QLatin1Char('\n')).toUtf8();
        arguments[0] = ESValue();
    }

private:
    QByteArray *m_output;
};

// The evaluation alone, in a fresh context each run.
Timing timeInProcess(const QByteArray &script, int runs)
{
    Timing best;
    for (int run = 0; run < runs; ++run) {
        QByteArray output;
        PrintClass printClass(&output);
        std::unique_ptr<ESContext> context(initializeContext(nullptr));
        ESBuiltinMethod method;
        makeBuiltinMethod(&method, "print", "print", 1, 0, 0);
        context->defineBuiltinMethod(context->globalObject(), method, context->functionPrototype(), &printClass);
        const double before = processCpuSeconds();
        const ESCompletion completion = context->evaluate(QString(), QString::fromUtf8(script));
        const double seconds = processCpuSeconds() - before;
        context.reset();
        if (completion.type != ESCompletion::Normal)
            return Timing();
        if (best.seconds < 0 || seconds < best.seconds) {
            best.seconds = seconds;
            best.output = output.trimmed();
        }
    }
    return best;
}

Timing timeRun(const QString &program, const QString &file, int runs)
{
    Timing best;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        const double before = childrenCpuSeconds();
        process.start(program, {file});
        if (!process.waitForStarted(10000) || !process.waitForFinished(600000))
            return Timing();
        const double seconds = childrenCpuSeconds() - before;
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            std::fprintf(stderr, "%s failed on %s: %s\n", qPrintable(program), qPrintable(file),
                         process.readAllStandardError().constData());
            return Timing();
        }
        if (best.seconds < 0 || seconds < best.seconds) {
            best.seconds = seconds;
            best.output = process.readAllStandardOutput().trimmed();
        }
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QString esrun = QDir(application.applicationDirPath()).absoluteFilePath(QStringLiteral("../bin/esrun"));
    const QString mujs = QStandardPaths::findExecutable(QStringLiteral("mujs"));
    const QString duk = QStandardPaths::findExecutable(QStringLiteral("duk"));
    if (!QFile::exists(esrun)) {
        std::fprintf(stderr, "esrun not found at %s\n", qPrintable(esrun));
        return 1;
    }
    QTemporaryDir dir;
    std::printf("%-12s %10s %10s %10s %10s %11s %11s %11s\n", "workload", "ours in", "esrun", "mujs", "duk",
                "ours/mujs", "esrun/mujs", "ours/duk");
    double product = 1;
    int counted = 0;
    for (const Workload &workload : workloads) {
        const QString file = dir.filePath(QLatin1String(workload.name) + QStringLiteral(".js"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(workload.script);
        out.close();
        const Timing inProcess = timeInProcess(QByteArray(workload.script), runs);
        const Timing ours = timeRun(esrun, file, runs);
        const Timing reference = mujs.isEmpty() ? Timing() : timeRun(mujs, file, runs);
        const Timing other = duk.isEmpty() ? Timing() : timeRun(duk, file, runs);
        const auto ratio = [](const Timing &a, const Timing &b) {
            return a.seconds > 0 && b.seconds > 0 ? a.seconds / b.seconds : 0.0;
        };
        const double toMujs = ratio(inProcess, reference);
        const bool same = inProcess.output == reference.output && ours.output == reference.output
                          && (other.seconds < 0 || other.output == reference.output);
        std::printf("%-12s %10.3f %10.3f %10.3f %10.3f %11.2f %11.2f %11.2f%s\n", workload.name, inProcess.seconds,
                    ours.seconds, reference.seconds, other.seconds, toMujs, ratio(ours, reference),
                    ratio(inProcess, other), same ? "" : "  (outputs differ!)");
        if (toMujs > 0) {
            product *= toMujs;
            ++counted;
        }
    }
    if (counted)
        std::printf("geometric mean ours/mujs (in process): %.2f\n", std::pow(product, 1.0 / counted));
    return 0;
}
