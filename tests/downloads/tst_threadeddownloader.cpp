#include "downloadtestsupport.h"

#include "downloads/threadeddownloader.h"
#include "downloads/downloader_p.h"
#include "downloads/threadeddownloader_p.h"

#include <QThread>
#include <QTimer>

#include <link.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>

using namespace downloadtest;

namespace {

// Watches the events that reach one downloader.
class ThreadeddownloaderEventLog : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == DownloadDataEvent::EventType) {
            const auto *data = dynamic_cast<DownloadDataEvent *>(event);
            if (!data) {
                foreign = true;
            } else {
                sizes.append(data->block().size());
                attempts.append(data->attempt());
            }
        }
        return false;
    }

    QList<qsizetype> sizes;
    QList<int> attempts;
    bool foreign = false;
};

// A threaded downloader as a row makes it.
std::unique_ptr<ThreadedDownloader> makeThreadedDownloader()
{
    InternetOptions::instance().downloaderKind()->setValue(QString::fromLatin1(ThreadedDownloaderKind));
    // The first one's library loads in the background; these tests want the
    // threaded downloader itself rather than its stand-in.
    if (!waitUntil(&prepareThreadedDownloader))
        return nullptr;
    std::unique_ptr<Downloader> made(createDownloader(nullptr));
    if (auto *threaded = qobject_cast<ThreadedDownloader *>(made.get())) {
        made.release();
        return std::unique_ptr<ThreadedDownloader>(threaded);
    }
    return nullptr;
}

bool threadeddownloaderLibcurlLoaded()
{
    return dl_iterate_phdr([](dl_phdr_info *info, size_t, void *) {
        return info->dlpi_name && std::strstr(info->dlpi_name, "/libcurl") ? 1 : 0;
    }, nullptr) != 0;
}

// In a process of its own: 0 when libcurl came with the first threaded
// downloader and not before, else which check failed.
int threadeddownloaderLoadsLibcurlOnDemand()
{
    if (threadeddownloaderLibcurlLoaded())
        return 1;
    InternetOptions::instance().reset();
    std::unique_ptr<Downloader> qtOne(createDownloader(nullptr));
    if (threadeddownloaderLibcurlLoaded())
        return 2;
    if (!makeThreadedDownloader())
        return 3;
    return threadeddownloaderLibcurlLoaded() ? 0 : 4;
}

bool threadeddownloaderWriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Set while an injected load runs, wherever it runs.
std::atomic<bool> injectedLoadRunning { false };
// The GUI thread's turns while an injected load runs.
std::atomic<int> turnsWhileLoading { 0 };
// The turns a load waits for: a load that blocks the GUI thread sees none.
constexpr int TurnsAwaited = 3;

// A load that lasts until the GUI thread has turned TurnsAwaited times, or
// for half a minute when it never does: the count, not the machine's speed,
// decides how long the load takes.
bool injectedSlowLoad(bool loads)
{
    turnsWhileLoading = 0;
    injectedLoadRunning = true;
    const QDeadlineTimer bound(30000);
    while (turnsWhileLoading < TurnsAwaited && !bound.hasExpired())
        QThread::msleep(5);
    injectedLoadRunning = false;
    return loads;
}

