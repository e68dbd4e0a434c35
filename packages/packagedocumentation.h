// Turns the documentation elements of a package description (files, links,
// wildcard sets of installed files, sections, supported targets, trademarks,
// release notes) into ready HTML pieces of the package's record, and
// announces the documented files of installed packages through the package
// system.
#pragma once

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include "foundation/xml/macroexpander.h"

class PackageInfo;

// Used while the title of an installed HTML page is looked up.
class DocumentationContext
{
public:
    DocumentationContext();

    // The first element of the name in the page (with the attribute's value
    // when one is given), depth first; a null element when there is none.
    QDomElement findElement(const QString &name, const QString &attribute = QString(),
                            const QString &value = QString()) const;

    MacroMap macros; // "Day", "Month", "Year" of today
    QDomDocument document;
    QDomDocument page;
    QDateTime dateTime;
};

// Entry point for a package element's first child.
void generatePackageDocumentation(const QDomNode &first, PackageInfo *record, bool installed);
// The walk over a node and its following siblings; group is this level's own
// copy of the current group.
void generateDocumentationLinks(const QDomNode &first, PackageInfo *record, QString group,
                                bool installed);
void readDocumentationSections(const QDomNode &first, QList<QPair<QString, QString>> &sections);
// Expands the macros in the href attributes of "a" elements, depth first.
void expandHrefMacros(QDomNode first);
void targetsTable(const QDomNode &first, QString &html, QStringList &keywords);
// Replaces the record's release notes from the first child of a history
// element; the highest version comes first.
void buildReleaseNotes(const QDomNode &first, PackageInfo *record);

// The first element of the name among the node, its following siblings and
// their descendants (children before later siblings), whose attribute equals
// the value when a value is given; a null element when there is none.
QDomElement findDomElement(const QDomNode &first, const QString &name, const QString &attribute,
                           const QString &value);
