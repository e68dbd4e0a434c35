// The life of a solution in the project window: opening a solution file or
// a packaged solution and building the tree, reporting a failed load,
// closing, saving (with the user's answer to a file that cannot be
// written), saving under a new name and noticing outside changes.
#include "projectwindow/projectwindow.h"

#include "debugviews/referenceswindow.h"
#include "editor/codeedit.h"
#include "editor/codeeditbuffer.h"
#include "editor/codeeditline.h"
#include "foundation/archive/packagearchive.h"
#include "foundation/archive/packagearchivefile.h"
#include "foundation/fileoperations.h"
#include "foundation/hexception.h"
#include "foundation/productidentity.h"
#include "foundation/punctuationprovider.h"
#include "foundation/savefile.h"
#include "gui/busycursor.h"
#include "gui/filedialog.h"
#include "gui/zorvandialog.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanwindow.h"
#include "project/builder.h"
#include "project/buildlog.h"
#include "mainwindow/outputwindow.h"
#include "project/projectfilesaveerrorhandler.h"
#include "project/projectloadprogress.h"
#include "project/projectsystem.h"
#include "project/solutionloaderror.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectlistview.h"
#include "projectwindow/projectwindowtemplatenotfounderrorhandler.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

namespace {

// Falls back to the common configuration when no main window exists, so path lookups made without
// a window still name a configuration.
QString projectwindowlifeActiveConfiguration()
{
    return mainWindow ? mainWindow->buildConfiguration() : commonConfiguration();
}

// Solution files read for a single attribute are small; a larger one is
// not a solution file.
constexpr qint64 maximumSolutionFileSize = 64 * 1024 * 1024;

// Parses the file into the caller's document and hands back its root element. The caller owns the
// document so that it lives as long as the element is used. On any failure the result is a null
// element, which answers attribute() with an empty string and hasAttribute() with false, so
// callers need no separate error test.
QDomElement solutionRoot(const QString &path, QDomDocument &document)
{
    QFile file(path);
    // The size is tested before the file is opened, so an oversized file is refused without
    // reading it. The limit is inclusive: a file of exactly 67108864 bytes is still parsed.
    if (file.size() > maximumSolutionFileSize || !file.open(QIODevice::ReadOnly)
        || !document.setContent(&file))
        return QDomElement();
    return document.documentElement();
}

// Never finds the files a solution names: a missing file ends the load.
class DecliningFileNotFoundHandler : public ProjectFileNotFoundErrorHandler
{
public:
    bool fileNotFound(const QString &) override { return false; }
};

// What the user is told when the element's file could not be saved, with
// the reason the project system was given (a full disk fails the write, not
// the open).
QString solutionWriteFailure(ProjectElement *element)
{
    // The reason is whatever the project system holds at this moment, so the text must be built
    // before another save is tried.
    return QTx::cannotWriteText(
        ProjectSystem::elementPath(element, projectwindowlifeActiveConfiguration()).toString(),
        projectSystem ? projectSystem->saveError() : QString());
}

// Answers the project system when a file cannot be written: Ignore goes on
// as if it had been written, Overwrite makes the file writable and tries
// again, Cancel gives up.
class ProjectWindowProjectFileSaveErrorHandler : public ProjectFileSaveErrorHandler
{
public:
    // The return value and `result` answer different questions. True means "the file was made
    // writable, try the save once more"; false means "do not retry", and `result` then says
    // whether the caller may carry on as if saved.
    bool handle(ProjectElement *element) override
    {
        const QString path = ProjectSystem::elementPath(element, projectwindowlifeActiveConfiguration()).toString();
        const int answer = ZorvanMessageBox::popup(
            ZorvanMessageBox::Warning, mainWindow, QString(), QStringLiteral("Cannot save solution"),
            solutionWriteFailure(element).toHtmlEscaped(),
            ZorvanDialog::Ignore, ZorvanDialog::Overwrite,
            int(ZorvanDialog::Cancel) | ZorvanDialog::DefaultButton | ZorvanDialog::EscapeButton);
        // The cases compare plain button values; the default and escape flags are added only when
        // the buttons are passed in. An answer matching none of them gives up like Cancel, because
        // `result` still holds its initial false.
        switch (answer) {
        case ZorvanDialog::Cancel:
            result = false;
            return false;
        case ZorvanDialog::Ignore:
            result = true;
            return false;
        case ZorvanDialog::Overwrite:
            return setFileWritable(path, true);
        default:
            return false;
        }
    }

