/*
 * Drives each downloader kind against a loopback HTTP server and checks the request sent, the
 * bytes handed on and the way a transfer ends. Some tests go through the fixture's download() and
 * judge the saved file and its error text. Others make a bare Downloader, attach a
 * DownloaderRecord before start() so that no signal is missed, and wait for its completion. The
 * server's content and mode are set before the transfer they are meant for. Where a late signal
 * would be the failure, posted events are delivered before the last checks, because a signal from
 * another thread arrives as one.
 */
#include "downloadtestsupport.h"

#include "downloads/downloader_p.h"
#include "downloads/qhttpdownloader.h"
#include "downloads/threadeddownloader.h"

#include "mainwindow/zorvanwindow.h"
#include "project/buildlog.h"
#include "project/buildloglistview.h"
#include "mainwindow/outputwindow.h"

#include <QComboBox>
#include <QThread>

using namespace downloadtest;

namespace {

// What one downloader reported, and whether it all came on the GUI thread.
struct DownloaderRecord
{
    // The connections name no receiver, so each lambda runs in whatever thread emits the signal.
    // That is what lets onGuiThread notice an emission from a worker thread. The lambdas hold
    // this, so a record must stay where it was made for as long as its downloader may emit.
    explicit DownloaderRecord(Downloader *downloader)
    {
        QObject::connect(downloader, &Downloader::dataReceived, [this](const QByteArray &bytes) {
            // Once false it stays false: one signal from another thread is remembered however many
            // good ones follow.
            onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
            // Late bytes are flagged and still appended, so a test can check either the flag or
            // the size of the data.
            if (!completions.isEmpty())
                dataAfterCompletion = true;
            data += bytes;
        });
        QObject::connect(downloader, &Downloader::downloadProgress, [this](qint64 done, qint64 total) {
            onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
            progress.append({ done, total });
        });
        QObject::connect(downloader, &Downloader::downloadComplete, [this](bool error) {
            onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
            // A list and not a flag, so that a second completion shows: comparing with a list of
            // one value checks both the count and the outcome.
            completions.append(error);
        });
    }
    bool waitComplete(int limitMs = 120000)
    {
        // Waits for an end of either sort; the caller still has to look at completions to learn
        // whether it was an error.
        return waitUntil([this] { return !completions.isEmpty(); }, limitMs);
    }

