// Link dispatch: every link the user follows inside the IDE ends here and is
// run as a command, a package action, a solution or file to open, a page of
// the web browser window or an address for the external browser. Links of
// pages the IDE did not make never run a command, change packages, load a
// solution or hand a file to the desktop without the user's word.

#include "ide/idewindow.h"

#include "editortools/historymanager.h"
#include "foundation/directories.h"
#include "foundation/systeminformation.h"
#include "foundation/xml/macroexpander.h"
#include "gui/qt3/q3action.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"
#include "help/contentslistviewitem.h"
#include "help/helpcontentswindow.h"
#include "help/helpsystem.h"
#include "ide/ideoptions.h"
#include "ide/productaddresses.h"
#include "ide/webbrowserwindow.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanstatusbar.h"
#include "packages/packageinfo.h"
#include "packages/packagemanagerdialog.h"
#include "packages/packagesystem.h"
#include "projectwindow/projectwindow.h"
#include "settings/environmentpropertyvalue.h"

#include "mainwindow/linksafety.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

// A link taken apart as the dispatch reads it.
struct LinkParts
{
    QUrl url;
    QString scheme;
    // Everything after the first '.' of the last path segment.
    QString extension;
};

// Makes "/doc/a.tar.gz#top" a file URL with the fragment "top" and the extension "tar.gz". The
// extension keeps its case, so callers choose how strictly to compare it.
LinkParts parseLink(const QString &link)
{
    LinkParts parts;
    if (link.startsWith(QLatin1Char('/'))) {
        // fromLocalFile() takes "#" as part of the file name, so the fragment is cut off first and
        // set separately. Characters such as "?" and "%" stay part of the path.
        const qsizetype hash = link.indexOf(QLatin1Char('#'));
        parts.url = QUrl::fromLocalFile(hash < 0 ? link : link.left(hash));
        if (hash >= 0)
            parts.url.setFragment(link.mid(hash + 1));
    } else {
        parts.url = QUrl(link);
    }
    parts.scheme = parts.url.scheme();
    const QString path = parts.url.isLocalFile() ? parts.url.toLocalFile() : parts.url.path();
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        parts.extension = name.mid(dot + 1);
    return parts;
}

// A path from a link: macros expanded, a relative one below the
// installation.
QString installationPath(const QString &path)
{
    // Macros have to be expanded by the caller before this. An empty path stays empty rather than
    // turning into the installation folder.
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return installationDirectory() + QLatin1Char('/') + path;
}

