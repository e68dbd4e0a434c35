// News feeds: the pinned favourites whose address is a feed file are
// downloaded into the user's downloads folder and read into the news store.
#include "ide/idewindow.h"

#include "downloads/downloadinfo.h"
#include "downloads/downloadslistviewitem.h"
#include "downloads/downloadswindow.h"
#include "editortools/historymanager.h"
#include "foundation/directories.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QUrl>

namespace {

// Hidden, replacing the older copy, named after the whole address.
constexpr int feedDownloadFlags = DownloadsListViewItem::Hidden | DownloadsListViewItem::Overwrite
    | DownloadsListViewItem::NameFromUrl;

} // namespace

// Both tests must hold, and the suffix is compared case-sensitively against the end of the whole
// address: a pinned "news.rss" counts, while "news.RSS" or "news.rss?page=2" does not.
bool IdeWindow::isFeedSubscription(const Bookmark &favourite)
{
    const QString &address = favourite.location();
    return favourite.isPinned()
        && (address.endsWith(QLatin1String(".xml")) || address.endsWith(QLatin1String(".atom"))
            || address.endsWith(QLatin1String(".rss")));
}

void IdeWindow::updateFeeds()
{
    HistorySortKeys keys;
    keys.primary = 3;
    for (const Bookmark &favourite : m_favourites->history(keys, 9999))
        if (isFeedSubscription(favourite))
            updateFeed(favourite.location(), favourite.title());
}

// Only starts the download: the news changes later, when feedDownloadFinished() is called with the
// result. Without a downloads window nothing is fetched.
void IdeWindow::updateFeed(const QString &url, const QString &title)
{
    DownloadsWindow *downloads = DownloadsWindow::instance();
    if (!downloads)
        return;
    const QString folder = downloadsDirectory();
    QDir().mkpath(folder);
    // The slot is passed as text, so renaming feedDownloadFinished() still compiles and has to be
    // repeated here by hand.
    downloads->download(QUrl(url), folder, nullptr, feedDownloadFlags, nullptr, nullptr, this,
                        "feedDownloadFinished", nullptr, nullptr, title);
}

// A failed download, a file that cannot be opened and text that is not well-formed XML each return
// early, so the news store is touched only with a document that parsed.
void IdeWindow::feedDownloadFinished(const DownloadInfo &info)
{
    if (!info.errorText.isEmpty())
        return;
    QFile file(info.path.toString());
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument document;
    if (!document.setContent(&file))
        return;
    parseRSSFeed(document);
}

void IdeWindow::parseRSSFeed(QDomDocument &document)
{
    m_news->loadFeed(document);
}
