/*
 * Keeps a browser-like history of places and the list of entries for the current one. The
 * navigation methods only move places between m_back, m_place and m_forward, then hand over to
 * setPlace, which empties m_entries, runs the listing that fits the kind of place and emits
 * refreshVisuals. The listings append without clearing, so they rely on setPlace having emptied
 * the list. Nothing is kept per place: going back reads the folder or history afresh.
 */
#include "gui/virtualstore.h"

#include "foundation/xml/macroexpander.h"
#include "gui/edit.h"
#include "gui/filedisplayinfo.h"
#include "gui/images/imagecatalogue.h"
#include "gui/placesources.h"

#include <QDirIterator>
#include <QSet>
#include <QWidget>

namespace {

// The histories are asked for this many entries at most.
constexpr int MaxHistoryEntries = 9999;

QString buildConfiguration()
{
    return PlaceSources::instance()->buildConfiguration();
}

// A null pointer becomes a null pixmap. The copy is cheap, since QPixmap shares its data.
QPixmap virtualstoreCopyOf(const QPixmap *pixmap)
{
    return pixmap ? *pixmap : QPixmap();
}

Match entry(const QString &text, const QString &value, const QPixmap &pixmap, int priority = 0)
{
    Match match;
    match.text = text;
    match.value = value;
    match.pixmap = pixmap;
    match.priority = priority;
    return match;
}

} // namespace

VirtualStore::VirtualStore() = default;

// m_back holds the nearest place at its front, m_forward at its end. Visiting A, B, C leaves
// m_back as B, A; back() then shows B with C in m_forward, and a visit to D from there drops C and
// makes m_back B, A again. Asking for the current place returns early, so it neither relists nor
// clears m_forward.
void VirtualStore::forwardToPlace(const WellKnownLocation &place)
{
    if (place.isSamePlace(m_place))
        return;
    // Leaving Nowhere records nothing, so the first real visit adds no empty step to go back to.
    if (m_place.kind() != WellKnownLocation::Nowhere)
        m_back.push_front(m_place);
    m_forward.clear();
    setPlace(place);
}

void VirtualStore::back()
{
    if (m_back.empty())
        return;
    m_forward.push_back(m_place);
    // Copied, not referenced: the pop destroys the element while setPlace still needs the place.
    const WellKnownLocation place = m_back.front();
    m_back.pop_front();
    setPlace(place);
}

void VirtualStore::forward()
{
    if (m_forward.empty())
        return;
    m_back.push_front(m_place);
    const WellKnownLocation place = m_forward.back();
    m_forward.pop_back();
    setPlace(place);
}

void VirtualStore::forwardToPackages()
{
    forwardToPlace(WellKnownLocation(WellKnownLocation::Packages));
}

void VirtualStore::forwardToSamples()
{
    forwardToPlace(WellKnownLocation(WellKnownLocation::Samples));
}

void VirtualStore::forwardToDocuments()
{
    forwardToPlace(WellKnownLocation(WellKnownLocation::Documents));
}

void VirtualStore::forwardToZorvan()
{
    forwardToPlace(WellKnownLocation(WellKnownLocation::InstallationFolder));
}

void VirtualStore::forwardToRecentFiles()
{
    forwardToPlace(WellKnownLocation(WellKnownLocation::RecentFiles));
}

void VirtualStore::forwardToRecentProjects()
{
    forwardToPlace(WellKnownLocation(WellKnownLocation::RecentProjects));
}

void VirtualStore::forwardToComputer()
{
    forwardToPlace(WellKnownLocation(WellKnownLocation::Computer));
}

void VirtualStore::forwardToDesktop()
{
    forwardToPlace(WellKnownLocation(WellKnownLocation::Desktop));
}

void VirtualStore::forwardToHome()
{
    forwardToPlace(WellKnownLocation(WellKnownLocation::Home));
}

