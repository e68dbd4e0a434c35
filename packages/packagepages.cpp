// The package pages of the "dynamic://packages/..." addresses. Names,
// titles, versions, authors and file names come from the catalogue and are
// inserted escaped; descriptions, release notes and documentation sections
// are the catalogue's HTML and stay HTML: these pages are shown only where
// scripts cannot run.
#include "packages/packagesystem.h"

#include "foundation/checksums.h"
#include "foundation/xml/macroexpander.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// Opens the table and its heading row and leaves both open: callers add the heading cells, close
// the row, and later close the table.
const QString TableStart = QStringLiteral("<table width=\"100%\" bgcolor=\"#f0f0f0\"><tr bgcolor=\"#cccccc\">");

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString versionText(const Version &version)
{
    return escaped(version.toString());
}

// Only the name is escaped here. The text goes in as HTML, so callers must pass it escaped
// already.
QString docsLink(const PackageInfo *package, const QString &text)
{
    return QStringLiteral("<a href=\"dynamic://packages/docs/") + escaped(package->name) + QStringLiteral("\">") + text
            + QStringLiteral("</a>");
}

// The section chooses the page: "history" gives the release notes, another name gives that
// documentation section, and an empty one gives the main page. The title is returned as plain
// text, unlike the HTML result.
QString documentationPage(const PackageInfo *package, const QString &section, QString &title)
{
    if (section == QLatin1String("history")) {
        title = package->title + QStringLiteral(" - Release Notes");
        return package->releaseNotesHtml;
    }
    if (!section.isEmpty()) {
        title = package->title + QStringLiteral(" - ") + section;
        return pairedValue(package->documentationSections, section);
    }
    title = package->title;
    // Packages that share a title are told apart by major version: "Tools" at version 5.2 becomes
    // "Tools v5".
    if (!package->uniqueTitle)
        title += QStringLiteral(" v") + QString::number(package->currentVersion().major);
    QString html;
    // Missing requirements are worth a warning only once the package itself is installed.
    if (package->isInstalled()) {
        PackageInfo::Set dependencies;
        package->collectDependencies(dependencies);
        QString missing;
        for (const PackageInfo *dependency : dependencies) {
            if (!dependency->isInstalled())
                missing += QStringLiteral("<li>") + escaped(dependency->name) + QStringLiteral("</li>");
        }
        // The items are gathered first, so that the warning and its list appear only if something
        // is missing.
        if (!missing.isEmpty())
            html += QStringLiteral("<p><font color=\"#ff0000\"><b>Warning:</b></font> The following required packages "
                                   "have not been installed:<ul>")
                    + missing + QStringLiteral("</ul></p>");
    }
    html += QStringLiteral("<p>") + package->description + QStringLiteral("</p>");
    // Each value is inserted as ready table rows, so it must be HTML that fits between the heading
    // row and the end of the table.
    for (auto it = package->documentationLinks.cbegin(); it != package->documentationLinks.cend(); ++it) {
        // The key "ZZ" is not shown itself; its group appears under the heading "Other Files".
        const QString shown = it.key() == QLatin1String("ZZ") ? QStringLiteral("Other Files") : escaped(it.key());
        html += QStringLiteral("<table width=\"100%\" bgcolor=\"#f0f0f0\"><tr bgcolor=\"#cccccc\"><td><h3>") + shown
                + QStringLiteral("</h3></td></tr>") + it.value() + QStringLiteral("</table>");
    }
    html += QStringLiteral("<p align=\"right\"><a href=\"dynamic://packages/status/") + escaped(package->name)
            + QStringLiteral("\">Show Package Status</a>&nbsp;</p>");
    return html;
}

// Lists packages with a link and their installed state. warnMissing changes only the colour of
// "Not Installed", not which packages are listed. The heading is inserted unescaped, so it must be
// plain literal text or HTML.
QString relationRows(const PackageInfo::Set &packages, const QString &heading, bool warnMissing)
{
    QString html = TableStart + QStringLiteral("<td colspan=\"2\"><h3>") + heading + QStringLiteral("</h3></td></tr>");
    for (const PackageInfo *other : packages) {
        QString status = QStringLiteral("Installed");
        if (!other->isInstalled())
            status = warnMissing ? QStringLiteral("<font color=\"#ff0000\">Not Installed</font>")
                                 : QStringLiteral("Not Installed");
        html += QStringLiteral("<tr><td><p>") + docsLink(other, escaped(other->title)) + QStringLiteral("</p></td><td>")
                + status + QStringLiteral("</td></tr>\n");
    }
    return html + QStringLiteral("</table>");
}

