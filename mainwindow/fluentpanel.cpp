/*
 * Lays out a ribbon of captioned panels. Each panel inserts itself into its ribbon and stacks a
 * row of columns above its caption; buttons go into the current row, or straight into the current
 * column when no row has been started. The panel paints its own frame in a colour that can be set.
 */
#include "mainwindow/fluentpanel.h"

#include <QBoxLayout>
#include <QPainter>

FluentRibbon::FluentRibbon(QWidget *parent, const char *name)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    m_layout->setContentsMargins(2, 2, 2, 2);
    m_layout->setSpacing(4);
    // Panels keep their natural width; the spare width stays at the end.
    m_layout->addStretch(1);
}

FluentPanelLabel::FluentPanelLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

FluentToolButton::FluentToolButton(QWidget *parent, const char *name)
    : ZorvanToolButton(parent, name)
{
}

FluentPanel::FluentPanel(const QString &caption, FluentRibbon *ribbon)
    : Q3Frame(ribbon)
    , m_mainLayout(new QVBoxLayout(this))
    , m_columns(new QHBoxLayout)
    , m_label(new FluentPanelLabel(caption, this))
{
    m_mainLayout->setContentsMargins(2, 2, 2, 2);
    m_columns->setSpacing(0);
    // The large stretch gives spare height to the columns, while the caption with stretch 0 keeps
    // to the bottom.
    m_mainLayout->addLayout(m_columns, 100);
    m_mainLayout->addSpacing(1);
    // The caption's width is ignored, so a long text does not widen the panel beyond its buttons.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_label->setAlignment(Qt::AlignCenter);
    m_mainLayout->addWidget(m_label, 0, Qt::AlignBottom);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    if (ribbon) {
        // Before the ribbon's closing stretch, so panels stay in order.
        QBoxLayout *panels = ribbon->panelLayout();
        // The stretch is the last item: with two panels the count is 3, and the new panel goes in
        // at index 2, just ahead of it.
        panels->insertWidget(panels->count() - 1, this);
    }
}

void FluentPanel::startColumn()
{
    m_currentColumn = new QVBoxLayout;
    m_currentColumn->setSpacing(2);
    m_columns->addLayout(m_currentColumn);
}

void FluentPanel::startRow()
{
    // A row lives inside a column, so the first row opens one if needed.
    if (!m_currentColumn)
        startColumn();
    m_currentRow = new QHBoxLayout;
    m_currentColumn->addLayout(m_currentRow);
}

void FluentPanel::addButton(QWidget *button)
{
    if (!m_currentColumn)
        startColumn();
    if (m_currentRow)
        m_currentRow->addWidget(button);
    else
        m_currentColumn->addWidget(button, 0, Qt::AlignLeft);
}

void FluentPanel::setFrameColor(const QColor &color)
{
    m_frameColor = color;
    update();
}

void FluentPanel::drawFrame(QPainter *painter)
{
    const int style = frameStyle();
    if (style == 0)
        return;
    // Without a valid colour set, the frame follows the palette.
    const QColor color = m_frameColor.isValid() ? m_frameColor : palette().color(QPalette::Mid);
    const QPen oldPen = painter->pen();
    painter->setPen(color);
    if (style == (QFrame::HLine | QFrame::Plain)) {
        const QRect r = frameRect();
        // The middle of the frame rectangle: top 0 and bottom 9 give 0 + 10 / 2 = 5.
        const int y = r.top() + (r.bottom() - r.top() + 1) / 2;
        painter->drawLine(r.left(), y, r.right() + 1, y);
    } else {
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
        // height, so without the shrink the right and bottom edges would fall outside the widget.
        painter->drawRect(rect().adjusted(0, 0, -1, -1));
    }
    painter->setPen(oldPen);
}
