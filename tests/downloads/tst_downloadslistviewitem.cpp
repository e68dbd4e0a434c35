#include "downloadtestsupport.h"

#include "common/paintcounter.h"
#include "common/picturechecks.h"
#include "downloads/downloadslistview.h"

#include "downloads/downloadclock.h"
#include "downloads/downloadclock_p.h"
#include "downloads/finishedfileplacer.h"
#include "downloads/finishedfileplacer_p.h"
#include "foundation/md5sum.h"
#include "foundation/savefile.h"
#include "gui/popupmenuchooser.h"
#include "gui/qt3/q3popupmenu.h"
#include "downloads/downloadslistview_p.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <QTcpServer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace downloadtest;

namespace {

// The row's transfers, once with each downloader kind.
class DownloadRow : public EachKind {};

// ---- resuming a broken transfer ----

struct ResumeCase
{
    const char *name;
    LoopbackHttpServer::Mode retryMode; // how the server answers the retry
};

using Resume = EachKindAndCase<ResumeCase>;

TEST_P(Resume, RetryAsksForTheRestAndTheTargetEqualsTheSource)
{
    const QByteArray source = patternBytes(100000);
    server.setContent(source);
    server.setDropFirstAfter(65536);
    server.setMode(testCase().retryMode);
    server.setOtherOffset(0);
    const DownloadInfo *handle = download(server.url("/fw.bin"));
    ASSERT_TRUE(waitFinished(handle));
    EXPECT_EQ(handle->errorText, QString());
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().at(0).header("Range"), QByteArray());
    EXPECT_EQ(server.requests().at(1).header("Range"), "bytes=65536-");
    EXPECT_EQ(fileBytes(folder + "/fw.bin"), source);
    EXPECT_FALSE(QFile::exists(folder + "/fw.bin.part"));
    ASSERT_EQ(receiver.finished.size(), 1);
    EXPECT_TRUE(receiver.errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
        Downloads, Resume,
        ::testing::Combine(eachDownloaderKind(),
                           ::testing::Values(ResumeCase{ "PartialContentFromTheOffset", LoopbackHttpServer::Ranged },
                                             ResumeCase{ "WholeFileAgain", LoopbackHttpServer::IgnoreRange },
                                             ResumeCase{ "PartialContentFromZero", LoopbackHttpServer::OtherOffset })),
        kindAndCaseName<ResumeCase>);

TEST_P(DownloadRow, PartialContentFromAnotherOffsetIsAnError)
{
    server.setContent(patternBytes(100000));
    server.setDropFirstAfter(65536);
    server.setMode(LoopbackHttpServer::OtherOffset);
    server.setOtherOffset(1000);
    const DownloadInfo *handle = download(server.url("/fw.bin"));
    ASSERT_TRUE(waitFinished(handle));
    EXPECT_TRUE(handle->errorText.contains("range")) << handle->errorText.toStdString();
    EXPECT_FALSE(QFile::exists(folder + "/fw.bin"));
    EXPECT_FALSE(QFile::exists(folder + "/fw.bin.part"));
}

TEST_P(DownloadRow, ALengthAboveTwoGigabytesIsShownAndRetriesAreBounded)
{
    server.setContent(patternBytes(1000));
    server.setMode(LoopbackHttpServer::ClaimLength);
    server.setClaimedLength(3000000000LL);
    const DownloadInfo *handle = download(server.url("/big.bin"));
    ASSERT_TRUE(waitUntil([&] { return !receiver.progress.isEmpty(); }));
    EXPECT_EQ(receiver.progress.first().bytesTotal, 3000000000LL);
    ASSERT_TRUE(waitFinished(handle));
    // Every attempt wrote data, yet the retries stop. Qt's HTTP layer may
    // itself send a request again when the connection drops, so the server
    // can see up to two requests an attempt; and a body cut short is never
    // taken for the whole file, even where the reply ends without an error.
    EXPECT_GE(server.requests().size(), DownloadsListViewItem::MaxRetries + 1);
    EXPECT_LE(server.requests().size(), 2 * (DownloadsListViewItem::MaxRetries + 1));
    EXPECT_FALSE(handle->errorText.isEmpty());
    EXPECT_EQ(receiver.errors.size(), 1);
    EXPECT_FALSE(QFile::exists(folder + "/big.bin"));
    EXPECT_FALSE(QFile::exists(folder + "/big.bin.part"));
}

TEST_P(DownloadRow, NotFoundLeavesNoFileAndReportsTheError)
{
    server.setMode(LoopbackHttpServer::NotFound);
    const DownloadInfo *handle = download(server.url("/missing.zip"));
    ASSERT_TRUE(waitFinished(handle));
    EXPECT_FALSE(QFile::exists(folder + "/missing.zip"));
    EXPECT_FALSE(QFile::exists(folder + "/missing.zip.part"));
    ASSERT_EQ(receiver.errors.size(), 1);
    EXPECT_FALSE(receiver.errors.first().errorText.isEmpty());
    EXPECT_EQ(receiver.errors.first().bytesTotal, -1);
    EXPECT_EQ(item(handle)->statusText(), handle->errorText) << "the row shows the error, not a size";
}

TEST_P(DownloadRow, ATransferOfManyBlocksRepaintsTheRowAFewTimesASecondOnly)
{
    // Blocks come far faster than anyone reads a progress bar; painting the
    // row for each kept the GUI thread from its other work.
    const QByteArray source = patternBytes(150 * 4096);
    server.setContent(source);
    server.setMode(LoopbackHttpServer::Slow);
    server.setChunks(4096, 2);
    window->resize(500, 300);
    window->show();
    PaintCounter counter;
    window->listView()->viewport()->installEventFilter(&counter);
    QElapsedTimer timer;
    timer.start();
    const DownloadInfo *handle = download(server.url("/blocks.bin"));
    ASSERT_TRUE(waitFinished(handle));
    const qint64 elapsed = timer.elapsed();
    EXPECT_EQ(handle->errorText, QString());
    // Progress still reaches the requester (Qt's network access reports it
    // ten times a second, the threaded downloader for every block).
    EXPECT_GE(receiver.progress.size(), 3);
    // A paint per interval, and a few for the start and the end.
    EXPECT_LE(counter.paints, elapsed / DownloadsListViewItem::ProgressPaintInterval + 6)
            << "in " << elapsed << " ms with " << receiver.progress.size() << " progress reports";
    EXPECT_EQ(fileBytes(folder + "/blocks.bin"), source);
}

struct StuckCase
{
    const char *name;
    LoopbackHttpServer::Mode mode;
};

using StuckServer = EachKindAndCase<StuckCase>;

TEST_P(StuckServer, TheDownloadEndsWithAnError)
{
    Downloader::setTransferTimeout(300);
    server.setMode(testCase().mode);
    server.setContent("data");
    const DownloadInfo *handle = download(server.url("/stuck.bin"));
    ASSERT_TRUE(waitFinished(handle));
    EXPECT_FALSE(handle->errorText.isEmpty());
    EXPECT_FALSE(QFile::exists(folder + "/stuck.bin"));
    EXPECT_FALSE(QFile::exists(folder + "/stuck.bin.part"));
}

INSTANTIATE_TEST_SUITE_P(Downloads, StuckServer,
                         ::testing::Combine(eachDownloaderKind(),
                                            ::testing::Values(StuckCase{ "NeverAnswers", LoopbackHttpServer::Silent },
                                                              StuckCase{ "AnswersNotInHttp", LoopbackHttpServer::Malformed })),
                         kindAndCaseName<StuckCase>);

// ---- the ".part" file, written beside the GUI thread ----

struct BlocksCase
{
    const char *name;
    int size;
    LoopbackHttpServer::Mode mode;
    int chunk;      // Slow: the bytes the server sends at a time
    qint64 dropAt;  // the first reply breaks after this many bytes (0: never)
    qint64 queueLimit; // the writer's limit, so that the disk is behind (0: as shipped)
};

// Sets the ".part" writers' limit for one test.
class QueueLimit
{
public:
    explicit QueueLimit(qint64 bytes)
    {
        if (bytes > 0)
            PartFileWriter::setMaxBytesQueued(bytes);
    }
    ~QueueLimit() { PartFileWriter::setMaxBytesQueued(PartFileWriter::DefaultMaxBytesQueued); }
};

using Blocks = EachKindAndCase<BlocksCase>;

TEST_P(Blocks, TheFileHoldsEveryBlockInOrderWhenTheRowSaysFinished)
{
    // A block written out of turn, or a rename before the last block is on
    // disk, gives the user a file that looks complete and is not.
    const QByteArray source = patternBytes(testCase().size);
    server.setContent(source);
    server.setMode(testCase().mode);
    server.setChunks(testCase().chunk, 0);
    if (testCase().dropAt > 0)
        server.setDropFirstAfter(testCase().dropAt);
    const QueueLimit limit(testCase().queueLimit);
    const DownloadInfo *handle = download(server.url("/image.bin"));
    QByteArray atFinish;
    bool partAtFinish = true;
    QObject::connect(item(handle), &DownloadsListViewItem::finished, &receiver, [&](const DownloadInfo &) {
        atFinish = fileBytes(folder + "/image.bin");
        partAtFinish = QFile::exists(folder + "/image.bin.part");
    });
    ASSERT_TRUE(waitFinished(handle));
    EXPECT_EQ(handle->errorText, QString());
    EXPECT_TRUE(atFinish == source) << "the file had " << atFinish.size() << " of " << source.size()
                                    << " bytes, or other bytes, when the row finished";
    EXPECT_FALSE(partAtFinish);
}

INSTANTIATE_TEST_SUITE_P(
        Downloads, Blocks,
        ::testing::Combine(
                eachDownloaderKind(),
                ::testing::Values(BlocksCase{ "ManySmallBlocks", 600 * 1024, LoopbackHttpServer::Slow, 1024, 0, 0 },
                                  BlocksCase{ "OneLargeReply", 8 << 20, LoopbackHttpServer::Ranged, 0, 0, 0 },
                                  BlocksCase{ "AResumeThatStartsAgain", 3 << 20, LoopbackHttpServer::IgnoreRange, 0,
                                              1 << 20, 0 },
                                  BlocksCase{ "AResumeFromTheOffset", 3 << 20, LoopbackHttpServer::Ranged, 0,
                                              (1 << 20) + 77, 0 },
                                  BlocksCase{ "HeldForASlowDisk", 6 << 20, LoopbackHttpServer::Ranged, 0, 0,
                                              64 * 1024 },
                                  BlocksCase{ "HeldForASlowDiskAcrossAResume", 3 << 20, LoopbackHttpServer::Ranged,
                                              0, (1 << 20) + 77, 64 * 1024 })),
        kindAndCaseName<BlocksCase>);

// Lowers the process's file size limit for one test, with the signal that
// would end the process on the first write past it ignored, so that the
// write fails as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedSignal);
    }

