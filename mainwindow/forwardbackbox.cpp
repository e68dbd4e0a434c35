/*
 * Lays out a line edit between two tool buttons and passes the clicks of its children on as
 * signals of the box itself, so that users connect to the box and not to its parts.
 */
#include "mainwindow/forwardbackbox.h"

#include "gui/images/imagecatalogue.h"
#include "gui/zorvanlineedit.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QToolButton>

ForwardBackBox::ForwardBackBox(QWidget *parent, const char *name)
    : Q3Frame(parent, name)
    , m_back(new QToolButton(this))
    , m_edit(new ZorvanLineEdit(this))
    , m_forward(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_back->setAutoRaise(true);
    m_back->setIcon(QIcon(*previousPixmap()));
    m_back->setToolTip(tr("Back"));
    m_forward->setAutoRaise(true);
    m_forward->setIcon(QIcon(*nextPixmap()));
    m_forward->setToolTip(tr("Forward"));
    layout->addWidget(m_back);
    // Stretch 1 gives the edit the spare width when the box grows; the buttons, added with stretch
    // 0, keep their own size.
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_forward);
    connect(m_back, &QToolButton::clicked, this, &ForwardBackBox::backClicked);
    connect(m_forward, &QToolButton::clicked, this, &ForwardBackBox::forwardClicked);
    connect(m_edit, &ZorvanLineEdit::badgeClicked, this, &ForwardBackBox::badgeClicked);
}

void ForwardBackBox::clearAndFocus()
{
    m_edit->clear();
    m_edit->setFocus(Qt::OtherFocusReason);
}
