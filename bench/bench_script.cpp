// The script interpreter against Debian's mujs and duktape command-line
// interpreters, process against process: the same script files run through
// esrun, mujs and duk, interleaved (one run of each in turn, the order
// rotating), several rounds. Each tool's minimum and median are printed with
// the ratios to mujs. Times are the children's CPU time (user + system, from
// getrusage), which other work on a shared machine disturbs less than wall
// time; the empty script also shows wall time, the start-up a user waits for.
// Every script prints a check value, and all three must print the same.
// Under each workload's times, a "peak" line gives each tool's peak resident
// memory (MB, min / median) with the ratios to mujs.
//
// Workloads that build containers run at several sizes, so a per-item cost
// that grows with size shows as a growing figure per item; the allocation
// workloads (strings built in a loop, new per step, closures, object
// building, string methods) show whether memory a finished step leaves is
// given back. The "console" workloads pass one file many times: esrun and
// duk evaluate the files in turn in one context, as a console does its
// lines, each dropping what the one before it made; mujs runs only its first
// file, so it sits those out.
//
//   bench_script [rounds] [workload name prefix]
// With BENCH_ESRUN_BEFORE naming another esrun (an earlier build), it runs as
// a fourth tool in the same rounds, for before-and-after figures. With
// BENCH_SCRIPT_INSTRUCTIONS=1, each tool also runs each workload once under
// callgrind, and an "instructions" line gives the exact counts (millions, and
// per item for the sized workloads) with the ratios to mujs: on a loaded
// machine those compare where the times cannot.
#include "peerfigures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Workload
{
    QString name;
    QByteArray script;
    // How many times the file is passed (one evaluation each, in one context).
    int repeats = 1;
    // The workload's size (objects, steps, elements), 0 for the fixed ones.
    int items = 0;
};

QByteArray sized(const char *script, int n)
{
    return QByteArray(script).replace("$N", QByteArray::number(n));
}

std::vector<Workload> workloads()
{
    std::vector<Workload> list;
    list.push_back({QStringLiteral("empty"), QByteArray()});
    list.push_back({QStringLiteral("loop"), R"(
var s = 0;
for (var i = 0; i < 3000000; i++) s = (s + i * 7) % 1000003;
print(s);
)"});
    list.push_back({QStringLiteral("recursion"), R"(
function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
print(fib(27));
)"});
    list.push_back({QStringLiteral("strings"), R"(
var total = 0;
for (var r = 0; r < 2000; r++) {
    var s = '';
    for (var i = 0; i < 100; i++) s += 'ab' + i;
    total += s.length + s.indexOf('ab99') + s.charCodeAt(r % s.length);
}
print(total);
)"});
    list.push_back({QStringLiteral("properties"), R"(
var o = {x: 1, y: 2, z: 3, count: 0};
for (var i = 0; i < 1000000; i++) {
    o.x = o.y + 1;
    o.y = o.z % 7;
    o.z = o.x + i % 13;
    o.count++;
}
print(o.x + o.y + o.z + o.count);
)"});
    const char *push = R"(
var a = [];
for (var i = 0; i < $N; i++) a.push((i * 7919) % 10007);
var s = 0;
for (var i = 0; i < a.length; i += 97) s += a[i];
print(a.length, s);
)";
    const char *sort = R"(
var a = [];
var seed = 1;
for (var i = 0; i < $N; i++) { seed = (seed * 1103 + 12345) % 65536; a.push(seed); }
a.sort(function (x, y) { return x - y; });
print(a[0], a[a.length >> 1], a[a.length - 1]);
)";
    const char *sortTexts = R"(
var a = [];
var seed = 1;
for (var i = 0; i < $N; i++) { seed = (seed * 1103 + 12345) % 65536; a.push('k' + seed); }
a.sort();
print(a[0], a[a.length >> 1], a[a.length - 1]);
)";
    const char *dictionary = R"(
var d = {};
for (var i = 0; i < $N; i++) d['key' + i] = i;
var s = 0;
for (var r = 0; r < 4; r++)
    for (var i = 0; i < $N; i += 3) s += d['key' + i];
print(s, d['key0'], d.nothing == undefined);
)";
    const char *indexes = R"(
var a = [];
for (var i = 0; i < $N; i++) a[i] = (i * 7919) % 10007;
var s = 0;
for (var r = 0; r < 4; r++)
    for (var i = 0; i < $N; i++) s = (s + a[i]) % 1000003;
print(a.length, s);
)";
    // Indexes that double: the sparse writes must not cost with the index.
    const char *sparse = R"(
