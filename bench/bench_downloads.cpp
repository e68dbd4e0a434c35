// The downloads window with each downloader kind against curl: 16, 50 and
// 200 MiB files served by `python3 -m http.server` on 127.0.0.1, each
// fetched by a window download with the network downloader ("Qt"), by one
// with the threaded downloader ("Threaded", libcurl in a worker thread) and
// by `curl -s -o` to the same folder, in rounds that rotate which side goes
// first. The window is shown and its rows are visible, as a user sees them;
// the first round of each kind includes what its first download sets up
// (the threaded one loads libcurl then). Prints each side's wall-time min /
// median and its ratio to curl's median, the CPU time of each side (this
// whole process; curl's child), the GUI thread's CPU time per MiB of the
// window's downloads, and the GUI thread's longest stall: the longest gap
// between two turns of a 5 ms timer during the download.
// `bench_downloads [rounds]` (default 5); `bench_downloads --first [rounds]`
// the fresh processes only; `bench_downloads --instructions` each kind's
// fresh process and curl once under callgrind: the instructions of the GUI
// thread from the click to the end, and of the whole process, every thread
// (curl: its whole process).
#include "downloads/downloader.h"
#include "downloads/downloadslistviewitem.h"
#include "downloads/downloadswindow.h"
#include "downloads/internetoptions.h"
#include "peerfigures.h"
#include "settings/environmentpropertyvalue.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_HAVE_CALLGRIND 1
#endif

namespace {

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Plain sockets: the child must not bring Qt Network before its download.
int loopbackSocket()
{
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

sockaddr_in loopbackAddress(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

quint16 freePort()
{
    const int probe = loopbackSocket();
    sockaddr_in address = loopbackAddress(0);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(probe);
    return port;
}

bool waitForServer(quint16 port)
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const int socket = loopbackSocket();
        const sockaddr_in address = loopbackAddress(port);
        const bool connected = ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        ::close(socket);
        if (connected)
            return true;
        QThread::msleep(50);
    }
    return false;
}

void writeSource(const QString &path, qint64 bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 31) >> 3);
    for (qint64 written = 0; written < bytes; written += block.size())
        file.write(block);
}

struct Run
{
    double wall = 0;
    double cpu = 0;    // every thread of the process, or the child's
    double guiCpu = 0; // the GUI thread alone
    double stall = 0;  // the longest gap between the ticks of a 5 ms timer
    // The longest gap less the time the GUI thread waited for a core in it:
    // what the program made it wait, whatever else the machine runs.
    double ownStall = 0;
    double firstByte = 0; // from the download's start to its first progress
    bool ok = true;
};

double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return cpuSecondsOf(usage);
}

// Nanoseconds this thread has waited on a run queue for a core, or 0 when
// the system does not say.
double runQueueWait()
{
    double cpu = 0;
    double wait = 0;
    if (FILE *file = std::fopen("/proc/thread-self/schedstat", "r")) {
        if (std::fscanf(file, "%lf %lf", &cpu, &wait) != 2)
            wait = 0;
        std::fclose(file);
    }
    return wait;
}

Run runWindow(DownloadsWindow &window, const QUrl &url, const QString &folder, qint64 bytes)
{
    Run run;
    QFile::remove(folder + QLatin1Char('/') + url.fileName());
    const double processCpu = processCpuSeconds();
    const double cpu = threadCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    qint64 lastTick = 0;
    double lastWait = runQueueWait();
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = timer.nsecsElapsed();
        const double wait = runQueueWait();
        run.stall = qMax(run.stall, double(now - lastTick) / 1e9);
        run.ownStall = qMax(run.ownStall, (double(now - lastTick) - (wait - lastWait)) / 1e9);
        lastTick = now;
        lastWait = wait;
    });
    ticks.start(5);
    const DownloadInfo *handle = window.download(url, folder, nullptr, DownloadsListViewItem::Overwrite, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
    while (!handle->finished) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (run.firstByte == 0 && handle->bytesDone > 0)
            run.firstByte = double(timer.nsecsElapsed()) / 1e9;
    }
    run.wall = double(timer.nsecsElapsed()) / 1e9;
    ticks.stop();
    run.stall = qMax(run.stall, double(timer.nsecsElapsed() - lastTick) / 1e9);
    run.guiCpu = threadCpuSeconds() - cpu;
    run.cpu = processCpuSeconds() - processCpu;
    // A run counts only when the whole file arrived.
    run.ok = handle->errorText.isEmpty() && QFileInfo(folder + QLatin1Char('/') + url.fileName()).size() == bytes;
    return run;
}

