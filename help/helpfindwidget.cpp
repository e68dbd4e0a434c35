/*
 * Lays out the find bar and turns typing, Return, the buttons and the case box into three signals:
 * find, findNext and findPrevious. It holds no search state beyond its text field and check box,
 * which a listener reads through the accessors. Closing the bar also ends in find, so a listener
 * handles that signal for a hidden bar too.
 */
#include "help/helpfindwidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

HelpFindWidget::HelpFindWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("HelpFindWidget"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_edit = new QLineEdit(this);
    m_caseSensitive = new QCheckBox(tr("Match &case"), this);
    auto *previous = new QToolButton(this);
    previous->setText(tr("Previous"));
    previous->setAutoRaise(true);
    auto *next = new QToolButton(this);
    next->setText(tr("Next"));
    next->setAutoRaise(true);
    auto *close = new QToolButton(this);
    close->setText(tr("Close"));
    close->setAutoRaise(true);
    layout->addWidget(m_edit, 1);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(m_caseSensitive);
    layout->addWidget(close);

    // Text set from code emits no textEdited and so starts no search.
    connect(m_edit, &QLineEdit::textEdited, this, &HelpFindWidget::find);
    connect(m_edit, &QLineEdit::returnPressed, this, &HelpFindWidget::findNext);
    connect(m_caseSensitive, &QCheckBox::toggled, this, &HelpFindWidget::settingChanged);
    connect(next, &QToolButton::clicked, this, &HelpFindWidget::findNext);
    connect(previous, &QToolButton::clicked, this, &HelpFindWidget::findPrevious);
    connect(close, &QToolButton::clicked, this, &HelpFindWidget::cancelFind);
}

void HelpFindWidget::cancelFind()
{
    hide();
    if (parentWidget())
        parentWidget()->setFocus();
    // Emitted last, so a listener already finds the bar hidden.
    emit find();
}

void HelpFindWidget::settingChanged()
{
    emit find();
}

void HelpFindWidget::keyPressEvent(QKeyEvent *event)
{
    // Escape is used up here and does not reach the parent; other keys take the usual way.
    if (event->key() == Qt::Key_Escape) {
        cancelFind();
        return;
    }
    QWidget::keyPressEvent(event);
}