private:
    rlimit m_saved{};
    void (*m_savedSignal)(int) = nullptr;
};

TEST_P(DownloadRow, ADiskThatTakesNoMoreFailsTheDownloadWithTheReason)
{
    const QByteArray source = patternBytes(2 << 20);
    server.setContent(source);
    const QString part = folder + "/full.bin.part";
    {
        FileSizeLimit limit(256 * 1024);
        const DownloadInfo *handle = download(server.url("/full.bin"));
        ASSERT_TRUE(waitFinished(handle));
        EXPECT_TRUE(handle->errorText.contains(part)) << handle->errorText.toStdString();
        EXPECT_TRUE(handle->errorText.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
                << handle->errorText.toStdString();
        EXPECT_EQ(item(handle)->statusText(), handle->errorText);
    }
    EXPECT_EQ(receiver.errors.size(), 1);
    EXPECT_EQ(receiver.finished.size(), 1);
    // A write that fails is no broken connection: the row does not retry.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(QFile::exists(part));
    EXPECT_FALSE(QFile::exists(folder + "/full.bin"));
}

TEST_P(DownloadRow, ARowRemovedMidTransferTakesItsPartFileAndWritesNoMore)
{
    // About a second of data; the row goes after the first progress report,
    // which the network downloader gives a tenth of a second in.
    server.setContent(patternBytes(1 << 20));
    server.setMode(LoopbackHttpServer::Slow);
    server.setChunks(4096, 4);
    const DownloadInfo *handle = download(server.url("/gone.bin"));
    const QString part = folder + "/gone.bin.part";
    ASSERT_TRUE(waitUntil([&] { return handle->bytesDone > 0; }));
    ASSERT_FALSE(handle->finished);
    window.reset();
    EXPECT_FALSE(QFile::exists(part));
    // Whatever was still on its way is dropped, not written to a new file.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(QFile::exists(part));
    EXPECT_FALSE(QFile::exists(folder + "/gone.bin"));
}

// ---- the ".part" file is the row's own ----

// What had a download's ".part" name before it came.
struct TakenPartCase
{
    const char *name;
    enum Kind { LinkToAUsersFile, LinkToNothing, AUsersFile, AFolder } kind;
};

// How the download ends.
struct PartEndCase
{
    const char *name;
    enum End { Complete, ServerDown, WrongChecksum, RowRemoved } end;
};

class TakenPartName : public DownloadsFixture,
                      public ::testing::WithParamInterface<std::tuple<TakenPartCase, PartEndCase>>
{
protected:
    const TakenPartCase &taken() const { return std::get<0>(GetParam()); }
    const PartEndCase &ending() const { return std::get<1>(GetParam()); }
};

// What a user sees at a path: a link and what it names, a file and its
// bytes, a folder and its entries, or nothing.
std::string entryAt(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return "link to " + info.symLinkTarget().toStdString();
    if (info.isDir())
        return "folder of " + QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(',').toStdString();
    if (!info.exists())
        return "nothing";
    const QByteArray bytes = fileBytes(path);
    return bytes.size() <= 64 ? "file of " + bytes.toStdString()
                              : "file of " + std::to_string(bytes.size()) + " bytes, MD5 "
                    + MD5Sum(bytes).hexDigest().toStdString();
}

std::string entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden)
            .join(", ")
            .toStdString();
}