    QByteArray data;
    QList<QPair<qint64, qint64>> progress;
    QList<bool> completions;
    bool onGuiThread = true;
    bool dataAfterCompletion = false;
};

// The downloader the option chooses, as a row would make it.
std::unique_ptr<Downloader> makeDownloader()
{
    // No parent, because the unique_ptr is the owner; a QObject parent would delete the same
    // object as well.
    return std::unique_ptr<Downloader>(createDownloader(nullptr));
}

// The downloader's own behaviour, once with each kind.
class DownloaderKind : public EachKind {};

TEST_P(DownloaderKind, RequestCarriesTheUserAgentAndAsksForNoCachedCopy)
{
    server.setContent("abc");
    ASSERT_TRUE(waitFinished(download(server.url("/a.txt"))));
    // An ASSERT, since first() on an empty list must not be reached.
    ASSERT_EQ(server.requests().size(), 1);
    const LoopbackHttpServer::Request &request = server.requests().first();
    EXPECT_EQ(request.line, "GET /a.txt HTTP/1.1");
    EXPECT_EQ(request.header("Cache-Control"), "no-cache, no-store, must-revalidate");
    EXPECT_EQ(request.header("User-Agent"), userAgent().toUtf8());
    EXPECT_TRUE(userAgent().endsWith(";)"));
    // A download from the start asks for no range. header() gives a null array for a missing
    // header, and that compares equal to QByteArray().
    EXPECT_EQ(request.header("Range"), QByteArray());
}

TEST_P(DownloaderKind, CachingAllowedSendsNoCacheControl)
{
    InternetOptions::instance().allowCaching()->setValue(true);
    server.setContent("abc");
    ASSERT_TRUE(waitFinished(download(server.url("/a.txt"))));
    ASSERT_EQ(server.requests().size(), 1);
    // Looks for the one directive and not for a missing header, so a Cache-Control with other
    // content would pass too.
    EXPECT_FALSE(server.requests().first().header("Cache-Control").contains("no-store"));
}

TEST_P(DownloaderKind, AProxyGetsTheAbsoluteAddress)
{
    // The loopback server plays the proxy: the named host is never looked up.
    InternetOptions::instance().proxyHost()->setValue(QStringLiteral("127.0.0.1"));
    // The server's port is ephemeral, so the option can only be filled in once the server runs.
    InternetOptions::instance().proxyPort()->setValue(int(server.port()));
    server.setContent("via proxy");
    const DownloadInfo *handle = download(QUrl("http://packages.example.invalid/list.xml"));
    ASSERT_TRUE(waitFinished(handle));
    EXPECT_EQ(handle->errorText, QString());
    ASSERT_EQ(server.requests().size(), 1);
    // A proxy needs the whole address in the request line, as the path alone does not tell it
    // which host is meant. A direct request, as for /a.txt above, carries only the path.
    EXPECT_EQ(server.requests().first().line, "GET http://packages.example.invalid/list.xml HTTP/1.1");
    EXPECT_EQ(fileBytes(folder + "/list.xml"), "via proxy");
}

TEST_P(DownloaderKind, HttpsNeverGoesOutInClear)
{
    server.setContent("secret");
    QUrl url = server.url("/s.bin");
    // Only the scheme changes. The port is still that of the plain HTTP server, so the client's
    // secure handshake meets a server that cannot answer it, and the download has to fail rather
    // than fall back.
    url.setScheme("https");
    const DownloadInfo *handle = download(url);
    ASSERT_TRUE(waitFinished(handle));
    EXPECT_FALSE(handle->errorText.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    // requests() holds what the server could read as a request; the raw first bytes of each
    // connection are checked as well, so that clear text shows even where no request was recorded.
    for (const QByteArray &start : server.connectionStarts())
        EXPECT_FALSE(start.startsWith("GET")) << start.constData();
    EXPECT_FALSE(QFile::exists(folder + "/s.bin"));
}

TEST_P(DownloaderKind, OffsetBeyondTheFileIsReportedAsSuch)
{
    server.setContent("short");
    const std::unique_ptr<Downloader> downloader = makeDownloader();
    DownloaderRecord record(downloader.get());
    // The body has 5 bytes, so an offset of 100 lies past its end and there is nothing left to
    // deliver.
    downloader->start(server.url("/short"), 100);
    ASSERT_TRUE(record.waitComplete());
    EXPECT_EQ(record.completions, QList<bool>{ true });
    EXPECT_EQ(downloader->errorString(), "offset beyond file length");
    EXPECT_EQ(record.data, QByteArray());
    // The range has no upper end: the downloader asks for everything from byte 100 on and leaves
    // it to the reply to show that there is nothing.
    EXPECT_EQ(server.requests().first().header("Range"), "bytes=100-");
}

TEST_P(DownloaderKind, FileAddressesAreCopied)
{
    const QString source = temp.path() + "/source.xml";
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<packages/>");
    file.close();
    const DownloadInfo *handle = download(QUrl::fromLocalFile(source));
    ASSERT_TRUE(waitFinished(handle));
    EXPECT_EQ(fileBytes(folder + "/source.xml"), "<packages/>");
}

TEST_P(DownloaderKind, TheNetworkLogGoesToItsOutputPage)
{
    ZorvanWindow main;
    OutputWindow output;
    main.setOutputWindow(&output);
    server.setContent("logged");
    ASSERT_TRUE(waitFinished(download(server.url("/quiet.bin"))));
    // The option is off for this first download, so the count of 0 also shows that the page is
    // made only when it is needed.
    EXPECT_EQ(output.pageSelector()->count(), 0) << "the log is off by default";

    // Switched on between two downloads of the same window: the next transfer must follow the
    // option without anything being made anew.
    InternetOptions::instance().networkLog()->setValue(true);
    ASSERT_TRUE(waitFinished(download(server.url("/logged.bin"))));
    ASSERT_EQ(output.pageSelector()->count(), 1);
    EXPECT_EQ(output.pageSelector()->itemText(0), "Network Log");
    const auto *log = output.findChild<BuildLog *>("network-log");
    ASSERT_NE(log, nullptr);
    EXPECT_GT(log->listView()->childCount(), 3);
}

TEST_P(DownloaderKind, DataComesInOrderOnTheGuiThreadWithItsProgress)
{
    // Large enough to come in more than one read, so that the order of the blocks and the growth
    // of the progress are really tested.
    const QByteArray source = patternBytes(300000);
    server.setContent(source);
    const std::unique_ptr<Downloader> downloader = makeDownloader();
    DownloaderRecord record(downloader.get());
    downloader->start(server.url("/whole.bin"), 0);
    ASSERT_TRUE(record.waitComplete());
    EXPECT_EQ(record.completions, QList<bool>{ false }) << downloader->errorString().toStdString();
    EXPECT_EQ(record.data, source);
    EXPECT_EQ(downloader->dataOffset(), 0);
    EXPECT_TRUE(record.onGuiThread);
    EXPECT_FALSE(record.dataAfterCompletion);
    ASSERT_FALSE(record.progress.isEmpty());
    // The last report must be the full one, here (300000, 300000), or a progress bar would stop
    // short of its end.
    EXPECT_EQ(record.progress.last(), (QPair<qint64, qint64>(source.size(), source.size())));
    // Equal neighbours are allowed, since the same count may be reported twice; only a step back
    // fails.
    for (qsizetype i = 1; i < record.progress.size(); ++i)
        EXPECT_GE(record.progress[i].first, record.progress[i - 1].first);
}

struct RangeCase
{
    const char *name;
    LoopbackHttpServer::Mode mode;
    qint64 dataOffset; // where the delivered bytes begin in the file
};

class DownloaderRange : public EachKindAndCase<RangeCase> {};

TEST_P(DownloaderRange, AResumeAsksForTheRestAndSaysWhereTheDataBegins)
{
    const QByteArray source = patternBytes(100000);
    server.setContent(source);
    server.setMode(testCase().mode);
    const std::unique_ptr<Downloader> downloader = makeDownloader();
    DownloaderRecord record(downloader.get());
    downloader->start(server.url("/resume.bin"), 40000);
    ASSERT_TRUE(record.waitComplete());
    EXPECT_EQ(record.completions, QList<bool>{ false }) << downloader->errorString().toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().header("Range"), "bytes=40000-");
    // The owner places the bytes by dataOffset(), not by the offset it asked for. With
    // PartialContent it is 40000 and 60000 bytes follow; with WholeFileAgain it is 0 and all
    // 100000 come again. Taking the second for the first would write the file's beginning at byte
    // 40000.
    EXPECT_EQ(downloader->dataOffset(), testCase().dataOffset);
    EXPECT_EQ(record.data, source.mid(testCase().dataOffset));
}

INSTANTIATE_TEST_SUITE_P(Downloads, DownloaderRange,
                         ::testing::Combine(eachDownloaderKind(),
                                            ::testing::Values(RangeCase{ "PartialContent", LoopbackHttpServer::Ranged, 40000 },
                                                              RangeCase{ "WholeFileAgain", LoopbackHttpServer::IgnoreRange, 0 })),
                         kindAndCaseName<RangeCase>);

TEST_P(DownloaderKind, ABodyCutShortIsAnErrorAfterTheBytesThatCame)
{
    const QByteArray source = patternBytes(100000);
    server.setContent(source);
    // The reply claims 100000 bytes and the connection closes after 65536, so only the missing
    // 34464 tell the downloader that the body is not whole.
    server.setDropFirstAfter(65536);
    const std::unique_ptr<Downloader> downloader = makeDownloader();
    DownloaderRecord record(downloader.get());
    downloader->start(server.url("/cut.bin"), 0);
    ASSERT_TRUE(record.waitComplete());
    EXPECT_EQ(record.completions, QList<bool>{ true });
    EXPECT_TRUE(downloader->errorString().contains("closed", Qt::CaseInsensitive))
            << downloader->errorString().toStdString();
    // The owner resumes after what came, so every byte read is handed on.
    EXPECT_EQ(record.data, source.left(65536));
}

TEST_P(DownloaderKind, NotFoundIsAnErrorWithoutData)
{
    server.setMode(LoopbackHttpServer::NotFound);
    const std::unique_ptr<Downloader> downloader = makeDownloader();
    DownloaderRecord record(downloader.get());
    downloader->start(server.url("/missing.zip"), 0);
    ASSERT_TRUE(record.waitComplete());
    EXPECT_EQ(record.completions, QList<bool>{ true });
    EXPECT_TRUE(downloader->errorString().contains("Not Found")) << downloader->errorString().toStdString();
    // The 404 reply has a page of its own; handed on as data, it would end up in the user's file.
    EXPECT_EQ(record.data, QByteArray());
}

struct AbortCase
{
    const char *name;
    LoopbackHttpServer::Mode mode;
};

class DownloaderAbort : public EachKindAndCase<AbortCase> {};

TEST_P(DownloaderAbort, EndsTheTransferPromptly)
{
    // No time-out: only the abort can end these transfers.
    Downloader::setTransferTimeout(0);
    server.setContent(patternBytes(1 << 20));
    // 1048576 bytes in blocks of 1024 are 1024 blocks, and at 50 ms each they take about 51
    // seconds. The abort therefore falls well inside the transfer.
    server.setChunks(1024, 50);
    server.setMode(testCase().mode);
    const std::unique_ptr<Downloader> downloader = makeDownloader();
    DownloaderRecord record(downloader.get());
    downloader->start(server.url("/endless.bin"), 0);
    // Each mode has its own sign that the transfer is under way. Slow must have delivered data, so
    // that the abort cuts a running body; Silent gives no data at all, so the request having been
    // read is the latest point to wait for.
    if (testCase().mode == LoopbackHttpServer::Slow)
        ASSERT_TRUE(waitUntil([&] { return !record.data.isEmpty(); }));
    else
        ASSERT_TRUE(waitUntil([&] { return !server.requests().isEmpty(); }));
    downloader->abort();
    // Taken straight after abort(), before events are processed again, so anything delivered later
    // makes the final size differ.
    const qsizetype received = record.data.size();
    // The transfer would run for most of a minute, or for ever: an error
    // ends it, and only the abort can have given it.
    ASSERT_TRUE(record.waitComplete());
    EXPECT_EQ(record.completions, QList<bool>{ true });
    EXPECT_FALSE(downloader->errorString().isEmpty());
    // The cast gives null for a downloader of another kind, which has no thread to wait for.
    if (auto *threaded = qobject_cast<ThreadedDownloader *>(downloader.get()))
        EXPECT_TRUE(waitUntil([threaded] { return threaded->isFinished(); }));
    // The transfer has ended once the server sees its connection closed;
    // what it sent before is delivered then. Nothing more arrives, though
    // the server would go on sending.
    ASSERT_TRUE(waitUntil([&] { return server.openConnections() == 0; }));
    ASSERT_TRUE(testsupport::deliverPostedEvents());
    EXPECT_EQ(record.data.size(), received);
    // Checked again after the posted events, because a second completion could have been among
    // them.
    EXPECT_EQ(record.completions.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Downloads, DownloaderAbort,
                         ::testing::Combine(eachDownloaderKind(),
                                            ::testing::Values(AbortCase{ "WhileDataFlows", LoopbackHttpServer::Slow },
                                                              AbortCase{ "WhileTheServerIsSilent", LoopbackHttpServer::Silent })),
                         kindAndCaseName<AbortCase>);

TEST_P(DownloaderKind, DeletingARunningDownloaderEndsItsTransfer)
{
    Downloader::setTransferTimeout(0);
    server.setMode(LoopbackHttpServer::Silent);
    std::unique_ptr<Downloader> downloader = makeDownloader();
    DownloaderRecord record(downloader.get());
    downloader->start(server.url("/silent.bin"), 0);
    ASSERT_TRUE(waitUntil([&] { return !server.requests().isEmpty(); }));
    // Shows that there is a connection to close; without it the wait for zero below could succeed
    // with nothing having ended.
    ASSERT_EQ(server.openConnections(), 1);
    // The server never answers and nothing times the transfer out: the
    // deletion ends it rather than waiting for it, and the server sees its
    // connection closed.
    downloader.reset();
    // The server is watched, as the downloader no longer exists to be asked. The record outlives
    // it, so a report made during the deletion would still be noted.
    EXPECT_TRUE(waitUntil([&] { return server.openConnections() == 0; }, 120000));
    EXPECT_TRUE(record.completions.isEmpty()) << "a deleted downloader reports nothing";
}

TEST_P(DownloaderKind, ARestartDropsWhatTheEarlierTransferSends)
{
    const QByteArray first = patternBytes(200000);
    // 16 characters 5000 times give 80000 bytes that look nothing like the first file, so a single
    // stray block of it breaks the comparison.
    const QByteArray second = QByteArray("the second file ").repeated(5000);
    server.setContent(QStringLiteral("/first.bin"), first);
    server.setContent(QStringLiteral("/second.bin"), second);
    // 200000 bytes in blocks of 4096 need 49 blocks at 10 ms, about half a second: the restart
    // comes while the first file is still on its way.
    server.setChunks(4096, 10);
    server.setMode(LoopbackHttpServer::Slow);
    const std::unique_ptr<Downloader> downloader = makeDownloader();
    DownloaderRecord record(downloader.get());
    downloader->start(server.url("/first.bin"), 0);
    ASSERT_TRUE(waitUntil([&] { return !record.data.isEmpty(); }));
    server.setMode(LoopbackHttpServer::Ranged);
    // Blocks of the first file delivered up to here are rightful. Clearing just before the
    // restart, with no events processed between, leaves only bytes that came after it.
    record.data.clear();
    downloader->start(server.url("/second.bin"), 0);
    ASSERT_TRUE(record.waitComplete());
    // The earlier transfer was ended before the later one began: all it
    // sent was on its way before the later one's end, and is in once what
    // was posted meanwhile is.
    ASSERT_TRUE(testsupport::deliverPostedEvents());
    // One entry only: the transfer that was replaced must not report its own end, neither as an
    // error nor as a success, since the owner would take it for the second file's.
    EXPECT_EQ(record.completions, QList<bool>{ false }) << downloader->errorString().toStdString();
    EXPECT_EQ(record.data, second);
}

INSTANTIATE_TEST_SUITE_P(Downloads, DownloaderKind, eachDownloaderKind(), kindCaseName);

// ---- replies the downloader refuses ----

// The warnings Qt prints while it lives.
class DownloaderQtWarnings
{
public:
    // The handler before this one is kept in a static, so only one instance may live at a time. A
    // second would save record() itself as the previous handler, and record() would then call
    // itself without end.
    DownloaderQtWarnings() { s_previous = qInstallMessageHandler(&DownloaderQtWarnings::record); }
    ~DownloaderQtWarnings() { qInstallMessageHandler(s_previous); }
    // Shared by all instances and kept after they are gone, so a test can read the texts once its
    // recorder has ended. Nothing empties the list by itself: each test clears it before it
    // begins.
    static QStringList &texts()
    {
        static QStringList list;
        return list;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        // Keeps warnings and all that is graver; debug and info messages are ordinary output and
        // would make an empty list impossible to ask for.
        if (type != QtDebugMsg && type != QtInfoMsg)
            texts().append(text);
        // Passed on as well, so the messages still appear in the test's output.
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

struct RefusalCase
{
    const char *name;
    LoopbackHttpServer::Mode mode;
    qint64 offset;
    const char *error; // a part of the error text
};

class DownloaderRefusal : public EachKindAndCase<RefusalCase> {};

TEST_P(DownloaderRefusal, EndsTheAttemptOnceWithItsReasonAndNoInternalFault)
{
    server.setContent(patternBytes(100000));
    server.setMode(testCase().mode);
    // Matters for the OtherOffset mode alone. RangeFromElsewhere asks for byte 1000 and gets a
    // range from 5000; written at 1000, those bytes would spoil the file, so the reply must be
    // refused.
    server.setOtherOffset(5000);
    DownloaderQtWarnings::texts().clear();
    DownloaderQtWarnings warnings;
    const std::unique_ptr<Downloader> downloader = makeDownloader();
    DownloaderRecord record(downloader.get());
    downloader->start(server.url("/refused.bin"), testCase().offset);
    ASSERT_TRUE(record.waitComplete());
    // What the transfer sent after its end is delivered after it: it is in
    // once what was posted meanwhile is.
    ASSERT_TRUE(testsupport::deliverPostedEvents());
    // A refusal ends the attempt at once while the transfer may still have its own end to report;
    // that second end must not come through as another completion.
    EXPECT_EQ(record.completions, QList<bool>{ true });
    EXPECT_TRUE(downloader->errorString().contains(testCase().error)) << downloader->errorString().toStdString();
    EXPECT_EQ(record.data, QByteArray());
    // A warning from Qt here would mean that the refusal left the transfer's objects in a wrong
    // state, even though the visible result is right.
    EXPECT_EQ(DownloaderQtWarnings::texts(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
        Downloads, DownloaderRefusal,
        ::testing::Combine(eachDownloaderKind(),
                           ::testing::Values(RefusalCase{ "NotFound", LoopbackHttpServer::NotFound, 0, "Not Found" },
                                             RefusalCase{ "BeyondTheEnd", LoopbackHttpServer::Ranged, 200000,
                                                          "offset beyond file length" },
                                             RefusalCase{ "RangeFromElsewhere", LoopbackHttpServer::OtherOffset,
                                                          1000, "Unexpected range" })),
        kindAndCaseName<RefusalCase>);



// ---- the downloader-kind option ----

struct ChoiceCase
{
    const char *name;
    const char *kind; // null: the option's default
    bool threaded;
};

class DownloaderChoice : public DownloadsFixture, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DownloaderChoice, FollowsTheKindOption)
{
    // A null kind leaves the option untouched, which is how the Default case tests the value it
    // has by itself.
    if (GetParam().kind)
        InternetOptions::instance().downloaderKind()->setValue(QString::fromLatin1(GetParam().kind));
    // Not the default, as the plain request above asks for no cached copy; so finding it true in
    // the new downloader shows that the option was taken over.
    InternetOptions::instance().allowCaching()->setValue(true);
    // The first downloader of each kind is a stand-in while its library
    // loads; this asks for the real ones.
    ASSERT_TRUE(waitUntil(&prepareNetworkDownloader));
    ASSERT_TRUE(waitUntil(&prepareThreadedDownloader));
    QObject parent;
    // The parent owns this downloader and deletes it at the end of the test, so no unique_ptr
    // holds it.
    Downloader *downloader = createDownloader(&parent);
    EXPECT_EQ(downloader->parent(), &parent);
    EXPECT_TRUE(downloader->allowCaching);
    EXPECT_EQ(qobject_cast<ThreadedDownloader *>(downloader) != nullptr, GetParam().threaded);
    EXPECT_EQ(qobject_cast<QHttpDownloader *>(downloader) != nullptr, !GetParam().threaded);
}

// Only the exact text "Qt", or the default, gives the network downloader. Every other name listed
// gives the threaded one, even "qt", so the comparison heeds case.
INSTANTIATE_TEST_SUITE_P(Downloads, DownloaderChoice,
                         ::testing::Values(ChoiceCase{ "Default", nullptr, false },
                                           ChoiceCase{ "Qt", "Qt", false },
                                           ChoiceCase{ "Threaded", "Threaded", true },
                                           ChoiceCase{ "AnyOtherName", "WinINet", true },
                                           ChoiceCase{ "QtInOtherCase", "qt", true }),
                         [](const auto &info) { return std::string(info.param.name); });

// The network downloader's library cannot be loaded: a download in the
// downloads window ends with an error that says so, and the next one loads
// it once it can.
TEST_F(DownloadsFixture, NetworkDownloaderThatCannotBeLoadedFailsTheDownloadSayingWhy)
{
    server.setContent(patternBytes(5000));
    DownloaderQtWarnings::texts().clear();
    // Makes each attempt to load fail until the hook is taken away again below.
    setNetworkDownloaderLoadHook([] { return false; });
    {
        DownloaderQtWarnings warnings;
        DownloadInfo *failed = download(server.url("/unloaded.bin"));
        ASSERT_TRUE(waitFinished(failed));
        EXPECT_TRUE(failed->errorText.contains(QStringLiteral("network downloader cannot be loaded")))
                << failed->errorText.toStdString();
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/unloaded.bin")));
    }
    // Read after the recorder has ended, which the static list allows. Exactly one warning: the
    // failure is logged, but not over and over.
    EXPECT_EQ(DownloaderQtWarnings::texts().size(), 1) << DownloaderQtWarnings::texts().join('\n').toStdString();
    // With no hook the library loads as usual. The same window is used again, so the failure must
    // not have been remembered for good.
    setNetworkDownloaderLoadHook(nullptr);
    DownloadInfo *loaded = download(server.url("/loaded.bin"));
    ASSERT_TRUE(waitFinished(loaded));
    EXPECT_TRUE(loaded->errorText.isEmpty()) << loaded->errorText.toStdString();
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/loaded.bin")), patternBytes(5000));
}

} // namespace
