/*
 * Downloads run mostly against a loopback HTTP server, and the tests compare the requests it
 * recorded with the file, error text or signal the client ended with. Most go through the
 * fixture's download(), whose handle must be waited on before anything is checked; one drives
 * QHttpDownloader directly to pass a start offset. Options live in the shared InternetOptions
 * instance, so they are set before the download meant to see them.
 */
#include "downloadtestsupport.h"

#include "downloads/qhttpdownloader.h"
#include "mainwindow/zorvanwindow.h"
#include "project/buildlog.h"
#include "project/buildloglistview.h"
#include "mainwindow/outputwindow.h"

#include <QComboBox>

using namespace downloadtest;

namespace {

TEST_F(DownloadsFixture, RequestCarriesTheUserAgentAndAsksForNoCachedCopy)
{
    server.setContent("abc");
    ASSERT_TRUE(waitFinished(download(server.url("/a.txt"))));
    ASSERT_EQ(server.requests().size(), 1);
    const LoopbackHttpServer::Request &request = server.requests().first();
    EXPECT_EQ(request.line, "GET /a.txt HTTP/1.1");
    EXPECT_EQ(request.header("Cache-Control"), "no-cache, no-store, must-revalidate");
    EXPECT_EQ(request.header("User-Agent"), userAgent().toUtf8());
    EXPECT_TRUE(userAgent().endsWith(";)"));
    // A download from the first byte asks for no range. The comparison holds for a missing header
    // and for an empty one.
    EXPECT_EQ(request.header("Range"), QByteArray());
}

TEST_F(DownloadsFixture, CachingAllowedSendsNoCacheControl)
{
    InternetOptions::instance().allowCaching()->setValue(true);
    server.setContent("abc");
    ASSERT_TRUE(waitFinished(download(server.url("/a.txt"))));
    ASSERT_EQ(server.requests().size(), 1);
    // Only no-store is ruled out; another Cache-Control value would still pass.
    EXPECT_FALSE(server.requests().first().header("Cache-Control").contains("no-store"));
}

TEST_F(DownloadsFixture, AProxyGetsTheAbsoluteAddress)
{
    // The loopback server plays the proxy: the named host is never looked up.
    InternetOptions::instance().proxyHost()->setValue(QStringLiteral("127.0.0.1"));
    InternetOptions::instance().proxyPort()->setValue(int(server.port()));
    server.setContent("via proxy");
    // Names under .invalid never resolve, so this download can succeed only by way of the proxy.
    const DownloadInfo *handle = download(QUrl("http://packages.example.invalid/list.xml"));
    ASSERT_TRUE(waitFinished(handle));
    EXPECT_EQ(handle->errorText, QString());
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().line, "GET http://packages.example.invalid/list.xml HTTP/1.1");
    EXPECT_EQ(fileBytes(folder + "/list.xml"), "via proxy");
}

TEST_F(DownloadsFixture, HttpsNeverGoesOutInClear)
{
    server.setContent("secret");
    QUrl url = server.url("/s.bin");
    // Host and port stay the same, so the client tries a TLS handshake with a server that speaks
    // plain HTTP, and the download has to end in an error.
    url.setScheme("https");
    const DownloadInfo *handle = download(url);
    ASSERT_TRUE(waitFinished(handle));
    EXPECT_FALSE(handle->errorText.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    // A clear-text request that broke off before being recorded would still show in how its
    // connection began.
    for (const QByteArray &start : server.connectionStarts())
        EXPECT_FALSE(start.startsWith("GET")) << start.constData();
    EXPECT_FALSE(QFile::exists(folder + "/s.bin"));
}

TEST_F(DownloadsFixture, OffsetBeyondTheFileIsReportedAsSuch)
{
    server.setContent("short");
    QHttpDownloader downloader;
    QList<bool> completions;
    QObject::connect(&downloader, &Downloader::downloadComplete, [&](bool error) { completions.append(error); });
    // The content is 5 bytes long, so offset 100 asks for bytes=100- and nothing lies there to
    // send.
    downloader.start(server.url("/short"), 100);
    ASSERT_TRUE(waitUntil([&] { return !completions.isEmpty(); }));
    EXPECT_TRUE(completions.first());
    EXPECT_EQ(downloader.errorString(), "offset beyond file length");
    EXPECT_EQ(server.requests().first().header("Range"), "bytes=100-");
}

TEST_F(DownloadsFixture, FileAddressesAreCopied)
{
    const QString source = temp.path() + "/source.xml";
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<packages/>");
    // QFile buffers writes; closing puts the bytes on disk before the copy reads them.
    file.close();
    const DownloadInfo *handle = download(QUrl::fromLocalFile(source));
    ASSERT_TRUE(waitFinished(handle));
    EXPECT_EQ(fileBytes(folder + "/source.xml"), "<packages/>");
}

TEST_F(DownloadsFixture, TheNetworkLogGoesToItsOutputPage)
{
    ZorvanWindow main;
    OutputWindow output;
    main.setOutputWindow(&output);
    server.setContent("logged");
    ASSERT_TRUE(waitFinished(download(server.url("/quiet.bin"))));
    EXPECT_EQ(output.pageSelector()->count(), 0) << "the log is off by default";

    // The same two windows stay in use, so the page has to appear on demand.
    InternetOptions::instance().networkLog()->setValue(true);
    ASSERT_TRUE(waitFinished(download(server.url("/logged.bin"))));
    ASSERT_EQ(output.pageSelector()->count(), 1);
    EXPECT_EQ(output.pageSelector()->itemText(0), "Network Log");
    const auto *log = output.findChild<BuildLog *>("network-log");
    ASSERT_NE(log, nullptr);
    EXPECT_GT(log->listView()->childCount(), 3);
}

} // namespace