QString lastPathSegment(const QUrl &url)
{
    const QString path = url.path();
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// A key that is not listed gives the home page, so callers get an address for any key.
QString IdeWindow::helpKeyUrl(const QString &key)
{
    if (key == QLatin1String("faq") || key == QLatin1String("suggestion")
        || key == QLatin1String("support") || key == QLatin1String("questionnaire"))
        return QString::fromLatin1(ProductAddresses::supportForum);
    if (key == QLatin1String("packages"))
        return QString::fromLatin1(ProductAddresses::redirectService) + QStringLiteral("?packages");
    return QString::fromLatin1(ProductAddresses::homePage);
}

// Created on the first request and then reused, so a caller that only wants to look at the browser
// also brings it into being.
WebBrowserWindow *IdeWindow::webBrowserWindow()
{
    // Its pages' profile serves the dynamic addresses (the web views
    // install the handler; the package system provides the pages).
    if (!m_webBrowser)
        m_webBrowser = new WebBrowserWindow(this);
    return m_webBrowser;
}

int IdeWindow::runPackageManagerDialog(PackageManagerDialog *dialog)
{
    return dialog->exec();
}

// The two actions mirror the history lists and have to be refreshed after each change to them;
// focusURL() does so for all links it follows.
void IdeWindow::updateBrowseActions()
{
    setActionEnabled(BrowseBackAction, !m_backHistory.isEmpty());
    setActionEnabled(BrowseForwardAction, !m_forwardHistory.isEmpty());
}

void IdeWindow::setHelpPageShown(bool shown)
{
    if (Q3Action *sync = mainWindowCommand("helpSyncContents"))
        sync->setEnabled(shown);
}

bool IdeWindow::refuseLink(const QString &link, const QString &scheme)
{
    // Link and scheme are escaped because the message is rich text, where markup inside a link
    // would otherwise be rendered.
    ZorvanMessageBox::popup(2, this, QString(), tr("Cannot follow link"),
                            tr("<p>The link <b>%1</b> is of the kind \"%2\", which the IDE does "
                               "not follow.</p>")
                                    .arg(link.toHtmlEscaped(), scheme.toHtmlEscaped()),
                            ZorvanDialog::Ok);
    return false;
}

// Wraps followLink() so that the Back and Forward actions are refreshed whichever of its many
// returns is taken.
void IdeWindow::focusURL(const QString &link, LinkOrigin origin)
{
    followLink(link, origin);
    updateBrowseActions();
}

// The order of the tests decides. Command schemes come first, then web addresses and PDF files,
// then pages, then solutions, and plain files last. A solution file at an https address therefore
// goes to the external browser and is not loaded. Steps that act on the IDE run only if
// confirmLink() agrees, and the question names what would be done.
void IdeWindow::followLink(const QString &link, LinkOrigin origin)
{
    if (link.isEmpty())
        return;
    const LinkParts parts = parseLink(link);
    const QString &scheme = parts.scheme;
    const QString &ext = parts.extension;

    // The host part selects the package action and the last path segment names the package; any
    // other host is read as the start of a file path.
    if (scheme == QLatin1String("qk")) {
        const QString host = parts.url.host();
        const QString package = lastPathSegment(parts.url);
        if (host == QLatin1String("install-package")) {
            if (confirmLink(link, origin, tr("install the package \"%1\"").arg(package)))
                installPackages(QStringList { package });
        } else if (host == QLatin1String("manage-packages")) {
            if (confirmLink(link, origin, tr("open the package manager")))
                managePackages();
        } else if (host == QLatin1String("update-packages")) {
            if (confirmLink(link, origin, tr("update the installed packages")))
                updatePackages();
        } else if (host == QLatin1String("update-package")) {
            if (confirmLink(link, origin, tr("update the package \"%1\"").arg(package)))
                updatePackages(QStringList { package });
        } else {
            const QString file = link.mid(5);
            if (confirmLink(link, origin, tr("open the file \"%1\"").arg(file)))
                openFile(Path(file), 0);
        }
        return;
    }
    if (scheme == QLatin1String("action")) {
        QString name = link.mid(9);
        name.remove(QLatin1Char('/'));
        name.remove(QLatin1Char('\\'));
        if (confirmLink(link, origin, tr("run the command \"%1\"").arg(name)))
            activateActionByName(actions(), name);
        return;
    }
    if (scheme == QLatin1String("project")) {
        const QString file = installationPath(MacroExpander::instance()->expandSystem(link.mid(10)));
        if (confirmLink(link, origin, tr("open the solution \"%1\", which runs its load "
                                         "commands").arg(file)))
            openSolutionLink(file);
        return;
    }
    if (scheme == QLatin1String("external-redirect")) {
        QString key = link.mid(20);
        if (key.endsWith(QLatin1Char('/')))
            key.chop(1);
        externalBrowserShowURL(helpKeyUrl(key));
        return;
    }
    if (scheme == QLatin1String("external-file")) {
        followExternalFile(link, origin);
        return;
    }
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || ext == QLatin1String("pdf")) {
        externalBrowserShowURL(link);
        return;
    }
    // Reached only after http and https links have left. An address with another scheme can still
    // match by its extension, and showPage() then sends it outside.
    if (scheme == QLatin1String("dynamic") || scheme == QLatin1String("help")
        || scheme == QLatin1String("search") || ext == QLatin1String("htm")
        || ext == QLatin1String("html") || ext == QLatin1String("txt")) {
        showPage(link, parts.url);
        return;
    }
    if (ext.compare(QLatin1String("hvProject"), Qt::CaseInsensitive) == 0
        || ext.compare(QLatin1String("tzp"), Qt::CaseInsensitive) == 0) {
        // Built from the URL's path, so a fragment or query in the link does not become part of
        // the file name.
        const QString file = installationPath(
                MacroExpander::instance()->expandAll(parts.url.isLocalFile()
                                                             ? parts.url.toLocalFile()
                                                             : parts.url.path()));
        if (!confirmLink(link, origin, tr("open the solution \"%1\", which runs its load "
                                          "commands").arg(file)))
            return;
        openSolutionLink(file);
        // The message depends on a solution being named after the call, not on the call itself,
        // which gives no result here.
        if (!solutionFileName().isEmpty())
            showMessage(tr("Solution \"%1\" opened").arg(QFileInfo(file).fileName()));
        return;
    }
    // Only files remain; any other kind of address is refused rather than
    // read as a file name.
    if (!scheme.isEmpty() && scheme != QLatin1String("file")) {
        refuseLink(link, scheme);
        return;
    }
    const QString file = MacroExpander::instance()->expandAll(
            parts.url.isLocalFile() ? parts.url.toLocalFile() : parts.url.path());
    if (!file.isEmpty())
        openFile(Path(file), 0);
}

