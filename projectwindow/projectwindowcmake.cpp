// The project window's link to a CMakeLists file: the managed section is
// read when a solution opens, and read again and written back by the
// commands that change its source list, definitions, include directories
// and options, so that edits made to the file meanwhile are kept.
#include "projectwindow/cfilekinds.h"
#include "projectwindow/cmakelistsdialog.h"
#include "projectwindow/mynewfiletemplate.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectwindow.h"

#include "foundation/path.h"
#include "gui/edit.h"
#include "gui/filedialog.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The section is 8-bit text kept as Latin-1; file names are UTF-8 on this
// machine, so names go in and come out through their UTF-8 bytes.
QString sectionForm(const QString &name)
{
    // A non-ASCII name takes more characters here than it has letters: 'é' is the two UTF-8 bytes
    // C3 A9 and becomes two Latin-1 characters. Comparing an entry with a real file name therefore
    // needs fileNameForm first.
    return QString::fromLatin1(name.toUtf8());
}

// Undoes sectionForm: toLatin1 gives back the bytes the section holds, and these are decoded as
// UTF-8, so C3 A9 becomes one 'é' again.
QString fileNameForm(const QString &entry)
{
    return QString::fromUtf8(entry.toLatin1());
}

// Works on the text of the path alone. "/work/app/CMakeLists.txt" gives "/work/app", without a
// closing slash, which is why removeFileFromCMakeLists adds one before joining.
QString directoryOf(const Path &path)
{
    return QFileInfo(path.toString()).absolutePath();
}

} // namespace

