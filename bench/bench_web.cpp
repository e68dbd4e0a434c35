// Web views: the round trip of an awaited call from an own page to the page
// scripting object, a large static page served from memory under the
// internal scheme next to the same page read from a file, and a program an
// own page spawns against QProcess's blocking wait.
#include "peerfigures.h"

#include "foundation/directories.h"
#include "web/javascriptzorvanobject.h"
#include "web/webschemes.h"
#include "web/webrequestrules.h"
#include "web/zorvanwebview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QDir>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

QTemporaryDir *installation = nullptr;

bool loadAndWait(QWebEngineView *view, const QUrl &url)
{
    QEventLoop loop;
    bool ok = false;
    const auto connection = QObject::connect(view->page(), &QWebEnginePage::loadFinished,
                                             &loop, [&](bool success) {
                                                 ok = success;
                                                 loop.quit();
                                             });
    view->load(url);
    loop.exec();
    QObject::disconnect(connection);
    return ok;
}

QVariant runAndWait(QWebEngineView *view, const QString &script)
{
    QEventLoop loop;
    QVariant result;
    view->page()->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        loop.quit();
    });
    loop.exec();
    return result;
}

void pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// Calls are awaited one after another; the page measures each with its own
// clock and hands back the list.
void BM_AwaitedCallRoundTrip(benchmark::State &state)
{
    const int calls = int(state.range(0));
    const QString path = installation->filePath(QStringLiteral("calls.html"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("<html><body></body></html>");
    file.close();
    ZorvanWebView view;
    loadAndWait(&view, QUrl::fromLocalFile(path));
    runAndWait(&view, QStringLiteral("zorvanReady.then(() => window.up = true); 0"));
    while (!runAndWait(&view, QStringLiteral("window.up === true")).toBool())
        pause(1);

    std::vector<double> times;
    std::vector<double> means;
    for (auto _ : state) {
        runAndWait(&view, QStringLiteral("window.times = null; (async () => { const t = [];"
                                         "for (let i = 0; i < %1; ++i) { const s = performance.now();"
                                         "await zorvan.getUserSetting('k'); t.push(performance.now() - s); }"
                                         "t.push(t.reduce((a, b) => a + b, 0) / t.length);"
                                         "window.times = JSON.stringify(t); })(); 0")
                                  .arg(calls));
        QVariant json;
        while (!(json = runAndWait(&view, QStringLiteral("window.times"))).isValid() || json.isNull())
            pause(5);
        QJsonArray array = QJsonDocument::fromJson(json.toString().toUtf8()).array();
        // The page's clock is coarse (tens of microseconds), so the mean over
        // the whole run comes last.
        means.push_back(array.last().toDouble() * 1000.0);
        array.removeLast();
        for (const auto &value : array)
            times.push_back(value.toDouble() * 1000.0);
    }
    state.counters["mean_us"] = percentile(means, 0.5);
    state.counters["median_us"] = percentile(times, 0.5);
    state.counters["p99_us"] = percentile(times, 0.99);
    state.counters["min_us"] = percentile(times, 0.0);
}
BENCHMARK(BM_AwaitedCallRoundTrip)->Arg(1000)->Arg(5000)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same page from the internal scheme and from a file, loaded in turn.
void BM_LargePageInternalSchemeVsFile(benchmark::State &state)
{
    const qsizetype bytes = state.range(0) * 1024 * 1024;
    QByteArray page = "<html><body>";
    const QByteArray paragraph = "<p>static content of the benchmark page, one line of text</p>\n";
    while (page.size() + paragraph.size() < bytes - 16)
        page += paragraph;
    page += "</body></html>";
    const QString path = installation->filePath(QStringLiteral("large.html"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(page);
    file.close();
    WebRequestRules::staticContent = {
        { QRegularExpression(QStringLiteral("http://zorvan\\.invalid/large")), QString::fromUtf8(page) }
    };
    const QUrl staticUrl = internalPageUrl(QUrl(QStringLiteral("http://zorvan.invalid/large")));
    const QUrl fileUrl = QUrl::fromLocalFile(path);

    ZorvanWebView view;
    loadAndWait(&view, fileUrl);
    std::vector<double> internalTimes;
    std::vector<double> fileTimes;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        loadAndWait(&view, staticUrl);
        internalTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        loadAndWait(&view, fileUrl);
        fileTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["internal_min_ms"] = percentile(internalTimes, 0.0);
    state.counters["internal_median_ms"] = percentile(internalTimes, 0.5);
    state.counters["file_min_ms"] = percentile(fileTimes, 0.0);
    state.counters["file_median_ms"] = percentile(fileTimes, 0.5);
    state.counters["internal_ms_per_MB"] = percentile(internalTimes, 0.5) / double(state.range(0));
    WebRequestRules::staticContent.clear();
}
BENCHMARK(BM_LargePageInternalSchemeVsFile)->Arg(1)->Arg(2)->Arg(5)->Iterations(15)->Unit(benchmark::kMillisecond);


// The outcome of an awaited spawn, with the event loop running meanwhile.
QVariantMap awaitSpawn(JavaScriptZorvanObject &object, const QString &program,
                       const QStringList &arguments)
{
    QFuture<QVariant> future = object.spawn(program, arguments, QString(), -1, {}, true, QString());
    QEventLoop loop;
    QFutureWatcher<QVariant> watcher;
    QObject::connect(&watcher, &QFutureWatcher<QVariant>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    return future.result().toMap();
}

// A program writing the given number of megabytes to its standard output:
// spawn, which resolves from the event loop, against QProcess's blocking
// waitForFinished on the same program, rounds interleaved.
void BM_SpawnAgainstWaitForFinished(benchmark::State &state)
{
    const qint64 bytes = state.range(0) * 1024 * 1024;
    const QStringList arguments { QStringLiteral("-c"), QString::number(bytes) };
    JavaScriptZorvanObject object;
    std::vector<double> ours;
    std::vector<double> peer;
    QElapsedTimer timer;
    int round = 0;
    for (auto _ : state) {
        runAlternating(
                round++,
                [&] {
                    timer.start();
                    const QVariantMap result = awaitSpawn(object, QStringLiteral("head"),
                                                          arguments + QStringList { "/dev/zero" });
                    ours.push_back(double(timer.nsecsElapsed()) / 1e9);
                    if (result.value(QStringLiteral("stdout")).toString().size() != bytes)
                        state.SkipWithError("spawn lost output");
                },
                [&] {
                    timer.start();
                    QProcess process;
                    process.start(QStringLiteral("head"), arguments + QStringList { "/dev/zero" });
                    process.waitForFinished(-1);
                    const QString output = QString::fromLatin1(process.readAllStandardOutput());
                    peer.push_back(double(timer.nsecsElapsed()) / 1e9);
                    if (output.size() != bytes)
                        state.SkipWithError("QProcess lost output");
                });
    }
    const PeerFigures o = peerFigures(ours);
    const PeerFigures p = peerFigures(peer);
    state.counters["ours_min_s"] = o.min;
    state.counters["ours_median_s"] = o.median;
    state.counters["peer_min_s"] = p.min;
    state.counters["peer_median_s"] = p.median;
    state.counters["ratio_min"] = peerRatio(o.min, p.min);
    state.counters["ratio_median"] = peerRatio(o.median, p.median);
}
BENCHMARK(BM_SpawnAgainstWaitForFinished)->Arg(16)->Arg(64)->Arg(128)->Iterations(6)->Unit(benchmark::kMillisecond);

// While a spawned program sleeps, the IDE's process stays idle.
void BM_SpawnWaitsIdle(benchmark::State &state)
{
    JavaScriptZorvanObject object;
    std::vector<double> shares;
    QElapsedTimer timer;
    for (auto _ : state) {
        const double cpu = processCpuSeconds();
        timer.start();
        awaitSpawn(object, QStringLiteral("sleep"), { QStringLiteral("2") });
        const double wall = double(timer.nsecsElapsed()) / 1e9;
        shares.push_back((processCpuSeconds() - cpu) / wall * 100.0);
    }
    const PeerFigures figures = peerFigures(shares);
    state.counters["cpu_percent_min"] = figures.min;
    state.counters["cpu_percent_median"] = figures.median;
}
BENCHMARK(BM_SpawnWaitsIdle)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-logging");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    registerWebSchemes();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    installation = &dir;
    QDir().mkpath(dir.filePath(QStringLiteral("bin")));
    setInstallationDirectories(dir.filePath(QStringLiteral("bin/zorvan")), 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
