// A menu's entries as one list of texts, for comparing a whole menu at once:
// "-" for a separator, an entry's object name when it has one (the main
// window's commands), else its text.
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