var a = [];
var n = 0;
for (var r = 0; r < $N; r++)
    for (var i = 1; i < 1073741824; i *= 2) { a[i] = r; n++; }
print(a.length, n, a[1024]);
)";
    const char *concatenation = R"(
var s = '';
for (var i = 0; i < $N; i++) s += 'step ' + i + ';';
print(s.length);
)";
    const char *construction = R"(
function Point(x, y) { this.x = x; this.y = y; }
var s = 0;
for (var i = 0; i < $N; i++) { var p = new Point(i, i % 7); s = (s + p.x + p.y) % 1000003; }
print(s);
)";
    const char *closures = R"(
function adder(k) { return function (v) { return v + k; }; }
var s = 0;
for (var i = 0; i < $N; i++) s = adder(i % 11)(s) % 1000003;
print(s);
)";
    const char *objects = R"(
var s = 0;
for (var i = 0; i < $N; i++) {
    var o = {name: 'n', value: i, pair: [i, i + 1]};
    s = (s + o.value + o.pair[1]) % 1000003;
}
print(s);
)";
    // Objects a program keeps, each serialised as it is made: the live heap
    // grows with the count, so a collector that marks it again at a fixed
    // spacing costs more per object the more the program keeps.
    const char *kept = R"(
var list = [];
var s = 0;
for (var i = 0; i < $N; i++) {
    var o = {id: i, name: 'item ' + i, tags: [i % 3, i % 5]};
    list.push(o);
    var t = '{"id":' + o.id + ',"name":"' + o.name + '","tags":[' + o.tags[0] + ',' + o.tags[1] + ']}';
    s = (s + t.length) % 1000003;
}
print(list.length, s);
)";
    // Objects built, kept, and each serialised by a general serialiser made
    // of concatenation, typeof and for-in, as a script writes one where
    // there is no JSON object: every object leaves texts the collector
    // must find among the live ones.
    const char *objectBuilding = R"(
function serialise(v) {
    var t = typeof v;
    if (t == 'string') return '"' + v + '"';
    if (t != 'object') return '' + v;
    var parts = '';
    if (v.length != undefined) {
        for (var i = 0; i < v.length; i++) parts += (i ? ',' : '') + serialise(v[i]);
        return '[' + parts + ']';
    }
    var first = true;
    for (var k in v) {
        parts += (first ? '' : ',') + '"' + k + '":' + serialise(v[k]);
        first = false;
    }
    return '{' + parts + '}';
}
var list = [];
var s = 0;
for (var i = 0; i < $N; i++) {
    var o = {id: i, name: 'item ' + i, point: {x: i % 100, y: i % 7}, tags: ['t' + i % 3, 't' + i % 5]};
    list.push(o);
    s = (s + serialise(o).length) % 1000003;
}
print(list.length, s, serialise(list[list.length - 1]));
)";
    const char *stringMethods = R"(
var s = 0;
for (var i = 0; i < $N; i++) {
    var t = ('Item ' + i).toUpperCase();
    s = (s + t.length + t.indexOf('M') + t.substring(2, 4).length) % 1000003;
}
print(s);
)";
    for (int n : {10000, 40000, 160000, 640000})
        list.push_back({QStringLiteral("push %1").arg(n), sized(push, n), 1, n});
    for (int n : {10000, 40000, 160000, 640000})
        list.push_back({QStringLiteral("index %1").arg(n), sized(indexes, n), 1, n});
    for (int n : {1, 10, 100})
        list.push_back({QStringLiteral("sparse %1").arg(n), sized(sparse, n), 1, n});
    for (int n : {2000, 4000, 8000})
        list.push_back({QStringLiteral("concat %1").arg(n), sized(concatenation, n), 1, n});
    for (int n : {50000, 200000, 800000})
        list.push_back({QStringLiteral("new %1").arg(n), sized(construction, n), 1, n});
    for (int n : {40000, 160000, 640000})
        list.push_back({QStringLiteral("closures %1").arg(n), sized(closures, n), 1, n});
    for (int n : {50000, 200000, 800000})
        list.push_back({QStringLiteral("objects %1").arg(n), sized(objects, n), 1, n});
    for (int n : {40000, 160000, 640000})
        list.push_back({QStringLiteral("kept %1").arg(n), sized(kept, n), 1, n});
    for (int n : {40000, 160000, 640000})
        list.push_back({QStringLiteral("objbuild %1").arg(n), sized(objectBuilding, n), 1, n});
    for (int n : {20000, 80000, 320000})
        list.push_back({QStringLiteral("strmethods %1").arg(n), sized(stringMethods, n), 1, n});
    for (int n : {5000, 20000, 80000})
        list.push_back({QStringLiteral("sort %1").arg(n), sized(sort, n), 1, n});
    for (int n : {5000, 20000, 80000})
        list.push_back({QStringLiteral("sort texts %1").arg(n), sized(sortTexts, n), 1, n});
    for (int n : {4000, 16000, 64000})
        list.push_back({QStringLiteral("dictionary %1").arg(n), sized(dictionary, n), 1, n});
    // One console line: it replaces the structure the line before made.
    const char *consoleLine = R"(
