/*
 * Keeps a table from QAction to integer id beside QMenu's own action list, and does its work on
 * items by turning an id back into an action. Insertion goes through insertWithId, which records
 * the id and then adds the action; actionEvent gives an id to actions that arrive without one and
 * drops the entry of those that leave. Signals and the exec calls translate the other way, from
 * the action Qt reports to its id. An id that names no item makes setters do nothing and getters
 * return an empty, null, false or -1 result.
 */
#include "gui/qt3/q3popupmenu.h"

#include <QActionEvent>

namespace {

// Ids handed out for items inserted without one. They are negative and
// below -1, which means "no item", and shared by all menus so that an id
// chosen in a submenu never collides with one of its parent.
int s_lastGeneratedId = -1;

int generatedId()
{
    // Decrements before returning, so the first id handed out is -2 and -1 stays free.
    return --s_lastGeneratedId;
}

} // namespace

Q3PopupMenu::Q3PopupMenu(QWidget *parent, const char *name)
    : QMenu(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // QMenu also emits triggered for actions chosen in submenus; those are not in m_ids, so the
    // lookup keeps activated to this menu's own items.
    connect(this, &QMenu::triggered, this, [this](QAction *action) {
        const auto found = m_ids.constFind(action);
        if (found != m_ids.constEnd())
            emit activated(found.value());
    });
    connect(this, &QMenu::hovered, this, [this](QAction *action) {
        const auto found = m_ids.constFind(action);
        // Separators have ids too, so they must be filtered out explicitly.
        if (found != m_ids.constEnd() && !action->isSeparator())
            emit highlighted(found.value());
    });
}

Q3PopupMenu::~Q3PopupMenu() = default;

int Q3PopupMenu::insertWithId(QAction *action, int id, int index)
{
    // Zero is a valid caller's id; any negative one, not just -1, is replaced.
    const int newId = id < 0 ? generatedId() : id;
    // Entered before the action arrives, so that actionEvent keeps this id.
    m_ids.insert(action, newId);
    const QList<QAction *> items = actions();
    // With three items, index 1 inserts before the second, while -1 or 3 leaves before null, which
    // makes insertAction append.
    QAction *before = index >= 0 && index < items.size() ? items.at(index) : nullptr;
    QWidget::insertAction(before, action);
    return newId;
}

int Q3PopupMenu::insertItem(const QString &text, int id, int index)
{
    return insertWithId(new QAction(text, this), id, index);
}

int Q3PopupMenu::insertItem(const QIcon &icon, const QString &text, int id, int index)
{
    return insertWithId(new QAction(icon, text, this), id, index);
}

int Q3PopupMenu::insertItem(const QString &text, QMenu *popup, int id, int index)
{
    return insertItem(QIcon(), text, popup, id, index);
}

int Q3PopupMenu::insertItem(const QIcon &icon, const QString &text, QMenu *popup, int id, int index)
{
    auto *action = new QAction(icon, text, this);
    action->setMenu(popup);
    return insertWithId(action, id, index);
}

int Q3PopupMenu::insertSeparator(int index)
{
    auto *action = new QAction(this);
    action->setSeparator(true);
    // A separator takes an id and a position like any item, so it counts in indexes.
    return insertWithId(action, -1, index);
}

void Q3PopupMenu::removeItem(int id)
{
    if (QAction *action = findActionForId(id)) {
        // Removal sends ActionRemoved, through which actionEvent forgets the id; the action itself
        // is still alive for the parent check below.
        removeAction(action);
        // Items this menu made die with their removal; others belong to
        // whoever added them.
        if (action->parent() == this)
            action->deleteLater();
    }
}

void Q3PopupMenu::removeItemAt(int index)
{
    removeItem(idAt(index));
}

int Q3PopupMenu::idAt(int index) const
{
    const QList<QAction *> items = actions();
    if (index < 0 || index >= items.size())
        return -1;
    return idForAction(items.at(index));
}

int Q3PopupMenu::indexOf(int id) const
{
    QAction *action = findActionForId(id);
    return action ? int(actions().indexOf(action)) : -1;
}

QAction *Q3PopupMenu::findActionForId(int id) const
{
    // In menu order, so that of two items given the same id the first wins.
    const QList<QAction *> items = actions();
    // A linear scan, since the table is keyed by action; each lookup by id costs time proportional
    // to the number of items.
    for (QAction *action : items)
        if (m_ids.value(action, -1) == id)
            return action;
    return nullptr;
}