Run runCurl(const QUrl &url, const QString &target, qint64 bytes)
{
    Run run;
    QFile::remove(target);
    const double cpu = childrenCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    run.ok = QProcess::execute(QStringLiteral("curl"),
                               { QStringLiteral("-s"), QStringLiteral("-o"), target, url.toString() }) == 0
            && QFileInfo(target).size() == bytes;
    run.wall = double(timer.nsecsElapsed()) / 1e9;
    run.cpu = childrenCpuSeconds() - cpu;
    return run;
}

// The child of the first part: a fresh process that shows the window and
// makes its first download with the kind; prints "stall ownStall firstByte
// wall ok".
int runChild(const char *kind, const QUrl &url, const QString &folder, qint64 bytes)
{
    InternetOptions::instance().reset();
    InternetOptions::instance().downloaderKind()->setValue(QString::fromLatin1(kind));
    DownloadsWindow window;
    window.resize(640, 400);
    window.show();
    // Shown and painted, and the start's own work done, before the click.
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Under callgrind, the start, the download and the rest come as dumps
    // of their own; elsewhere these do nothing.
#ifdef BENCH_HAVE_CALLGRIND
    CALLGRIND_DUMP_STATS_AT("start");
#endif
    const Run run = runWindow(window, url, folder, bytes);
#ifdef BENCH_HAVE_CALLGRIND
    CALLGRIND_DUMP_STATS_AT("download");
#endif
    std::printf("%.6f %.6f %.6f %.6f %d\n", run.stall, run.ownStall, run.firstByte, run.wall, run.ok ? 1 : 0);
    return run.ok ? 0 : 1;
}

Run runFreshChild(const QString &self, const char *kind, const QUrl &url, const QString &folder, qint64 bytes)
{
    Run run;
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, { QStringLiteral("--child"), QString::fromLatin1(kind), url.toString(), folder,
                        QString::number(bytes) });
    run.ok = child.waitForFinished(600000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 5) {
        run.ok = false;
        return run;
    }
    run.stall = fields[0].toDouble();
    run.ownStall = fields[1].toDouble();
    run.firstByte = fields[2].toDouble();
    run.wall = fields[3].toDouble();
    run.ok = run.ok && fields[4] == "1";
    return run;
}

// curl started fresh: its time to the first byte (from its own start) and
// its whole process, its start included.
Run runFreshCurl(const QUrl &url, const QString &target, qint64 bytes)
{
    Run run;
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), { QStringLiteral("-s"), QStringLiteral("-o"), target, QStringLiteral("-w"),
                                        QStringLiteral("%{time_starttransfer}"), url.toString() });
    run.ok = curl.waitForFinished(600000) && curl.exitStatus() == QProcess::NormalExit && curl.exitCode() == 0
            && QFileInfo(target).size() == bytes;
    run.wall = double(timer.nsecsElapsed()) / 1e9;
    run.firstByte = curl.readAllStandardOutput().trimmed().toDouble();
    return run;
}

void runFirstPart(const QString &self, quint16 port, const QString &folder, const int (&sizes)[3], int rounds)
{
    const char *const kinds[] = { QtDownloaderKind, ThreadedDownloaderKind };
    std::printf("The first download of a fresh process, window shown: %d rounds that rotate the order,\n"
                "min / median; ours from the click, curl's first byte from its start and its end with its "
                "start; ratios of the medians to curl's\n",
                rounds);
    std::printf("%-8s %-9s %21s %21s %6s %24s %24s\n", "size", "side", "first byte s", "complete s", "ratio",
                "GUI stall ms min/med/max", "less core wait");
    for (int mib : sizes) {
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/f%2.bin").arg(port).arg(mib));
        const qint64 bytes = qint64(mib) << 20;
        std::vector<double> first[3], wall[3], stall[2], ownStall[2];
        bool ok = true;
        for (int round = 0; round < rounds; ++round) {
            for (int step = 0; step < 3; ++step) {
                const int side = (round + step) % 3;
                const Run run = side < 2 ? runFreshChild(self, kinds[side], url, folder, bytes)
                                         : runFreshCurl(url, folder + QStringLiteral("/curl.bin"), bytes);
                ok = ok && run.ok;
                first[side].push_back(run.firstByte);
                wall[side].push_back(run.wall);
                if (side < 2) {
                    stall[side].push_back(run.stall * 1000.0);
                    ownStall[side].push_back(run.ownStall * 1000.0);
                }
            }
        }
        const PeerFigures curlWall = peerFigures(wall[2]);
        const char *const names[] = { "Qt", "Threaded", "curl" };
        for (int side = 0; side < 3; ++side) {
            const PeerFigures f = peerFigures(first[side]);
            const PeerFigures w = peerFigures(wall[side]);
            char stalls[48] = "-";
            char ownStalls[48] = "-";
            if (side < 2) {
                const PeerFigures t = peerFigures(stall[side]);
                std::snprintf(stalls, sizeof stalls, "%6.1f / %6.1f / %6.1f", t.min, t.median,
                              *std::max_element(stall[side].begin(), stall[side].end()));
                const PeerFigures o = peerFigures(ownStall[side]);
                std::snprintf(ownStalls, sizeof ownStalls, "%6.1f / %6.1f / %6.1f", o.min, o.median,
                              *std::max_element(ownStall[side].begin(), ownStall[side].end()));
            }
            std::printf("%4d MiB %-9s %9.4f / %9.4f %9.3f / %9.3f %6.2f %24s %24s\n", mib, names[side], f.min,
                        f.median, w.min, w.median, peerRatio(w.median, curlWall.median), stalls, ownStalls);
        }
        if (!ok)
            std::printf("         (a download failed)\n");
    }
    std::printf("\n");
}

