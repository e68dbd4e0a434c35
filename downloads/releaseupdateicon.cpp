/*
 * Fetches a release list, picks one offer from it and shows the icon for it. refresh() starts a
 * hidden download whose end calls downloadFinished(), and that passes the saved path to
 * readReleaseFile(). The whole file is parsed into local candidates before any member changes, so
 * a file that is turned down leaves an earlier offer standing. activate() opens the address kept
 * from the last accepted file.
 */
#include "downloads/releaseupdateicon.h"

#include "downloads/downloadslistviewitem.h"
#include "downloads/downloadswindow.h"
#include "downloads/internetoptions.h"
#include "downloads/releaseupdate.h"
#include "foundation/productidentity.h"
#include "gui/images/imagecatalogue.h"
#include "packages/productidentityrecord.h"
#include "packages/versionrange.h"
#include "platform/shellopener.h"
#include "settings/environmentpropertyvalue.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {

struct Candidate
{
    QString url;
    Version version;
};

} // namespace

ReleaseUpdateIcon::ReleaseUpdateIcon(QWidget *parent)
    : ZorvanUpdateIcon(parent)
{
    if (const QPixmap *image = softwareUpdatePixmap())
        setPixmap(*image);
}

ReleaseUpdateIcon::~ReleaseUpdateIcon() = default;

// A part of -1 is absent. The first part that differs decides: 5.2.0 is newer than 5.1.9 at the
// minor, and the revisions are never compared.
bool ReleaseUpdateIcon::isNewer(const Version &release, const Version &product)
{
    if (release.major != product.major)
        return release.major > product.major;
    if (release.minor == -1 || product.minor == -1)
        return false;
    if (release.minor != product.minor)
        return release.minor > product.minor;
    if (release.revision == -1 || product.revision == -1)
        return false;
    if (release.revision != product.revision)
        return release.revision > product.revision;
    // Equal up to here, so 5.2.1 build 7 beats build 6; with a build missing on either side the
    // two count as the same.
    if (release.build != -1 && product.build != -1)
        return release.build > product.build;
    return false;
}

void ReleaseUpdateIcon::readReleaseFile(const QString &path)
{
    QFile file(path);
    // QFile gives a missing file size 0, so it passes the size test and is caught by open().
    if (file.size() > MaxFileSize || !file.open(QIODevice::ReadOnly))
        return;
    const Version product = productIdentityRecord().version;
    Candidate sameMajor;
    Candidate otherMajor;
    QXmlStreamReader reader(&file);
    int releases = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("download"))
            continue;
        // Counts each "download" element, newer or not; one too many drops the whole file,
        // including candidates already found.
        if (++releases > MaxReleases)
            return;
        const QXmlStreamAttributes attributes = reader.attributes();
        const Version version = parseVersion(attributes.value(QLatin1String("version")).toString());
        if (version.major == -1 && version.minor == -1 && version.revision == -1)
            continue;
        if (!isNewer(version, product))
            continue;
        const Candidate found { attributes.value(QLatin1String("url")).toString(), version };
        // Among other majors the highest wins, and of equal ones the first read: for product 5,
        // the list 6.1, 7.0, 7.2 leaves 7.0. A candidate with an empty address gives way to the
        // next.
        if (version.major == product.major)
            sameMajor = found; // the last one in the file wins
        else if (otherMajor.url.isEmpty() || otherMajor.version.major < version.major)
            otherMajor = found;
    }
    // A parse error also ends the loop, perhaps after good elements; what they gave is discarded
    // here.
    if (reader.hasError())
        return;
    // A candidate without an address counts as none, so a same-major release lacking one yields to
    // the other major.
    const Candidate &chosen = !sameMajor.url.isEmpty() ? sameMajor : otherMajor;
    if (chosen.url.isEmpty())
        return;
    m_releaseUrl = chosen.url;
    m_releaseVersion = chosen.version;
    setReleaseUpdate(ReleaseUpdate { m_releaseUrl, m_releaseVersion });
    const QString title = productIdentityRecord().productName + QLatin1String(" for ")
            + QString::fromUtf8(targetFamilyName());
    // The tooltip is rich text, hence the escaped title. The two-argument arg() fills both places
    // in one pass, so a "%2" inside the title stays as it is.
    setToolTip(QStringLiteral("<p><b>%1 Version %2 Available</b></p><p>Click here to download the new update.</p>")
                       .arg(title.toHtmlEscaped(), m_releaseVersion.toString()));
    show();
}

void ReleaseUpdateIcon::refresh()
{
    const QString address = InternetOptions::instance().releaseUpdateUrl()->value().trimmed();
    DownloadsWindow *window = DownloadsWindow::instance();
    if (address.isEmpty() || !window)
        return;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    // SLOT() is matched by text at run time: renaming downloadFinished() would still compile but
    // lose the callback.
    window->download(QUrl(address), folder, nullptr,
                     DownloadsListViewItem::Hidden | DownloadsListViewItem::Overwrite, nullptr, nullptr, this,
                     SLOT(downloadFinished(DownloadInfo)), nullptr, nullptr);
}

void ReleaseUpdateIcon::downloadFinished(const DownloadInfo &download)
{
    if (download.errorText.isEmpty())
        readReleaseFile(download.path.toString());
}

void ReleaseUpdateIcon::activate()
{
    if (!m_releaseUrl.isEmpty())
        ShellOpener::instance()->openUrl(QUrl(m_releaseUrl));
}
