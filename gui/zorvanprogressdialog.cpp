/*
 * Stacks an optional text, the bar and a right-aligned Cancel button, which neither closes the
 * dialog nor stops the work: the owner must let events through for the click to arrive and then
 * read the flag it raised.
 */
#include "gui/zorvanprogressdialog.h"

#include "gui/zorvanprogressbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ZorvanProgressDialog::ZorvanProgressDialog(const QString &text, int totalSteps, QWidget *parent,
                                           const char *name)
    : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    auto *layout = new QVBoxLayout(this);
    if (!text.isEmpty())
        layout->addWidget(new QLabel(text, this));
    m_progressBar = new ZorvanProgressBar(this);
    m_progressBar->setTotalSteps(totalSteps);
    layout->addWidget(m_progressBar);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &ZorvanProgressDialog::cancelClicked);
}

void ZorvanProgressDialog::setValue(int value)
{
    m_progressBar->setProgress(value);
}

void ZorvanProgressDialog::cancelClicked()
{
    // Nothing lowers the flag again, so a cancelled dialog cannot serve a second run.
    m_cancelled = true;
}
