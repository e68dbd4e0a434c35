// A menu's entries as one list of texts, for comparing a whole menu at once:
// "-" for a separator, an entry's object name when it has one (the main
// window's commands), else its text. And a walk through a menu with its
// sub-menus, for reading one while it is up.
#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>

inline QStringList menuEntries(const QMenu *menu)
{
    QStringList entries;
    for (const QAction *action : menu->actions()) {
        if (action->isSeparator())
            entries.append(QStringLiteral("-"));
        else
            entries.append(action->objectName().isEmpty() ? action->text() : action->objectName());
    }
    return entries;
}

// Visits the menu's entries depth first, each with its path ("Sub/Entry"
// inside sub-menus), a sub-menu's entries right after its own; separators
// are left out.
template <typename Visit>
void walkMenu(QMenu *menu, Visit &&visit, const QString &prefix = QString())
{
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const QString path = prefix + action->text();
        visit(action, path);
        if (QMenu *sub = action->menu())
            walkMenu(sub, visit, path + QLatin1Char('/'));
    }
}
