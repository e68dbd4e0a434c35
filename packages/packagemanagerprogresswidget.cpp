/*
 * Builds a step label, a progress bar and a rate label in a column, which other code fills through
 * the accessors.
 */
#include "packages/packagemanagerprogresswidget.h"

#include "gui/zorvanprogressbar.h"

#include <QBoxLayout>
#include <QLabel>

PackageManagerProgressWidget::PackageManagerProgressWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(64, 64, 64, 64);
    layout->setSpacing(8);
    // Equal stretches here and at the end keep the group vertically centred.
    layout->addStretch(100);
    m_step = new QLabel(this);
    layout->addWidget(m_step);
    m_bar = new ZorvanProgressBar(this);
    m_bar->setSizePolicy(QSizePolicy::Expanding, m_bar->sizePolicy().verticalPolicy());
    m_bar->setFrameShape(QFrame::NoFrame);
    // With 100 steps the progress value reads as a percentage.
    m_bar->setTotalSteps(100);
    m_bar->setProgress(0);
    layout->addWidget(m_bar);
    m_rate = new QLabel(this);
    layout->addWidget(m_rate);
    layout->addStretch(100);
}
