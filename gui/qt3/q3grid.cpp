/*
 * Gives each child widget the next free cell as its ChildAdded event arrives, taking the cell from
 * a running count. The count is not lowered when a child goes, so later children do not fill the
 * gap.
 */
#include "gui/qt3/q3grid.h"

#include <QChildEvent>
#include <QGridLayout>

Q3Grid::Q3Grid(int columns, QWidget *parent, const char *name, Qt::WindowFlags flags)
    : Q3Frame(parent, name, flags), m_layout(new QGridLayout(this)), m_columns(std::max(1, columns))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void Q3Grid::setMargin(int margin)
{
    m_layout->setContentsMargins(margin, margin, margin, margin);
}

void Q3Grid::setSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
}

void Q3Grid::childEvent(QChildEvent *event)
{
    // Child windows (menus, tool tips) are not cells.
    if (event->added() && event->child()->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(event->child());
        if (!widget->isWindow() && m_layout->indexOf(widget) < 0) {
            // With 3 columns the fifth child, at m_count 4, lands in row 1, column 1.
            m_layout->addWidget(widget, m_count / m_columns, m_count % m_columns);
            ++m_count;
        }
    }
    Q3Frame::childEvent(event);
}
