/*
 * Shows a login form filled with the login passed in and hands back the edited texts on request,
 * without contacting the provider or storing anything itself.
 */
#include "sourcecontrol/sourcecodecontrolsettingsdialog.h"

#include "gui/zorvanframe.h"
#include "gui/zorvanlineargradient.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

SourceCodeControlSettingsDialog::SourceCodeControlSettingsDialog(
    QWidget *parent, const QString &providerName, const SourceControlLogin &login)
    : ZorvanDialog(parent, "SourceCodeControlSettingsDialog", true,
        "Source Code Control Settings Dialog")
    , m_userName(new QLineEdit(QString::fromLocal8Bit(login.userName)))
    , m_password(new QLineEdit(QString::fromLocal8Bit(login.password)))
{
    setCaption(QStringLiteral("Source Control"));
    createHeader(QStringLiteral("Configure %1 source control").arg(providerName),
        ZorvanLinearGradient(46));
    m_userName->setObjectName(QStringLiteral("VCSLoginUserName:flat"));
    m_password->setObjectName(QStringLiteral("VCSLoginPassword:flat"));
    // The password is filled in from the earlier login too, so it must be masked from the start.
    m_password->setEchoMode(QLineEdit::Password);
    auto *grid = new QGridLayout(mainFrame());
    // The labels and edits are created without a parent; adding them to the grid installed on the
    // main frame gives them one, which then deletes them.
    auto *userLabel = new QLabel(QStringLiteral("Username:"));
    auto *passwordLabel = new QLabel(QStringLiteral("Password:"));
    userLabel->setBuddy(m_userName);
    passwordLabel->setBuddy(m_password);
    grid->addWidget(userLabel, 0, 0);
    grid->addWidget(m_userName, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(m_password, 1, 1);
    createButtons(0x2101, 0x4202);
    button(0)->setText(QStringLiteral("Login"));
    m_userName->setFocus();
}

SourceCodeControlSettingsDialog::~SourceCodeControlSettingsDialog() = default;

// Mirrors the constructor's conversion from the local 8-bit encoding. Characters which that
// encoding cannot represent do not survive the way back.
SourceControlLogin SourceCodeControlSettingsDialog::enteredLogin() const
{
    return { m_userName->text().toLocal8Bit(), m_password->text().toLocal8Bit() };
}
