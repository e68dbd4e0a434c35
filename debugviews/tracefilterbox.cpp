/*
 * Joins a label to a button whose click flips a flag, changes the picture and then emits
 * filterFlipped(). The signal carries no value, but a receiver that calls filter() already gets
 * the new state.
 */
#include "debugviews/tracefilterbox.h"

#include "gui/images/imagecatalogue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TraceFilterBox::TraceFilterBox(QWidget *parent, const QString &text, bool on)
    : Q3Frame(parent), m_filter(on), m_button(new QToolButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(2);
    m_button->setAutoRaise(true);
    layout->addWidget(m_button);
    auto *label = new QLabel(text, this);
    layout->addWidget(label);
    connect(m_button, &QToolButton::clicked, this, &TraceFilterBox::flipFilter);
    showState();
}

void TraceFilterBox::flipFilter()
{
    m_filter = !m_filter;
    showState();
    emit filterFlipped();
}

void TraceFilterBox::showState()
{
    const QPixmap *picture = m_filter ? checkedPixmap() : removePixmap();
    // Without a picture the button keeps its former icon.
    if (picture)
        m_button->setIcon(QIcon(*picture));
}
