/*
 * Builds a fixed-width list for choosing several steps at once and, below it, a framed label whose
 * text setStepCount derives from the verb and a count.
 */
#include "gui/qundowidget.h"

#include "gui/fontscale.h"
#include "gui/lists/qmylistbox.h"

#include <QLabel>

QUndoWidget::QUndoWidget(QWidget *parent, const QString &verb)
    : Q3VBox(parent), m_verb(verb)
{
    m_list = new QMyListBox(this);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_list->setVariableHeight(false);
    // The width follows the list's font, so it is worked out on the list itself.
    m_list->setFixedWidth(scaledToFont(170, m_list));
    m_list->setSelectionMode(Q3ListBox::Multi);
    m_list->setTakesReturn(true); // Return takes the steps chosen

    auto *labelBox = new Q3HBox(this);
    labelBox->setMargin(3);
    m_label = new QLabel(labelBox);
    m_label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_label->setMidLineWidth(3);
    m_label->setMargin(3);
    m_label->setAlignment(Qt::AlignCenter);
    // Needs m_label, so it comes after the label is made.
    setStepCount(1);
}

void QUndoWidget::setStepCount(int steps)
{
    // A count of 1 or less gives the singular text.
    m_label->setText(steps > 1 ? QStringLiteral("%1 %2 Actions").arg(m_verb).arg(steps)
                               : QStringLiteral("%1 1 Action").arg(m_verb));
}
