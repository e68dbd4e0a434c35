#include "gui/menuitemtip.h"

#include "gui/zorvanpopupmenu.h"

#include <QAction>

MenuItemTip::MenuItemTip(ZorvanPopupMenu *menu)
    : QTx::ToolTip(menu)
{
}

QString MenuItemTip::plainItemText(const QString &text)
{
    QString withoutDots = text;
    withoutDots.remove(QStringLiteral("..."));
    QString plain;
    plain.reserve(withoutDots.size());
    for (qsizetype i = 0; i < withoutDots.size(); ++i) {
        if (withoutDots.at(i) == u'&') {
            // "&&" stands for one ampersand; a single one marks a mnemonic.
            if (i + 1 < withoutDots.size() && withoutDots.at(i + 1) == u'&')
                plain += withoutDots.at(++i);
            continue;
        }
        plain += withoutDots.at(i);
    }
    return plain.trimmed();
}

void MenuItemTip::maybeTip(const QPoint &position)
{
    auto *menu = qobject_cast<ZorvanPopupMenu *>(parent());
    if (!menu)
        return;
    const QAction *action = menu->actionAt(position);
    if (!action || action->toolTip().isEmpty())
        return;
    // QAction makes a tool tip from the text when none was set; that one
    // never says more than the text, and the comparison drops it.
    if (plainItemText(action->text()) != action->toolTip())
        tip(menu->rect(), action->toolTip());
}
