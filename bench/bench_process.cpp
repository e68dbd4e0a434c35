// Tool output and checksums on their hot paths: splitting a large build log
// into lines (from memory, and from a real child through the pipes), and
// CRC-32 and Base64 over large buffers, next to zlib's own CRC-32 as the
// yardstick of a table-driven CRC.
#include "foundation/checksums.h"
#include "foundation/process.h"

#include <QByteArray>

#include <benchmark/benchmark.h>
#include <zlib.h>

namespace {

class CountingProcess : public Process
{
public:
    qint64 lines = 0;
    using Process::deliver;

protected:
    void line(bool, const char *) override { ++lines; }
};

QByteArray buildLog(int lineCount, const char *lineEnd)
{
    QByteArray log;
    for (int i = 0; i < lineCount; ++i)
        log += "src/module" + QByteArray::number(i % 97) + "/file" + QByteArray::number(i)
            + ".c:" + QByteArray::number(i % 1000) + ": warning: unused variable 'x'" + lineEnd;
    return log;
}

} // namespace

// 64 KiB reads, as the pipes deliver them.
static void BM_LineSplitting(benchmark::State &state, const char *lineEnd)
{
    const QByteArray log = buildLog(200000, lineEnd);
    for (auto _ : state) {
        CountingProcess process;
        for (qsizetype at = 0; at < log.size(); at += 65536)
            process.deliver(
                true, log.constData() + at, std::min<qsizetype>(65536, log.size() - at));
        process.flushPendingLines();
        benchmark::DoNotOptimize(process.lines);
    }
    state.SetBytesProcessed(state.iterations() * log.size());
}
BENCHMARK_CAPTURE(BM_LineSplitting, lf, "\n")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LineSplitting, crlf, "\r\n")->Unit(benchmark::kMillisecond);

// A child writing 1,000,000 lines (about 6.9 MB) through the pipe.
static void BM_ChildOutputLines(benchmark::State &state)
{
    for (auto _ : state) {
        CountingProcess process;
        process.run({ "seq", "1", "1000000" }, true);
        benchmark::DoNotOptimize(process.lines);
    }
    state.SetBytesProcessed(state.iterations() * 6888896);
}
BENCHMARK(BM_ChildOutputLines)->Unit(benchmark::kMillisecond)->UseRealTime();

// Starting and waiting for a trivial child.
static void BM_ChildStartAndExit(benchmark::State &state)
{
    for (auto _ : state) {
        CountingProcess process;
        benchmark::DoNotOptimize(process.run({ "/bin/true" }, true));
    }
}
BENCHMARK(BM_ChildStartAndExit)->Unit(benchmark::kMicrosecond)->UseRealTime();

static QByteArray largeBuffer()
{
    QByteArray bytes(16 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 2654435761u >> 24);
    return bytes;
}

static void BM_Crc32(benchmark::State &state)
{
    const QByteArray bytes = largeBuffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(bytes.constData(), bytes.size()));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond);

static void BM_ZlibCrc32Yardstick(benchmark::State &state)
{
    const QByteArray bytes = largeBuffer();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ::crc32(0L, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ZlibCrc32Yardstick)->Unit(benchmark::kMillisecond);

static void BM_Base64Decode(benchmark::State &state)
{
    const QString text = base64Encode(largeBuffer().left(4 << 20));
    for (auto _ : state)
        benchmark::DoNotOptimize(base64Decode(text));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
