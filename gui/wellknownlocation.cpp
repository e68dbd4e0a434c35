/*
 * Resolves well-known places to folders and recognises such folders when given a plain directory.
 * Both constructors go through folderOfKind(), which asks the place sources, the environment
 * options, the system macros or the user's directories. The path is looked up once and stored, so
 * a place built earlier keeps its folder when an option or the active project changes later. An
 * empty path stands for "no folder" throughout.
 */
#include "gui/wellknownlocation.h"

#include "foundation/directories.h"
#include "foundation/xml/macroexpander.h"
#include "gui/placesources.h"
#include "gui/placesources.h"
#include "settings/environmentsettings.h"
#include "settings/propertyvalue.h"

#include <QFileInfo>

namespace {

// A missing option and one with an empty text read alike, so callers need only test for empty.
QString optionText(EnvironmentPropertyValue *EnvironmentSettings::*member)
{
    const PropertyValue *option = environmentOption(member);
    return option ? option->toString() : QString();
}

QString installationFolder()
{
    return MacroExpander::instance()->systemMacros.value(QStringLiteral("ZorvanDir"));
}

QString packagesFolder()
{
    // This option may hold system macros and is expanded, whereas the Projects folder is taken as
    // written.
    const QString option = optionText(&EnvironmentSettings::packagesFolder);
    return option.isEmpty() ? QString() : MacroExpander::instance()->expandSystem(option);
}

QString wellknownlocationBuildConfiguration()
{
    return PlaceSources::instance()->buildConfiguration();
}

// A folder that vanished has no canonical path; two of them must still be
// told apart.
QString comparablePath(const QString &path)
{
    // Two places without a folder thus compare equal, and their kinds alone decide in
    // isSamePlace().
    if (path.isEmpty())
        return QString();
    // The canonical path resolves links and "..", so a link and its target count as one folder.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

} // namespace

WellKnownLocation::WellKnownLocation(int kind)
    : m_kind(kind)
    , m_path(folderOfKind(kind))
{ }

WellKnownLocation::WellKnownLocation(const QDir &directory)
    : m_kind(Folder)
    , m_path(directory.path())
{
    // Places without a folder (an unset option) are left out: an empty
    // folder would otherwise match the working folder.
    for (const int kind : { Samples, InstallationFolder, Home, Desktop, Documents, Projects }) {
        // The first match wins, so a folder serving as both Documents and Projects becomes
        // Documents. Packages, project and solution folders are not tried and stay plain folders.
        const QString folder = folderOfKind(kind);
        if (!folder.isEmpty() && QDir(folder) == directory) {
            m_kind = kind;
            return;
        }
    }
}

QString WellKnownLocation::folderOfKind(int kind)
{
    const PlaceSources *sources = PlaceSources::instance();
    switch (kind) {
    case ProjectFolder:
        return sources->activeProjectFolder(wellknownlocationBuildConfiguration());
    // Without an active solution this kind shares the installation folder's path, yet
    // isSamePlace() still tells the two apart by kind. A project folder has no such fallback.
    case SolutionFolder: {
        const QString solution = sources->activeSolutionFolder(wellknownlocationBuildConfiguration());
        return solution.isEmpty() ? installationFolder() : solution;
    }
    case InstallationFolder:
        return installationFolder();
    case Home:
        return userProfileDirectory();
    case Desktop:
        return desktopDirectory();
    case Documents:
        return documentsDirectory();
    case Packages:
        return packagesFolder();
    case Samples: {
        // Without this test an unset option would give "/samples", a folder at the root.
        const QString packages = packagesFolder();
        return packages.isEmpty() ? QString() : packages + QStringLiteral("/samples");
    }
    case Projects:
        return optionText(&EnvironmentSettings::myProjectsFolder);
    default:
        return QString();
    }
}

bool WellKnownLocation::isSamePlace(const WellKnownLocation &other) const
{
    // Kinds are compared first, so the file system is asked only when they agree.
    return m_kind == other.m_kind && comparablePath(m_path) == comparablePath(other.m_path);
}

QString WellKnownLocation::displayName() const
{
    return m_kind == Folder ? directory().dirName() : displayName(m_kind);
}

QString WellKnownLocation::displayName(int kind)
{
    switch (kind) {
    case Macros: return QStringLiteral("Macros");
    case Computer: return QStringLiteral("Computer");
    case OpenFiles: return QStringLiteral("Open Files");
    case RecentFiles: return QStringLiteral("Recent Files");
    case RecentPlaces: return QStringLiteral("Recent Places");
    case RecentProjects: return QStringLiteral("Recent Projects");
    case ProjectFiles: return QStringLiteral("Project Files");
    case SolutionFiles: return QStringLiteral("Solution Files");
    case ProjectFolder: return QStringLiteral("Project Folder");
    case SolutionFolder: return QStringLiteral("Solution Folder");
    case InstallationFolder: return QStringLiteral("Zorvan");
    case Home: return QStringLiteral("Home");
    case Desktop: return QStringLiteral("Desktop");
    case Documents: return QStringLiteral("Documents");
    case Packages: return QStringLiteral("Packages");
    case Samples: return QStringLiteral("Samples");
    case Projects: return QStringLiteral("Projects");
    case Nowhere: return QString();
    case Folder: return QString();
    default: return QStringLiteral("???");
    }
}