// A port on 127.0.0.1 that nothing listens on: a server that is down.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

TEST_P(TakenPartName, StaysAsItWasWhateverTheDownloadsEnd)
{
    // An overwrite keeps its target's name, so its ".part" name may be
    // taken by anything; the download must make a file of its own, and
    // write, cut and remove that file only.
    const QByteArray source = patternBytes(1 << 20);
    server.setContent(source);
    QDir().mkpath(folder);
    const QString target = folder + "/other.zip";
    const QString part = target + ".part";
    const QString notes = temp.path() + "/notes.txt";
    // What the server sends, as a file, to compare the target with.
    const QString served = temp.path() + "/served.zip";
    {
        QFile file(served);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(source) == source.size());
    }
    ASSERT_TRUE(writeOlderFile(target));
    switch (taken().kind) {
    case TakenPartCase::LinkToAUsersFile: {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("the user's notes") == 16);
        file.close();
        ASSERT_TRUE(QFile::link(notes, part));
        break;
    }
    case TakenPartCase::LinkToNothing:
        ASSERT_TRUE(QFile::link(notes, part));
        break;
    case TakenPartCase::AUsersFile: {
        QFile file(part);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("the user's part") == 15);
        break;
    }
    case TakenPartCase::AFolder:
        ASSERT_TRUE(QDir().mkpath(part) && QFile(part + "/kept.txt").open(QIODevice::WriteOnly));
        break;
    }
    const std::string partBefore = entryAt(part);
    const std::string notesBefore = entryAt(notes);

    QUrl url = server.url("/other.zip");
    QString md5 = MD5Sum(source).hexDigest();
    if (ending().end == PartEndCase::ServerDown)
        url.setPort(closedPort());
    if (ending().end == PartEndCase::WrongChecksum)
        md5 = MD5Sum(QByteArray("other")).hexDigest();
    if (ending().end == PartEndCase::RowRemoved) {
        server.setMode(LoopbackHttpServer::Slow);
        server.setChunks(4096, 4);
    }
    const DownloadInfo *handle = download(url, DownloadsListViewItem::Overwrite, QString(), md5);
    if (ending().end == PartEndCase::RowRemoved) {
        ASSERT_TRUE(waitUntil([&] { return handle->bytesDone > 0; }));
        ASSERT_FALSE(handle->finished);
        window.reset();
    } else {
        ASSERT_TRUE(waitFinished(handle));
        const std::string error = handle->errorText.toStdString();
        if (ending().end == PartEndCase::Complete)
            EXPECT_EQ(error, "");
        else if (ending().end == PartEndCase::WrongChecksum)
            EXPECT_EQ(error, "MD5 verification failed");
        else
            EXPECT_TRUE(!error.empty() && error.find("cannot open") == std::string::npos) << error;
    }

    EXPECT_EQ(entryAt(part), partBefore);
    EXPECT_EQ(entryAt(notes), notesBefore);
    EXPECT_EQ(entryAt(target), ending().end == PartEndCase::Complete ? entryAt(served) : "file of older");
    // The row's own file, under whatever name it took, is gone.
    EXPECT_EQ(entriesOf(folder), "other.zip, other.zip.part");
}

