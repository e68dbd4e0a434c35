/*
 * Keeps the end of a log in view across resizes and the next show, and turns a left press plus
 * enough movement into a drag of the selected result. Both scroll paths read m_followEndOnShow:
 * while it is set, a resize leaves the scrolling to showEvent. The press handler arms the drag and
 * the move handler disarms it, so one press starts at most one drag.
 */
#include "project/buildloglistview.h"

#include "gui/bookmarkdragobject.h"
#include "project/buildlogitem.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

BuildLogListView::BuildLogListView(BuildLog *log, QWidget *parent, const char *name)
    : ZorvanListView(parent, name)
    , m_log(log)
{
}

BuildLogListView::~BuildLogListView() = default;

void BuildLogListView::showEvent(QShowEvent *event)
{
    ZorvanListView::showEvent(event);
    if (!m_followEndOnShow)
        return;
    m_followEndOnShow = false;
    if (Q3ListViewItem *last = lastTopLevelItem())
        ensureItemVisible(last);
}

void BuildLogListView::viewportResizeEvent(QResizeEvent *event)
{
    const QScrollBar *bar = verticalScrollBar();
    // Read before the base handles the resize, which can change the bar's value and range and so
    // hide where the user was.
    const bool atEnd = isVisible() && bar->value() == bar->maximum();
    ZorvanListView::viewportResizeEvent(event);
    if (atEnd && !m_followEndOnShow)
        if (Q3ListViewItem *last = lastTopLevelItem())
            ensureItemVisible(last);
}

QMimeData *BuildLogListView::dragObject()
{
    const auto *item = dynamic_cast<const BuildLogItem *>(selectedItem());
    if (!item)
        return nullptr;
    const Bookmark location = item->bookmark();
    if (location.severity() <= 0 || location.location().isEmpty())
        return nullptr;
    auto *data = new BookmarkDragObject(location);
    data->setText(location.location());
    return data;
}

void BuildLogListView::contentsMousePressEvent(QMouseEvent *event)
{
    m_dragArmed = event->button() == Qt::LeftButton;
    m_pressPosition = event->position().toPoint();
    ZorvanListView::contentsMousePressEvent(event);
}

void BuildLogListView::contentsMouseMoveEvent(QMouseEvent *event)
{
    // The distance is across plus down: with a start distance of 10, a move of 6 and 4 is enough.
    if (m_dragArmed && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPosition).manhattanLength()
            >= QApplication::startDragDistance()) {
        // Disarmed even when the item yields no data, so the rest of that press goes to the base
        // as ordinary movement.
        m_dragArmed = false;
        if (QMimeData *data = dragObject()) {
            auto *drag = new QDrag(this);
            drag->setMimeData(data);
            drag->exec(Qt::CopyAction);
            return;
        }
    }
    ZorvanListView::contentsMouseMoveEvent(event);
}