// Asks nothing itself: both callers in followLink() have the user's answer before they come here.
void IdeWindow::openSolutionLink(const QString &file)
{
    openSolution(file, true);
    if (projectWindow)
        showWindow(projectWindow);
}

// Takes "external-file:/doc/a.pdf?package_dependencies=x;y" apart into the file "/doc/a.pdf" and
// the package names x and y. Packages not yet installed are offered first, and the file opens only
// if that dialog is accepted.
void IdeWindow::followExternalFile(const QString &link, LinkOrigin origin)
{
    const QString rest = link.mid(14);
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    QString file = question < 0 ? rest : rest.left(question);
    // "external-file:///path" names the same file as "external-file:/path".
    if (file.startsWith(QLatin1String("///")))
        file.remove(0, 2);
    QStringList names;
    if (question >= 0) {
        // Only the text up to a second "?" is read as the query.
        const QString query = rest.mid(question + 1).section(QLatin1Char('?'), 0, 0);
        // Other query parts are ignored; 21 is the length of "package_dependencies=".
        for (const QString &part : query.split(QLatin1Char('&'), Qt::SkipEmptyParts))
            if (part.startsWith(QLatin1String("package_dependencies=")))
                names += part.mid(21).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    if (!confirmLink(link, origin, tr("open the file \"%1\" outside the IDE").arg(file)))
        return;
    // Names the package system does not know and packages already installed are skipped, and a
    // package named twice is listed once. With nothing missing, the file opens without the dialog.
    QList<PackageInfo *> missing;
    if (packageSystem)
        for (const QString &name : names)
            if (PackageInfo *info = packageSystem->packages.find(name))
                if (!info->isInstalled() && !missing.contains(info))
                    missing.append(info);
    if (!missing.isEmpty()) {
        PackageManagerDialog dialog(this);
        dialog.selectPackageNames(missing);
        const bool accepted = runPackageManagerDialog(&dialog) == QDialog::Accepted;
        if (!accepted)
            return;
        // Sent before the file is opened, and only after the dialog was accepted.
        emit installedPackagesChanged();
    }
    externalBrowserShowURL(QUrl::fromLocalFile(file).toString());
}

// Shows a page in the browser window or sends it to the external browser, then updates the
// history. It is the one place where a newly followed page enters the back list.
void IdeWindow::showPage(const QString &link, const QUrl &url)
{
    const QString scheme = url.scheme();
    // A link starting with "/" counts as local here because parseLink() already made it a file
    // URL.
    const bool inside = url.isLocalFile() || scheme == QLatin1String("dynamic")
            || scheme == QLatin1String("help") || scheme == QLatin1String("search");
    if (!inside) {
        externalBrowserShowURL(link);
    } else {
        const qsizetype hash = link.indexOf(QLatin1Char('#'));
        const QString address = hash < 0 ? link : link.left(hash);
        // The fragment keeps its "#", so it can be appended as it stands to the address found in
        // the contents.
        const QString fragment = hash < 0 ? QString() : link.mid(hash);
        WebBrowserWindow *browser = webBrowserWindow();
        if (scheme == QLatin1String("dynamic")) {
            // The page is loaded by its address; the dynamic pages' scheme
            // builds it, and runs it as a page the IDE did not write.
            setHelpPageShown(true);
            browser->showUrl(link);
        } else {
            HelpContentsWindow *contents = helpContentsWindow();
            ContentsListViewItem *found = contents ? contents->itemForUrl(address) : nullptr;
            // Entries with "#" in their address stand for places within a page, so the title comes
            // from the nearest ancestor without one. The address opened below is still that of the
            // entry found, not of the ancestor.
            Q3ListViewItem *titled = found;
            while (titled && titled->text(1).contains(QLatin1Char('#'))
                   && dynamic_cast<ContentsListViewItem *>(titled->parent()))
                titled = titled->parent();
            const QString title = titled ? titled->text(0) : QString();
            // An entry without a title is treated like a page missing from the contents: the link
            // is shown as given, the sync command is disabled and no visit is recorded.
            if (!title.isEmpty()) {
                setHelpPageShown(true);
                const QString resolved = resolveHelpUrl(found->text(1));
                browser->showUrl(resolved + fragment, title);
                Bookmark visit(resolved, -1, -1, title);
                m_help->visit(visit);
            } else {
                setHelpPageShown(false);
                browser->showUrl(link, QString());
            }
        }
    }
    focusWindow(webBrowserWindow());
    const QString protocol = url.scheme();
    if ((protocol.isEmpty() || protocol == QLatin1String("file")
         || protocol == QLatin1String("dynamic"))
        && !m_currentUrl.isEmpty() && m_currentUrl != link) {
        // Following a new page ends the forward path. With B current and [A] behind it, opening C
        // leaves [B, A] and an empty forward list. The test above skips this for a refresh and for
        // Back or Forward, where the link already is the current page, and for help and search
        // pages.
        m_forwardHistory.clear();
        m_backHistory.prepend(m_currentUrl);
    }
    // Has to come after the history step, which still needs the previous address.
    m_currentUrl = link;
    emit message(QString());
}

// Remembers the link for browseOpenExternal(). An empty link means none is highlighted, and takes
// the status bar message away.
void IdeWindow::linkHighlighted(const QString &link)
{
    m_highlightedLink = link;
    if (ZorvanStatusBar *bar = zorvanStatusBar()) {
        if (link.isEmpty())
            bar->removeMessage();
        else
            bar->present(link);
    }
}

// Only gives the address; externalBrowserShowRedirect() opens it.
QString IdeWindow::redirectURL(const QString &key)
{
    return helpKeyUrl(key);
}

void IdeWindow::externalBrowserShowRedirect(const QString &key)
{
    externalBrowserShowURL(helpKeyUrl(key));
}

void IdeWindow::externalBrowserShowURL(const QString &link)
{
    if (link.isEmpty())
        return;
    // A setting of blanks alone counts as unset and falls back to the base window's way of opening
    // the link.
    const QString command = IdeOptions::externalWebBrowser()->value().trimmed();
    if (command.isEmpty()) {
        ZorvanWindow::externalBrowserShowURL(link);
        return;
    }
    // A bare path must not go through fromUserInput(), which is for typed addresses and adds a
    // scheme where one is lacking.
    const QUrl url = link.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(link)
                                                       : QUrl::fromUserInput(link);
    // The configured browser gets the full address; a program file is not
    // handed to it either.
    if (refuseProgramLink(url, this))
        return;
    // The address is passed as a single argument with no shell in between, so spaces or "&" in it
    // do not split it. The message appears only if the program could not be started; what the
    // browser does afterwards is not seen here.
    if (!QProcess::startDetached(command, { url.toString() }))
        ZorvanMessageBox::popup(
                3, this, QString(), tr("Cannot start external web browser"),
                tr("<p>You can select the external web browser command line by choosing "
                   "<b>Tools > Options</b> and setting <b>Environment > Web Browser Options > "
                   "External Web Browser</b> to your preferred browser.</p>"),
                ZorvanDialog::Ok);
}

void IdeWindow::sendMail(const QString &address, const QString &subject, const QString &body)
{
    sendMailTo(address, subject, body);
}
