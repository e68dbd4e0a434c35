// Writing and reading a 64 MiB image as Intel hex and S-record, process
// against process with srec_cat: both sides work on the same files (the
// files our writers made are the ones both read), in rounds that alternate
// which side goes first. Each run is a child process, so its CPU time and its
// peak resident memory come from wait4; the minimum and median of each are
// printed with the ratio to srec_cat. A child that only starts and exits
// shows how much of our figures is the process itself (Qt and the libraries).
//
//   bench_loadfiles [rounds]
#include "binaryedit/codebuffer.h"
#include "binaryedit/intelhexloadfile.h"
#include "binaryedit/srecordloadfile.h"
#include "peerfigures.h"

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// 67,108,864 bytes, placed at 0x08000000 to 0x0BFFFFFF. These addresses do not fit in 16 bits, so
// the Intel hex file needs extended address records as well as data records.
constexpr uint32_t imageSize = 64u << 20;
constexpr uint32_t imageBase = 0x08000000;

// Works for any Writer that is built from a path and has setAddress, putByte and finish. The
// address is set once, before the first byte, and finish comes after the last.
template<typename Writer>
void writeImage(const std::string &path, const QByteArray &image)
{
    Writer w(path);
    w.setAddress(imageBase);
    for (char c : image)
        w.putByte(uint8_t(c));
    w.finish(0);
}

// The child's side of a run: one task, then exit.
int childMain(const std::string &task, const std::string &format, const std::string &path,
              const std::string &binary)
{
    // The result becomes the child's exit code: 0 for success, 3 when the binary cannot be opened,
    // 4 when the sections read do not add up to imageSize, and 5 for an HException, whose message
    // goes to stderr.
    try {
        if (task == "idle")
            return 0;
        if (task == "read") {
            size_t bytes = 0;
            if (format == "hex") {
                IntelHexLoadFile file(path);
                for (const auto &s : file.sections().sections)
                    bytes += s->length();
            } else {
                SRecordLoadFile file(path);
                for (const auto &s : file.sections().sections)
                    bytes += s->length();
            }
            return bytes == imageSize ? 0 : 4;
        }
        QFile in(QString::fromStdString(binary));
        if (!in.open(QIODevice::ReadOnly))
            return 3;
        // The whole image is held in memory while writing, so the peak of a write run includes
        // these 64 MiB.
        const QByteArray image = in.readAll();
        if (format == "hex")
            writeImage<IntelHexBuffer>(path, image);
        else
            writeImage<SRecordBuffer>(path, image);
        return 0;
    } catch (const HException &e) {
        std::fprintf(stderr, "%s\n", e.message().c_str());
        return 5;
    }
}

// The value -1 in both fields stands for a run that failed, which no measured run can give.
struct Usage
{
    double cpu = -1;
    double peakMiB = -1;
};

Usage run(const std::vector<std::string> &arguments)
{
    rusage usage{};
    if (!runChildProcess(arguments, usage)) {
        std::fprintf(stderr, "%s failed\n", arguments.front().c_str());
        return {};
    }
    // Linux reports ru_maxrss in KiB, so 204800 becomes 200 MiB.
    return {cpuSecondsOf(usage), double(usage.ru_maxrss) / 1024.0};
}

} // namespace