    // Becomes true only through Ignore. Overwrite leaves it false, so if the file cannot be made
    // writable, or the second save fails too, saveSolution() reports failure.
    bool result = false;
};

// Tells whether this one solution file has unsaved changes: its own flag is set, or a direct child
// reports a change. Imported solutions among the children are passed over because they are stored
// in their own files and are tested separately through loadedSolutionFiles().
bool needsSaving(ProjectElement *solution)
{
    if (solution->modified)
        return true;
    for (ProjectElement *child = solution->firstChildElement(); child;
         child = child->nextSiblingElement())
        if (child->kind != ProjectElement::Solution && ProjectSystem::isModified(child, false))
            return true;
    return false;
}

// The files the project system read: the root solution and every solution
// it imports, in tree order.
QList<ProjectElement *> loadedSolutionFiles()
{
    // Without a project system the list stays empty. saveSolution() relies on this: its loop body
    // uses projectSystem unchecked, which is sound because the body then does not run.
    QList<ProjectElement *> files;
    if (!projectSystem)
        return files;
    walkSubtree(projectSystem->solution(), [&](ProjectElement *element) {
        if (element->kind == ProjectElement::Solution)
            files.append(element);
        // Solutions, projects and folders are the kinds the walk is told to go on through; for
        // other kinds the answer is false, as no imported solution is looked for below them.
        return element->kind == ProjectElement::Solution || element->kind == ProjectElement::Project
            || element->kind == ProjectElement::Folder;
    });
    return files;
}

} // namespace

// ---- opening ----

bool ProjectWindow::unpackSolution(QString &path)
{
    // On entry `path` names the package; on success it names the solution file to load. False
    // means that nothing should be loaded: the user cancelled or refused, or an archive error was
    // already shown. Files unpacked before that point stay on disk.
    FileDialogRequest chooser;
    chooser.directory = true;
    chooser.title = QStringLiteral("Directory for solution");
    chooser.folder = QFileInfo(path).absolutePath();
    chooser.owner = this;
    const FileDialogAnswer directoryAnswer = runFileDialog(chooser);
    if (!directoryAnswer.accepted || directoryAnswer.files.isEmpty())
        return false;
    // Made absolute because it serves as the prefix that entry targets are compared with below; a
    // relative folder would not be a dependable one.
    const QString directory = QDir(directoryAnswer.files.first()).absolutePath();
    try {
        PackageArchive archive(path);
        for (const PackageArchiveFile *entry : archive.files()) {
            const QString name = entry->name();
            // Cleaning removes "." parts and doubled slashes, so the prefix test and the date
            // lookup see the final path. With the folder /work, the entry a//b/./c.c becomes
            // /work/a/b/c.c.
            const QString target = QDir::cleanPath(directory + QLatin1Char('/') + name);
            // Names that climb out of the folder, start at the root or use
            // "\" as a separator never reach the disk.
            if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
                || name.split(QLatin1Char('/')).contains(QStringLiteral(".."))
                || !target.startsWith(directory + QLatin1Char('/'))) {
                ZorvanMessageBox::popup(ZorvanMessageBox::Error, this,
                                        QStringLiteral("Open Packaged Solution"), QString(),
                                        QStringLiteral("The package entry ") + name.toHtmlEscaped()
                                            + QStringLiteral(" lies outside the chosen directory "
                                                             "and is not unpacked."),
                                        ZorvanDialog::Ok);
                // One refused entry does not end the unpacking; the remaining entries are still
                // handled.
                continue;
            }
            // Both times are compared in whole seconds. With an entry time of 1000, a file on disk
            // dated 1000 is taken as the same and left alone, one dated 900 is replaced without
            // asking, and one dated 1100 leads to the question below.
            const qint64 entryTime = entry->modificationTime().toSecsSinceEpoch();
            const qint64 targetTime = qint64(fileModificationTime(target));
            if (entryTime == targetTime)
                continue;
            if (targetTime > entryTime) {
                const int answer = ZorvanMessageBox::popup(
                    ZorvanMessageBox::Warning, this, QStringLiteral("Open Packaged Solution"),
                    QString(),
                    target.toHtmlEscaped()
                        + QStringLiteral(" exists and is dated later than package file - overwrite?"),
                    int(ZorvanDialog::No) | ZorvanDialog::DefaultButton, ZorvanDialog::Yes,
                    int(ZorvanDialog::Cancel) | ZorvanDialog::EscapeButton);
                // Cancel, or an answer of 0, abandons the whole opening, whereas No keeps just
                // this newer file and moves on to the next entry.
                if (answer == ZorvanDialog::Cancel || answer == 0)
                    return false;
                if (answer != ZorvanDialog::Yes)
                    continue;
            }
            // An older file (or one the user let go) is replaced.
            archive.extractTo(entry, directory, true);
        }
    } catch (const HException &error) {
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, this,
                                QStringLiteral("Open Packaged Solution"), QString(),
                                error.text().toHtmlEscaped(), ZorvanDialog::Ok);
        return false;
    }
    // The folder itself is searched, not the list of package entries, so solution files that were
    // there beforehand count too. Subfolders are not searched. Exactly one match is taken
    // directly; none or several leave the choice to the user.
    const QStringList solutions =
        QDir(directory).entryList({ QStringLiteral("*.hvProject") }, QDir::Files);
    if (solutions.size() == 1) {
        path = directory + QLatin1Char('/') + solutions.first();
    } else {
        FileDialogRequest open;
        open.title = QStringLiteral("Open Solution");
        open.filters = { QStringLiteral("Solution Files (*.hvProject)") };
        open.folder = directory;
        open.mustExist = true;
        open.owner = this;
        const FileDialogAnswer answer = runFileDialog(open);
        // A cancelled dialog empties `path`, and since it is a reference the caller's string is
        // emptied as well. The test below turns that into a quiet false.
        path = answer.accepted && !answer.files.isEmpty() ? answer.files.first() : QString();
    }
    if (path.isEmpty())
        return false; // the user chose nothing: no load, no error
    // A packaged solution comes from elsewhere: its load command runs only
    // when the user agrees.
    QDomDocument document;
    const QString command = solutionRoot(path, document).attribute(QStringLiteral("load_command"));
    if (!command.isEmpty()) {
        // No is both the default and the escape button, so pressing Enter or Escape does not agree
        // to run the command.
        const int answer = ZorvanMessageBox::popup(
            ZorvanMessageBox::Warning, this, QStringLiteral("Open Packaged Solution"),
            QStringLiteral("Run the solution's load command?"),
            QStringLiteral("The packaged solution runs this command when it is loaded:\n\n")
                + command.toHtmlEscaped() + QStringLiteral("\n\nRun it and load the solution?"),
            ZorvanDialog::Yes, int(ZorvanDialog::No) | ZorvanDialog::DefaultButton | ZorvanDialog::EscapeButton);
        // Refusing the command gives up the load as a whole; the solution is not loaded without
        // its command.
        if (answer != ZorvanDialog::Yes)
            return false;
    }
    return true;
}

