// The code editor's modal find dialog and replace dialog. It does not search
// itself: it emits one signal per command, which the editor's find slots
// answer with the dialog's parameters() (the typed texts and the shown
// options). The texts are also kept in the environment's histories when the
// host made them. While it is open the editor asks it whether to stay within
// the selection.
#pragma once

#include "foundation/findparameters.h"
#include "gui/zorvandialog.h"

#include <QPointer>

class CodeEdit;
class FindStringComboBox;
class QCheckBox;
class QPushButton;
class ReplaceStringComboBox;

class CodeEditFindDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    // The editor passes itself as parent, "find-dialog" as the name, modal,
    // and a title bar with a system menu and a close button.
    CodeEditFindDialog(CodeEdit *editor, bool replaceMode, QWidget *parent,
                       const char *name = "find-dialog", bool modal = true,
                       Qt::WindowFlags flags = {});
    ~CodeEditFindDialog() override;

    FindStringComboBox *findCombo() const { return m_findCombo; }
    // Null in find mode.
    ReplaceStringComboBox *replaceCombo() const { return m_replaceCombo; }
    // Null unless in replace mode with a usable selection in the editor.
    QCheckBox *inSelectionBox() const { return m_inSelectionBox; }
    bool replaceInSelection() const;
    // What the commands search with: the typed find text, the typed
    // replacement (replace mode; else the environment's), the whole word,
    // match case and regular expression boxes, and the environment's other
    // flags.
    FindParameters parameters() const;
    QPushButton *nextButton() const { return m_nextButton; }
    QPushButton *previousButton() const { return m_previousButton; }
    QPushButton *replaceButton() const { return m_replaceButton; }
    QPushButton *replaceAllButton() const { return m_replaceAllButton; }
    QPushButton *markAllButton() const { return m_markAllButton; }

signals:
    void findNext();
    void findPrev();
    void replace();
    void replaceAll();
    void markAll();

public slots:
    void update();
    void searchStringChanged(const QString &text);
    void updateButtons();
    void findNextClicked();
    void findPrevClicked();
    void replaceClicked();
    void replaceAllClicked();
    void markAllClicked();
    void modeChanged();
    void appendHistory();
    void toggleExtension() override;

private:
    void runCommand(void (CodeEditFindDialog::*signal)());
    void updateOptionsTitle();
    void enableButtons(const QString &text);

    QPointer<CodeEdit> m_editor;
    FindStringComboBox *m_findCombo = nullptr;
    ReplaceStringComboBox *m_replaceCombo = nullptr;
    QCheckBox *m_inSelectionBox = nullptr;
    QCheckBox *m_wholeWordBox = nullptr;
    QCheckBox *m_matchCaseBox = nullptr;
    QCheckBox *m_regularExpressionBox = nullptr;
    QPushButton *m_nextButton = nullptr;
    QPushButton *m_previousButton = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QPushButton *m_replaceAllButton = nullptr;
    QPushButton *m_markAllButton = nullptr;
};
