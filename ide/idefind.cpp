// The Find menu's commands that start from the current code editor: the
// caret word or one-line selection searched in the document, the active
// project or the solution, the find-in-files dialog preset with it, tag
// comments in the solution, and the go-to-symbol chooser.

#include "ide/idewindow.h"

#include "editor/codeedit.h"
#include "editortools/findcombobox.h"
#include "editortools/findfilesdialog.h"
#include "editortools/findoptions.h"
#include "editortools/findwindow.h"
#include "editortools/gotosymboldialog.h"
#include "ide/ideoptions.h"
#include "mainwindow/windowgroup.h"
#include "projectwindow/propertyhistorycombobox.h"
#include "settings/environmentpropertyvalue.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// The dependencies bit follows the find-in-files option of that name.
int dependenciesFlag()
{
    return findOptionOn(&EnvironmentSettings::findInFilesDependencies)
            ? FindParameters::IncludeDependencies
            : 0;
}

} // namespace

void IdeWindow::startFindInFiles(const FindParameters &parameters)
{
    FindWindow::startSearch(parameters);
}

void IdeWindow::findCaretText(int scope)
{
    CodeEdit *edit = currentCodeEditor();
    if (!edit)
        return;
    bool isWord = false;
    const QString text = edit->getCaretWordOrSelection(&isWord);
    if (text.isEmpty())
        return;
    FindParameters parameters;
    parameters.findText = text;
    parameters.flags = isWord ? FindParameters::WholeWord | FindParameters::MatchCase
                              : FindParameters::MatchCase;
    parameters.lookIn = scope;
    if (scope != FindWindow::CurrentDocument) {
        parameters.flags |= dependenciesFlag();
        parameters.fileTypes = QStringLiteral("*.*");
    }
    startFindInFiles(parameters);
}

void IdeWindow::findInDocument()
{
    findCaretText(FindWindow::CurrentDocument);
}

void IdeWindow::findInProject()
{
    findCaretText(FindWindow::CurrentProject);
}

void IdeWindow::findInSolution()
{
    findCaretText(FindWindow::Solution);
}

void IdeWindow::findInFiles()
{
    // As for the other commands, except that the last choice is the
    // current window of the group holding the focus.
    CodeEdit *edit = qobject_cast<CodeEdit *>(trackedFocusWidget());
    if (!edit)
        edit = CodeEdit::currentCodeEdit();
    if (!edit)
        if (WindowGroup *group = currentWindowGroup())
            edit = qobject_cast<CodeEdit *>(group->currentWindow());
    if (!m_findFilesDialog)
        m_findFilesDialog = new FindFilesDialog(this);
    FindFilesDialog *dialog = m_findFilesDialog;
    if (edit) {
        const QString text = edit->getCaretWordOrSelection();
        if (!text.isEmpty())
            dialog->findCombo()->setCurrentText(text);
    }
    dialog->show();
    dialog->activateWindow();
    QComboBox *findWhat = dialog->findCombo()->comboBox();
    findWhat->activateWindow();
    findWhat->setFocus(Qt::OtherFocusReason);
    if (QLineEdit *line = findWhat->lineEdit())
        line->selectAll();
    // OK (or Return) starts the search in the dialog's accept().
    dialog->exec();
}

void IdeWindow::findTags(const QStringList &tags)
{
    FindParameters parameters;
    parameters.findText = QStringLiteral("(//|/\\*)\\s*\\b(%1)\\b").arg(tags.join(QLatin1Char('|')));
    parameters.fileTypes = QStringLiteral("*.*");
    parameters.lookIn = FindWindow::Solution;
    parameters.flags = FindParameters::RegularExpression | FindParameters::MatchCase
            | dependenciesFlag();
    startFindInFiles(parameters);
}

void IdeWindow::findFixmeTags()
{
    findTags(IdeOptions::fixmeTags()->toStringList());
}

void IdeWindow::findAttentionTags()
{
    findTags(IdeOptions::attentionTags()->toStringList());
}

void IdeWindow::findLintTags()
{
    findTags(IdeOptions::lintTags()->toStringList());
}

void IdeWindow::findSymbolClicked()
{
    const WindowGroup *group = mainEditorGroup();
    QWidget *current = group ? group->currentWindow() : nullptr;
    if (!current)
        return;
    showCornerPopup(new GotoSymbolDialog(QString(), current, nullptr,
                                         Qt::Popup | Qt::FramelessWindowHint, true),
                    current);
}
