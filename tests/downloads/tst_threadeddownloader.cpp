#include "downloadtestsupport.h"

#include "downloads/threadeddownloader.h"

#include <QThread>

#include <link.h>

#include <cstdlib>
#include <cstring>
#include <memory>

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
    EXPECT_TRUE(waitUntil([&] { return downloader.isFinished(); }, 1000));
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
    // bound instead of queueing the whole file.
    QDeadlineTimer deadline(10000);
    while (downloader.bytesInFlight() < ThreadedDownloader::MaxBytesInFlight - ThreadedDownloader::BlockSize
           && !deadline.hasExpired())
        QThread::msleep(10);
    QThread::msleep(200);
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

} // namespace