// In a process of its own, with a slow load of a downloader kind's library
// that succeeds or not: 0 when the GUI thread's timer kept turning
// meanwhile (a load on the GUI thread blocks it for the whole load), the
// first download still arrived whole, and libcurl was loaded only when the
// threaded downloader's load succeeded; else which check failed.
int threadeddownloaderGuiTurnsWhileLoading(const char *kind, void (*setHook)(bool (*)()), bool (*hook)(),
                                           bool libcurlLoads)
{
    QTemporaryDir folder;
    const QByteArray source = patternBytes(1 << 20);
    const QString path = folder.path() + "/first.bin";
    if (!threadeddownloaderWriteFile(path, source))
        return 1;

    setHook(hook);
    InternetOptions::instance().reset();
    InternetOptions::instance().downloaderKind()->setValue(QString::fromLatin1(kind));
    // The GUI thread's turns while the injected load runs: none when the
    // load blocks it. The load waits for them, so that a machine so busy
    // that a turn waits longer than a slow disk still sees them all.
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (injectedLoadRunning)
            ++turnsWhileLoading;
    });

    std::unique_ptr<Downloader> downloader;
    QByteArray data;
    QList<bool> completions;
    // Made from the event loop, as a row of the downloads window makes it.
    QTimer::singleShot(20, [&] {
        downloader.reset(createDownloader(nullptr));
        QObject::connect(downloader.get(), &Downloader::dataReceived, [&](const QByteArray &bytes) { data += bytes; });
        QObject::connect(downloader.get(), &Downloader::downloadComplete, [&](bool error) { completions.append(error); });
        downloader->start(QUrl::fromLocalFile(path), 0);
    });
    tick.start();
    if (!waitUntil([&] { return !completions.isEmpty(); }, 120000))
        return 2;
    tick.stop();
    if (completions != QList<bool>{ false })
        return 3;
    if (data != source)
        return 4;
    if (threadeddownloaderLibcurlLoaded() != libcurlLoads)
        return 5;
    if (turnsWhileLoading < TurnsAwaited) {
        std::fprintf(stderr, "the GUI thread turned %d times while the library loaded\n", turnsWhileLoading.load());
        return 6;
    }
    return 0;
}

struct ThreadedLoadCase
{
    const char *name;
    const char *kind;
    void (*setHook)(bool (*)());
    bool (*hook)();
    bool libcurlLoads;
};

void PrintTo(const ThreadedLoadCase &c, std::ostream *out)
{
    *out << c.name;
}

class ThreadedDownloaderLoadDeathTest : public ::testing::TestWithParam<ThreadedLoadCase> {};

TEST_P(ThreadedDownloaderLoadDeathTest, TheGuiThreadKeepsTurningWhileTheLibraryLoads)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ThreadedLoadCase &c = GetParam();
    EXPECT_EXIT(std::_Exit(threadeddownloaderGuiTurnsWhileLoading(c.kind, c.setHook, c.hook, c.libcurlLoads)),
                ::testing::ExitedWithCode(0), "");
}

// A slow disk or a busy machine: the load takes a while. A
// threaded downloader's library that cannot be loaded leaves the download
// to the network downloader. The network downloader, the default, loads
// its own library (and Qt Network) the same way.
INSTANTIATE_TEST_SUITE_P(Loads, ThreadedDownloaderLoadDeathTest,
        ::testing::Values(ThreadedLoadCase { "Slow", ThreadedDownloaderKind, &setThreadedDownloaderLoadHook,
                                             [] { return injectedSlowLoad(true); }, true },
                          ThreadedLoadCase { "SlowAndFails", ThreadedDownloaderKind, &setThreadedDownloaderLoadHook,
                                             [] { return injectedSlowLoad(false); }, false },
                          ThreadedLoadCase { "NetworkDownloaderSlow", QtDownloaderKind,
                                             &setNetworkDownloaderLoadHook, [] { return injectedSlowLoad(true); },
                                             false }),
        [](const ::testing::TestParamInfo<ThreadedLoadCase> &info) { return std::string(info.param.name); });

// Set by the test to let a held load end.
std::atomic<bool> heldLoadReleased { false };

// A load that lasts until the test releases it (or for two minutes, a
// bound for a hang only), so that what is checked while it runs is checked
// while it runs, however busy the machine.
bool heldLoad()
{
    const QDeadlineTimer hangGuard(std::chrono::minutes(2));
    while (!heldLoadReleased && !hangGuard.hasExpired())
        QThread::msleep(5);
    return true;
}

