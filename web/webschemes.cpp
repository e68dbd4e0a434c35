/*
 * Builds and takes apart the addresses of the IDE's in-process pages and judges whether a URL is
 * an own page. Dynamic pages come from a table of providers keyed by lower-case host, looked up
 * each time a document is built, so a provider must be registered before its page is asked for.
 * The own-page rule exists in two shapes, isOwnPageUrl for one URL and ownPageFolders for a
 * script, which must change together; both ask for the folders anew on each call.
 */
#include "web/webschemes.h"

#include "foundation/directories.h"
#include "foundation/xml/macroexpander.h"
#include "web/webviews.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

// True when path lies inside folder (or is it); both are absolute.
bool webschemesIsInside(const QString &path, const QString &folder)
{
    // Without this an empty folder would give the prefix "/", which every absolute Unix path
    // starts with.
    if (folder.isEmpty())
        return false;
    const QString cleanFolder = QDir::cleanPath(folder);
    // The added slash keeps siblings out: "/opt/ide2/a" starts with "/opt/ide" but not with
    // "/opt/ide/".
    return path == cleanFolder || path.startsWith(cleanFolder + QLatin1Char('/'));
}

// The canonical form where the file exists, so that links cannot leave the
// folder through symbolic links; the cleaned form otherwise.
QString resolvedPath(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

} // namespace

void registerWebSchemes()
{
    // The engine's library registers the schemes when it is loaded.
    WebViews::instance();
}

namespace {

QHash<QString, DynamicPageProvider> &dynamicProviders()
{
    // Built on first use, so a provider can be registered even while other static objects are
    // still being set up.
    static QHash<QString, DynamicPageProvider> providers;
    return providers;
}

} // namespace

void registerDynamicPages(const QString &host, const DynamicPageProvider &provider)
{
    const QString key = host.toLower();
    if (provider)
        dynamicProviders().insert(key, provider);
    else
        dynamicProviders().remove(key);
}

QString dynamicPageDocument(const QUrl &address)
{
    QString title;
    QString body;
    const auto provider = dynamicProviders().constFind(address.host().toLower());
    if (provider != dynamicProviders().cend())
        (*provider)(address, title, body);

    // The policy comes before anything the page's text could add, so no
    // script of a catalogue runs, inline or linked.
    QString html = QStringLiteral(
            "<!DOCTYPE html>\n<html><head>"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'\">"
            "<meta charset=\"utf-8\"><title>")
            + title.toHtmlEscaped() + QStringLiteral("</title>");
    static const char *const sheets[] = { "qsx-default.css", "qsx.css", "theme.css" };
    for (const char *sheet : sheets) {
        const QUrl url = QUrl::fromLocalFile(installationDirectory()
                                             + QStringLiteral("/html/kmt/styles/")
                                             + QLatin1String(sheet));
        // Percent-encoding comes first and HTML escaping second, so a space or an ampersand in the
        // installation's path neither breaks the address nor the attribute around it.
        html += QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"")
                + url.toString(QUrl::FullyEncoded).toHtmlEscaped() + QStringLiteral("\">");
    }
    // The body goes in as it is, so a provider has to escape any plain text it puts there; only
    // the title is escaped here.
    html += QStringLiteral("</head><body><div id=\"kmt-content\">") + body
            + QStringLiteral("</div></body></html>\n");
    return html;
}

bool isCommandScheme(const QString &scheme)
{
    return scheme == QLatin1String("action") || scheme == QLatin1String("qk");
}

QUrl internalPageUrl(const QUrl &original)
{
    QUrl url;
    url.setScheme(QLatin1String(InternalScheme));
    // This form of Base64 has no "/", "+" or "=", so the whole original, query and fragment
    // included, fits in one path segment: "a:b" becomes "/YTpi".
    url.setPath(QLatin1Char('/')
                + QString::fromLatin1(original.toString().toUtf8().toBase64(
                        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
    return url;
}

QUrl originalUrlOfInternalPage(const QUrl &internal)
{
    if (internal.scheme() != QLatin1String(InternalScheme))
        return QUrl();
    QString path = internal.path();
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    // A stray character makes the decoding fail instead of being skipped, so a damaged address
    // gives an empty URL rather than a different one.
    const auto decoded = QByteArray::fromBase64Encoding(
            path.toLatin1(),
            QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QUrl();
    return QUrl(QString::fromUtf8(*decoded));
}

namespace {

QString packagesDirectory()
{
    return MacroExpander::instance()->systemMacros.value(QStringLiteral("PackagesDir"));
}

// The folder as set and as resolved, without repeats; none when unset.
QStringList bothForms(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    QStringList forms { QDir::cleanPath(folder) };
    const QString resolved = resolvedPath(folder);
    if (!forms.contains(resolved))
        forms << resolved;
    return forms;
}

} // namespace

OwnPageFolders ownPageFolders()
{
    return { bothForms(installationDirectory()), bothForms(packagesDirectory()) };
}

bool isOwnPageUrl(const QUrl &url)
{
    if (url.scheme() == QLatin1String(InternalScheme))
        return true;
    // A file URL with a host names a file on another machine, which is not part of this
    // installation.
    if (!url.isLocalFile() || !url.host().isEmpty())
        return false;
    const QString installation = installationDirectory();
    if (installation.isEmpty())
        return false;
    // File and folder are both resolved before they are compared; if the installation is itself
    // reached through a symbolic link, a resolved file would not lie below the unresolved folder.
    const QString path = resolvedPath(url.toLocalFile());
    if (!webschemesIsInside(path, resolvedPath(installation)))
        return false;
    const QString packages = packagesDirectory();
    // An unset packages folder takes nothing away from the installation.
    return packages.isEmpty() || !webschemesIsInside(path, resolvedPath(packages));
}