// Instructions callgrind counted in one run, from its files "<out>.<dump>-<thread>"
// (the GUI thread's dump 1, the start, and dump 2, the download) and
// "<out>-<thread>" (the rest of each thread, at the exit).
struct Instructions
{
    double guiDownload = 0; // the GUI thread, click to end
    double process = 0;     // every thread, the whole process
    bool ok = false;
};

double callgrindTotal(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.startsWith("totals:") || line.startsWith("summary:"))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

Instructions runUnderCallgrind(const QString &program, const QStringList &arguments, const QString &out)
{
    Instructions counted;
    QProcess valgrind;
    valgrind.setProcessChannelMode(QProcess::MergedChannels);
    valgrind.start(QStringLiteral("valgrind"),
                   QStringList{ QStringLiteral("--tool=callgrind"), QStringLiteral("--separate-threads=yes"),
                                QStringLiteral("--callgrind-out-file=") + out, program }
                           + arguments);
    counted.ok = valgrind.waitForFinished(1800000) && valgrind.exitStatus() == QProcess::NormalExit
            && valgrind.exitCode() == 0;
    const QFileInfo base(out);
    for (const QString &name : QDir(base.path()).entryList({ base.fileName() + QStringLiteral("*") }, QDir::Files)) {
        const double total = callgrindTotal(base.path() + QLatin1Char('/') + name);
        counted.process += total;
        const QString suffix = name.mid(base.fileName().size());
        if (suffix == QLatin1String(".2-01"))
            counted.guiDownload += total;
    }
    return counted;
}