INSTANTIATE_TEST_SUITE_P(
        Downloads, TakenPartName,
        ::testing::Combine(::testing::Values(TakenPartCase{ "ALinkToAUsersFile", TakenPartCase::LinkToAUsersFile },
                                             TakenPartCase{ "ALinkToNothing", TakenPartCase::LinkToNothing },
                                             TakenPartCase{ "AUsersFile", TakenPartCase::AUsersFile },
                                             TakenPartCase{ "AFolder", TakenPartCase::AFolder }),
                           ::testing::Values(PartEndCase{ "Complete", PartEndCase::Complete },
                                             PartEndCase{ "ServerDown", PartEndCase::ServerDown },
                                             PartEndCase{ "WrongChecksum", PartEndCase::WrongChecksum },
                                             PartEndCase{ "RowRemoved", PartEndCase::RowRemoved })),
        [](const auto &info) {
            return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
        });

// ---- the finished file, placed beside the GUI thread ----

// Places finished files as the library does, after holding each for the
// delay and until the release says so (or a guard of ten seconds passed);
// counts the places.
class HeldPlacer : public FinishedFilePlacer
{
public:
    bool place(const QString &part, const QString &target, bool overwrite, QString *reason) const override
    {
        m_placing = true;
        std::this_thread::sleep_for(m_delay);
        const QDeadlineTimer guard(10000);
        while (!m_release(m_turns) && !guard.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool placed = QTx::placeWrittenFile(part, target, overwrite, reason);
        ++m_places;
        m_placing = false;
        return placed;
    }
    // Given the GUI timer's turns while a file was held: whether to place it.
    void setRelease(std::function<bool(int turns)> release) { m_release = std::move(release); }
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    bool placing() const { return m_placing; }
    int places() const { return m_places; }
    // A turn of the GUI thread's timer: counted while a file is held.
    void tick()
    {
        if (m_placing)
            ++m_turns;
    }
    int turns() const { return m_turns; }

private:
    std::function<bool(int)> m_release = [](int) { return true; };
    std::chrono::milliseconds m_delay{ 0 };
    mutable std::atomic<bool> m_placing{ false };
    mutable std::atomic<int> m_places{ 0 };
    std::atomic<int> m_turns{ 0 };
};

// Whether the thread (of this process) sleeps: waits for a lock, a thread's
// end or an event.
bool threadSleeps(pid_t thread)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "tid (name) S ...": the state follows the name's closing parenthesis.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "S";
}

// Installs a placer for one test.
class PlacerInstalled
{
public:
    explicit PlacerInstalled(const FinishedFilePlacer *placer) { setFinishedFilePlacer(placer); }
    ~PlacerInstalled() { setFinishedFilePlacer(nullptr); }
};

// The temporary files of a save or copy left in a folder.
QStringList temporariesIn(const QString &folder)
{
    return QDir(folder).entryList({ ".~*" }, QDir::Files | QDir::Hidden);
}

TEST_P(DownloadRow, TheWindowKeepsTurningWhileTheFinishedFileIsPlaced)
{
    // The rename of the finished file, with its syncs and what it keeps of
    // the file it replaces, can take a while on a busy disk: the window
    // must not stand still meanwhile. The placing waits here until the GUI
    // thread's 5 ms timer has turned five times; on the GUI thread it
    // would wait out the guard with the timer still.
    const QByteArray source = patternBytes(256 * 1024);
    server.setContent(source);
    const QString target = folder + "/fw.bin";
    ASSERT_TRUE(writeOlderFile(target));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    HeldPlacer placer;
    placer.setRelease([](int turns) { return turns >= 5; });
    const PlacerInstalled installed(&placer);
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&placer] { placer.tick(); });
    ticks.start(5);

    const DownloadInfo *handle = download(server.url("/fw.bin"), DownloadsListViewItem::Overwrite, QString(),
                                          MD5Sum(source).hexDigest());
    QByteArray atFinish;
    QObject::connect(item(handle), &DownloadsListViewItem::finished, &receiver,
                     [&](const DownloadInfo &) { atFinish = fileBytes(target); });
    ASSERT_TRUE(waitFinished(handle));
    EXPECT_GE(placer.turns(), 5) << "the GUI thread stood still while the file was placed";
    EXPECT_EQ(placer.places(), 1);
    EXPECT_EQ(handle->errorText, QString());
    EXPECT_TRUE(atFinish == source) << "the row finished before its file was in place";
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u) << "the replaced file's mode stays";
    EXPECT_FALSE(QFile::exists(target + ".part"));
}

