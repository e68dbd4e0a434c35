// Opens lines exported from a debugger window in a new untitled text editor
// under a suggested name: the solution's folder, its name, the window's
// title and the date and time. Nothing is written to disk; the user saves
// from the editor.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class CodeEdit;
class QWidget;

void exportLinesToTextFile(QWidget *parent, const QString &title, const QStringList &lines);

// The suggested name: "<folder>/<solution> <title> - dd-MMM-yy at hhhmm.txt",
// each part left out when empty (with no solution or title the "- " goes
// too).
QString exportFileName(const QString &folder, const QString &solution, const QString &title,
                       const QDateTime &when);

// What an export puts into its editor.
struct ExportedLines
{
    QStringList lines;
    // Empty for an editor that keeps its untitled name.
    QString fileName;
    bool folderExists = false;
    bool modified = false;
};

// Opens a new untitled editor ("File%1.txt") through the main window and
// hands it the lines through the installed filler.
void openLinesInNewEditor(const ExportedLines &exported);

// Puts the exported lines into the new editor (null when the main window
// made none). Without one installed the editor gets the lines, the
// suggested name (unsaved) and the modified state.
using ExportedLinesFiller = std::function<void(CodeEdit *editor, const ExportedLines &exported)>;
void setExportedLinesFiller(ExportedLinesFiller filler);

// The filler used without an installed one: the lines, the modified state
// and the suggested name, which is the editor's own (its first save writes
// there without asking) only when the suggested folder exists.
void fillEditor(CodeEdit *editor, const ExportedLines &exported);