void runInstructionPart(const QString &self, quint16 port, const QString &folder, const int (&sizes)[3])
{
    std::printf("Instructions (callgrind, --separate-threads=yes), each side once in a fresh process: the "
                "GUI thread's from the click to the end, and the whole process's; curl's whole process\n");
    std::printf("%-8s %-9s %16s %14s %16s %8s\n", "size", "side", "GUI thread", "GUI per MiB", "whole process",
                "/ curl");
    QTemporaryDir outputs;
    for (int mib : sizes) {
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/f%2.bin").arg(port).arg(mib));
        const qint64 bytes = qint64(mib) << 20;
        Instructions counted[3];
        const char *const names[] = { QtDownloaderKind, ThreadedDownloaderKind, "curl" };
        for (int side = 0; side < 3; ++side) {
            const QString out = outputs.path() + QStringLiteral("/%1-%2.out").arg(mib).arg(side);
            if (side < 2) {
                QFile::remove(folder + QLatin1Char('/') + url.fileName());
                counted[side] = runUnderCallgrind(self,
                                                  { QStringLiteral("--child"), QString::fromLatin1(names[side]),
                                                    url.toString(), folder, QString::number(bytes) },
                                                  out);
            } else {
                const QString target = folder + QStringLiteral("/curl.bin");
                QFile::remove(target);
                counted[side] = runUnderCallgrind(QStringLiteral("curl"),
                                                  { QStringLiteral("-s"), QStringLiteral("-o"), target,
                                                    url.toString() },
                                                  out);
                counted[side].ok = counted[side].ok && QFileInfo(target).size() == bytes;
            }
        }
        for (int side = 0; side < 3; ++side) {
            const Instructions &c = counted[side];
            std::printf("%4d MiB %-9s %14.2f M %12.3f M %14.2f M %8.2f%s\n", mib, names[side], c.guiDownload / 1e6,
                        c.guiDownload / 1e6 / mib, c.process / 1e6, peerRatio(c.process, counted[2].process),
                        c.ok ? "" : "  (failed)");
        }
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("http_proxy");
    QApplication app(argc, argv);
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argv[2], QUrl(QString::fromLocal8Bit(argv[3])), QString::fromLocal8Bit(argv[4]),
                        QByteArray(argv[5]).toLongLong());
    const bool firstOnly = argc > 1 && std::strcmp(argv[1], "--first") == 0;
    const bool instructionsOnly = argc > 1 && std::strcmp(argv[1], "--instructions") == 0;
    const int roundsArgument = firstOnly ? 2 : 1;
    const int rounds = argc > roundsArgument ? qMax(1, atoi(argv[roundsArgument])) : 5;

    QTemporaryDir temp(QDir::currentPath() + QStringLiteral("/bench_downloads-XXXXXX"));
    const QString served = temp.path() + QStringLiteral("/served");
    const QString folder = temp.path() + QStringLiteral("/fetched");
    QDir().mkpath(served);
    QDir().mkpath(folder);
    const int sizes[] = { 16, 50, 200 };
    for (int mib : sizes)
        writeSource(served + QStringLiteral("/f%1.bin").arg(mib), qint64(mib) << 20);

    const quint16 port = freePort();
    QProcess server;
    server.start(QStringLiteral("python3"), { QStringLiteral("-m"), QStringLiteral("http.server"),
                                             QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                             QStringLiteral("--directory"), served, QString::number(port) });
    if (!waitForServer(port)) {
        std::fprintf(stderr, "python3 -m http.server did not start\n");
        return 1;
    }

    if (instructionsOnly) {
        runInstructionPart(QCoreApplication::applicationFilePath(), port, folder, sizes);
        server.kill();
        server.waitForFinished();
        return 0;
    }
    runFirstPart(QCoreApplication::applicationFilePath(), port, folder, sizes, rounds);
    if (firstOnly) {
        server.kill();
        server.waitForFinished();
        return 0;
    }

    InternetOptions::instance().reset();
    DownloadsWindow window;
    window.resize(640, 400);
    window.show();
    const char *const kinds[] = { QtDownloaderKind, ThreadedDownloaderKind };
    std::printf("seconds, min / median of %d rounds that rotate the order; ratios of the medians to curl's\n",
                rounds);
    std::printf("%-8s %-9s %21s %6s %21s %6s %16s %16s\n", "size", "side", "wall", "ratio", "CPU", "ratio",
                "GUI CPU ms/MiB", "GUI stall ms");
    for (int mib : sizes) {
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/f%2.bin").arg(port).arg(mib));
        // Sides 0 and 1: the window with each kind; side 2: curl.
        std::vector<double> wall[3], cpu[3], cpuPerMib[2], stall[2];
        bool ok = true;
        for (int round = 0; round < rounds; ++round) {
            for (int step = 0; step < 3; ++step) {
                const int side = (round + step) % 3;
                if (side < 2) {
                    InternetOptions::instance().downloaderKind()->setValue(QString::fromLatin1(kinds[side]));
                    const Run run = runWindow(window, url, folder, qint64(mib) << 20);
                    ok = ok && run.ok;
                    wall[side].push_back(run.wall);
                    cpu[side].push_back(run.cpu);
                    cpuPerMib[side].push_back(run.guiCpu * 1000.0 / mib);
                    stall[side].push_back(run.stall * 1000.0);
                } else {
                    const Run run = runCurl(url, folder + QStringLiteral("/curl.bin"), qint64(mib) << 20);
                    ok = ok && run.ok;
                    wall[2].push_back(run.wall);
                    cpu[2].push_back(run.cpu);
                }
            }
        }
        const PeerFigures curlWall = peerFigures(wall[2]);
        const PeerFigures curlCpu = peerFigures(cpu[2]);
        const char *const names[] = { "Qt", "Threaded", "curl" };
        for (int side = 0; side < 3; ++side) {
            const PeerFigures w = peerFigures(wall[side]);
            const PeerFigures c = peerFigures(cpu[side]);
            char gui[32] = "-";
            char stalls[48] = "-";
            if (side < 2) {
                const PeerFigures g = peerFigures(cpuPerMib[side]);
                std::snprintf(gui, sizeof gui, "%7.2f / %6.2f", g.min, g.median);
                const PeerFigures t = peerFigures(stall[side]);
                std::snprintf(stalls, sizeof stalls, "%6.1f / %6.1f / %6.1f", t.min, t.median,
                              *std::max_element(stall[side].begin(), stall[side].end()));
            }
            std::printf("%4d MiB %-9s %9.3f / %9.3f %6.2f %9.3f / %9.3f %6.2f %16s %22s\n", mib, names[side], w.min,
                        w.median, peerRatio(w.median, curlWall.median), c.min, c.median,
                        peerRatio(c.median, curlCpu.median), gui, stalls);
        }
        if (!ok)
            std::printf("         (a download failed)\n");
    }
    server.kill();
    server.waitForFinished();
    return 0;
}
