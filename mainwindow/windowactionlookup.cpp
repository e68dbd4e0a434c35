/*
 * Finds the main window's actions by name and puts them, or copies of them, into menus;
 * addMainWindowAction looks an action up with mainWindowAction before adding it.
 */
#include "mainwindow/windowactionlookup.h"

#include "gui/qt3/q3action.h"
#include "mainwindow/zorvanwindow.h"

#include <QMenu>

QAction *mainWindowAction(const char *name)
{
    if (!mainWindow || !mainWindow->actions())
        return nullptr;
    QObject *holder = mainWindow->actions()->parent();
    if (!holder)
        return nullptr;
    if (auto *action = holder->findChild<QAction *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
        return action;
    // A command is made on first use only when the window itself is the holder.
    return holder == mainWindow ? mainWindow->commandMadeOnUse(name) : nullptr;
}

QAction *addMenuCopy(QMenu *menu, QAction *action)
{
    if (!action)
        return nullptr;
    const auto *q3 = qobject_cast<Q3Action *>(action);
    auto *copy = new QAction(action->icon(), q3 ? q3->menuText() : action->text(), menu);
    // The states are taken once, here; the copy does not follow later changes of the action.
    copy->setShortcut(action->shortcut());
    copy->setCheckable(action->isCheckable());
    copy->setChecked(action->isChecked());
    copy->setEnabled(action->isEnabled());
    // The action is the connection's context, so the connection ends with it and the lambda never
    // uses a deleted action.
    QObject::connect(copy, &QAction::triggered, action, [action] {
        if (auto *q3 = qobject_cast<Q3Action *>(action))
            q3->activate();
        else
            action->trigger();
    });
    menu->addAction(copy);
    return copy;
}

QAction *addMainWindowAction(QMenu *menu, const char *name)
{
    QAction *action = mainWindowAction(name);
    if (!action)
        return nullptr;
    if (auto *q3 = qobject_cast<Q3Action *>(action))
        q3->addTo(menu);
    else
        menu->addAction(action);
    return action;
}
