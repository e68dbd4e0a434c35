/*
 * Picks the picture for a place by running tests in a fixed order, where the first match wins.
 * choose is the entry point, installed as the records' chooser when the library loads. It settles
 * the pin column, then tries the cached picture, the severity and the record's own fill, and
 * leaves the rest to the title and address tests. Those read the authors and hosts from one shared
 * settings object, which setHosts replaces as a whole, and they end with the file's extension or a
 * plain web page.
 */
#include "editortools/bookmarkiconrules.h"

#include "foundation/bookmark.h"
#include "gui/images/imagecatalogue.h"
#include "gui/widgethelpers.h"

#include <QFileInfo>
#include <QPixmap>
#include <QUrl>

namespace {

// Built on first use, so it exists whenever a caller asks for it, even during static
// initialisation.
BookmarkIconHosts &hostSettings()
{
    static BookmarkIconHosts hosts;
    return hosts;
}

// A string contains the empty string, so without the first test an unset host would match whatever
// address came in.
bool containsHost(const QString &url, const QString &host)
{
    return !host.isEmpty() && url.contains(host);
}

const QPixmap *pictureForExtension(const QString &extension);

// The order matters: a title ending in " [is now completed]" on the feedback host gets the
// completed picture, because the state endings are tried before that host.
const QPixmap *byTitleAndAddress(const Bookmark &record)
{
    const BookmarkIconHosts &hosts = hostSettings();
    const QString title = record.title();
    const QString url = record.location();
    for (const QString &author : hosts.knownAuthors)
        if (!author.isEmpty() && newsItemIsBy(record, author))
            return commentPixmap();
    if (title.contains(QLatin1String(" - comment added by")))
        return personPixmap();
    if (containsHost(url, hosts.supportHost))
        return personPixmap();
    if (title.endsWith(QLatin1String(" [updated]"))
        || title.endsWith(QLatin1String(" [is now under review]")))
        return tipPixmap();
    if (title.endsWith(QLatin1String(" [is now completed]")))
        return completedPixmap();
    if (title.endsWith(QLatin1String(" [is now declined]")))
        return declinedPixmap();
    if (title.endsWith(QLatin1String(" [is now planned]"))
        || title.endsWith(QLatin1String(" [is now started]")))
        return tipPixmap();
    if (containsHost(url, hosts.feedbackHost))
        return tipPixmap();
    const QString lower = title.toLower();
    if (lower.contains(QLatin1String(" package")) || lower.contains(QLatin1String(" library")))
        return packagePixmap();
    if (lower.contains(QLatin1String("screencast")) || lower.contains(QLatin1String(" video")))
        return monitorPixmap();
    if (title.contains(QLatin1String("Tamsolin for ")) && title.contains(QLatin1String("Released")))
        return favoritePixmap();
    for (const QString &host : hosts.makerHosts)
        if (containsHost(url, host))
            return favoritePixmap();
    // These look at the end of the whole address, so "news.xml?id=1" is no feed here; its path has
    // the suffix "xml", which has no type picture, and it ends as a web page.
    if (url.endsWith(QLatin1String(".rss")) || url.endsWith(QLatin1String(".xml"))
        || url.endsWith(QLatin1String(".atom")))
        return feedPixmap();
    // Rows ask for their picture as they are made: the address is taken
    // apart once.
    const QFileInfo file(QUrl(url).path());
    if (!file.completeSuffix().isEmpty())
        if (const QPixmap *type = pictureForExtension(file.suffix().toLower()))
            return type;
    return webPagePixmap();
}

// Installed once, when the editors' library is loaded.
const bool installed = (Bookmark::setIconChooser(&BookmarkIconRules::choose), true);

} // namespace

void BookmarkIconRules::setHosts(const BookmarkIconHosts &hosts)
{
    hostSettings() = hosts;
}

const BookmarkIconHosts &BookmarkIconRules::hosts()
{
    return hostSettings();
}

// Goes through the URL's path so that a query does not hide the extension:
// "/docs/manual.PDF?page=2" gives "pdf".
const QPixmap *BookmarkIconRules::fileTypePicture(const QString &address)
{
    return pictureForExtension(QFileInfo(QUrl(address).path()).suffix().toLower());
}

namespace {

// Expects the extension in lower case and without its dot; null tells the caller to fall back.
const QPixmap *pictureForExtension(const QString &extension)
{
    if (extension == QLatin1String("c"))
        return cFilePixmap();
    if (extension == QLatin1String("cpp") || extension == QLatin1String("cc")
        || extension == QLatin1String("cxx"))
        return cppFilePixmap();
    if (extension == QLatin1String("h") || extension == QLatin1String("hpp"))
        return headerFilePixmap();
    if (extension == QLatin1String("s") || extension == QLatin1String("asm"))
        return assemblyFilePixmap();
    if (extension == QLatin1String("pdf"))
        return pdfPixmap();
    if (extension == QLatin1String("htm") || extension == QLatin1String("html"))
        return webDocumentPixmap();
    if (extension == QLatin1String("png") || extension == QLatin1String("jpg")
        || extension == QLatin1String("svg"))
        return imagePixmap();
    return nullptr;
}

} // namespace

const QPixmap *BookmarkIconRules::choose(const Bookmark &record, int column)
{
    // Answered ahead of the cache, so a change of pin shows at once. A record with a severity goes
    // on to its severity picture even in this column.
    if (column == 21 && record.severity() == Bookmark::NoSeverity)
        return record.isPinned() ? returnArrowPixmap() : blankPixmap();
    // Repaints and relayouts of a row ask again and again.
    if (record.cachedIconColumn() == column && record.cachedIcon())
        return record.cachedIcon();
    switch (record.severity()) {
    case Bookmark::FindResult:
        return binocularsPixmap();
    case Bookmark::Note:
        return infoPixmap();
    case Bookmark::Warning:
        return warningPixmap();
    case Bookmark::Error:
    case Bookmark::Fatal:
        return errorPixmap();
    default:
        break;
    }
    // Index 0 means no picture of its own, and an index without a swatch falls through to the
    // title tests.
    if (record.iconIndex() != 0)
        if (const QPixmap *swatch = fillIcon(record.iconIndex()))
            return swatch;
    return byTitleAndAddress(record);
}

bool newsItemIsBy(const Bookmark &entry, const QString &name)
{
    const QString title = entry.title();
    // "Fix - Ann" matches the first form; "Fix - comment added by Ann" needs the second, as there
    // the name does not follow the dash directly.
    return title.contains(QLatin1String(" - ") + name)
        || title.contains(QLatin1String("- comment added by ") + name);
}