// Overwrites m_place without touching the history, so callers must store the old place first. The
// signal goes out once the list is complete, also when it is empty.
void VirtualStore::setPlace(const WellKnownLocation &place)
{
    m_place = place;
    m_entries.clear();
    switch (place.kind()) {
    case WellKnownLocation::Macros:
        listMacros();
        break;
    case WellKnownLocation::Computer: {
        QFileInfoList drives;
        for (const QString &root : driveRoots())
            drives << QFileInfo(root);
        listFolders(drives);
        break;
    }
    case WellKnownLocation::OpenFiles:
        listOpenFiles();
        break;
    case WellKnownLocation::RecentFiles:
        listHistory(false);
        break;
    case WellKnownLocation::RecentProjects:
        listHistory(true);
        break;
    case WellKnownLocation::RecentPlaces:
        listRecentPlaces();
        break;
    case WellKnownLocation::ProjectFiles:
        listProjectFiles(false);
        break;
    case WellKnownLocation::SolutionFiles:
        listProjectFiles(true);
        break;
    case WellKnownLocation::Nowhere:
        break;
    default:
        // Relies on the order of the enum: a kind after Nowhere without a case of its own lists
        // nothing, and neither does a place without a directory.
        if (place.kind() > WellKnownLocation::Nowhere || !place.hasDirectory())
            break;
        listFolder(place.path());
        break;
    }
    emit refreshVisuals();
}

// Lists macros whose name ends in "dir", in any case, and whose value is an existing folder:
// ProjectDir set to /work/app shows as $(ProjectDir) with the value /work/app. The entries stay
// unsorted, in map order, and a name found in two maps appears twice.
void VirtualStore::listMacros()
{
    const MacroExpander *expander = MacroExpander::instance();
    QList<const MacroMap *> maps { &expander->systemMacros, &expander->globalMacros };
    const PlaceSources *sources = PlaceSources::instance();
    // Declared outside the if because maps keeps its address until the loop below is done.
    MacroMap projectMacros;
    if (sources->solutionLoaded() && sources->hasActiveProject()) {
        projectMacros = sources->activeProjectBuildMacros(buildConfiguration());
        maps << &projectMacros;
    }
    for (const MacroMap *map : maps) {
        for (auto it = map->cbegin(); it != map->cend(); ++it) {
            if (!it.key().toLower().endsWith(QLatin1String("dir")) || it.value().isEmpty()
                || !QFileInfo(it.value()).isDir())
                continue;
            m_entries << entry(QStringLiteral("$(%1)").arg(it.key()), it.value(),
                               virtualstoreCopyOf(openFolderPixmap()));
        }
    }
}

void VirtualStore::listOpenFiles()
{
    for (QWidget *widget : PlaceSources::instance()->openEditors()) {
        // Editor widgets of other classes are left out, as only an Edit gives the file name needed
        // here.
        const Edit *editor = qobject_cast<Edit *>(widget);
        if (!editor)
            continue;
        const Path path = editor->fileName();
        const QIcon icon = widget->windowIcon();
        m_entries << entry(path.fileName(), path.toString(),
                           icon.isNull() ? virtualstoreCopyOf(documentPixmap()) : icon.pixmap(16, 16));
    }
    sortMatches(m_entries);
}

void VirtualStore::listHistory(bool projects)
{
    const PlaceSources *sources = PlaceSources::instance();
    const QList<Bookmark> history = projects ? sources->recentProjects(MaxHistoryEntries)
                                             : sources->recentFiles(MaxHistoryEntries);
    for (const Bookmark &record : history) {
        const QFileInfo file(record.location());
        // Taken from the record alone, without checking that the file still exists.
        m_entries << entry(file.fileName(), file.absoluteFilePath(), QPixmap());
    }
    sortMatches(m_entries);
}