// Loads a solution and builds the tree from the resulting model. `path` is a reference because a
// package is swapped for the solution file unpacked from it, and the caller sees the new name.
// False covers a missing project system, a cancelled unpacking and a failed load; the last is
// reported to the user here.
bool ProjectWindow::openSolution(QString &path, ProjectLoadProgressInterface *progress,
                                 bool clearBuildLog)
{
    if (!projectSystem)
        return false;
    // Unpacking comes before the busy cursor and the clearing of the build log, so its dialogs
    // appear under the normal cursor and a cancelled unpacking leaves the old log in place.
    if (PackageArchive::isPackageArchive(path) && !unpackSolution(path))
        return false;
    BusyCursor busy;
    if (clearBuildLog && mainWindow)
        mainWindow->clearAndShowBuildLog();
    DecliningFileNotFoundHandler notFound;
    // One answer for all templated projects holds for this load only.
    ProjectWindowTemplateNotFoundErrorHandler templateChooser(mainWindow);
    try {
        // The option for checking the solution's target counts as on when there are no environment
        // settings to read.
        projectSystem->loadSolution(
            path, &notFound, &templateChooser, progress,
            optionFlag(environmentSettings ? environmentSettings->projectTree.checkSolutionTarget
                                           : nullptr,
                       true));
    } catch (const SolutionLoadError &error) {
        // Both names are passed because they can differ: `path` is the solution being opened,
        // whose root attributes are looked up, while error.file is the file at fault, which is
        // opened in the editor.
        reportLoadFailure(path, error.file, error.message, error.hasPosition, error.line,
                          error.column, progress);
        return false;
    } catch (const HException &error) {
        // This kind of error carries no position, so reportLoadFailure() searches the progress
        // messages for one instead.
        reportLoadFailure(path, path, error.text(), false, 0, 0, progress);
        return false;
    }
    // A sort column of -1 switches sorting off, so rows stay in the order in which buildItems()
    // inserts them. Sorting by the first column is switched on again once the tree is complete,
    // which costs one sort instead of one for each row.
    m_tree->setSorting(-1);
    // The earlier blocking state is kept and put back at the end, so a caller that had already
    // blocked the tree's signals does not find them released.
    const bool blocked = m_tree->blockSignals(true);
    // The total has to be known before any row is made, since buildItems() reports each project as
    // "count of total" while it works.
    int total = 0;
    for (ProjectElement *element = projectSystem->solution(); element;
         element = element->nextSiblingElement())
        total += element->kind == ProjectElement::Project ? 1 : countProjects(element->firstChildElement());
    int count = 0;
    buildItems(projectSystem->solution(), nullptr, progress, total, count);
    if (ProjectElement *solution = projectSystem->solution()) {
        m_dtsFileNames = { solution->property(QStringLiteral("dts_compiled_file_name")),
                           solution->property(QStringLiteral("dts_overlay_file_name")),
                           solution->property(QStringLiteral("dts_folder")) };
        setWindowTitle(QStringLiteral("Project Explorer - ") + solution->name());
    }
    m_tree->setSorting(0, true);
    m_tree->sort();
    // This has to follow buildItems(), because it opens rows that must already exist.
    openNewlyLoadedRows();
    // A fresh load forgets earlier refusals, so a CMake input changed after this load can be asked
    // about again.
    m_declinedCMakeInputs.clear();
    readCMakeLists();
    m_tree->blockSignals(blocked);
    m_configuration = commonConfiguration();
    // The zero timer puts the first refresh off until control is back in the event loop, after the
    // load has finished. The empty qOverload picks the refresh() that takes no argument.
    QTimer::singleShot(0, this, qOverload<>(&ProjectWindow::refresh));
    return true;
}

