/*
 * Counts the installed packages that have a newer version on offer and shows or hides the icon by
 * the result. The package system's list, install and removal signals all lead to refresh(), which
 * counts afresh, so no stored count can go stale.
 */
#include "downloads/packageupdateicon.h"

#include "gui/images/imagecatalogue.h"
#include "mainwindow/zorvanwindow.h"
#include "packages/packagesystem.h"
#include "packages/versionrange.h"

PackageUpdateIcon::PackageUpdateIcon(QWidget *parent)
    : ZorvanUpdateIcon(parent)
{
    if (const QPixmap *image = packagePixmap())
        setPixmap(*image);
    // Connections are made only here: a package system created later is not followed, though a
    // direct refresh() still counts its packages.
    if (packageSystem) {
        connect(packageSystem, &PackageSystem::packageListChanged, this, &PackageUpdateIcon::refresh);
        connect(packageSystem, &PackageSystem::packageInstalled, this, &PackageUpdateIcon::refresh);
        connect(packageSystem, &PackageSystem::packageRemoved, this, &PackageUpdateIcon::refresh);
    }
}

PackageUpdateIcon::~PackageUpdateIcon() = default;

int PackageUpdateIcon::outdatedPackageCount()
{
    if (!packageSystem)
        return 0;
    int count = 0;
    // Installed 1.2 with 1.3 available counts; equal versions, or an available version that is
    // unset, do not.
    for (const PackageInfo *package : packageSystem->packages.byName())
        if (package->isInstalled() && !VersionRange::isUnset(package->availableVersion)
            && package->installedVersion < package->availableVersion)
            ++count;
    return count;
}

void PackageUpdateIcon::refresh()
{
    const int count = outdatedPackageCount();
    setToolTip(count ? QStringLiteral("%1 package updates available").arg(count) : QString());
    setVisible(count > 0);
}

void PackageUpdateIcon::activate()
{
    // Reached by name: the package commands are the host's part of the
    // main window, and a window without them does nothing.
    if (mainWindow)
        QMetaObject::invokeMethod(mainWindow, "updatePackages");
}