TEST_P(DownloadRow, ARowRemovedWhileItsFileIsPlacedLeavesThePlacedFileAndNothingElse)
{
    // The window closes while the writer's thread places the file: the
    // placing that began ends whole, its outcome reaches no row, and
    // neither the ".part" file nor a temporary copy stays behind.
    const QByteArray source = patternBytes(256 * 1024);
    server.setContent(source);
    const QString target = folder + "/fw.bin";
    ASSERT_TRUE(writeOlderFile(target));
    std::atomic<bool> released{ false };
    HeldPlacer placer;
    placer.setRelease([&released](int) { return released.load(); });
    const PlacerInstalled installed(&placer);
    const DownloadInfo *handle = download(server.url("/fw.bin"), DownloadsListViewItem::Overwrite, QString(),
                                          MD5Sum(source).hexDigest());
    ASSERT_TRUE(waitUntil([&] { return placer.placing(); }));
    ASSERT_FALSE(handle->finished);
    // Let go once the row is being removed, which waits for the placing:
    // the GUI thread sleeps in the removal then.
    std::atomic<bool> removing{ false };
    std::thread releaser([&released, &removing] {
        const QDeadlineTimer hangGuard(120000);
        while (!(removing && threadSleeps(::getpid())) && !hangGuard.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        released = true;
    });
    removing = true;
    window.reset();
    releaser.join();
    // The placing's outcome was posted before the removal ended: it is
    // delivered (to no one) once what was posted meanwhile is.
    ASSERT_TRUE(testsupport::deliverPostedEvents());
    EXPECT_EQ(placer.places(), 1);
    EXPECT_TRUE(fileBytes(target) == source);
    EXPECT_FALSE(QFile::exists(target + ".part"));
    EXPECT_EQ(temporariesIn(folder), QStringList());
    EXPECT_TRUE(receiver.finished.isEmpty()) << "a row that is gone reported";
}

TEST_P(DownloadRow, RowsRemovedAtAnyMomentOfTheirEndLeaveTheOldOrTheNewFile)
{
    // Rows removed at moments spread over the end of their downloads: the
    // last blocks, the sync, the checksum, the placing, the outcome on its
    // way. Each leaves the older file or the new one, whole, and no part
    // file or temporary copy; nothing of a gone row is touched.
    const QByteArray source = patternBytes(512 * 1024);
    server.setContent(source);
    const QString target = folder + "/fw.bin";
    QDir().mkpath(folder);
    int placedRounds = 0;
    int removedRounds = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(writeOlderFile(target));
        HeldPlacer placer;
        placer.setDelay(std::chrono::milliseconds(round % 4));
        const PlacerInstalled installed(&placer);
        window = std::make_unique<DownloadsWindow>();
        const DownloadInfo *handle = download(server.url("/fw.bin"), DownloadsListViewItem::Overwrite, QString(),
                                              MD5Sum(source).hexDigest());
        ASSERT_TRUE(waitUntil([&] { return handle->bytesDone > 0 || handle->finished; }));
        // From the first block on, a little later each round.
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < round % 8 && !handle->finished)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        window.reset();
        const QByteArray left = fileBytes(target);
        EXPECT_TRUE(left == source || left == "older") << left.size() << " bytes";
        (left == source ? placedRounds : removedRounds) += 1;
        EXPECT_FALSE(QFile::exists(target + ".part"));
        EXPECT_EQ(temporariesIn(folder), QStringList());
    }
    // Gone rows' outcomes, posted before their removal ended, must reach
    // nobody once they are delivered.
    ASSERT_TRUE(testsupport::deliverPostedEvents());
    RecordProperty("placed", placedRounds);
    RecordProperty("removed", removedRounds);
}

INSTANTIATE_TEST_SUITE_P(Downloads, DownloadRow, eachDownloaderKind(), kindCaseName);

// ---- queue ----

TEST_F(DownloadsFixture, AFifthDownloadWaitsHiddenUntilOneOfFourEnds)
{
    const QByteArray source = patternBytes(32768);
    server.setContent(source);
    server.setMode(LoopbackHttpServer::Slow);
    server.setChunks(4096, 10);
    QList<DownloadInfo *> handles;
    for (int i = 0; i < 5; ++i)
        handles.append(download(server.url(QStringLiteral("/f%1.bin").arg(i))));
    DownloadsListViewItem *fifth = item(handles.last());
    EXPECT_EQ(window->listView()->runningCount(), 4);
    EXPECT_TRUE(fifth->isQueued());
    EXPECT_FALSE(fifth->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !receiver.finished.isEmpty(); }));
    EXPECT_FALSE(fifth->isQueued());
    EXPECT_TRUE(fifth->isVisible());
    ASSERT_TRUE(waitUntil([&] { return receiver.finished.size() == 5; }));
    EXPECT_LE(server.mostConcurrentReplies(), 4);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fileBytes(folder + QStringLiteral("/f%1.bin").arg(i)), source) << i;
    EXPECT_EQ(window->listView()->runningCount(), 0);
}

TEST_F(DownloadsFixture, AQueuedRowThatCannotMakeItsFileFailsAndTheNextStarts)
{
    server.setContent(patternBytes(16384));
    server.setMode(LoopbackHttpServer::Slow);
    server.setChunks(4096, 10);
    for (int i = 0; i < 4; ++i)
        download(server.url(QStringLiteral("/r%1.bin").arg(i)));
    const QString notAFolder = temp.path() + "/plain-file";
    QFile(notAFolder).open(QIODevice::WriteOnly);
    const DownloadInfo *broken = download(server.url("/broken.bin"), 0, QString(), QString(), notAFolder);
    const DownloadInfo *next = download(server.url("/next.bin"));
    ASSERT_TRUE(waitFinished(next));
    EXPECT_TRUE(broken->finished);
    EXPECT_TRUE(broken->errorText.startsWith("cannot open")) << broken->errorText.toStdString();
    EXPECT_EQ(next->errorText, QString());
    EXPECT_TRUE(QFile::exists(folder + "/next.bin"));
    ASSERT_TRUE(waitUntil([&] { return receiver.finished.size() == 6; }));
    EXPECT_EQ(window->listView()->runningCount(), 0);
}

// ---- time remaining ----

struct RemainingCase
{
    const char *name;
    qint64 elapsed, total, done, bytesDone;
    const char *text;
};

class Remaining : public ::testing::TestWithParam<RemainingCase> {};

TEST_P(Remaining, Text)
{
    const RemainingCase &c = GetParam();
    EXPECT_EQ(DownloadsListViewItem::remainingText(c.elapsed, c.total, c.done, c.bytesDone), c.text);
}

INSTANTIATE_TEST_SUITE_P(
        Downloads, Remaining,
        ::testing::Values(RemainingCase{ "EightMinutes", 150000, 1000, 250, 250, "8 minutes remaining" },
                          RemainingCase{ "BelowTwo", 10000, 1000, 500, 500, "1 minute remaining" },
                          RemainingCase{ "ResumedCountsTheWholeFile", 150000, 1000, 250, 750,
                                         "3 minutes remaining" },
                          RemainingCase{ "NothingYet", 1000, 1000, 0, 0, "" }),
        [](const auto &info) { return std::string(info.param.name); });

