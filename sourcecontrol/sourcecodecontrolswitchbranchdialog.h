// Switches the working copy to an existing or a new branch, optionally
// deleting the current one first.
#pragma once

#include "gui/zorvandialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class SourceControlProvider;

class SourceCodeControlSwitchBranchDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    SourceCodeControlSwitchBranchDialog(QWidget *parent, SourceControlProvider *provider);
    ~SourceCodeControlSwitchBranchDialog() override;

    QLabel *currentBranchLabel() const { return m_current; }
    QComboBox *existingBranches() const { return m_existing; }
    QLineEdit *newBranchEdit() const { return m_newBranch; }
    QCheckBox *deleteCurrentBranch() const { return m_deleteCurrent; }

public slots:
    // Closes the dialog, then deletes, creates and switches as asked; a
    // failed step shows its failure and stops the rest.
    void accept() override;

private:
    SourceControlProvider *m_provider;
    QLabel *m_current;
    QComboBox *m_existing;
    QLineEdit *m_newBranch;
    QCheckBox *m_deleteCurrent;
};