// Reports in the build log and a message box first, then tries to show the place of the error in
// an editor. `line` and `column` count only when `hasPosition` is true; otherwise a position is
// sought in the messages that `progress` collected, and a null `progress` means there is none to
// find.
void ProjectWindow::reportLoadFailure(const QString &path, const QString &file,
                                      const QString &message, bool hasPosition, int line,
                                      int column, ProjectLoadProgressInterface *progress)
{
    // simplified() turns line breaks and runs of blanks into single spaces, so a message of
    // several lines becomes one log entry and one quoted phrase in the box.
    const QString reported = message.simplified();
    if (mainWindow && mainWindow->outputWindow()) {
        // The error is logged only if the page in front is a build log; another kind of page is
        // left untouched.
        if (auto *log = qobject_cast<BuildLog *>(mainWindow->outputWindow()->currentPage())) {
            log->beginGroup(QStringLiteral("Project load failed"), 256);
            log->addError(QStringLiteral("Reported error: ") + reported);
            log->endGroup();
        }
    }
    ZorvanMessageBox::popup(
        ZorvanMessageBox::Error, this, QString(), QStringLiteral("Can't load project file"),
        QStringLiteral("The project file '%1' is invalid.\n\n").arg(file.toHtmlEscaped())
            + QStringLiteral("The reported error is '") + reported.toHtmlEscaped()
            + QLatin1Char('\''),
        ZorvanDialog::Ok);
    QString where;
    int whereLine = -1;
    int whereColumn = -1;
    bool deviceTree = false;
    if (hasPosition) {
        where = file;
        whereLine = line - 1;
        whereColumn = column;
    } else if (progress) {
        // Messages are read in order up to the first CMake error. A device tree failure seen on
        // the way is only noted, because a CMake error after it can still supply a position.
        for (const QString &text : progress->messages()) {
            if (text == QLatin1String("FATAL ERROR: Unable to parse input tree")) {
                deviceTree = true;
                continue;
            }
            if (!text.startsWith(QLatin1String("CMake Error at ")))
                continue;
            if (!parseFileLocation(text.mid(15), where, whereLine, whereColumn))
                where.clear();
            // A bare CMakeLists.txt does not say which folder it is in, so the name stored in the
            // solution's root element replaces it when there is one. It is read from the file,
            // since the load that would have supplied the property has failed.
            if (whereLine != 0 && where == QLatin1String("CMakeLists.txt")) {
                QDomDocument document;
                const QDomElement root = solutionRoot(path, document);
                if (root.hasAttribute(QStringLiteral("cmakelists_file_name")))
                    where = root.attribute(QStringLiteral("cmakelists_file_name"));
            }
            // Shifts to the editor's counting from 0, as above; a missing line stays -1 and is not
            // shifted.
            if (whereLine > 0)
                --whereLine;
            break;
        }
    }
    if (!where.isEmpty() && mainWindow) {
        if (CodeEdit *editor = mainWindow->openTextFile(Path(where), 0)) {
            // The file on disk may be shorter than the reported line, so the line is checked
            // against the buffer before it is marked.
            if (whereLine >= 0 && whereLine < editor->buffer().lineCount())
                if (CodeEditLine *record = editor->buffer().getLine(whereLine))
                    record->setFlags(record->flags() | 2);
            // An unknown line or column is -1 here and is raised to 0, which puts the caret at the
            // start of the file or of the line.
            editor->setCaret({ std::max(whereLine, 0), std::max(whereColumn, 0) });
            editor->ensureCaretVisible();
            mainWindow->showWindow(editor);
        }
    }
    // Shows the overlay the solution names, without a position, as the device tree message gives
    // none.
    if (deviceTree && mainWindow) {
        QDomDocument document;
        const QString overlay =
            solutionRoot(path, document).attribute(QStringLiteral("dts_overlay_file_name"));
        if (!overlay.isEmpty())
            if (CodeEdit *editor = mainWindow->openTextFile(Path(overlay), 0))
                mainWindow->showWindow(editor);
    }
    if (mainWindow && mainWindow->outputWindow())
        mainWindow->outputWindow()->showOutputText();
}

// Makes rows for `first` and its later siblings, calling itself for their children, and returns
// the last row made or null if there was none. A null `parent` puts the rows at the top level of
// the tree. `count` is a reference so that all levels of the recursion advance one progress
// counter.
ProjectItem *ProjectWindow::buildItems(ProjectElement *first, ProjectItem *parent,
                                       ProjectLoadProgressInterface *progress, int total,
                                       int &count)
{
    ProjectItem *last = nullptr;
    for (ProjectElement *element = first; element; element = element->nextSiblingElement()) {
        // Skipping an element skips everything below it as well, since the recursion is not
        // reached for it.
        if (element->kind == ProjectElement::Configuration || ProjectSystem::isHidden(element))
            continue;
        const bool container = element->kind == ProjectElement::Project
            || element->kind == ProjectElement::Solution;
        if (progress && container)
            progress->beginStage((element->kind == ProjectElement::Project
                                      ? QStringLiteral("Preparing project ")
                                      : QStringLiteral("Preparing solution "))
                                     + PunctuationProvider::instance().quoted(element->name()),
                                 -1);
        // `last` is the sibling to insert after. Without it the list view would put each new row
        // first and the siblings would come out in reverse.
        auto *item = parent ? new ProjectItem(parent, last, element)
                            : new ProjectItem(m_tree, last, element);
        item->setDragEnabled(element->kind != ProjectElement::Solution);
        item->setDropEnabled(true);
        if (progress && element->kind == ProjectElement::Project)
            progress->setProgress(++count, total);
        // The link back from element to row lets code that starts from the model find the row;
        // clearOutputFiles() depends on it.
        element->listItem = item;
        buildItems(element->firstChildElement(), item, progress, total, count);
        // Uses the same condition as beginStage() above, so each stage begun is also ended, after
        // the stages of its children.
        if (progress && container)
            progress->endStage();
        last = item;
    }
    return last;
}

