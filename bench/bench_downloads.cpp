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
// `bench_downloads [rounds]` (default 5).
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
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool waitForServer(quint16 port)
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(200))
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
    bool ok = true;
};

double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return cpuSecondsOf(usage);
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
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = timer.nsecsElapsed();
        run.stall = qMax(run.stall, double(now - lastTick) / 1e9);
        lastTick = now;
    });
    ticks.start(5);
    const DownloadInfo *handle = window.download(url, folder, nullptr, DownloadsListViewItem::Overwrite, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
    while (!handle->finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("http_proxy");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 5;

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
