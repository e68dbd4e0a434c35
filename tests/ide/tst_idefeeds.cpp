/*
 * Checks the path a news feed takes from an address to entries in the news history. An address
 * starts a download from a loopback server, the document lands in the downloads directory, and the
 * window's feedDownloadFinished reads it into the history. Two tests run the whole path and wait
 * for its asynchronous results. The last one hands feedDownloadFinished a hand-made result and
 * needs no network.
 */
#include "testidewindow.h"

#include "loopbackhttpserver.h"
#include "common/testsupport.h"

#include "downloads/downloader.h"
#include "downloads/downloadswindow.h"
#include "downloads/internetoptions.h"
#include "editortools/historymanager.h"
#include "foundation/directories.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QByteArray rssFeed = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title>"
                           "<item><title>Release</title><link>https://example.test/r</link></item>"
                           "</channel></rss>";

// The IDE window with a downloads window, the user's folders in a temporary
// folder and a loopback feed server.
class Feeds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
        InternetOptions::instance().reset();
        Downloader::setTransferTimeout(10000);
        qputenv("TAMSOLIN_ROOT_USER_DIR", QFile::encodeName(user.path()));
        clearRootUserDirectoryCache();
        // The windows are built only after the folder variable is set and the directory cache
        // cleared, so that a folder they look up while being built is already the temporary one.
        window = std::make_unique<TestIdeWindow>();
        downloads = std::make_unique<DownloadsWindow>();
    }
    // The windows go first, while the temporary folder is still the user's folder. The options,
    // the timeout and the directory cache outlive a test, so they are set back for the next one.
    void TearDown() override
    {
        downloads.reset();
        window.reset();
        InternetOptions::instance().reset();
        Downloader::setTransferTimeout(60000);
        qunsetenv("TAMSOLIN_ROOT_USER_DIR");
        clearRootUserDirectoryCache();
    }
    void addFavourite(const QString &address, bool pinned)
    {
        Bookmark favourite(address, -1, -1, address);
        favourite.setPinned(pinned);
        window->favouritesHistory()->visit(favourite);
    }
    QStringList requestedPaths() const
    {
        QStringList paths;
        // The second word of the request line is the path: "GET /news.xml HTTP/1.1" gives
        // "/news.xml". A line without a space gives an empty string.
        for (const LoopbackHttpServer::Request &request : server.requests())
            paths.append(QString::fromLatin1(request.line.split(' ').value(1)));
        // Sorted, so that a comparison does not depend on the order in which requests arrive.
        paths.sort();
        return paths;
    }
    QStringList downloadedFiles() const
    {
        return QDir(downloadsDirectory()).entryList(QDir::Files);
    }

    IdeTestSettings settings;
    QTemporaryDir user;
    LoopbackHttpServer server;
    std::unique_ptr<TestIdeWindow> window;
    std::unique_ptr<DownloadsWindow> downloads;
};

TEST_F(Feeds, OnlyPinnedFeedAddressesAreFetchedAndRead)
{
    server.setContent(rssFeed);
    addFavourite(server.url("/news.xml").toString(), true);
    addFavourite(server.url("/upper.XML").toString(), true);
    addFavourite(server.url("/loose.rss").toString(), false);
    addFavourite(server.url("/page.html").toString(), true);
    window->updateFeeds();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !window->newsHistory()->entries().isEmpty(); }));
    // Each of the other three fails one condition: "/upper.XML" has its suffix in capitals,
    // "/loose.rss" is not pinned and "/page.html" is no feed.
    EXPECT_EQ(requestedPaths(), QStringList({ "/news.xml" }));
    EXPECT_EQ(window->newsHistory()->entries().first().title(), "Release");
}

TEST_F(Feeds, OneAddressDownloadsIntoOneFile)
{
    server.setContent(rssFeed);
    const QString address = server.url("/a/feed.rss").toString();
    window->updateFeed(address, "A");
    ASSERT_TRUE(testsupport::waitUntil([&] { return window->newsHistory()->entries().size() == 1; }));
    window->updateFeed(address, "A again");
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requests().size() == 2; }));
    // The server counts the second request before its answer is on disk, so the file is awaited as
    // well. A name ending in ".part" is a download still running.
    ASSERT_TRUE(testsupport::waitUntil([&] { return downloadedFiles().size() == 1 && !downloadedFiles().first().endsWith(".part"); }));
    EXPECT_EQ(downloadedFiles().size(), 1);
    EXPECT_FALSE(downloadedFiles().first().contains('/'));
}

TEST_F(Feeds, ADocumentThatIsNoXmlLeavesTheNewsAlone)
{
    QTemporaryDir files;
    const QString path = files.filePath("feed.rss");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><body>not a feed");
    file.close();
    DownloadInfo info;
    info.path = Path(path);
    info.finished = true;
    window->feedDownloadFinished(info);
    EXPECT_TRUE(window->newsHistory()->entries().isEmpty());
    // A failed download is not read, whatever its file holds.
    QFile good(path);
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write(rssFeed);
    good.close();
    info.errorText = QStringLiteral("404 Not Found");
    window->feedDownloadFinished(info);
    EXPECT_TRUE(window->newsHistory()->entries().isEmpty());
    // Only the error text changes between this call and the one before, so it alone kept the valid
    // feed from being read.
    info.errorText.clear();
    window->feedDownloadFinished(info);
    EXPECT_EQ(window->newsHistory()->entries().size(), 1);
}

} // namespace
