/*
 * Offers the provider's branches in a form and carries out the choice once the dialog is accepted.
 * The constructor reads the current branch and the existing ones a single time; accept then works
 * from the widgets' texts, converting them back to the local 8-bit encoding. The steps run in a
 * fixed order, deletion first, then creation, then the switch, and the first failure ends the
 * sequence.
 */
#include "sourcecontrol/sourcecodecontrolswitchbranchdialog.h"

#include "gui/zorvanframe.h"
#include "gui/zorvanlineargradient.h"
#include "gui/zorvanmessagebox.h"
#include "mainwindow/zorvanwindow.h"
#include "sourcecontrol/sourcecontrol.h"
#include "sourcecontrol/sourcecontrolprovider.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

SourceCodeControlSwitchBranchDialog::SourceCodeControlSwitchBranchDialog(
    QWidget *parent, SourceControlProvider *provider)
    : ZorvanDialog(parent, "SourceCodeControlSwitchBranchDialog", true,
        "Source Code Control Switch Branch Dialog")
    , m_provider(provider)
    , m_current(new QLabel)
    , m_existing(new QComboBox)
    , m_newBranch(new QLineEdit)
    , m_deleteCurrent(new QCheckBox(QStringLiteral("&Delete Current Branch")))
{
    setCaption(QStringLiteral("Source Control"));
    createHeader(QStringLiteral("Switch Branch"), ZorvanLinearGradient(46));
    QList<QByteArray> names;
    // One call gives both results: the current branch is returned and the list of names is filled
    // in, so it must come before the loop below. Without a provider both stay empty.
    const QByteArray current = provider ? provider->branches(names) : QByteArray();
    m_current->setText(QString::fromLocal8Bit(current));
    for (const QByteArray &name : names)
        m_existing->addItem(QString::fromLocal8Bit(name));
    m_newBranch->setDragEnabled(false);
    auto *grid = new QGridLayout(mainFrame());
    grid->addWidget(new QLabel(QStringLiteral("Current Branch:")), 0, 0);
    grid->addWidget(m_current, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Existing Branch:")), 1, 0);
    grid->addWidget(m_existing, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Create New Branch:")), 2, 0);
    grid->addWidget(m_newBranch, 2, 1);
    createButtons(0x2101, 0x4202);
    button(0)->setText(QStringLiteral("Switch"));
    auto *second = new QHBoxLayout(showButtonFrame());
    second->setContentsMargins(8, 8, 8, 8);
    second->setSpacing(8);
    second->addSpacing(8);
    second->addWidget(m_deleteCurrent);
    second->addStretch(1);
}

SourceCodeControlSwitchBranchDialog::~SourceCodeControlSwitchBranchDialog() = default;

// Expects the provider to be unchanged since the constructor, because the branch to delete is
// taken from the label filled there.
void SourceCodeControlSwitchBranchDialog::accept()
{
    ZorvanDialog::accept();
    if (!m_provider)
        return;
    // The provider is asked to delete only if the box is checked, as the second operand is skipped
    // otherwise.
    if (m_deleteCurrent->isChecked()
        && !m_provider->deleteBranch(m_current->text().toLocal8Bit())) {
        ZorvanMessageBox::popup(ZorvanMessageBox::Error, mainWindow, QString(),
            QStringLiteral("Delete branch failed"),
            QStringLiteral("Command:\n\n") + QString::fromLocal8Bit(m_provider->lastCommand())
                + QStringLiteral("\n\nReturned:\n\n")
                + QString::fromLocal8Bit(m_provider->lastError()),
            1, 0x302);
        return;
    }
    // Surrounding blanks are dropped, so " topic " becomes "topic", and a field of blanks counts
    // as empty.
    const QByteArray newName = m_newBranch->text().trimmed().toLocal8Bit();
    // A new name takes precedence over the selected existing branch, which is then ignored.
    // Creating does not switch by itself here, hence the second call.
    if (!newName.isEmpty()) {
        if (!m_provider->createBranch(newName)) {
            showSourceControlError(m_provider);
            return;
        }
        if (!m_provider->switchBranch(newName))
            showSourceControlError(m_provider);
        return;
    }
    // Reached only when no new name was entered.
    if (!m_provider->switchBranch(m_existing->currentText().toLocal8Bit()))
        showSourceControlError(m_provider);
}
