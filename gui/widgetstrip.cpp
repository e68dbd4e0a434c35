/*
 * Stacks rows in one vertical layout, which the first newRow() creates and later calls reuse. The
 * constructor makes that first call, so currentRow() is never null and addSeparator() can rely on
 * it. Separators hold no look of their own: size and drawing both come from the current style
 * through one shared option.
 */
#include "gui/widgetstrip.h"

#include <QBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

WidgetStrip::WidgetStrip(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : ZorvanFrame(parent, name, flags)
{
    setFrameStyle(QFrame::NoFrame);
    newRow();
}

void WidgetStrip::newRow()
{
    if (!m_outerLayout) {
        m_outerLayout = new QBoxLayout(QBoxLayout::TopToBottom, this);
        m_outerLayout->setContentsMargins(0, 0, 0, 0);
        m_outerLayout->setSpacing(0);
        // Keeps the strip from being made smaller than its rows need.
        m_outerLayout->setSizeConstraint(QLayout::SetMinimumSize);
    }
    auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignLeft);
    // The outer layout takes ownership of the row.
    m_outerLayout->addLayout(row);
    m_currentRow = row;
}

void WidgetStrip::addSeparator()
{
    auto *separator = new WidgetStripSeparator(this);
    // initFrom() carries the disabled state into the style option.
    separator->setEnabled(false);
    separator->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    m_currentRow->addWidget(separator);
}

WidgetStripSeparator::WidgetStripSeparator(QWidget *parent)
    : QWidget(parent)
{
}

QStyleOption WidgetStripSeparator::styleOption() const
{
    QStyleOption option;
    option.initFrom(this);
    // initFrom() does not set this; it tells the style that the bar runs horizontally.
    option.state |= QStyle::State_Horizontal;
    return option;
}

QSize WidgetStripSeparator::sizeHint() const
{
    const QStyleOption option = styleOption();
    const int extent = style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, &option,
                                            parentWidget());
    return { extent, extent };
}

void WidgetStripSeparator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QStyleOption option = styleOption();
    style()->drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &painter,
                           parentWidget());
}