int Q3PopupMenu::idForAction(const QAction *action) const
{
    return m_ids.value(action, -1);
}

QMenu *Q3PopupMenu::findPopup(int id) const
{
    QAction *action = findActionForId(id);
    return action ? action->menu() : nullptr;
}

QString Q3PopupMenu::text(int id) const
{
    QAction *action = findActionForId(id);
    return action ? action->text() : QString();
}

void Q3PopupMenu::changeItem(int id, const QString &text)
{
    if (QAction *action = findActionForId(id))
        action->setText(text);
}

void Q3PopupMenu::changeItem(int id, const QIcon &icon, const QString &text)
{
    if (QAction *action = findActionForId(id)) {
        action->setIcon(icon);
        action->setText(text);
    }
}

QKeySequence Q3PopupMenu::accel(int id) const
{
    QAction *action = findActionForId(id);
    return action ? action->shortcut() : QKeySequence();
}

void Q3PopupMenu::setAccel(const QKeySequence &key, int id)
{
    if (QAction *action = findActionForId(id))
        action->setShortcut(key);
}

bool Q3PopupMenu::isItemEnabled(int id) const
{
    QAction *action = findActionForId(id);
    return action && action->isEnabled();
}

void Q3PopupMenu::setItemEnabled(int id, bool enabled)
{
    if (QAction *action = findActionForId(id))
        action->setEnabled(enabled);
}

bool Q3PopupMenu::isItemChecked(int id) const
{
    QAction *action = findActionForId(id);
    return action && action->isChecked();
}

void Q3PopupMenu::setItemChecked(int id, bool checked)
{
    if (QAction *action = findActionForId(id)) {
        // QAction ignores setChecked while it is not checkable, so this must come first. Passing
        // false therefore also leaves the item checkable, but unmarked.
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

bool Q3PopupMenu::isItemVisible(int id) const
{
    QAction *action = findActionForId(id);
    return action && action->isVisible();
}

void Q3PopupMenu::setItemVisible(int id, bool visible)
{
    if (QAction *action = findActionForId(id))
        action->setVisible(visible);
}

void Q3PopupMenu::popup(const QPoint &globalPos, int indexAtPoint)
{
    const QList<QAction *> items = actions();
    QMenu::popup(globalPos,
        indexAtPoint >= 0 && indexAtPoint < items.size() ? items.at(indexAtPoint) : nullptr);
}

int Q3PopupMenu::exec()
{
    return chosenId(QMenu::exec());
}

int Q3PopupMenu::exec(const QPoint &globalPos, int indexAtPoint)
{
    const QList<QAction *> items = actions();
    // An index out of range passes null, and the menu then opens with its corner at globalPos
    // instead of placing an item there.
    return chosenId(QMenu::exec(globalPos,
        indexAtPoint >= 0 && indexAtPoint < items.size() ? items.at(indexAtPoint) : nullptr));
}

int Q3PopupMenu::chosenId(const QAction *action) const
{
    // QMenu::exec returns null when the menu closes without a choice.
    if (!action)
        return -1;
    const auto found = m_ids.constFind(action);
    if (found != m_ids.constEnd())
        return found.value();
    const QList<QAction *> items = actions();
    // The action may belong to a submenu, so each one is searched depth first, and the first id
    // found wins. Only Q3PopupMenu submenus can answer; a choice from a plain QMenu ends as -1.
    for (QAction *item : items)
        if (auto *submenu = qobject_cast<Q3PopupMenu *>(item->menu()))
            if (const int id = submenu->chosenId(action); id != -1)
                return id;
    return -1;
}

void Q3PopupMenu::actionEvent(QActionEvent *event)
{
    // insertWithId has already entered its action by now, so the contains check leaves that id
    // alone; actions added directly with addAction get a generated one.
    if (event->type() == QEvent::ActionAdded && !m_ids.contains(event->action()))
        m_ids.insert(event->action(), generatedId());
    else if (event->type() == QEvent::ActionRemoved)
        m_ids.remove(event->action());
    // The base class must see each event as well, because QMenu updates its own items from it.
    QMenu::actionEvent(event);
}
