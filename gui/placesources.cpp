/*
 * Supplies the interface's empty default answers and keeps one process-wide pointer to the
 * installed implementation. Callers reach it through instance(), which falls back to a shared
 * object that gives the defaults, so they need no null check.
 */
#include "gui/placesources.h"

namespace {
const PlaceSources *placesourcesInstalled = nullptr;
} // namespace

PlaceSources::~PlaceSources() = default;

QString PlaceSources::activeProjectFolder(const QString &) const
{
    return QString();
}

QString PlaceSources::activeSolutionFolder(const QString &) const
{
    return QString();
}

MacroMap PlaceSources::activeProjectBuildMacros(const QString &) const
{
    return MacroMap();
}

QStringList PlaceSources::projectFileNames(const QString &) const
{
    return QStringList();
}

QStringList PlaceSources::solutionFileNames(const QString &) const
{
    return QStringList();
}

QList<Bookmark> PlaceSources::recentFiles(int) const
{
    return QList<Bookmark>();
}

QList<Bookmark> PlaceSources::recentProjects(int) const
{
    return QList<Bookmark>();
}

const PlaceSources *PlaceSources::instance()
{
    static const PlaceSources nothing;
    return placesourcesInstalled ? placesourcesInstalled : &nothing;
}

bool PlaceSources::hasInstance()
{
    return placesourcesInstalled != nullptr;
}

void PlaceSources::setInstance(const PlaceSources *sources)
{
    // Only the pointer is kept, so an installed object must be replaced or reset with null before
    // it is destroyed.
    placesourcesInstalled = sources;
}
