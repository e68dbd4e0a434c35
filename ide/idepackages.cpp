// The package commands: the package manager run in the right mode with the
// right packages chosen, the boxes that say there is nothing to do, the
// warnings about packages a solution or a fresh installation needs, and the
// package pages and update icons kept current.

#include "ide/idewindow.h"

#include "downloads/packageupdateicon.h"
#include "downloads/releaseupdateicon.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"
#include "help/helpcontentswindow.h"
#include "ide/ideoptions.h"
#include "packages/packageinfo.h"
#include "packages/packageinstaller.h"
#include "packages/packagemanagerdialog.h"
#include "packages/packagesystem.h"
#include "project/projectsystem.h"
#include "settings/environmentpropertyvalue.h"

namespace {

// The dialog's modes and display options.
enum { InstallMode = 1, RemoveMode = 3, ReinstallMode = 4, UpdateMode = 5 };
enum { InstallOptions = 0, RemoveOptions = 1, UpdateOptions = 2 };

// Null stands both for a name the package system does not know and for having no package system at
// all.
PackageInfo *knownPackage(const QString &name)
{
    return packageSystem ? packageSystem->packages.find(name) : nullptr;
}

} // namespace

// The signal goes out even when the dialog was cancelled, so its listeners must cope with nothing
// having changed. Commands that need other timing call runPackageManagerDialog directly.
int IdeWindow::runPackageManager(PackageManagerDialog &dialog)
{
    const int result = runPackageManagerDialog(&dialog);
    emit installedPackagesChanged();
    return result;
}

void IdeWindow::showNoPackagesBox(const QString &caption, const QString &heading,
                                  const QString &text)
{
    ZorvanMessageBox::popup(1, this, caption, heading, text, ZorvanDialog::Ok);
}

void IdeWindow::managePackages()
{
    PackageManagerDialog dialog(this);
    runPackageManager(dialog);
}

// The dashboard, if there is one, is shown whether or not the dialog was accepted.
void IdeWindow::installPackages()
{
    PackageManagerDialog dialog(this);
    dialog.setMode(InstallMode);
    dialog.setOptionMenu(InstallOptions);
    runPackageManager(dialog);
    if (QWidget *dashboard = dashboardWindow())
        showWindow(dashboard);
}

void IdeWindow::installPackages(const QStringList &names)
{
    PackageManagerDialog dialog(this);
    dialog.selectPackages(names);
    runPackageManager(dialog);
}

// True means that nothing needed installing or that the dialog was accepted. Names the package
// system does not know are dropped: with A not installed, B installed and C unknown, the list A,
// A, B, C leaves just A to offer.
bool IdeWindow::installMissingPackages(const QStringList &names)
{
    QList<PackageInfo *> missing;
    for (const QString &name : names)
        if (PackageInfo *info = knownPackage(name))
            if (!info->isInstalled() && !missing.contains(info))
                missing.append(info);
    if (missing.isEmpty())
        return true;
    PackageManagerDialog dialog(this);
    dialog.selectPackageNames(missing);
    // Run directly, so that a cancelled dialog emits no change signal.
    if (runPackageManagerDialog(&dialog) != QDialog::Accepted)
        return false;
    emit installedPackagesChanged();
    return true;
}

void IdeWindow::updatePackages()
{
    PackageManagerDialog dialog(this);
    dialog.setMode(UpdateMode);
    dialog.setOptionMenu(UpdateOptions);
    // Asked once mode and options are set, so the answer concerns the update view; with nothing to
    // show, neither the dialog nor the change signal follows.
    if (!dialog.hasVisiblePackages()) {
        showNoPackagesBox(tr("Package Manager"), tr("No package updates available"),
                          tr("There are no package updates available at this time."));
        return;
    }
    dialog.markAllForUpdate();
    runPackageManager(dialog);
}

// Marks only the named packages, and opens the dialog even when the list is empty.
void IdeWindow::updatePackages(const QStringList &names)
{
    PackageManagerDialog dialog(this);
    dialog.setMode(UpdateMode);
    dialog.setOptionMenu(UpdateOptions);
    for (const QString &name : names)
        dialog.updatePackage(name);
    runPackageManager(dialog);
}

void IdeWindow::removePackages()
{
    PackageManagerDialog dialog(this);
    dialog.setMode(RemoveMode);
    dialog.setOptionMenu(RemoveOptions);
    if (!dialog.hasVisiblePackages()) {
        showNoPackagesBox(QString(), tr("No packages installed"),
                          tr("You do not have an packages installed that can be removed."));
        return;
    }
    runPackageManager(dialog);
}

void IdeWindow::reinstallPackages()
{
    PackageManagerDialog dialog(this);
    dialog.setMode(ReinstallMode);
    dialog.setOptionMenu(RemoveOptions);
    if (!dialog.hasVisiblePackages()) {
        showNoPackagesBox(tr("Package Manager"), tr("No packages installed"),
                          tr("No packages were installed."));
        return;
    }
    runPackageManager(dialog);
}