var line = typeof line == 'number' ? line + 1 : 1;
var big = [];
for (var i = 0; i < 2000; i++) big.push({i: i, s: 'item ' + i, f: [line]});
if (line == $N) print(line, big.length, big[1999].s, big[5].f[0]);
)";
    for (int n : {20, 80, 320})
        list.push_back({QStringLiteral("console %1").arg(n), sized(consoleLine, n), n});
    return list;
}

struct Run
{
    double cpu = -1;
    double wall = -1;
    double peakMegabytes = -1;
    QByteArray output;
};

// Runs the program on the file, its output going to files beside it; the
// child's own rusage (from wait4) gives its CPU time and peak resident size.
// A wrapper (callgrind) runs the program when given.
Run runOnce(const QString &program, const QString &file, int repeats,
            const QStringList &wrapper = QStringList())
{
    const QByteArray programPath = QFile::encodeName(program);
    const QByteArray filePath = QFile::encodeName(file);
    const QByteArray outPath = filePath + ".out";
    const QByteArray errPath = filePath + ".err";
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid < 0)
        return Run();
    if (pid == 0) {
        const int out = open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0)
            _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<QByteArray> words;
        for (const QString &word : wrapper)
            words.push_back(QFile::encodeName(word));
        words.push_back(programPath);
        std::vector<char *> arguments;
        for (QByteArray &word : words)
            arguments.push_back(word.data());
        for (int i = 0; i < repeats; ++i)
            arguments.push_back(const_cast<char *>(filePath.constData()));
        arguments.push_back(nullptr);
        execv(arguments.front(), arguments.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return Run();
    Run run;
    run.wall = double(timer.nsecsElapsed()) / 1e9;
    run.cpu = cpuSecondsOf(usage);
    run.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    QFile output(QFile::decodeName(outPath));
    if (output.open(QIODevice::ReadOnly))
        run.output = output.readAll().trimmed();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        QFile errors(QFile::decodeName(errPath));
        const QByteArray text = errors.open(QIODevice::ReadOnly) ? errors.readAll() : QByteArray();
        std::fprintf(stderr, "%s failed on %s: %s\n", qPrintable(program), qPrintable(file),
                     text.constData());
        return Run();
    }
    return run;
}