void ProjectWindow::openNewlyLoadedRows()
{
    // A solution opens on its projects and each project on its folders, so
    // that the files show; a session stored with the solution then puts
    // back the rows the user had open.
    for (Q3ListViewItem *top = m_tree->firstChild(); top; top = top->nextSibling()) {
        top->setOpen(true);
        for (Q3ListViewItem *row = top->firstChild(); row; row = row->nextSibling()) {
            // Only projects directly below a top row are opened further. An imported solution or a
            // folder at this level keeps its own rows closed.
            auto *project = dynamic_cast<ProjectItem *>(row);
            if (!project || project->kind() != ProjectItem::ProjectKind)
                continue;
            project->setOpen(true);
            for (Q3ListViewItem *child = project->firstChild(); child; child = child->nextSibling())
                if (auto *folder = dynamic_cast<ProjectItem *>(child);
                    folder && folder->kind() == ProjectItem::FolderKind)
                    folder->setOpen(true);
        }
    }
}

// Counts projects among `first` and its siblings, going down through every other kind but not into
// a project. A folder with two projects next to a single project gives 3; a null `first` gives 0.
int ProjectWindow::countProjects(ProjectElement *first)
{
    int count = 0;
    for (ProjectElement *element = first; element; element = element->nextSiblingElement())
        count += element->kind == ProjectElement::Project ? 1
                                                          : countProjects(element->firstChildElement());
    return count;
}

// Splits text such as "path:line:column" into its parts. The result points just past what was
// read, or is null if no colon follows the path; a missing number is left at -1. The pointer
// refers to the buffer of `text`, so with a temporary argument it may be tested for null but not
// followed.
const QChar *ProjectWindow::parseFileLocation(const QString &text, QString &file, int &line,
                                              int &column)
{
    line = column = -1;
    file.clear();
    // Recognises a path by its beginning: a slash or backslash, "./" or ".\", or a drive letter
    // with a colon and a slash of either kind.
    const auto startsPath = [&](int at) {
        const QStringView rest = QStringView(text).mid(at);
        if (rest.startsWith(u'/') || rest.startsWith(u'\\') || rest.startsWith(u"./")
            || rest.startsWith(u".\\"))
            return true;
        return rest.size() >= 3 && rest[0].isLetter() && rest[1] == u':'
            && (rest[2] == u'/' || rest[2] == u'\\');
    };
    // The first such beginning at the start of the text or after a space wins, which skips words
    // in front of the path. If there is none, start stays 0, so a plain name like CMakeLists.txt
    // is still accepted.
    int start = 0;
    for (int at = 0; at < text.size(); ++at)
        if ((at == 0 || text[at - 1] == u' ') && startsPath(at)) {
            start = at;
            break;
        }
    int colon = int(text.indexOf(u':', start));
    // A drive letter's colon belongs to the path.
    if (colon == start + 1 && colon + 1 < text.size()
        && (text[colon + 1] == u'/' || text[colon + 1] == u'\\'))
        colon = int(text.indexOf(u':', colon + 1));
    if (colon < 0)
        return nullptr;
    file = text.mid(start, colon - start);
    int at = colon + 1;
    // Reads digits at `at` and moves on only if there were some. Nine digits at most are taken, so
    // the value cannot exceed 999999999 and fits an int.
    const auto number = [&](int &into) {
        int end = at;
        while (end < text.size() && text[end].isDigit() && end - at < 9)
            ++end;
        if (end == at)
            return false;
        into = text.mid(at, end - at).toInt();
        at = end;
        return true;
    };
    if (number(line) && at < text.size() && text[at] == u':') {
        ++at;
        if (!number(column))
            --at;
    }
    return text.constData() + at;
}

// Adds rows for the files and folders below an element whose own row exists already; other kinds
// of children are left out. Existing rows are not looked for, so a second call would add
// duplicates and point listItem at the newer ones.
void ProjectWindow::addFileItems(ProjectItem *item)
{
    if (!item || !item->element())
        return;
    ProjectItem *last = nullptr;
    for (ProjectElement *child = item->element()->firstChildElement(); child;
         child = child->nextSiblingElement()) {
        if (child->kind != ProjectElement::File && child->kind != ProjectElement::Folder)
            continue;
        last = new ProjectItem(item, last, child);
        child->listItem = last;
        last->setRenameEnabled(0, false);
        if (child->kind == ProjectElement::Folder)
            addFileItems(last);
    }
}

// ---- closing ----