// Reduces the recent files to their folders: /w/a.c, /w/b.c and /x/c.c give /w and /x. Folders are
// compared as exact text, so two spellings of one folder both stay.
void VirtualStore::listRecentPlaces()
{
    QSet<QString> seen;
    QFileInfoList folders;
    for (const Bookmark &record : PlaceSources::instance()->recentFiles(MaxHistoryEntries)) {
        const QString folder = QFileInfo(record.location()).path();
        if (!seen.contains(folder)) {
            seen.insert(folder);
            folders << QFileInfo(folder);
        }
    }
    listFolders(folders);
}

// Without a loaded solution, or without an active project when only the project is wanted, the
// list stays empty.
void VirtualStore::listProjectFiles(bool wholeSolution)
{
    const PlaceSources *sources = PlaceSources::instance();
    if (sources->solutionLoaded() && (wholeSolution || sources->hasActiveProject())) {
        const QString configuration = buildConfiguration();
        const QStringList files = wholeSolution ? sources->solutionFileNames(configuration)
                                                : sources->projectFileNames(configuration);
        for (const QString &path : files) {
            const QFileInfo file(path);
            m_entries << entry(file.fileName(), path,
                               getFileDisplayInfo(file, FileDisplayTypeIcon, documentPixmap()).icon);
        }
    }
    // Has to come before the erase, because std::unique drops only repeats that stand next to each
    // other.
    sortMatches(m_entries);
    // A file listed as its own dependency, or by two projects, shows once.
    m_entries.erase(std::unique(m_entries.begin(), m_entries.end(),
                                [](const Match &a, const Match &b) {
                                    // Both fields must match, so util.h in /p and util.h in /q
                                    // remain two entries.
                                    return a.text == b.text && a.value == b.value;
                                }),
                    m_entries.end());
}

void VirtualStore::listFolders(const QFileInfoList &infos)
{
    const FolderListing listing;
    m_entries.reserve(m_entries.size() + infos.size());
    for (const QFileInfo &info : infos)
        addFolderEntry(info, listing);
    sortMatches(m_entries);
}

void VirtualStore::listFolder(const QString &path)
{
    // Files, folders and drives, hidden ones left out, "." and ".."
    // included, taken one at a time as the folder is read: collecting them
    // first (QDir::entryInfoList) costs more per entry the larger the folder.
    const FolderListing listing;
    QDirIterator it(path, QDir::Files | QDir::Dirs | QDir::Drives);
    while (it.hasNext()) {
        // Must run before fileInfo(), which describes the entry the iterator last moved to.
        it.next();
        addFolderEntry(it.fileInfo(), listing);
    }
    sortMatches(m_entries);
}

VirtualStore::FolderListing::FolderListing()
    // The mount table is read once per listing, not once per folder.
    : roots(driveRoots())
    , folder(virtualstoreCopyOf(folderPixmap()))
{ }

// Adds one entry, or none for "." and hidden items. Drives and folders get priority -1, files the
// default 0.
void VirtualStore::addFolderEntry(const QFileInfo &info, const FolderListing &listing)
{
    const QString name = info.fileName();
    const QString absolute = info.absoluteFilePath();
    const bool isDir = info.isDir();
    // Tested before the name, since a root such as C:/ has an empty fileName() and takes its text
    // from the display info. Returning here also keeps drives clear of the hidden check.
    if (isDir && (info.isRoot() || listing.roots.contains(absolute))) {
        const FileDisplayInfo display = getFileDisplayInfo(info, 0);
        m_entries << entry(display.text, absolute, display.icon, -1);
        return;
    }
    // On Unix Qt reports names with a leading dot as hidden, ".." among them, so the way up needs
    // its own exception.
    if (name == QLatin1String(".") || (info.isHidden() && name != QLatin1String("..")))
        return;
    if (isDir)
        m_entries << entry(name, absolute, listing.folder, -1);
    else
        m_entries << entry(name, absolute,
                           getFileDisplayInfo(info, FileDisplayTypeIcon, documentPixmap()).icon);
}
