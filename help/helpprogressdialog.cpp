/*
 * Drives a bar and a cancel button for a running job, which calls setTotalSteps once its length is
 * known and setProgress as it advances.
 */
#include "help/helpprogressdialog.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

HelpProgressDialog::HelpProgressDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Help"));
    auto *layout = new QVBoxLayout(this);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 2);
    auto *cancelButton = new QPushButton(tr("Cancel"), this);
    layout->addWidget(m_bar);
    layout->addWidget(cancelButton, 0, Qt::AlignRight);
    connect(cancelButton, &QPushButton::clicked, this, &HelpProgressDialog::cancel);
}

void HelpProgressDialog::setTotalSteps(int steps)
{
    m_bar->setMaximum(std::max(steps, 2));
}

void HelpProgressDialog::setProgress(int step)
{
    m_bar->setValue(step);
    // A cancel press is delivered in here, so slots connected to the signal run before this call
    // returns.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
