// Asks for the source-control login: a user name and a password, kept in
// memory only.
#pragma once

#include "gui/zorvandialog.h"
#include "projectwindow/vcsrecords.h"

class QLineEdit;

class SourceCodeControlSettingsDialog : public ZorvanDialog
{
    Q_OBJECT
public:
    SourceCodeControlSettingsDialog(
        QWidget *parent, const QString &providerName, const SourceControlLogin &login);
    ~SourceCodeControlSettingsDialog() override;

    // What the edits hold; empty edits give empty texts.
    SourceControlLogin enteredLogin() const;
    QLineEdit *userNameEdit() const { return m_userName; }
    QLineEdit *passwordEdit() const { return m_password; }

private:
    QLineEdit *m_userName;
    QLineEdit *m_password;
};