void ProjectWindow::closeSolution()
{
    // Closes without saving or asking about unsaved changes, so a caller that wants to keep them
    // must save first. The order below goes from what refers to the model towards the model
    // itself.
    if (m_sourceControl)
        m_sourceControl->solutionClosed();
    // These are emptied before the tree is cleared, because clearing deletes the rows and nothing
    // kept here may still refer to them.
    m_refreshList.clear();
    m_statusList.clear();
    m_recentItems.clear();
    m_activeProject = nullptr;
    m_tree->clear();
    m_tree->setEmptyMessage(QStringLiteral("No project"), 3873);
    m_filterTimer.stop();
    if (mainWindow)
        mainWindow->setContextProject(nullptr);
    // Detached rows are gone with their elements before the model goes.
    m_undoList.clear();
    m_redoList.clear();
    m_detached.clear();
    m_clipboardElement.reset();
    m_clipboardDirectory.clear();
    m_cmakeLists.clear();
    m_cmakeListsPath.clear();
    // Unloading comes after the rows, undo steps and clipboard have let go of their elements.
    if (projectSystem)
        projectSystem->unloadSolution();
    for (const QString &file : std::as_const(m_temporaryFiles))
        forceRemoveFile(file);
    m_temporaryFiles.clear();
    setWindowTitle(QStringLiteral("Project Explorer"));
    // An empty name takes the closed solution's project out of the Build and Rebuild menu texts.
    for (const char *command : { "BuildProject", "RebuildProject" })
        if (auto *action = qobject_cast<ZorvanAction *>(hostAction(QLatin1String(command))))
            action->setMenuTextWithName(QString());
    // A references search has nothing left to search in a closed solution.
    if (ReferencesWindow *references = referencesWindow())
        references->stopFind();
}

// ---- saving ----

bool ProjectWindow::saveSolution()
{
    // Writes each loaded solution file that has changes. A failed write asks the user once and is
    // tried again only after Overwrite. The handler starts afresh with each call, so an earlier
    // Ignore does not carry over.
    ProjectWindowProjectFileSaveErrorHandler handler;
    QList<ProjectElement *> files = loadedSolutionFiles();
    for (ProjectElement *solution : std::as_const(files)) {
        if (!needsSaving(solution))
            continue;
        if (projectSystem->saveSolution(solution, false))
            continue;
        // The second save runs only if the handler returned true, that is, if the file was made
        // writable.
        if (handler.handle(solution) && projectSystem->saveSolution(solution, false))
            continue;
        emit message(solutionWriteFailure(solution));
        // Gives true after Ignore, so the caller goes on, and false after Cancel, a file that
        // could not be made writable, or a failed second try.
        return handler.result;
    }
    // Reached when no file is left unsaved, including when none needed writing, so the user gets a
    // confirmation in that case too.
    if (projectSystem && projectSystem->solution())
        emit message(QStringLiteral("%1 saved")
                         .arg(QFileInfo(ProjectSystem::elementPath(projectSystem->solution(),
                                                                   commonConfiguration())
                                            .toString())
                                  .fileName()));
    return true;
}

// A missing item, or one of a kind that has nothing to store, counts as success, so callers can
// pass whatever is selected.
bool ProjectWindow::saveProjectItem(ProjectItem *item)
{
    if (!item)
        return true;
    if (item->kind() == ProjectItem::FileKind || item->kind() == ProjectItem::OutputFileKind) {
        // The file as its open editor holds it: what compares and merges
        // with the repository next must not be the stale copy on disk.
        const Path file = item->getPath();
        Edit *editor = mainWindow && !file.isEmpty() ? mainWindow->findEditor(file) : nullptr;
        // Without an open editor, or with one that has no changes, the copy on disk is already
        // current and nothing is written.
        if (editor && editor->modified())
            return editor->save();
        return true;
    }
    if (item->kind() == ProjectItem::SolutionKind && item->element() && projectSystem
        && needsSaving(item->element()))
        projectSystem->saveSolution(item->element(), false);
    return true;
}

void ProjectWindow::saveProjectFileAs()
{
    // Climbs from the selection to the nearest solution above it, so a selection inside an
    // imported solution saves that one and not the root.
    ProjectElement *solution = selectedElement();
    while (solution && solution->kind != ProjectElement::Solution)
        solution = solution->parentElement();
    if (!solution || !projectSystem)
        return;
    FileDialogRequest request;
    request.save = true;
    request.title = QStringLiteral("Save Solution As");
    request.folder = QFileInfo(ProjectSystem::elementPath(solution, projectwindowlifeActiveConfiguration()).toString())
                         .absolutePath();
    request.filters = { QStringLiteral("Solution Files (*.hvProject)") };
    request.owner = this;
    const FileDialogAnswer answer = runFileDialog(request);
    if (!answer.accepted || answer.files.isEmpty() || answer.files.first().isEmpty())
        return;
    QString name = answer.files.first();
    // The suffix is tested without regard to case: "demo" becomes "demo.hvProject", while
    // "demo.HVPROJECT" is kept as typed.
    if (!name.endsWith(QLatin1String(".hvProject"), Qt::CaseInsensitive))
        name += QLatin1String(".hvProject");
    // Written by the one writer straight to the chosen name: replaced whole
    // or not at all, through a link, keeping the mode and group of a file
    // it replaces. The element points at the new file while it is written
    // and keeps its own file, time and modified state.
    const Path oldPath = solution->resolvedPath;
    const bool oldResolved = solution->resolved;
    const bool oldModified = solution->modified;
    const QDateTime oldTime = solution->fileTime;
    solution->resolvedPath = Path(name);
    solution->resolved = true;
    const bool written = projectSystem->saveSolution(solution, true);
    // The reason is copied right after the write, before other work with the project system can
    // replace it.
    const QString reason = projectSystem->saveError();
    // The old values are put back before the outcome is looked at, so success and failure both
    // leave the element as it was.
    solution->resolvedPath = oldPath;
    solution->resolved = oldResolved;
    solution->modified = oldModified;
    solution->fileTime = oldTime;
    if (!written) {
        // Told in a box as Save tells it: a line in the status bar alone is
        // easily missed, and the user would take the copy for made. There is
        // nothing to ignore or overwrite here: the old file is whole and the
        // solution keeps its own.
        const QString failure = QTx::cannotWriteText(name, reason);
        emit message(failure);
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, mainWindow, QString(),
                                QStringLiteral("Cannot save solution"), failure.toHtmlEscaped(),
                                ZorvanDialog::Ok | ZorvanDialog::DefaultButton
                                    | ZorvanDialog::EscapeButton);
        return;
    }
    if (mainWindow) {
        // By now the copy is complete on disk, so failing to open it is only shown and does not
        // undo the save.
        try {
            mainWindow->openSolution(name, true);
        } catch (const HException &error) {
            mainWindow->displayError(error.text());
        }
    }
}