int main(int argc, char **argv)
{
    // Child mode needs exactly task, format, path and binary after the flag. Callers therefore
    // pass a value for each, even where the task ignores it, as the idle run does with its dashes.
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0)
        return childMain(argv[2], argv[3], argv[4], argv[5]);
    // Text that is not a number gives 0 from atoi, which is raised to 1 round. No argument means
    // 5.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const std::string self = "/proc/self/exe";
    char selfPath[4096] = {};
    // readlink adds no terminating zero, so the last byte of the zeroed buffer is held back for
    // it.
    if (readlink(self.c_str(), selfPath, sizeof selfPath - 1) <= 0)
        return 1;

    QTemporaryDir dir;
    const std::string binary = dir.filePath(QStringLiteral("image.bin")).toStdString();
    {
        QByteArray image(imageSize, Qt::Uninitialized);
        // The fixed seed gives the same image in every run of the program. It is filled as 32-bit
        // words, 16,777,216 of them, so imageSize must stay a multiple of 4.
        QRandomGenerator rng(5);
        rng.fillRange(reinterpret_cast<quint32 *>(image.data()), image.size() / 4);
        QFile out(QString::fromStdString(binary));
        if (!out.open(QIODevice::WriteOnly) || out.write(image) != image.size())
            return 1;
    }
    // Gives "0x8000000". Reading passes it with a minus sign to move the data back to address 0;
    // otherwise the binary output would begin with a 128 MiB gap.
    const std::string offset = "0x" + QByteArray::number(imageBase, 16).toStdString();
    std::printf("64 MiB image; CPU seconds and peak resident MiB, min / median of %d alternating rounds\n", rounds);
    std::printf("%-22s %21s %21s %15s %17s %17s\n", "task", "ours CPU", "srec_cat CPU", "ratio", "ours MiB",
                "srec_cat MiB");
    {
        std::vector<double> cpu, peak;
        for (int r = 0; r < rounds; ++r) {
            const Usage u = run({selfPath, "--child", "idle", "-", "-", "-"});
            cpu.push_back(u.cpu);
            peak.push_back(u.peakMiB);
        }
        std::printf("%-22s %9.4f / %9.4f %43s %7.1f / %7.1f\n", "start and exit only", peerFigures(cpu).min,
                    peerFigures(cpu).median, "", peerFigures(peak).min, peerFigures(peak).median);
    }
    struct Format
    {
        const char *name, *suffix, *flag;
    };
    // The suffix is also the format argument of the child: childMain takes "hex" as Intel hex and
    // anything else as S-record.
    for (const Format &f : {Format{"Intel hex", "hex", "-Intel"}, Format{"S-record", "srec", "-Motorola"}}) {
        const std::string ours = dir.filePath(QStringLiteral("ours.") + f.suffix).toStdString();
        const std::string theirs = dir.filePath(QStringLiteral("theirs.") + f.suffix).toStdString();
        // Writing has to come first, because the read pass of both sides opens the file that our
        // write pass left in ours.
        for (const bool write : {true, false}) {
            std::vector<double> ourCpu, ourPeak, theirCpu, theirPeak;
            for (int r = 0; r < rounds; ++r) {
                const auto oursRun = [&] {
                    const Usage u = run({selfPath, "--child", write ? "write" : "read", f.suffix, ours, binary});
                    ourCpu.push_back(u.cpu);
                    ourPeak.push_back(u.peakMiB);
                };
                const auto theirsRun = [&] {
                    const Usage u = write
                        ? run({"srec_cat", binary, "-Binary", "-offset", offset, "-o", theirs, f.flag})
                        : run({"srec_cat", ours, f.flag, "-offset", "-" + offset, "-o", "/dev/null", "-Binary"});
                    theirCpu.push_back(u.cpu);
                    theirPeak.push_back(u.peakMiB);
                };
                // Even rounds start with our side and odd rounds with srec_cat, so neither always
                // gains from a file cache the other has just filled.
                if (r % 2) {
                    theirsRun();
                    oursRun();
                } else {
                    oursRun();
                    theirsRun();
                }
            }
            // The figures are taken only after all rounds of one task, so each printed row covers
            // one format in one direction.
            const PeerFigures oc = peerFigures(ourCpu), tc = peerFigures(theirCpu), op = peerFigures(ourPeak),
                          tp = peerFigures(theirPeak);
            const std::string task = std::string(write ? "write " : "read ") + f.name;
            std::printf("%-22s %9.4f / %9.4f %9.4f / %9.4f %6.2f / %6.2f %7.1f / %7.1f %7.1f / %7.1f\n", task.c_str(),
                        oc.min, oc.median, tc.min, tc.median, peerRatio(oc.min, tc.min),
                        peerRatio(oc.median, tc.median), op.min, op.median, tp.min, tp.median);
        }
    }
    return 0;
}