void ProjectWindow::readCMakeLists()
{
    // Both are emptied ahead of the early returns, so that no section of the previous solution
    // remains when there is no solution or it names no CMakeLists file.
    m_cmakeLists.clear();
    m_cmakeListsPath.clear();
    ProjectElement *solution = projectSystem ? projectSystem->solution() : nullptr;
    if (!solution)
        return;
    QString file = solution->property(QStringLiteral("cmakelists_file_name"));
    // The markers are kept in members because rereadCMakeLists needs them each time a command
    // reads the file again.
    m_cmakeStartMarker = solution->property(QStringLiteral("cmakelists_start_section"));
    m_cmakeEndMarker = solution->property(QStringLiteral("cmakelists_end_section"));
    if (file.isEmpty())
        return;
    // A relative name counts from the folder of the solution file, not from the working directory.
    if (QFileInfo(file).isRelative())
        file = QFileInfo(projectSystem->currentSolutionPath()).absolutePath() + QLatin1Char('/') + file;
    m_cmakeListsPath = Path(file).toString();
    // The property is a list of row names, outermost first: "app;core" gives the two steps "app"
    // and "core". Empty parts are dropped, so a stray semicolon adds no step.
    const QStringList names =
        solution->property(QStringLiteral("cmakelists_project")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // cmakeProjectItem accepts only a project row that has a path, so giving the path to the row
    // here is what lets the commands below find their file.
    if (ProjectItem *row = findItemByNamePath(m_tree->firstChild(), names, 0))
        row->setPath(Path(m_cmakeListsPath));
    // A failed read while the solution opens only emits a warning; the box of
    // reportCMakeListsLeftAlone is kept for commands the user started.
    if (!m_cmakeLists.read(m_cmakeListsPath, m_cmakeStartMarker, m_cmakeEndMarker))
        emit warning(m_cmakeLists.problem());
}

namespace {

// The reason is plain text and is escaped here, so callers must not escape it themselves.
void reportCMakeListsLeftAlone(QWidget *parent, const QString &why)
{
    ZorvanMessageBox::popup(ZorvanMessageBox::Error, parent, QString(),
                            QStringLiteral("Can't update CMakeLists file"),
                            why.toHtmlEscaped() + QStringLiteral("\n\nThe file was left as it was."),
                            ZorvanDialog::Ok);
}

} // namespace

// True means that the command may go on: no editor holds the file, its text is unmodified, or it
// has just been saved. False covers both a cancelled question and a failed save, and callers then
// stop without a further message.
bool ProjectWindow::saveCMakeListsEditor(const Path &path)
{
    Edit *editor = mainWindow ? mainWindow->findEditor(path) : nullptr;
    if (!editor || !editor->modified())
        return true;
    const int answer = ZorvanMessageBox::popup(
        ZorvanMessageBox::Warning, this, QString(), QStringLiteral("CMakeLists file is modified"),
        QStringLiteral("Save the changes made to %1 first? The project explorer changes the file "
                       "as it is saved.")
            .arg(path.toString().toHtmlEscaped()),
        ZorvanDialog::Save | ZorvanDialog::DefaultButton, ZorvanDialog::Cancel | ZorvanDialog::EscapeButton);
    // A failed save has said why in its own box.
    return answer == ZorvanDialog::Save && editor->save();
}

// Replaces m_cmakeLists with what the file holds now, so that a command changes current lists and
// not those read when the solution opened. On false the user has already been told, and callers
// only return.
bool ProjectWindow::rereadCMakeLists(const Path &path)
{
    if (m_cmakeLists.read(path.toString(), m_cmakeStartMarker, m_cmakeEndMarker))
        return true;
    reportCMakeListsLeftAlone(this, m_cmakeLists.problem());
    return false;
}

// On false neither the editor nor the action has been touched, and the caller puts its earlier
// copy back into m_cmakeLists.
bool ProjectWindow::writeCMakeLists(const Path &path)
{
    QString error;
    if (!m_cmakeLists.write(path.toString(), &error)) {
        reportCMakeListsLeftAlone(this, error);
        return false;
    }
    if (mainWindow) {
        // An editor still holding unsaved typing keeps it; the file on disk
        // then differs from it, as after any outside change.
        if (Edit *editor = mainWindow->findEditor(path); editor && !editor->modified())
            editor->load(path);
        activateActionByName(QStringLiteral("RunCMakeDialog"));
    }
    return true;
}

// Climbs from the row to the nearest project row, the row itself included. Without one it returns
// the topmost row it reached, not null, so callers must still check the kind.
ProjectItem *ProjectWindow::projectItemOf(ProjectItem *item)
{
    while (item && item->kind() != ProjectItem::ProjectKind) {
        auto *parent = dynamic_cast<ProjectItem *>(item->parent());
        if (!parent)
            break;
        item = parent;
    }
    return item;
}

ProjectItem *ProjectWindow::cmakeProjectItem() const
{
    ProjectItem *item = selectedItem();
    if (!item || item->kind() == ProjectItem::PropertyKind
        || item->kind() == ProjectItem::ConfigurationKind)
        return nullptr;
    // Only the row standing for the CMake project carries the file: the
    // path of a solution or source row must never be rewritten.
    ProjectItem *project = projectItemOf(item);
    if (!project || project->kind() != ProjectItem::ProjectKind || !project->hasPath())
        return nullptr;
    return project;
}

void ProjectWindow::editCMakeLists()
{
    if (ProjectItem *project = cmakeProjectItem(); project && mainWindow)
        mainWindow->openTextFile(project->getPath(), 0);
}

void ProjectWindow::addExistingFileToCMakeLists()
{
    ProjectItem *project = cmakeProjectItem();
    // Unsaved typing is settled before the file dialog opens; a refusal here ends the command
    // before anything is asked.
    if (!project || !saveCMakeListsEditor(project->getPath()))
        return;
    const QString folder = directoryOf(project->getPath());
    FileDialogRequest request;
    request.mustExist = true;
    request.folder = folder;
    request.title = QStringLiteral("Add File");
    request.filters = { QStringLiteral("C/C++ Files (*.c *.cpp *.cxx *.cc)"),
                        QStringLiteral("All Files(*)") };
    request.selectedFilter = 1;
    request.owner = mainWindow;
    const FileDialogAnswer answer = runFileDialog(request);
    // The file is read again only after the dialog closes, since it may have changed while the
    // dialog was open. A cancelled dialog stops the test early and leaves m_cmakeLists as it was.
    if (!answer.accepted || answer.files.isEmpty() || answer.files.first().isEmpty()
        || !rereadCMakeLists(project->getPath()))
        return;
    // Taken after the reread, so a failed write restores the lists just read from the file.
    const CMakeListsSection before = m_cmakeLists;
    m_cmakeLists.sources.append(sectionForm(relativeFilePath(folder, answer.files.first())));
    if (!writeCMakeLists(project->getPath()))
        m_cmakeLists = before;
}

void ProjectWindow::addNewFileToCMakeLists()
{
    ProjectItem *project = cmakeProjectItem();
    if (!project || !saveCMakeListsEditor(project->getPath()))
        return;
    CFileKinds<MyNewFileTemplate> kinds;
    runNewFileDialog({ &kinds.c, &kinds.cpp });
    // The templates keep the name of the file they made, so kinds must outlive the dialog. A C
    // file is taken before a C++ one, and no name at all means that nothing was made.
    const QString made = !kinds.c.lastFile().isEmpty() ? kinds.c.lastFile() : kinds.cpp.lastFile();
    if (made.isEmpty() || !rereadCMakeLists(project->getPath()))
        return;
    const CMakeListsSection before = m_cmakeLists;
    m_cmakeLists.sources.append(sectionForm(relativeFilePath(directoryOf(project->getPath()), made)));
    if (!writeCMakeLists(project->getPath()))
        m_cmakeLists = before;
}

void ProjectWindow::editCMakeListsOptions()
{
    ProjectItem *project = cmakeProjectItem();
    // The dialog shows the lists as the file holds them now.
    if (!project || !saveCMakeListsEditor(project->getPath()) || !rereadCMakeLists(project->getPath()))
        return;
    auto fromSection = [](const QStringList &list) {
        QStringList names;
        for (const QString &entry : list)
            names.append(fileNameForm(entry));
        return names;
    };
    CMakeListsDialog dialog(mainWindow, fromSection(m_cmakeLists.definitions),
                            fromSection(m_cmakeLists.includeDirectories),
                            fromSection(m_cmakeLists.options));
    if (dialog.exec() != QDialog::Accepted)
        return;
    auto toSection = [](const QStringList &lines) {
        QStringList entries;
        for (const QString &line : lines)
            entries.append(sectionForm(line));
        return entries;
    };
    // Read a second time because the dialog may have been open for long. The three lists below are
    // replaced whole by the dialog's, while sources added to the file meanwhile are kept.
    if (!rereadCMakeLists(project->getPath()))
        return;
    const CMakeListsSection before = m_cmakeLists;
    m_cmakeLists.definitions = toSection(dialog.definitions());
    m_cmakeLists.includeDirectories = toSection(dialog.includeDirectories());
    m_cmakeLists.options = toSection(dialog.options());
    if (!writeCMakeLists(project->getPath()))
        m_cmakeLists = before;
}

void ProjectWindow::removeFileFromCMakeLists()
{
    ProjectItem *item = selectedItem();
    ProjectItem *project = cmakeProjectItem();
    if (!item || !project || !saveCMakeListsEditor(project->getPath())
        || !rereadCMakeLists(project->getPath()))
        return;
    const Path file = item->getPath();
    const QString folder = directoryOf(project->getPath()) + QLatin1Char('/');
    for (qsizetype i = 0; i < m_cmakeLists.sources.size(); ++i) {
        const QString entry = fileNameForm(m_cmakeLists.sources.at(i));
        // Entries may be relative or absolute, so both are made full before comparing:
        // "src/main.c" under "/work/app/" is compared as "/work/app/src/main.c".
        if (Path(QFileInfo(entry).isRelative() ? folder + entry : entry) == file) {
            const CMakeListsSection before = m_cmakeLists;
            // Only the first matching entry goes and the loop ends here, so the shifted indexes
            // are not used again. Without a match nothing is written.
            m_cmakeLists.sources.removeAt(i);
            if (!writeCMakeLists(project->getPath()))
                m_cmakeLists = before;
            return;
        }
    }
}