// Shows the version beside each title and has a single column, so unlike relationRows its heading
// needs no colspan.
QString replacementRows(const PackageInfo::Set &packages, const QString &heading)
{
    QString html = TableStart + QStringLiteral("<td><h3>") + heading + QStringLiteral("</h3></td></tr>");
    for (const PackageInfo *other : packages)
        html += QStringLiteral("<tr><td><p>")
                + docsLink(other, escaped(other->title) + QLatin1Char(' ') + versionText(other->currentVersion()))
                + QStringLiteral("</p></td></tr>\n");
    return html + QStringLiteral("</table>");
}

// Compares the files on disk with the checksums recorded for the package. The file table is built
// before the rest, although it stands lower on the page, because the Installed Version row needs
// to know whether any file was changed or removed.
QString statusPage(const PackageInfo *package, QString &title)
{
    // Macros are expanded to get a folder that can be looked up on disk; the Installation
    // Directory row further down shows the directory unexpanded.
    const QString folder = MacroExpander::instance()->expandSystem(package->effectiveInstallationDirectory());
    title = package->title + QStringLiteral(" - Status");

    bool modified = false;
    QString files = TableStart + QStringLiteral("<td colspan=\"3\"><h3>Installed Files</h3></td></tr>");
    // The key is the file name relative to the folder, the value its recorded CRC-32.
    for (auto it = package->installedFiles.cbegin(); it != package->installedFiles.cend(); ++it) {
        const QString fullName = folder + QLatin1Char('/') + it.key();
        // Files with this ending get no row and do not count towards the modified mark.
        if (fullName.endsWith(QLatin1String("_package.xml")))
            continue;
        QString state;
        // Stays empty for a removed file, which leaves its checksum cell blank.
        QString crcText;
        const Path path(fullName);
        if (path.exists()) {
            quint32 crc = 0; // a file that cannot be read counts as 0
            fileCrc32(path, crc);
            if (crc == it.value()) {
                state = QStringLiteral("OK");
            } else {
                state = QStringLiteral("<font color=\"#ff0000\">Modified</font>");
                modified = true;
            }
            // Padded to eight digits, so 0x1a2b3c shows as 0x001A2B3C. Only the digits are put in
            // upper case; the prefix is added outside that call.
            crcText = QStringLiteral("0x") + QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
        } else {
            state = QStringLiteral("<font color=\"#ff0000\">Removed</font>");
            // A removed file marks the whole installation as modified, just as a changed one does.
            modified = true;
        }
        // The link carries the full path, while the visible text is the shorter relative name.
        files += QStringLiteral("<tr><td><p><a href=\"") + escaped(fullName)
                + QStringLiteral("\">") + escaped(it.key()) + QStringLiteral("</a></p></td><td>") + state
                + QStringLiteral("</td><td>") + crcText + QStringLiteral("</td></tr>\n");
    }
    files += QStringLiteral("</table>");

    QString html = TableStart + QStringLiteral("<td colspan=\"2\"><h3>Package Information</h3></td></tr>");
    // The loop above has to be finished here, as one changed file is enough to add the red note.
    html += QStringLiteral("<tr><td><p><b>Installed Version</b></p></td><td>") + versionText(package->installedVersion)
            + (modified ? QStringLiteral(" <font color=\"#ff0000\">(modified)</font></td></tr>\n")
                        : QStringLiteral("</td></tr>\n"));
    html += QStringLiteral("<tr><td><p><b>Latest Version</b></p></td><td>") + versionText(package->availableVersion)
            + QStringLiteral("</td></tr>\n");
    if (!package->author.isEmpty())
        html += QStringLiteral("<tr><td><p><b>Author</b></p></td><td>") + escaped(package->author)
                + QStringLiteral("</td></tr>\n");
    html += QStringLiteral("<tr><td><p><b>Installation Directory</b></p></td><td>")
            + escaped(package->effectiveInstallationDirectory()) + QStringLiteral("</td></tr>\n");
    html += QStringLiteral("</table>");
    html += files;
    // Tests the package's own dependencies but lists the set that collectDependencies fills.
    // Missing ones are red only if this package is installed.
    if (!package->dependencies.empty()) {
        PackageInfo::Set dependencies;
        package->collectDependencies(dependencies);
        html += relationRows(dependencies, QStringLiteral("Required Packages"), package->isInstalled());
    }
    // Passes false because a dependent that is not installed is nothing to warn about.
    if (!package->dependents.empty())
        html += relationRows(package->dependents, QStringLiteral("Associated Packages"), false);
    if (!package->replacedBy.empty())
        html += replacementRows(package->replacedBy, QStringLiteral("Replaced By Packages"));
    if (!package->replaces.empty())
        html += replacementRows(package->replaces, QStringLiteral("Replaces Packages"));
    return html;
}