// In a process of its own: 0 when a download stopped while the library
// loads ends at once with an error saying so (while the load still runs),
// and the next start of the same downloader, after the load, brings the
// whole file; else which check failed.
int threadeddownloaderAbortWhileLoading(const char *kind, void (*setHook)(bool (*)()), bool (*prepare)())
{
    QTemporaryDir folder;
    const QByteArray source = patternBytes(256 << 10);
    const QString path = folder.path() + "/again.bin";
    if (!threadeddownloaderWriteFile(path, source))
        return 1;

    heldLoadReleased = false;
    setHook(&heldLoad);
    InternetOptions::instance().reset();
    InternetOptions::instance().downloaderKind()->setValue(QString::fromLatin1(kind));
    std::unique_ptr<Downloader> downloader(createDownloader(nullptr));
    QByteArray data;
    QList<bool> completions;
    QObject::connect(downloader.get(), &Downloader::dataReceived, [&](const QByteArray &bytes) { data += bytes; });
    QObject::connect(downloader.get(), &Downloader::downloadComplete, [&](bool error) { completions.append(error); });
    downloader->start(QUrl::fromLocalFile(path), 0);
    downloader->abort();
    if (!waitUntil([&] { return !completions.isEmpty(); }, 60000))
        return 2;
    if (completions != QList<bool>{ true } || downloader->errorString() != QLatin1String("Operation canceled"))
        return 3;
    if (prepare())
        return 4;
    heldLoadReleased = true;
    if (!waitUntil(prepare, 120000))
        return 5;
    downloader->start(QUrl::fromLocalFile(path), 0);
    if (!waitUntil([&] { return completions.size() == 2; }, 120000))
        return 6;
    if (completions.last() || data != source)
        return 7;
    return 0;
}

TEST(ThreadedDownloaderDeathTest, ADownloadStoppedWhileTheLibraryLoadsEndsAndCanStartAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(threadeddownloaderAbortWhileLoading(ThreadedDownloaderKind, &setThreadedDownloaderLoadHook,
                                                               &prepareThreadedDownloader)),
                ::testing::ExitedWithCode(0), "");
}

TEST(ThreadedDownloaderDeathTest, ANetworkDownloadStoppedWhileTheLibraryLoadsEndsAndCanStartAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(threadeddownloaderAbortWhileLoading(QtDownloaderKind, &setNetworkDownloaderLoadHook,
                                                               &prepareNetworkDownloader)),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(DownloadsFixture, TheThreadedDownloaderPostsBlocksOfAtMost32KiBAsEvents)
{
    const QByteArray source = patternBytes(5 * ThreadedDownloader::BlockSize + 1234);
    server.setContent(source);
    const std::unique_ptr<ThreadedDownloader> made = makeThreadedDownloader();
    ASSERT_TRUE(made);
    ThreadedDownloader &downloader = *made;
    ThreadeddownloaderEventLog log;
    downloader.installEventFilter(&log);
    QByteArray data;
    QList<bool> completions;
    QObject::connect(&downloader, &Downloader::dataReceived, [&](const QByteArray &bytes) { data += bytes; });
    QObject::connect(&downloader, &Downloader::downloadComplete, [&](bool error) { completions.append(error); });
    EXPECT_TRUE(downloader.isFinished()) << "no thread before the start";
    downloader.start(server.url("/blocks.bin"), 0);
    ASSERT_TRUE(waitUntil([&] { return !completions.isEmpty(); }));
    EXPECT_EQ(completions, QList<bool>{ false }) << downloader.errorString().toStdString();
    EXPECT_EQ(data, source);
    EXPECT_FALSE(log.foreign);
    // One event a read, a read at most one block.
    ASSERT_GE(log.sizes.size(), 6);
    qsizetype total = 0;
    for (qsizetype size : log.sizes) {
        EXPECT_GT(size, 0);
        EXPECT_LE(size, ThreadedDownloader::BlockSize);
        total += size;
    }
    EXPECT_EQ(total, source.size());
    EXPECT_EQ(log.attempts, QList<int>(log.sizes.size(), 1));
    EXPECT_TRUE(waitUntil([&] { return downloader.isFinished(); }));
    EXPECT_EQ(downloader.bytesInFlight(), 0);
}

TEST_F(DownloadsFixture, TheWorkerWaitsWhileTheGuiThreadIsBehind)
{
    // A file address: the worker reads without the GUI thread's help, as
    // fast as the disk gives.
    const QByteArray source = patternBytes(16 << 20);
    const QString path = temp.path() + "/large.bin";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(source), source.size());
    file.close();

    const std::unique_ptr<ThreadedDownloader> made = makeThreadedDownloader();
    ASSERT_TRUE(made);
    ThreadedDownloader &downloader = *made;
    QByteArray data;
    QList<bool> completions;
    QObject::connect(&downloader, &Downloader::dataReceived, [&](const QByteArray &bytes) { data += bytes; });
    QObject::connect(&downloader, &Downloader::downloadComplete, [&](bool error) { completions.append(error); });
    downloader.start(QUrl::fromLocalFile(path), 0);
    // The GUI thread handles nothing meanwhile: the worker stops at the
    // bound and waits, instead of queueing the whole file and ending.
    QDeadlineTimer hangGuard(std::chrono::minutes(2));
    while (!threadedDownloaderWorkerWaiting(downloader) && !downloader.isFinished() && !hangGuard.hasExpired())
        QThread::msleep(1);
    EXPECT_TRUE(threadedDownloaderWorkerWaiting(downloader));
    EXPECT_GE(downloader.bytesInFlight(), ThreadedDownloader::MaxBytesInFlight - ThreadedDownloader::BlockSize);
    EXPECT_LE(downloader.bytesInFlight(), ThreadedDownloader::MaxBytesInFlight);
    EXPECT_FALSE(downloader.isFinished());
    ASSERT_TRUE(waitUntil([&] { return !completions.isEmpty(); }));
    EXPECT_EQ(completions, QList<bool>{ false }) << downloader.errorString().toStdString();
    EXPECT_TRUE(data == source);
}

