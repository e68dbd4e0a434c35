/*
 * Keeps two function-local lists of actions and searches them linearly. A setter first looks the
 * action up in both lists, then updates or appends its entry, and connects removal on destruction
 * only when the action was in neither. Readers get copies of the lists, so a later change does not
 * disturb a loop over them.
 */
#include "gui/actionlists.h"

#include <QAction>

namespace {

// Kept in the order actions entered. A few hundred actions at most, so a
// search along the list is cheap.
template <typename Entry>
struct EntryList
{
    QList<Entry> entries;

    Entry *find(const QAction *action)
    {
        for (Entry &entry : entries) {
            if (entry.action == action)
                return &entry;
        }
        return nullptr;
    }
    void remove(const QAction *action)
    {
        // Cleared pointers go as well: by the time destroyed is emitted, a QPointer to the object
        // is already null, so comparing addresses alone would leave the entry behind.
        entries.removeIf([action](const Entry &entry) {
            return entry.action.isNull() || entry.action == action;
        });
    }
};

EntryList<BadgedActionEntry> &badged()
{
    static EntryList<BadgedActionEntry> list;
    return list;
}

EntryList<WindowActionEntry> &windowList()
{
    static EntryList<WindowActionEntry> list;
    return list;
}

void leaveOnDestruction(QAction *action, bool alreadyListed)
{
    if (alreadyListed)
        return;
    QObject::connect(action, &QObject::destroyed, [action] { ActionLists::remove(action); });
}

} // namespace

namespace ActionLists {

void setBadged(QAction *action, const QString &text, const QString &badge)
{
    // Must be read before the append below, which would make it true every time and leave the
    // action without its destroyed connection.
    const bool listed = badged().find(action) || windowList().find(action);
    if (BadgedActionEntry *entry = badged().find(action)) {
        entry->text = text;
        entry->badge = badge;
    } else {
        badged().entries.append({ action, text, badge });
    }
    leaveOnDestruction(action, listed);
}

void setWindowAction(QAction *action, const QString &text, QWidget *window)
{
    const bool listed = badged().find(action) || windowList().find(action);
    if (WindowActionEntry *entry = windowList().find(action)) {
        entry->text = text;
        entry->window = window;
    } else {
        windowList().entries.append({ action, text, window });
    }
    leaveOnDestruction(action, listed);
}

void remove(QAction *action)
{
    badged().remove(action);
    windowList().remove(action);
}

QList<BadgedActionEntry> badgedActions()
{
    return badged().entries;
}

QList<WindowActionEntry> windowActions()
{
    return windowList().entries;
}

} // namespace ActionLists