// Lists the packages installed or not. The four headings and the four cells of each row must stay
// in the same order; packageStatusHtml already returns HTML and is not escaped again.
QString allPackagesPage(const PackageInfoList &packages)
{
    QString html = TableStart;
    for (const char *heading : { "Package", "Installed Version", "Latest Version", "Status" })
        html += QStringLiteral("<td><h3>") + QLatin1String(heading) + QStringLiteral("</h3></td>");
    html += QStringLiteral("</tr>");
    for (const PackageInfo *package : packages.byTitle())
        html += QStringLiteral("<tr><td><p>") + docsLink(package, escaped(package->title))
                + QStringLiteral("</p></td><td><p>") + versionText(package->installedVersion)
                + QStringLiteral("</p></td><td><p>") + versionText(package->availableVersion)
                + QStringLiteral("</p></td><td><p>") + packageStatusHtml(package) + QStringLiteral("</p></td></tr>\n");
    return html + QStringLiteral("</table>");
}

QString installedPackagesPage(const PackageInfoList &packages)
{
    // The rows are collected first, so that an empty result can give a plain sentence instead of a
    // table with headings only.
    QString rows;
    for (const PackageInfo *package : packages.byTitle()) {
        if (package->isInstalled())
            rows += QStringLiteral("<tr><td><p>") + docsLink(package, escaped(package->title))
                    + QStringLiteral("</p></td><td><p>") + versionText(package->installedVersion)
                    + QStringLiteral("</p></td><td><p>") + packageStatusHtml(package)
                    + QStringLiteral("</p></td></tr>\n");
    }
    QString html;
    if (rows.isEmpty()) {
        html = QStringLiteral("<p><br/>No packages are currently installed.</p>");
    } else {
        html = QStringLiteral("<p>The following support packages have been installed.  Click on the links to get more "
                              "information on each package and its contents:</p>\n")
                + TableStart
                + QStringLiteral("<td><h3>Package</h3></td><td><h3>Version</h3></td><td><h3>Status</h3></td></tr>")
                + rows + QStringLiteral("</table>");
    }
    // The instructions and the link to the full list follow in both cases.
    return html
            + QStringLiteral("<h5>To install, update and remove packages:</h5><ul><li>Choose <a "
                             "href=\"qk://manage-packages\">Tools > Package Manager</a>.</li></ul>"
                             "<p align=\"right\"><a href=\"dynamic://packages/all\">Show All Packages</a>&nbsp;</p>");
}

} // namespace

// Picks the page from the path of the address: "/docs/Foo/history" splits into the kind "docs",
// the package name "Foo" and the section "history". HTML is appended to what the caller passes in,
// while the title is replaced. If the named package is not found, both are left as they came.
void PackageSystem::packagePageHtml(const QUrl &address, QString &html, QString &title) const
{
    const QStringList parts = address.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // value returns an empty string for a missing part, so an address without a path is handled as
    // well and ends at the installed packages page.
    const QString kind = parts.value(0);
    if (kind == QLatin1String("all")) {
        title = QStringLiteral("All Packages");
        html += allPackagesPage(packages);
        return;
    }
    // Any kind not known here, including an empty one, shows the installed packages.
    if (kind != QLatin1String("docs") && kind != QLatin1String("status") && kind != QLatin1String("preinstall")) {
        title = QStringLiteral("Installed Packages");
        html += installedPackagesPage(packages);
        return;
    }
    // The size is tested first because at requires a valid index, unlike value.
    const PackageInfo *package = parts.size() > 1 ? packages.find(parts.at(1)) : nullptr;
    if (!package)
        return;
    const QString section = parts.value(2);
    if (kind == QLatin1String("docs")) {
        html += documentationPage(package, section, title);
    } else if (kind == QLatin1String("status")) {
        // The status page has no sections, so an address with a third part adds nothing.
        if (section.isEmpty())
            html += statusPage(package, title);
    } else {
        // What remains is "preinstall", a page that offers the installation. The link identifies
        // the package by name and shows its title.
        title = package->title;
        html += QStringLiteral("<p>This package needs to be installed</p><p>Click <a href=\"qk://install-package/")
                + escaped(package->name) + QStringLiteral("\">Install ") + escaped(package->title)
                + QStringLiteral("</a> to download and install this package.</p>");
    }
}