class FixedClock : public DownloadClock
{
public:
    qint64 milliseconds() const override { return now; }
    qint64 now = 0;
};

TEST_F(DownloadsFixture, TheRowTellsTheTimeRemainingByItsClock)
{
    FixedClock clock;
    setDownloadClock(&clock);
    server.setMode(LoopbackHttpServer::Silent);
    const DownloadInfo *handle = download(server.url("/eta.bin"));
    clock.now = 150000;
    item(handle)->readProgress(250, 1000);
    EXPECT_EQ(item(handle)->statusText(), "8 minutes remaining");
    EXPECT_EQ(handle->bytesTotal, 1000);
    EXPECT_EQ(handle->bytesDone, 250);
    setDownloadClock(nullptr);
}

// ---- names ----

struct NameCase
{
    const char *name;
    const char *url;
    int flags;
    QStringList existing;
    const char *expected;
};

class TargetName : public DownloadsFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(TargetName, IsChosen)
{
    const NameCase &c = GetParam();
    QDir().mkpath(folder);
    for (const QString &name : c.existing)
        QFile(folder + "/" + name).open(QIODevice::WriteOnly);
    const QUrl url(QString::fromLatin1(c.url));
    const QString path = window->listView()->freeTargetPath(
            folder, DownloadsListView::targetFileName(url, c.flags), c.flags);
    EXPECT_EQ(path, folder + "/" + c.expected);
}

