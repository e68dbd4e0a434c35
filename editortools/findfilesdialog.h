// The dialog form of find in files: the same options as the window, with the
// folder options disclosed only for the folder scopes. Accepting it starts
// the search in the find-in-files window.
#pragma once

#include "foundation/findparameters.h"
#include "gui/zorvandialog.h"

class FindComboBox;
class QCheckBox;
class QComboBox;
class QLineEdit;

class FindFilesDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    explicit FindFilesDialog(QWidget *parent = nullptr, const char *name = "find-files-dialog");
    ~FindFilesDialog() override;

    FindComboBox *findCombo() const { return m_findCombo; }
    QComboBox *lookInCombo() const { return m_lookInCombo; }
    QComboBox *fileTypeCombo() const { return m_fileTypeCombo; }
    QLineEdit *folderEdit() const { return m_folderEdit; }
    FindParameters parameters() const;

public slots:
    void accept() override;
    void contextChanged();
    void updateTitle();
    void findTextChanged(const QString &text);

private:
    FindComboBox *m_findCombo = nullptr;
    QComboBox *m_lookInCombo = nullptr;
    QComboBox *m_fileTypeCombo = nullptr;
    QLineEdit *m_folderEdit = nullptr;
    QCheckBox *m_regularExpressionBox = nullptr;
    QCheckBox *m_matchCaseBox = nullptr;
    QCheckBox *m_wholeWordBox = nullptr;
    QCheckBox *m_dependenciesBox = nullptr;
};
