#include "debugviews/exportlinestotextfile.h"
#include "debugviews/exportlinestotextfile_p.h"

#include "editor/codeedit.h"
#include "gui/lists/listviewtextexporter.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectsystem.h"

#include <QDir>
#include <QLocale>

#include <algorithm>

namespace {

ExportedLinesFiller &filler()
{
    static ExportedLinesFiller installed;
    return installed;
}

std::function<QDateTime()> &exportClock()
{
    static std::function<QDateTime()> installed;
    return installed;
}

// The list exporter reaches this routine through its hook, since the lists
// sit below the debugger views.
[[maybe_unused]] const bool hookInstalled = [] {
    ListViewTextExporter::setExportHook(&exportLinesToTextFile);
    return true;
}();

} // namespace

QString exportFileName(const QString &folder, const QString &solution, const QString &title,
                       const QDateTime &when)
{
    QString name;
    if (!solution.isEmpty())
        name += solution + QLatin1Char(' ');
    if (!title.isEmpty())
        name += title + QLatin1Char(' ');
    if (!name.isEmpty())
        name += QStringLiteral("- ");
    // English month names whatever the user's locale, as the names are
    // compared and sorted as text.
    name += QLocale::c().toString(when, QStringLiteral("dd-MMM-yy 'at' hh'h'mm")) + QStringLiteral(".txt");
    if (!folder.isEmpty())
        name = folder + QLatin1Char('/') + name;
    return name;
}

void fillEditor(CodeEdit *editor, const ExportedLines &exported)
{
    if (!editor)
        return;
    editor->setText(exported.lines);
    // In a folder that is not there the first save asks where to put it.
    if (!exported.fileName.isEmpty())
        editor->setFileName(exported.fileName, exported.folderExists);
    if (exported.modified)
        editor->setModified();
}

void openLinesInNewEditor(const ExportedLines &exported)
{
    CodeEdit *editor = mainWindow ? mainWindow->newTextEditor(QStringLiteral("File%1.txt")) : nullptr;
    if (filler())
        filler()(editor, exported);
    else
        fillEditor(editor, exported);
}

void exportLinesToTextFile(QWidget *, const QString &title, const QStringList &lines)
{
    QString folder;
    QString solution;
    if (projectSystem) {
        folder = projectSystem->solutionDirectory();
        QStringList names = projectSystem->solutionNames();
        std::sort(names.begin(), names.end());
        if (!names.isEmpty())
            solution = names.first();
    }
    const QDateTime now = exportClock() ? exportClock()() : QDateTime::currentDateTime();
    ExportedLines exported;
    exported.lines = lines;
    exported.fileName = exportFileName(folder, solution, title, now);
    exported.folderExists = !folder.isEmpty() && QDir(folder).exists();
    exported.modified = true;
    openLinesInNewEditor(exported);
}

void setExportedLinesFiller(ExportedLinesFiller newFiller)
{
    filler() = std::move(newFiller);
}

void setExportClock(std::function<QDateTime()> newClock)
{
    exportClock() = std::move(newClock);
}