INSTANTIATE_TEST_SUITE_P(
        Downloads, TargetName,
        ::testing::Values(
                NameCase{ "Free", "http://h/fw.hex", 0, {}, "fw.hex" },
                NameCase{ "Taken", "http://h/fw.hex", 0, { "fw.hex" }, "fw(1).hex" },
                NameCase{ "TakenTwice", "http://h/fw.hex", 0, { "fw.hex", "fw(1).hex" }, "fw(2).hex" },
                NameCase{ "PartFileTakesTheName", "http://h/fw.hex", 0, { "fw.hex.part" }, "fw(1).hex" },
                NameCase{ "NumberBeforeTheFirstDot", "http://h/pkg.v2.zip", 0, { "pkg.v2.zip" }, "pkg(1).v2.zip" },
                NameCase{ "NoDot", "http://h/README", 0, { "README" }, "README(1)" },
                NameCase{ "OverwriteKeepsTheName", "http://h/fw.hex", 4, { "fw.hex" }, "fw.hex" },
                NameCase{ "WholeUrl", "http://127.0.0.1:8080/get?id=7", 8, {},
                          "http3a2f2f127.0.0.13a80802fget3fid3d7" },
                NameCase{ "EncodedSlashesStayInTheFolder", "http://h/a%2F..%2F..%2Fb", 0, {}, "b" },
                NameCase{ "EncodedDotsStayInTheFolder", "http://h/%2E%2E", 0, {}, "download" },
                NameCase{ "NoFileName", "http://h/dir/", 0, {}, "download" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(DownloadsFixture, TheSameFileTwiceGetsANumberedName)
{
    server.setContent("first");
    const DownloadInfo *first = download(server.url("/fw.hex"));
    const DownloadInfo *second = download(server.url("/fw.hex"));
    ASSERT_TRUE(waitFinished(first) && waitFinished(second));
    EXPECT_EQ(first->path.toString(), folder + "/fw.hex");
    EXPECT_EQ(second->path.toString(), folder + "/fw(1).hex");
    EXPECT_EQ(fileBytes(folder + "/fw(1).hex"), "first");
}

// ---- checksums and the final rename ----

struct ChecksumCase
{
    const char *name;
    bool matching;
    bool upperCase;
};

using Checksum = EachKindAndCase<ChecksumCase>;

TEST_P(Checksum, DecidesWhetherTheFileReplacesTheOlderOne)
{
    const QByteArray source = patternBytes(5000);
    server.setContent(source);
    ASSERT_TRUE(writeOlderFile(folder + "/pkg.zip"));
    QString md5 = testCase().matching ? MD5Sum(source).hexDigest() : MD5Sum(QByteArray("other")).hexDigest();
    if (testCase().upperCase)
        md5 = md5.toUpper();
    const DownloadInfo *handle = download(server.url("/pkg.zip"), DownloadsListViewItem::Overwrite, QString(), md5);
    ASSERT_TRUE(waitFinished(handle));
    if (testCase().matching) {
        EXPECT_EQ(handle->errorText, QString());
        EXPECT_EQ(fileBytes(folder + "/pkg.zip"), source);
        EXPECT_TRUE(receiver.errors.isEmpty());
    } else {
        EXPECT_EQ(handle->errorText, "MD5 verification failed");
        EXPECT_EQ(fileBytes(folder + "/pkg.zip"), "older");
        EXPECT_EQ(receiver.errors.size(), 1);
    }
    EXPECT_FALSE(QFile::exists(folder + "/pkg.zip.part"));
}

INSTANTIATE_TEST_SUITE_P(Downloads, Checksum,
                         ::testing::Combine(eachDownloaderKind(),
                                            ::testing::Values(ChecksumCase{ "MatchingInCapitals", true, true },
                                                              ChecksumCase{ "Matching", true, false },
                                                              ChecksumCase{ "Wrong", false, false })),
                         kindAndCaseName<ChecksumCase>);

// What a refused placing leaves: the target as it was, the whole download
// in its ".part" file, and a message that names both.
struct RefusedCase
{
    const char *name;
    enum Kind { AFolderAtTheName, AReadOnlyFile, AFileThatCameMeanwhile } kind;
    int flags;
    int error;
};

// Puts a user's file at the target just before the row places its own, as
// a program that saves there while the download runs.
class ArrivingFilePlacer : public FinishedFilePlacer
{
public:
    bool place(const QString &part, const QString &target, bool overwrite, QString *reason) const override
    {
        writeOlderFile(target);
        return QTx::placeWrittenFile(part, target, overwrite, reason);
    }
};

class RefusedPlacing : public DownloadsFixture, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPlacing, KeepsThePartFileAndNamesIt)
{
    server.setContent("new");
    const QString target = folder + "/pkg.zip";
    ArrivingFilePlacer arriving;
    std::unique_ptr<PlacerInstalled> installed;
    switch (GetParam().kind) {
    case RefusedCase::AFolderAtTheName:
        ASSERT_TRUE(QDir().mkpath(target + "/inside"));
        break;
    case RefusedCase::AReadOnlyFile:
        ASSERT_TRUE(writeOlderFile(target));
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
        break;
    case RefusedCase::AFileThatCameMeanwhile:
        installed = std::make_unique<PlacerInstalled>(&arriving);
        break;
    }
    const std::string before = GetParam().kind == RefusedCase::AFileThatCameMeanwhile ? "file of older"
                                                                                     : entryAt(target);
    const DownloadInfo *handle = download(server.url("/pkg.zip"), GetParam().flags);
    ASSERT_TRUE(waitFinished(handle));
    EXPECT_EQ(handle->path.toString(), target);
    EXPECT_EQ(handle->errorText,
              QStringLiteral("Cannot write %1: %2. The download is kept in %3.")
                      .arg(target, QString::fromLocal8Bit(std::strerror(GetParam().error)), target + ".part"));
    EXPECT_EQ(item(handle)->statusText(), handle->errorText);
    EXPECT_EQ(receiver.errors.size(), 1);
    EXPECT_EQ(fileBytes(target + ".part"), "new");
    EXPECT_EQ(entryAt(target), before);
    if (GetParam().kind == RefusedCase::AReadOnlyFile) {
        struct stat status;
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0444u);
    }
}

// A file its owner made read-only is not replaced behind their back, not
// even by an overwrite; without Overwrite a name taken since the download
// began is never replaced.
INSTANTIATE_TEST_SUITE_P(
        Downloads, RefusedPlacing,
        ::testing::Values(RefusedCase{ "AFolderAtTheName", RefusedCase::AFolderAtTheName,
                                       DownloadsListViewItem::Overwrite, EISDIR },
                          RefusedCase{ "AReadOnlyFile", RefusedCase::AReadOnlyFile, DownloadsListViewItem::Overwrite,
                                       EACCES },
                          RefusedCase{ "AFileThatCameMeanwhile", RefusedCase::AFileThatCameMeanwhile, 0, EEXIST }),
        [](const auto &info) { return std::string(info.param.name); });

// A link at the download's name, as a user or another program left it.
struct LinkAtNameCase
{
    const char *name;
    bool toAFile; // else to nothing, in a folder that exists
    int flags;
    const char *landsAt; // the name the finished file takes
};

class LinkAtTheName : public DownloadsFixture, public ::testing::WithParamInterface<LinkAtNameCase> {};

TEST_P(LinkAtTheName, TheFileLandsInTheFolderAndNeverThroughTheLink)
{
    // The link names a place outside the download folder: whatever it
    // names stays as it was, and the download is a file in the folder.
    const LinkAtNameCase &row = GetParam();
    const QByteArray source = patternBytes(70000);
    server.setContent(source);
    const QString elsewhere = temp.path() + "/store/pkg.zip";
    QDir().mkpath(temp.path() + "/store");
    QDir().mkpath(folder);
    if (row.toAFile) {
        ASSERT_TRUE(writeOlderFile(elsewhere));
        ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0640), 0);
    }
    ASSERT_TRUE(QFile::link(elsewhere, folder + "/pkg.zip"));
    const std::string linkBefore = entryAt(folder + "/pkg.zip");
    const std::string elsewhereBefore = entryAt(elsewhere);

    const DownloadInfo *handle = download(server.url("/pkg.zip"), row.flags, QString(), MD5Sum(source).hexDigest());
    ASSERT_TRUE(waitFinished(handle));
    EXPECT_EQ(handle->errorText, QString());
    const QString landed = folder + "/" + row.landsAt;
    EXPECT_EQ(handle->path.toString(), landed);
    EXPECT_FALSE(QFileInfo(landed).isSymLink());
    EXPECT_TRUE(fileBytes(landed) == source);
    EXPECT_EQ(entryAt(elsewhere), elsewhereBefore);
    if (row.toAFile) {
        struct stat status;
        ASSERT_EQ(::stat(QFile::encodeName(elsewhere).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
    }
    if (landed != folder + "/pkg.zip")
        EXPECT_EQ(entryAt(folder + "/pkg.zip"), linkBefore) << "a link that was not overwritten stays";
    EXPECT_EQ(entriesOf(temp.path() + "/store"), row.toAFile ? "pkg.zip" : "");
}

INSTANTIATE_TEST_SUITE_P(
        Downloads, LinkAtTheName,
        ::testing::Values(
                LinkAtNameCase{ "OverwriteOfALinkToNothing", false, DownloadsListViewItem::Overwrite, "pkg.zip" },
                LinkAtNameCase{ "OverwriteOfALinkToAFile", true, DownloadsListViewItem::Overwrite, "pkg.zip" },
                LinkAtNameCase{ "ALinkToNothingIsATakenName", false, 0, "pkg(1).zip" },
                LinkAtNameCase{ "ALinkToAFileIsATakenName", true, 0, "pkg(1).zip" }),
        [](const auto &info) { return std::string(info.param.name); });

// ---- history ----

TEST_F(DownloadsFixture, HistoryKeepsFinishedShownRowsUpToItsSize)
{
    server.setContent("x");
    QList<DownloadInfo *> handles;
    for (int i = 0; i < 3; ++i)
        handles.append(download(server.url(QStringLiteral("/h%1").arg(i)), 0, QStringLiteral("row %1").arg(i)));
    handles.append(download(server.url("/hidden"), DownloadsListViewItem::Hidden));
    ASSERT_TRUE(waitUntil([&] { return receiver.finished.size() == 4; }));
    QStringList history = InternetOptions::instance().history()->toStringList();
    ASSERT_EQ(history.size(), 3);
    EXPECT_TRUE(history.contains(server.url("/h1").toString() + "," + folder + "/h1,row 1"));

    // A new window lists the history again.
    window.reset();
    window = std::make_unique<DownloadsWindow>();
    const QList<DownloadsListViewItem *> rows = window->listView()->items();
    ASSERT_EQ(rows.size(), 3);
    for (const DownloadsListViewItem *row : rows) {
        EXPECT_TRUE(row->info().finished);
        EXPECT_EQ(row->info().description, "row " + row->info().url.fileName().mid(1));
        EXPECT_EQ(row->info().path.toString(), folder + "/" + row->info().url.fileName());
    }

    InternetOptions::instance().historySize()->setValue(2);
    server.setContent("y");
    ASSERT_TRUE(waitFinished(download(server.url("/h3"))));
    EXPECT_EQ(InternetOptions::instance().history()->toStringList().size(), 2);
}

TEST_F(DownloadsFixture, ClearHistoryKeepsActiveRows)
{
    server.setContent("x");
    ASSERT_TRUE(waitFinished(download(server.url("/done"))));
    server.setMode(LoopbackHttpServer::Silent);
    const DownloadInfo *running = download(server.url("/running"));
    window->listView()->clearHistory();
    const QList<DownloadsListViewItem *> rows = window->listView()->items();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->handle(), running);
    EXPECT_TRUE(InternetOptions::instance().history()->toStringList().isEmpty());
}

