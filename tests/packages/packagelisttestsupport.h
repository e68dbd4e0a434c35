// Package catalogues for the package manager's tests: rows of packages
// written as the local catalogue and the manifests of the installed ones in
// a temporary packages directory, read by the real package system.
#pragma once

#include "packagetestsupport.h"

#include "packages/packagemanagerlistview.h"
#include "packages/packagemanagerlistviewitem.h"
#include "settings/environmentpropertyvalue.h"

#include <vector>

namespace packagetest {

struct Package
{
    QString name;
    QString title;
    QString company;
    QString installed; // version, empty when not installed
    QString available; // version, empty when not offered
    QString extra;     // further attributes, written as they are
};

inline QString packageElement(const Package &package, const QString &version, const QString &children = {})
{
    QString element = QStringLiteral("<package name=\"%1\" title=\"%2\" version=\"%3\"")
                              .arg(package.name, package.title.toHtmlEscaped(), version);
    if (!package.company.isEmpty())
        element += QStringLiteral(" company_name=\"%1\"").arg(package.company.toHtmlEscaped());
    element += QLatin1Char(' ') + package.extra + QStringLiteral(">") + children + QStringLiteral("</package>");
    return element;
}

// Writes the catalogue and the manifests; the package system reads them on
// its next refresh. Extra manifest children per package name are optional.
inline void writePackages(const QString &packagesDir, const std::vector<Package> &packages,
                          const QMap<QString, QString> &manifestChildren = {})
{
    QString catalogue = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<packages>");
    for (const Package &package : packages) {
        if (!package.available.isEmpty())
            catalogue += packageElement(package, package.available);
        if (!package.installed.isEmpty())
            writeFile(packagesDir + QStringLiteral("/packages/") + package.name + QStringLiteral("_package.xml"),
                      (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<packages>")
                       + packageElement(package, package.installed, manifestChildren.value(package.name))
                       + QStringLiteral("</packages>\n"))
                              .toUtf8());
    }
    catalogue += QStringLiteral("</packages>\n");
    writeFile(packagesDir + QStringLiteral("/downloads/available_packages.xml"), catalogue.toUtf8());
}

// Whether the row is shown: itself and its group visible.
inline bool shown(const Q3ListViewItem *item)
{
    return item && item->isVisible() && (!item->parent() || item->parent()->isVisible());
}

inline QStringList shownNames(const PackageManagerListView &list)
{
    QStringList names;
    for (PackageManagerListViewItem *item : list.packageItems()) {
        if (shown(item))
            names.append(item->package()->name);
    }
    names.sort();
    return names;
}

// A package system over a temporary folder with the grouping option set.
class PackageListFixture : public PackageFixture
{
protected:
    void SetUp() override
    {
        PackageFixture::SetUp();
        system->groupByCompanyOption()->setValue(QStringLiteral("Yes"));
    }
    void load(const std::vector<Package> &packages, const QMap<QString, QString> &manifestChildren = {})
    {
        writePackages(packagesDir, packages, manifestChildren);
        system->refreshPackageList(false, nullptr, nullptr);
    }
};

} // namespace packagetest