// The instructions the program runs on the file, counted exactly by
// callgrind (the whole process, its start-up included); -1 when it failed.
double instructionsOnce(const QString &valgrind, const QString &program, const QString &file,
                        int repeats)
{
    const QString profile = file + QStringLiteral(".callgrind");
    const Run r = runOnce(program, file, repeats,
                          {valgrind, QStringLiteral("--tool=callgrind"),
                           QStringLiteral("--callgrind-out-file=") + profile});
    QFile in(profile);
    if (r.cpu < 0 || !in.open(QIODevice::ReadOnly))
        return -1;
    double total = -1;
    while (!in.atEnd()) {
        const QByteArray line = in.readLine();
        if (line.startsWith("summary:") || line.startsWith("totals:"))
            total = line.mid(line.indexOf(':') + 1).trimmed().toDouble();
    }
    in.remove();
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    struct Tool
    {
        const char *name;
        QString path;
        bool runsFilesInTurn = true;
    };
    std::vector<Tool> tools = {
        {"esrun", QDir(application.applicationDirPath()).absoluteFilePath(QStringLiteral("../bin/esrun"))},
        {"mujs", QStandardPaths::findExecutable(QStringLiteral("mujs")), false},
        {"duk", QStandardPaths::findExecutable(QStringLiteral("duk"))},
    };
    if (!QFile::exists(tools[0].path)) {
        std::fprintf(stderr, "esrun not found at %s\n", qPrintable(tools[0].path));
        return 1;
    }
    if (qEnvironmentVariableIsSet("BENCH_ESRUN_BEFORE"))
        tools.push_back({"before", qEnvironmentVariable("BENCH_ESRUN_BEFORE")});
    std::erase_if(tools, [](const Tool &t) { return t.path.isEmpty(); });
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString valgrind = qEnvironmentVariableIntValue("BENCH_SCRIPT_INSTRUCTIONS")
        ? QStandardPaths::findExecutable(QStringLiteral("valgrind"))
        : QString();
    QTemporaryDir dir;
    std::printf("CPU seconds, min / median of %d interleaved rounds\n", rounds);
    std::printf("%-18s", "workload");
    for (const Tool &t : tools)
        std::printf(" %19s", t.name);
    for (size_t t = 1; t < tools.size(); ++t)
        std::printf(" %12s/%-2.2s", "esrun", tools[t].name);
    std::printf("\n");
    for (const Workload &w : workloads()) {
        if (!w.name.startsWith(only))
            continue;
        const QString file = dir.filePath(QStringLiteral("w.js"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(w.script);
        out.close();
        std::vector<std::vector<double>> cpu(tools.size()), wall(tools.size()), peak(tools.size());
        std::vector<QByteArray> outputs(tools.size());
        bool failed = false;
        const auto sitsOut = [&](const Tool &t) { return w.repeats > 1 && !t.runsFilesInTurn; };
        // One warm-up run of each fills the page cache for the binaries.
        for (const Tool &t : tools) {
            if (!sitsOut(t))
                runOnce(t.path, file, w.repeats);
        }
        for (int round = 0; round < rounds && !failed; ++round) {
            for (size_t k = 0; k < tools.size(); ++k) {
                const size_t t = (k + size_t(round)) % tools.size();
                if (sitsOut(tools[t]))
                    continue;
                const Run r = runOnce(tools[t].path, file, w.repeats);
                if (r.cpu < 0) {
                    failed = true;
                    break;
                }
                cpu[t].push_back(r.cpu);
                wall[t].push_back(r.wall);
                peak[t].push_back(r.peakMegabytes);
                outputs[t] = r.output;
            }
        }
        std::printf("%-18s", qPrintable(w.name));
        std::vector<PeerFigures> f;
        for (size_t t = 0; t < tools.size(); ++t) {
            f.push_back(peerFigures(cpu[t]));
            std::printf("  %8.4f / %8.4f", f.back().min, f.back().median);
        }
        for (size_t t = 1; t < tools.size(); ++t) {
            std::printf("  %5.2f / %5.2f", peerRatio(f[0].min, f[t].min), peerRatio(f[0].median, f[t].median));
        }
        bool same = true;
        for (size_t t = 0; t < tools.size(); ++t)
            same = same && (sitsOut(tools[t]) || outputs[t] == outputs[0]);
        std::printf("%s%s\n", failed ? "  (a run failed)" : "", same ? "" : "  (outputs differ!)");
        if (w.script.isEmpty()) {
            std::printf("%-18s", "  wall");
            for (size_t t = 0; t < tools.size(); ++t) {
                const PeerFigures g = peerFigures(wall[t]);
                std::printf("  %8.4f / %8.4f", g.min, g.median);
            }
            std::printf("\n");
        }
        if (!valgrind.isEmpty() && !failed) {
            std::vector<double> counts;
            std::printf("%-18s", w.items ? "  instr. M / item" : "  instructions M");
            for (const Tool &t : tools) {
                counts.push_back(sitsOut(t) ? -1 : instructionsOnce(valgrind, t.path, file, w.repeats));
                if (w.items)
                    std::printf("  %8.2f / %8.0f", counts.back() / 1e6, counts.back() / w.items);
                else
                    std::printf("  %8.2f / %8s", counts.back() / 1e6, "");
            }
            for (size_t t = 1; t < tools.size(); ++t)
                std::printf("  %13.2f  ", peerRatio(counts[0], counts[t]));
            std::printf("\n");
        }
        std::printf("%-18s", "  peak MB");
        std::vector<PeerFigures> m;
        for (size_t t = 0; t < tools.size(); ++t) {
            m.push_back(peerFigures(peak[t]));
            std::printf("  %8.1f / %8.1f", m.back().min, m.back().median);
        }
        for (size_t t = 1; t < tools.size(); ++t)
            std::printf("  %5.2f / %5.2f", peerRatio(m[0].min, m[t].min), peerRatio(m[0].median, m[t].median));
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