// Picks the menu's last entry and remembers the texts it was offered.
class PickLast : public PopupMenuChooser
{
public:
    int choose(Q3PopupMenu *menu, const QPoint &) override
    {
        for (int i = 0; i < menu->count(); ++i)
            texts << menu->text(menu->idAt(i));
        return menu->count() ? menu->idAt(menu->count() - 1) : -1;
    }
    QStringList texts;
};

TEST_F(DownloadsFixture, TheRowMenuOffersTheFolderAndClearingTheHistory)
{
    server.setContent("x");
    ASSERT_TRUE(waitFinished(download(server.url("/menu.bin"))));
    PickLast chooser;
    setDownloadsListMenuChooser(&chooser);
    window->listView()->contextMenuRequested(window->listView()->firstChild(), QPoint(), 0);
    setDownloadsListMenuChooser(nullptr);
    EXPECT_EQ(chooser.texts, QStringList({ "&View Containing Directory", "&Clear History" }));
    EXPECT_TRUE(window->listView()->items().isEmpty());
}

TEST_F(DownloadsFixture, ViewContainingDirectoryOpensTheRowsFolder)
{
    ShellOpenerRecorder recorder;
    server.setContent("x");
    const DownloadInfo *handle = download(server.url("/with space.bin"));
    ASSERT_TRUE(waitFinished(handle));
    window->listView()->setSelected(item(handle), true);
    window->listView()->viewContainingDirectory();
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened.first(), QUrl::fromLocalFile(folder));
}

} // namespace

namespace {

// Reddish pixels of the picture inside the area.
int downloadsRedPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 150 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
        }
    return count;
}

} // namespace

// A failed row (404) says so in red and a good one does not; each row's
// first line is the description given to download(), not the address.
TEST_F(DownloadsFixture, FailedRowsStandOutAndRowsShowTheirDescriptions)
{
    server.setMode(LoopbackHttpServer::NotFound);
    const DownloadInfo *failed = download(server.url("/missing.zip"), 0, QStringLiteral("Board pack"));
    ASSERT_TRUE(waitFinished(failed));
    ASSERT_FALSE(failed->errorText.isEmpty());
    server.setMode(LoopbackHttpServer::Ranged);
    server.setContent(patternBytes(2000));
    const DownloadInfo *good = download(server.url("/firmware-image.bin"), 0, QStringLiteral("Firmware"));
    ASSERT_TRUE(waitFinished(good));
    ASSERT_TRUE(good->errorText.isEmpty()) << good->errorText.toStdString();

    Q3ListView *view = item(good)->listView();
    view->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    window->resize(520, 320);
    window->show();
    QCoreApplication::processEvents();
    view->triggerUpdate();
    QCoreApplication::processEvents();
    const QImage image = view->viewport()->grab().toImage();
    EXPECT_TRUE(image.save(testsupport::artifactFile(QStringLiteral("downloads-failed-and-good.png"))));

    const QRect failedRow = view->itemRect(item(failed));
    const QRect goodRow = view->itemRect(item(good));
    ASSERT_TRUE(failedRow.isValid() && goodRow.isValid());
    EXPECT_GT(downloadsRedPixels(image, failedRow), 20);
    EXPECT_EQ(downloadsRedPixels(image, goodRow), 0);

    // The first line of text, between the picture and the right edge.
    const QFontMetrics metrics(view->font());
    const int textLeft = static_cast<DownloadsListView *>(view)->downloadImage().width() + 12;
    const auto firstLine = [&](const QRect &row, const QString &text) {
        const QRect line(row.left() + textLeft, row.top() + 8, row.width() - textLeft - 8, metrics.height());
        return testsupport::textInCell(image, line, text, metrics, view->palette().color(QPalette::Base));
    };
    for (const auto &[row, text] : { std::pair { failedRow, QStringLiteral("Board pack") },
                                     std::pair { goodRow, QStringLiteral("Firmware") } }) {
        const testsupport::TextInCell drawn = firstLine(row, text);
        EXPECT_TRUE(drawn.whole) << text.toStdString();
        // An address would be about three times as wide as the description.
        EXPECT_LT(drawn.inkWidth, drawn.textWidth + 2 * metrics.averageCharWidth()) << text.toStdString();
    }
}