// Merges two lists of unmet needs: names reported by the installation just run, and dependencies
// the package system still misses. If the first gives A twice and the second gives A and B, the
// question lists A and B once each.
void IdeWindow::manualInstallPackages()
{
    if (!packageSystem)
        return;
    QStringList without;
    chooseAndInstallPackageFiles(packageSystem, &without);
    QStringList names;
    QString lines;
    for (const QString &name : without) {
        PackageInfo *info = knownPackage(name);
        // A name the package system does not know counts as missing too and is listed by name,
        // there being no title for it.
        if ((!info || !info->isInstalled()) && !names.contains(name)) {
            names.append(name);
            lines += QStringLiteral("  \"%1\"\n").arg(name);
        }
    }
    // Runs after the loop above, so a package found by both keeps the line made from its name.
    for (PackageInfo *info : packageSystem->packages.missingDependencies())
        if (!names.contains(info->name)) {
            names.append(info->name);
            lines += QStringLiteral("  \"%1\"\n").arg(info->title);
        }
    if (!names.isEmpty()) {
        const QString message =
                tr("The packages you have just installed require the following additional\n"
                   "packages to also be installed before they will function correctly:\n\n")
                + lines + QLatin1Char('\n')
                + tr("Do you want to install the missing packages now?");
        // Escaping has to come before the newlines become HTML breaks, or the break tags would be
        // shown as text.
        if (ZorvanMessageBox::popup(2, this, QString(), tr("Package dependency warning"),
                                    message.toHtmlEscaped().replace(QLatin1Char('\n'),
                                                                    QLatin1String("<br>")),
                                    ZorvanDialog::Yes | ZorvanDialog::DefaultButton,
                                    ZorvanDialog::No | ZorvanDialog::EscapeButton)
            == ZorvanDialog::Yes) {
            PackageManagerDialog dialog(this);
            dialog.preselectPackages(1, names);
            runPackageManagerDialog(&dialog);
        }
    }
    // Emitted once for the file installation and the dialog together, and also when the user
    // declined the missing packages.
    emit installedPackagesChanged();
}

void IdeWindow::viewPackages()
{
    m_currentUrl = QString();
    focusURL(QStringLiteral("dynamic://packages"));
}

void IdeWindow::downloadPackages()
{
    externalBrowserShowURL(helpKeyUrl(QStringLiteral("packages")));
}

// Asks at most once while m_packageDependenciesChecked stays set. With the option off the flag is
// left alone, so turning the option on later still allows the check.
void IdeWindow::checkPackageDependencies()
{
    if (!IdeOptions::checkPackageDependencies()->toBool() || m_packageDependenciesChecked)
        return;
    QStringList required;
    if (projectSystem && projectSystem->solution())
        projectSystem->packageDependencies(projectSystem->solution(), buildConfiguration(),
                                           required);
    QStringList install;
    QStringList titles;
    for (const QString &name : required) {
        PackageInfo *info = knownPackage(name);
        // Unknown names are skipped here, as they have no title to show. The two lists grow
        // together and keep the same order.
        if (!info || info->isInstalled() || install.contains(name))
            continue;
        install.append(name);
        titles.append(info->title);
    }
    // Set before the question, so declining also counts as checked.
    m_packageDependenciesChecked = true;
    if (install.isEmpty())
        return;
    const QString message =
            tr("This solution requires the following packages to be installed for it to work "
               "correctly:\n\n  - ")
            + titles.join(QStringLiteral("\n  - "))
            + tr("\n\nDo you want to install the packages now?");
    // No and Cancel have the same effect: nothing is installed.
    if (ZorvanMessageBox::popup(2, this, tr("Project System"), tr("Missing Packages"),
                                message.toHtmlEscaped().replace(QLatin1Char('\n'),
                                                                QLatin1String("<br>")),
                                ZorvanDialog::Yes | ZorvanDialog::DefaultButton, ZorvanDialog::No,
                                ZorvanDialog::Cancel | ZorvanDialog::EscapeButton)
        != ZorvanDialog::Yes)
        return;
    installPackages(install);
}

// The search covers the window's whole object tree, so icons need no registration; without icons
// nothing happens.
void IdeWindow::refreshPackageUpdateAvailableIcon()
{
    for (PackageUpdateIcon *icon : findChildren<PackageUpdateIcon *>())
        icon->refresh();
}

void IdeWindow::refreshReleaseUpdateAvailableIcon()
{
    for (ReleaseUpdateIcon *icon : findChildren<ReleaseUpdateIcon *>())
        icon->refresh();
}

// The prefix test also catches addresses below the package page, and those return to the package
// page itself. The help contents are refilled whatever page is showing.
void IdeWindow::refreshPackageDocs()
{
    if (m_currentUrl.startsWith(QLatin1String("dynamic://packages")))
        focusURL(QStringLiteral("dynamic://packages"));
    if (HelpContentsWindow *contents = helpContentsWindow())
        contents->populatePackages();
}