// ---- outside changes ----

bool ProjectWindow::checkExternalChanges()
{
    // True means that a solution file differs from what was loaded and a reload should be offered.
    // Changed CMake inputs are dealt with here, by their own question, and do not make the result
    // true. Solution files come first, so a change there returns before any CMake question is
    // asked.
    for (ProjectElement *solution : loadedSolutionFiles()) {
        const QString path = ProjectSystem::elementPath(solution, commonConfiguration()).toString();
        const QFileInfo file(path);
        if (!file.exists())
            continue;
        // Any difference counts, not just a later time, so putting back an older copy of the file
        // is noticed as well.
        if (file.lastModified() != solution->fileTime)
            return true;
    }
    ProjectElement *root = projectSystem ? projectSystem->solution() : nullptr;
    if (!root)
        return false;
    QStringList inputs { root->property(QStringLiteral("cmakelists_file_name")) };
    // The property is a list separated by semicolons. An unset one splits into a single empty
    // entry, which the loop skips.
    inputs += root->property(QStringLiteral("cmake_depends_on")).split(QLatin1Char(';'));
    const QString directory =
        QFileInfo(ProjectSystem::elementPath(root, commonConfiguration()).toString()).absolutePath();
    for (const QString &entry : std::as_const(inputs)) {
        if (entry.isEmpty())
            continue;
        // Relative entries are taken from the folder of the root solution: src/CMakeLists.txt with
        // /work/demo.hvProject gives /work/src/CMakeLists.txt.
        const QString absolute = QFileInfo(entry).isRelative()
            ? directory + QLatin1Char('/') + entry
            : entry;
        const QFileInfo input(absolute);
        // A refusal is remembered by path, not by time, so the same input is not asked about again
        // until a solution is next loaded.
        if (!input.exists() || m_declinedCMakeInputs.contains(absolute))
            continue;
        // Inputs have no recorded time of their own as solution files do, so they are measured
        // against the time of the load.
        if (input.lastModified() <= projectSystem->loadTime())
            continue;
        const int answer = ZorvanMessageBox::popup(
            ZorvanMessageBox::Warning, this, QStringLiteral("Project System"),
            QStringLiteral("Project modified externally"),
            QStringLiteral("The project file ") + absolute.toHtmlEscaped()
                + QStringLiteral(" has been modified externally.\n\nDo you want to re-load the project?"),
            int(ZorvanDialog::Yes) | ZorvanDialog::DefaultButton,
            int(ZorvanDialog::No) | ZorvanDialog::EscapeButton);
        // The loop goes on after either answer. It works on copies of the names and the folder, so
        // it does not touch `root` again even if the action replaces the model.
        if (answer == ZorvanDialog::Yes)
            activateActionByName(QStringLiteral("RunCMakeDialog"));
        else
            m_declinedCMakeInputs.append(absolute);
    }
    return false;
}

