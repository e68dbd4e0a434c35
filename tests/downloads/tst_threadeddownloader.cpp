#include "downloadtestsupport.h"

#include "downloads/curldownloader.h"

#include <QThread>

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

TEST_F(DownloadsFixture, TheThreadedDownloaderPostsBlocksOfAtMost32KiBAsEvents)
{
    const QByteArray source = patternBytes(5 * ThreadedDownloader::BlockSize + 1234);
    server.setContent(source);
    CurlDownloader downloader;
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

    CurlDownloader downloader;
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

} // namespace
