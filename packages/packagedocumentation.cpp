/*
 * Turns the documentation part of a package description into HTML kept in the PackageInfo record:
 * rows of links by group, section pages, keywords and release notes. generatePackageDocumentation
 * is the way in for links: generateDocumentationLinks walks the tree and hands file, files,
 * documentation and targets elements to their helpers, and the sections it gathered are then
 * linked as pages. Rows go through addRow, and for an installed package announce tells the package
 * system of files and pages. buildReleaseNotes is a separate pass that fills the record's release
 * notes. Link rows and sections are appended to what the record holds, so a second run over the
 * same record doubles them.
 */
#include "packages/packagedocumentation.h"

#include "foundation/hexception.h"
#include "foundation/textformatting.h"
#include "foundation/wildcard.h"
#include "foundation/xml/settingsfile.h"
#include "foundation/xml/xmlpp.h"
#include "packages/packageinfo.h"
#include "packages/packagesystem.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

const QString s_packageDocumentation = QStringLiteral("Package Documentation");

// Addresses and titles come from package descriptions: they are inserted
// as text, never as markup.
QString linkRow(const QString &address, const QString &title)
{
    // The escape covers double quotes too, so an address cannot end the href attribute early.
    return QLatin1String("<tr><td><p><a href=\"") + address.toHtmlEscaped() + QLatin1String("\">")
            + title.toHtmlEscaped() + QLatin1String("</a></p></td></tr>");
}

void addRow(PackageInfo *record, const QString &group, const QString &address, const QString &title)
{
    record->documentationLinks[group] += linkRow(address, title);
}

void announce(PackageInfo *record, const QString &address, const QString &title, const QString &group)
{
    // Without a package system the signal is dropped; the rows in the record do not depend on it.
    if (packageSystem)
        emit packageSystem->documentedFileInstalled(record, address, title, group);
}

QString viewerPrefix(const QDomElement &element)
{
    // Only the attribute's presence counts: external-viewer set to "false" still chooses the
    // external viewer.
    return element.hasAttribute(QStringLiteral("external-viewer")) ? QStringLiteral("external-file:")
                                                                    : QStringLiteral("file:///");
}

// A link to a file: a file URL of the path as Qt writes it (an absolute
// Linux path gives "file:///x"), or the external viewer's prefix and the path.
QString fileAddress(const QString &prefix, const QString &path, const QString &query = QString())
{
    const QString address = prefix == QLatin1String("file:///") ? QUrl::fromLocalFile(path).toString()
                                                                 : prefix + path;
    return query.isEmpty() ? address : address + query;
}

