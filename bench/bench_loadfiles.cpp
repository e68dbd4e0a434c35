// Writing and reading back a 64 MB image as Intel hex and S-record, next to
// srec_cat converting the same image in the same run.
#include "binaryedit/codebuffer.h"
#include "binaryedit/intelhexloadfile.h"
#include "binaryedit/srecordloadfile.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr uint32_t kImageSize = 64u << 20;
constexpr uint32_t kBase = 0x08000000;

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

const QByteArray &image()
{
    static const QByteArray bytes = [] {
        QByteArray b(kImageSize, Qt::Uninitialized);
        QRandomGenerator rng(5);
        rng.fillRange(reinterpret_cast<quint32 *>(b.data()), b.size() / 4);
        return b;
    }();
    return bytes;
}

template<typename Writer>
void writeImage(const QString &path)
{
    Writer w(path.toStdString());
    w.setAddress(kBase);
    for (char c : image())
        w.putByte(uint8_t(c));
    w.finish(0);
}

template<typename Writer>
void BM_Write(benchmark::State &state, const char *suffix)
{
    const QString path = workDir().filePath(QStringLiteral("ours.") + suffix);
    for (auto _ : state)
        writeImage<Writer>(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * kImageSize);
}

template<typename Reader, typename Writer>
void BM_Read(benchmark::State &state, const char *suffix)
{
    const QString path = workDir().filePath(QStringLiteral("ours.") + suffix);
    writeImage<Writer>(path);
    for (auto _ : state) {
        Reader r(path.toStdString());
        benchmark::DoNotOptimize(r.sections().sections.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kImageSize);
}

void srecCat(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("srec_cat"), args);
    p.waitForFinished(-1);
}

void BM_SrecCat(benchmark::State &state, const char *format, const char *suffix, bool write)
{
    const QString bin = workDir().filePath(QStringLiteral("image.bin"));
    {
        QFile f(bin);
        f.open(QIODevice::WriteOnly);
        f.write(image());
    }
    const QString text = workDir().filePath(QStringLiteral("theirs.") + suffix);
    const QString offset = QStringLiteral("0x%1").arg(kBase, 0, 16);
    const QStringList toText = {bin, "-Binary", "-offset", offset, "-o", text, format};
    const QStringList toBinary = {text, format, "-offset", "-" + offset, "-o",
                                  workDir().filePath("back.bin"), "-Binary"};
    if (!write)
        srecCat(toText);
    for (auto _ : state)
        srecCat(write ? toText : toBinary);
    state.SetBytesProcessed(int64_t(state.iterations()) * kImageSize);
}

void BM_WriteIntelHex(benchmark::State &s) { BM_Write<IntelHexBuffer>(s, "hex"); }
void BM_ReadIntelHex(benchmark::State &s) { BM_Read<IntelHexLoadFile, IntelHexBuffer>(s, "hex"); }
void BM_WriteSRecord(benchmark::State &s) { BM_Write<SRecordBuffer>(s, "srec"); }
void BM_ReadSRecord(benchmark::State &s) { BM_Read<SRecordLoadFile, SRecordBuffer>(s, "srec"); }

BENCHMARK(BM_WriteIntelHex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SrecCat, intel_hex_write, "-Intel", "hex", true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadIntelHex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SrecCat, intel_hex_read, "-Intel", "hex", false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteSRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SrecCat, srecord_write, "-Motorola", "srec", true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SrecCat, srecord_read, "-Motorola", "srec", false)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