// Does nothing while a debug session is active or no solution is loaded. checkExternalChanges()
// stands last in the condition because it may itself ask the user something.
void ProjectWindow::checkProjectChanged()
{
    if ((mainWindow && mainWindow->debugState() != ZorvanWindow::Idle) || !projectSystem
        || !projectSystem->solution() || !checkExternalChanges())
        return;
    const bool modified = ProjectSystem::isModified(projectSystem->solution(), true);
    const QString text = modified
        ? QStringLiteral("The project file been modified within ") + QString::fromUtf8(productName())
            + QStringLiteral(" and has also been modified externally.\n\nDo you want to re-load the project?")
        : QStringLiteral("The project file been modified externally.\n\nDo you want to re-load the project?");
    const int answer = ZorvanMessageBox::popup(
        ZorvanMessageBox::Warning, this, QStringLiteral("Project System"),
        QStringLiteral("Project modified externally"), text,
        int(ZorvanDialog::Yes) | ZorvanDialog::DefaultButton,
        int(ZorvanDialog::No) | ZorvanDialog::EscapeButton);
    if (answer != ZorvanDialog::Yes) {
        // Not reported again for this change.
        for (ProjectElement *solution : loadedSolutionFiles()) {
            const QString path =
                ProjectSystem::elementPath(solution, commonConfiguration()).toString();
            // Taking over the present time of every solution file makes them match again in
            // checkExternalChanges(), until one changes once more.
            solution->fileTime = QFileInfo(path).lastModified();
        }
        return;
    }
    // Session state, path and the active project's name are collected before closing, because they
    // come from rows and elements that closeSolution() destroys.
    QDomDocument document;
    QDomElement state = document.createElement(QStringLiteral("session"));
    document.appendChild(state);
    writeSessionState(document, state, QString());
    QString path =
        ProjectSystem::elementPath(projectSystem->solution(), commonConfiguration()).toString();
    // The project is remembered by its name: the reload creates new elements, so a pointer to the
    // old one would be useless. Without an active project the name is empty.
    const QString active = getActiveProject() ? projectSystem->solution()->projects.key(getActiveProject())
                                              : QString();
    // Changes made in the program but not saved are dropped here, which is why the question
    // mentions them.
    closeSolution();
    openSolution(path, nullptr, true);
    readSessionState(document, state, QString());
    setActiveProjectByName(active);
    if (m_sourceControl)
        m_sourceControl->solutionReloaded(QFileInfo(path).absolutePath());
}

// ---- keeping the tree current ----

void ProjectWindow::fileSaved(const Path &path)
{
    // A save changes nothing the tree shows unless source control marks it.
    if (!vcsActive)
        return;
    // Source control hears of the save through its own connection; the
    // saved file's rows ask for their status again.
    for (ProjectItem *item : allItems())
        if (item->vcs().state == VcsRecord::Controlled && item->element() && item->getPath() == path)
            setRefreshFlags(item, ProjectItem::SourceControlRefresh);
    refresh(false);
}

// Flags the row of every element, whichever element was changed, since the argument is not used.
void ProjectWindow::configurationsChanged(ProjectElement *)
{
    // Sets the configuration to the value it already has; the call is made for what setting it
    // brings about, not for a new value.
    if (mainWindow)
        mainWindow->setBuildConfiguration(mainWindow->buildConfiguration());
    for (ProjectItem *item : allItems())
        if (item->element()) {
            setRefreshFlags(item, ProjectItem::PropertyGroupRefresh);
            item->repaint();
        }
    refresh(true);
}

// Keeps the current sizes as the previous ones, for later comparison. Rows whose sizes are in
// another state keep the previous sizes they had.
void ProjectWindow::rememberOutputSizes()
{
    for (ProjectItem *item : allItems())
        if (item->currentSizes().state == 2)
            item->setPreviousSizes(item->currentSizes());
}

// Cleans in up to two passes: the element itself, unless `skipElement` is set, and then the
// project that nearest() finds for it. Setting `skipElement` therefore leaves just the project's
// pass.
void ProjectWindow::cleanElementOutputs(ProjectElement *element, bool skipElement)
{
    if (!element || !projectSystem)
        return;
    const QString configuration = projectwindowlifeActiveConfiguration();
    const unsigned extra = optionFlag(environmentSettings
                                          ? environmentSettings->projectTree.cleanAddsFlag1024
                                          : nullptr,
                                      false)
        ? 1024u
        : 0u;
    // The clean only removes files: its builder starts no process.
    CleanBuilder cleaner;
    // build() takes a count and an array of builder pointers; the address of this one pointer
    // serves as an array of length 1. Builder and idler live on the stack, so the builds must be
    // finished with them before this method returns.
    Builder *slot = &cleaner;
    Idler idler;
    if (!skipElement)
        projectSystem->build(element, configuration, 1, &slot, &idler, 7u | extra);
    // The project's pass uses every flag bit of the first one and 16 besides: 23 is 7 + 16. With
    // the option on, the two values become 1031 and 1047.
    if (ProjectElement *project = element->nearest(ProjectElement::Project))
        projectSystem->build(project, configuration, 1, &slot, &idler, 23u | extra);
}

void ProjectWindow::clearOutputFiles(ProjectElement *element, bool recursive)
{
    if (!element)
        return;
    // An element without a row skips the work on rows, but its children are still visited when
    // `recursive` is set.
    if (auto *item = dynamic_cast<ProjectItem *>(element->listItem)) {
        updateOutputFileInfo(item, QString());
        // The row is found by its text, so this string must match the one the row is created with.
        // The loop has to stop after the delete, because its next step would read the deleted row.
        for (Q3ListViewItem *child = item->firstChild(); child; child = child->nextSibling())
            if (child->text(0) == QLatin1String("Output Files")) {
                delete child;
                break;
            }
        removeGeneratedItems(item);
        setRefreshFlags(item, ProjectItem::OutputRefresh);
    }
    if (recursive)
        for (ProjectElement *child = element->firstChildElement(); child;
             child = child->nextSiblingElement())
            clearOutputFiles(child, true);
}