QString fileGroup(const QString &fileName)
{
    const QString extension = fileName.section(QLatin1Char('.'), -1);
    // section returns the whole string when there is no dot, so without this test a file named
    // just "html" would count as a page.
    if (!fileName.contains(QLatin1Char('.')))
        return QStringLiteral("ZZ");
    if (extension.compare(QLatin1String("hvProject"), Qt::CaseInsensitive) == 0
        || extension.compare(QLatin1String("tzp"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Solution Files");
    // Compared with case, unlike the project extensions above: "guide.html" is package
    // documentation, "GUIDE.HTML" lands in "ZZ".
    if (extension == QLatin1String("htm") || extension == QLatin1String("html"))
        return s_packageDocumentation;
    return QStringLiteral("ZZ");
}

QString packageFolder(const PackageInfo *record)
{
    const QString folder = record->installationDirectory.isEmpty() ? QStringLiteral("$(PackagesDir)")
                                                                   : record->installationDirectory;
    // A recorded installation directory may hold macros as well, so both choices are expanded.
    return MacroExpander::instance()->expandSystem(folder);
}

// Adds the row for one file element. The group is the element's own attribute, else the one passed
// in, else what fileGroup makes of the extension: "docs\guide.html" with neither group goes under
// Package Documentation.
void fileElement(const QDomElement &element, PackageInfo *record, const QString &group, bool installed)
{
    const QString versions = element.attribute(QStringLiteral("qsx_versions"));
    // An element without the attribute holds for every product version.
    if (!versions.isEmpty()) {
        VersionRange range;
        range.parse(versions);
        if (outsideProductVersion(range))
            return;
    }
    QString fileName = element.attribute(QStringLiteral("file_name"));
    // Done before the macros are expanded, so backslashes in a macro's value stay as they are.
    fileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    fileName = MacroExpander::instance()->expandSystem(fileName);
    const QString title = element.attribute(QStringLiteral("title"));
    QString fileGroupName = group;
    const QString own = element.attribute(QStringLiteral("group"));
    if (!own.isEmpty())
        fileGroupName = own;
    if (fileGroupName.isEmpty())
        fileGroupName = fileGroup(fileName);
    // Tested once the group is settled, so an inherited "(Internal)" hides the file just as its
    // own attribute does: no row and no signal.
    if (fileGroupName == QLatin1String("(Internal)"))
        return;
    // Before installation there is no file to open, so the row leads to a page addressed by the
    // package's name, and nothing is announced.
    if (!installed) {
        addRow(record, fileGroupName, QLatin1String("dynamic://packages/preinstall/") + record->name, title);
        return;
    }
    const QString dependencies = element.attribute(QStringLiteral("dependencies"));
    const QString query = dependencies.isEmpty() ? QString()
                                                 : QLatin1String("?package_dependencies=") + dependencies;
    const QString address = fileAddress(viewerPrefix(element), fileName, query);
    addRow(record, fileGroupName, address, title);
    announce(record, address, title, fileGroupName);
}

// Lists the installed files whose recorded name matches the wildcard, "*" when none is given. The
// rows go under the element's own group attribute, even when that is empty.
void filesElement(const QDomElement &element, PackageInfo *record)
{
    QString wildcard = element.attribute(QStringLiteral("wildcard"));
    if (wildcard.isEmpty())
        wildcard = QStringLiteral("*");
    const QRegularExpression pattern = wildcardRegularExpression(wildcard);
    const QString group = element.attribute(QStringLiteral("group"));
    const QString prefix = viewerPrefix(element);
    const QString folder = packageFolder(record);
    for (auto it = record->installedFiles.cbegin(); it != record->installedFiles.cend(); ++it) {
        if (!pattern.match(it.key()).hasMatch())
            continue;
        // The keys are relative to the package folder: "docs/a.html" below "/p" gives
        // "/p/docs/a.html", titled "a.html" unless the page has a title of its own.
        const QString fullName = folder + QLatin1Char('/') + it.key();
        QString title = QFileInfo(it.key()).fileName();
        if (fullName.endsWith(QLatin1String(".htm")) || fullName.endsWith(QLatin1String(".html"))) {
            DocumentationContext context;
            try {
                context.page = loadPreprocessedDomDocument(fullName, 0);
                // A page without a title element yields a null element, whose text is empty, so
                // the file name stays.
                const QString pageTitle = context.findElement(QStringLiteral("title")).text();
                if (!pageTitle.isEmpty())
                    title = pageTitle;
            } catch (const HException &) {
                // A page that is missing or not well-formed is still listed,
                // under its file name; it must not end the reading of the
                // package list, whose records are already gone by then.
            }
        }
        // Only the row depends on this test; the signal below goes out for each match.
        if (!fullName.endsWith(QLatin1String("_package.xml")) && QFileInfo::exists(fullName))
            addRow(record, group, fileAddress(prefix, fullName), title);
        announce(record, fullName, title, group);
    }
}

// The title is escaped but the body goes in as it is, so the body must already be markup.
QString sectionTable(const QString &title, const QString &body)
{
    return QLatin1String("<table width=\"100%\" bgcolor=\"#f0f0f0\"><tr bgcolor=\"#cccccc\"><td><h3>")
            + title.toHtmlEscaped() + QLatin1String("</h3></td></tr><tr><td>") + body + QLatin1String("</td></tr></table>");
}

} // namespace

DocumentationContext::DocumentationContext()
{
    // The date is read once, so day, month and year agree even around midnight; a context kept
    // longer goes on showing the day it was made.
    const QDate today = QDate::currentDate();
    macros.insert(QStringLiteral("Day"), QString::number(today.day()));
    macros.insert(QStringLiteral("Month"), QLocale::system().monthName(today.month(), QLocale::LongFormat));
    macros.insert(QStringLiteral("Year"), QString::number(today.year()));
}

QDomElement DocumentationContext::findElement(const QString &name, const QString &attribute,
                                              const QString &value) const
{
    return findDomElement(page.firstChild(), name, attribute, value);
}

void generatePackageDocumentation(const QDomNode &first, PackageInfo *record, bool installed)
{
    // This must run first: it fills documentationSections, which the loop below turns into links.
    generateDocumentationLinks(first, record, QString(), installed);
    for (const auto &section : std::as_const(record->documentationSections)) {
        // Both texts are filled in by one arg call, so a "%2" within the package name is not taken
        // for a placeholder.
        const QString address = QStringLiteral("dynamic://packages/docs/%1/%2").arg(record->name, section.first);
        addRow(record, s_packageDocumentation, address, section.first);
        if (installed)
            announce(record, address, section.first, s_packageDocumentation);
    }
}

// Walks a list of siblings and their children. group is this call's own copy: a group element's
// title holds for its children and for the siblings after it, until the next group element, and is
// forgotten on return to the level above.
void generateDocumentationLinks(const QDomNode &first, PackageInfo *record, QString group, bool installed)
{
    for (QDomNode node = first; !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        const QDomElement element = node.toElement();
        const QString tag = element.tagName();
        if (tag == QLatin1String("file")) {
            fileElement(element, record, group, installed);
        } else if (tag == QLatin1String("link")) {
            // The order is the link's own group, the current one, then "Links". Links are listed
            // before and after installation alike and are not announced.
            QString linkGroup = element.attribute(QStringLiteral("group"));
            if (linkGroup.isEmpty())
                linkGroup = group.isEmpty() ? QStringLiteral("Links") : group;
            addRow(record, linkGroup, element.attribute(QStringLiteral("url")),
                   element.attribute(QStringLiteral("title")));
        } else if (tag == QLatin1String("files")) {
            // What this element lists comes from the installed files, so before installation it
            // adds nothing.
            if (installed)
                filesElement(element, record);
        } else if (tag == QLatin1String("group")) {
            group = element.attribute(QStringLiteral("title"));
        } else if (tag == QLatin1String("documentation")) {
            // The children are section text, not link elements, so the walk does not go down into
            // them.
            readDocumentationSections(element.firstChild(), record->documentationSections);
            continue;
        } else if (tag == QLatin1String("history")) {
            // Only the link is made here; the notes themselves come from buildReleaseNotes.
            const QString address = QLatin1String("dynamic://packages/docs/") + record->name
                    + QLatin1String("/history");
            addRow(record, s_packageDocumentation, address, QStringLiteral("Release Notes"));
            if (installed)
                announce(record, address, QStringLiteral("Release Notes"), s_packageDocumentation);
            continue;
        } else if (tag == QLatin1String("targets")) {
            QString html = QStringLiteral("<table width=\"100%\" bgcolor=\"#f0f0f0\"><tr bgcolor=\"#cccccc\">"
                                          "<td colspan=\"2\"><h3>Supported Targets</h3></td></tr>");
            targetsTable(element.firstChild(), html, record->keywords);
            html += QLatin1String("</table>");
            // Stored like a written section, so generatePackageDocumentation links it as well, at
            // the address ending in "/Supported Targets".
            record->documentationSections.append({ QStringLiteral("Supported Targets"), html });
            continue;
        } else if (tag == QLatin1String("trademark")) {
            // Takes the first child node only: an empty element adds an empty string, and text
            // wrapped in another element is not found.
            record->trademarks.append(element.firstChild().nodeValue());
        }
        // Reached for unknown tags too, so an element that merely wraps others does not hide them.
        generateDocumentationLinks(element.firstChild(), record, group, installed);
    }
}

void readDocumentationSections(const QDomNode &first, QList<QPair<QString, QString>> &sections)
{
    for (QDomNode node = first; !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement() || node.toElement().tagName() != QLatin1String("section"))
            continue;
        const QDomElement section = node.toElement();
        // The sections are copied because expandHrefMacros changes the tree it is given; the
        // description itself keeps its macros.
        QDomDocument copy;
        for (QDomNode child = section.firstChild(); !child.isNull(); child = child.nextSibling())
            copy.appendChild(copy.importNode(child, true));
        // Must come before toString, which fixes the links in the text.
        expandHrefMacros(copy.firstChild());
        const QString body = copy.toString(1);
        const QString title = section.attribute(QStringLiteral("name"));
        sections.append({ title, sectionTable(title, body) });
    }
}

// Changes the caller's tree although the node is passed by value, for QDomNode copies refer to the
// same data. Only the href of "a" elements is touched, at any depth.
void expandHrefMacros(QDomNode first)
{
    for (QDomNode node = first; !node.isNull(); node = node.nextSibling()) {
        expandHrefMacros(node.firstChild());
        if (!node.isElement())
            continue;
        QDomElement element = node.toElement();
        if (element.tagName() != QLatin1String("a"))
            continue;
        const QString href = element.attribute(QStringLiteral("href"));
        if (!href.contains(QLatin1Char('$')))
            continue;
        const QString expanded = MacroExpander::instance()->expand(href, MacroMap(), true, true);
        if (expanded != href)
            element.setAttribute(QStringLiteral("href"), expanded);
    }
}

// Appends to html and keywords; the caller opens and closes the table. The cpu elements of one
// sibling list share a row: a category holding cpus "M3" and "M4" gives a heading row, then "M3,
// M4." from the call for its children.
void targetsTable(const QDomNode &first, QString &html, QStringList &keywords)
{
    bool wroteCpu = false;
    for (QDomNode node = first; !node.isNull(); node = node.nextSibling()) {
        if (node.isElement()) {
            const QDomElement element = node.toElement();
            if (element.tagName() == QLatin1String("cpu")) {
                // Both names become search keywords in lower case, but only "name" is shown in the
                // table.
                for (const char *name : { "name", "alt_name" }) {
                    const QString value = element.attribute(QLatin1String(name));
                    if (!value.isEmpty())
                        keywords.append(value.toLower());
                }
                html += wroteCpu ? QStringLiteral(", ") : QStringLiteral("<tr><td><p>");
                html += element.attribute(QStringLiteral("name")).toHtmlEscaped();
                wroteCpu = true;
            } else if (element.tagName() == QLatin1String("category")) {
                html += QLatin1String("<tr bgcolor=\"#dedede\"><td><h4>")
                        + element.attribute(QStringLiteral("name")).toHtmlEscaped() + QLatin1String("</h4></td></tr>");
            }
        }
        targetsTable(node.firstChild(), html, keywords);
    }
    // The row opened by the first cpu is closed only when there was one, so a level without any
    // writes no empty row.
    if (wroteCpu)
        html += QLatin1String(".</p></td></tr>");
}

// Rebuilds both forms of the notes from scratch, the plain text by version and the HTML table, so
// unlike the link functions it can be run again on the same record.
void buildReleaseNotes(const QDomNode &first, PackageInfo *record)
{
    record->releaseNotes.clear();
    record->releaseNotesHtml = QStringLiteral("<table width=\"100%\" bgcolor=\"#f0f0f0\"><tr bgcolor=\"#cccccc\">"
                                              "<td colspan=\"2\"><h3>Release Notes</h3></td></tr>");
    // Rows are gathered first because the table is ordered by version, not as the document has
    // them.
    std::vector<std::pair<Version, QString>> rows;
    for (QDomNode node = first; !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement() || node.toElement().tagName() != QLatin1String("version"))
            continue;
        const QDomElement element = node.toElement();
        const Version version = parseVersion(element.attribute(QStringLiteral("name")));
        // The parsed version's text, not the attribute, is heading and key. When two elements give
        // the same text, the later one's plain notes replace the earlier's, while the table shows
        // both.
        const QString text = version.toString();
        QString html = QLatin1String("<tr bgcolor=\"#dedede\"><td><h4>") + text + QLatin1String("</h4></td><td></td></tr>");
        QString plain;
        for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
            if (!child.isElement() || child.toElement().tagName() != QLatin1String("description"))
                continue;
            const QString note = domChildrenToText(child);
            html += QLatin1String("<tr><td></td><td>") + note + QLatin1String("</td></tr>");
            // Descriptions are joined by single spaces: "Fixed A." and "Added B." become "Fixed A.
            // Added B."
            if (!plain.isEmpty())
                plain += QLatin1Char(' ');
            plain += note;
        }
        // A version element with nothing in it gets a heading in the table but no entry in the
        // plain notes.
        if (element.hasChildNodes())
            record->releaseNotes[text] = plain;
        rows.emplace_back(version, html);
    }
    // Comparing b with a puts the newest version first; the stable sort keeps equal versions in
    // document order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return b.first < a.first; });
    for (const auto &row : rows)
        record->releaseNotesHtml += row.second;
    record->releaseNotesHtml += QLatin1String("</table>");
}

// Searches depth first in document order, so a match inside an earlier sibling wins over a later
// sibling. With an empty value the attribute is not looked at and the name alone decides.
QDomElement findDomElement(const QDomNode &first, const QString &name, const QString &attribute,
                           const QString &value)
{
    for (QDomNode node = first; !node.isNull(); node = node.nextSibling()) {
        if (node.nodeName() == name) {
            const QDomElement element = node.toElement();
            if (value.isEmpty() || element.attribute(attribute) == value)
                return element;
        }
        // An element of the right name but the wrong value is still searched inside.
        const QDomElement found = findDomElement(node.firstChild(), name, attribute, value);
        if (!found.isNull())
            return found;
    }
    // The null element means not found, and tells the calling level to go on with its next
    // sibling.
    return QDomElement();
}