// libcurl and what it loads cost every host their load time; only a host
// whose user chose the threaded downloader pays for them.
TEST(ThreadedDownloaderDeathTest, LibcurlIsLoadedWithTheFirstThreadedDownloaderOnly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(threadeddownloaderLoadsLibcurlOnDemand()), ::testing::ExitedWithCode(0), "");
}

// Whether an object whose path holds the text is loaded.
bool threadeddownloaderObjectLoaded(const char *text)
{
    return dl_iterate_phdr([](dl_phdr_info *info, size_t, void *data) {
        return info->dlpi_name && std::strstr(info->dlpi_name, static_cast<const char *>(data)) ? 1 : 0;
    }, const_cast<char *>(text)) != 0;
}

// In a process of its own: 0 when a whole http download on the network
// downloader left the TLS backend and OpenSSL unloaded, else which check
// failed.
int threadeddownloaderHttpWithoutTls()
{
    if (threadeddownloaderObjectLoaded("/libqopensslbackend") || threadeddownloaderObjectLoaded("/libssl"))
        return 1;
    QTemporaryDir folder;
    LoopbackHttpServer server;
    const QByteArray source = patternBytes(256 << 10);
    server.setContent(source);
    InternetOptions::instance().reset();
    InternetOptions::instance().downloaderKind()->setValue(QString::fromLatin1(QtDownloaderKind));
    DownloadsWindow window;
    const DownloadInfo *handle = window.download(server.url("/plain.bin"), folder.path(), nullptr, 0, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!waitUntil([handle] { return handle->finished; }))
        return 2;
    if (!handle->errorText.isEmpty() || fileBytes(folder.path() + "/plain.bin") != source)
        return 3;
    if (threadeddownloaderObjectLoaded("/libqopensslbackend"))
        return 4;
    return threadeddownloaderObjectLoaded("/libssl") ? 5 : 0;
}

// TLS is most of what the network downloader loads: only an address that
// needs it brings it.
TEST(ThreadedDownloaderDeathTest, AnHttpDownloadLoadsNoTls)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(threadeddownloaderHttpWithoutTls()), ::testing::ExitedWithCode(0), "");
}

// In a process of its own: 0 when showing the downloads window, with the
// threaded kind chosen, loaded libcurl before any download, else which
// check failed.
int threadeddownloaderLoadsWhenTheWindowShows()
{
    if (threadeddownloaderLibcurlLoaded())
        return 1;
    InternetOptions::instance().reset();
    InternetOptions::instance().downloaderKind()->setValue(QString::fromLatin1(ThreadedDownloaderKind));
    DownloadsWindow window;
    QCoreApplication::processEvents();
    if (threadeddownloaderLibcurlLoaded())
        return 2;
    window.show();
    return waitUntil([] { return threadeddownloaderLibcurlLoaded(); }) ? 0 : 3;
}

// The window shown, a download is near: its downloader's library loads
// then, in the background, and the first download need not wait for it.
TEST(ThreadedDownloaderDeathTest, ShowingTheWindowLoadsTheChosenDownloader)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(threadeddownloaderLoadsWhenTheWindowShows()), ::testing::ExitedWithCode(0), "");
}

} // namespace
