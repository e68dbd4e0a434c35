/*
 * Fills a headerless three-column list from a path map and keeps list and map in step while the
 * user deletes mappings. A single deletion changes the map first and then lists it afresh, so the
 * rows need no repair of their own. The context menu and the Delete key share that route.
 */
#include "projectwindow/pathmapedit.h"

#include "gui/qt3/q3header.h"
#include "gui/qt3/q3listviewitem.h"
#include "gui/zorvanpopupmenu.h"

#include <QKeyEvent>

PathMapEdit::PathMapEdit(const PathMap &map, QWidget *parent, const char *name)
    : ZorvanListView(parent, name), m_map(map)
{
    addColumn(QStringLiteral("Path"));
    addColumn(QString());
    addColumn(QStringLiteral("Mapping"));
    header()->hide();
    // A negative column turns sorting off, so the rows keep the order in which update() adds them.
    setSorting(-1);
    connect(this, &Q3ListView::contextMenuRequested, this, &PathMapEdit::contextMenuRequested);
    update();
}

void PathMapEdit::update()
{
    clear();
    const QString arrow = QStringLiteral("->");
    Q3ListViewItem *last = nullptr;
    for (auto it = m_map.fileMappings.cbegin(); it != m_map.fileMappings.cend(); ++it) {
        const QString target = it.value().isEmpty() ? QStringLiteral("[File does not exist]")
                                                    : it.value().toString();
        // Naming the previous row puts the new one after it; without it the list view would insert
        // at the top and reverse the order.
        last = new Q3ListViewItem(this, last, it.key().toString(), arrow, target);
    }
    const QLatin1Char slash('/');
    for (const auto &mapping : std::as_const(m_map.directoryMappings))
        last = new Q3ListViewItem(this, last, mapping.first.join(slash), arrow,
                                  mapping.second.join(slash));
}

void PathMapEdit::contextMenuRequested(Q3ListViewItem *item, const QPoint &point, int)
{
    ZorvanPopupMenu menu(this);
    if (item) {
        menu.insertItem(QStringLiteral("&Delete Mapping"), this, &PathMapEdit::deleteCurrentMapping);
        menu.insertSeparator();
    }
    menu.insertItem(QStringLiteral("Delete &All Mappings"), this, &PathMapEdit::deleteAllMappings);
    menu.exec(point);
}

void PathMapEdit::deleteCurrentMapping()
{
    Q3ListViewItem *item = currentItem();
    if (!item)
        return;
    m_map.remove(Path(item->text(0)));
    update();
}

void PathMapEdit::deleteAllMappings()
{
    // Rows and map are emptied together, so no new listing is needed.
    clear();
    m_map.clear();
}

void PathMapEdit::keyPressEvent(QKeyEvent *event)
{
    ZorvanListView::keyPressEvent(event);
    if (event->key() == Qt::Key_Delete)
        deleteCurrentMapping();
}
