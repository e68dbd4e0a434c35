#include "gui/zorvanpopupmenu.h"

#include "gui/actionlists.h"
#include "gui/menuitemtip.h"
#include "gui/menutitle.h"
#include "settings/guitexttable.h"

#include <QKeyEvent>
#include <QStyle>
#include <QWidgetAction>

namespace {

bool badgesOn = false;

constexpr QChar BadgeMark(0x21E5); // rightwards arrow to bar

// QKeyEvent reports the modifiers without the one its own key is, so the
// Ctrl key itself counts as well as Ctrl held with another key.
bool isCtrlKeyEvent(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Control || (event->modifiers() & Qt::ControlModifier);
}

bool isTitleItem(QAction *action)
{
    auto *widgetAction = qobject_cast<QWidgetAction *>(action);
    return widgetAction && dynamic_cast<MenuTitle *>(widgetAction->defaultWidget());
}

} // namespace

ZorvanPopupMenu::ZorvanPopupMenu(QWidget *parent, const char *name)
    : QTx::PopupMenu(parent, name)
{
    setBackgroundRole(QPalette::Base);
    if (!style()->inherits("QMacStyle")) {
        setContentsMargins(0, 0, 0, 0);
        m_itemTip = new MenuItemTip(this);
    }
    if (name && *name) {
        const QString key = QString::fromLatin1(name).section(u':', 0, 0) + ".caption";
        const QString title = GuiTextTable::lookup(key);
        if (!title.isEmpty())
            setWindowTitle(title);
    }
    connect(this, &QMenu::aboutToShow, this, &ZorvanPopupMenu::conditionallyRemoveAccels);
}

ZorvanPopupMenu::~ZorvanPopupMenu() = default;

void ZorvanPopupMenu::setHoldsWidgets(bool holds)
{
    m_holdsWidgets = holds;
}

void ZorvanPopupMenu::setItemToolTip(int id, const QString &text)
{
    if (QAction *action = findActionForId(id))
        action->setToolTip(text);
}

void ZorvanPopupMenu::conditionallyRemoveAccels()
{
    if (!m_keepAccelerators)
        removeAccels(this);
}

void ZorvanPopupMenu::removeAccels(QMenu *menu)
{
    for (QAction *action : menu->actions()) {
        // The menu's own items forget their keys. An action it shares with
        // the main window keeps its key, which must go on working there, and
        // only stops showing it in context menus.
        if (action->parent() == menu)
            action->setShortcut(QKeySequence());
        else
            action->setShortcutVisibleInContextMenu(false);
    }
}

bool ZorvanPopupMenu::badgesShown()
{
    return badgesOn;
}

void ZorvanPopupMenu::showBadges(bool on)
{
    if (on == badgesOn)
        return;
    badgesOn = on;
    for (const BadgedActionEntry &entry : ActionLists::badgedActions()) {
        if (!entry.action)
            continue;
        if (on) {
            if (!entry.badge.isEmpty())
                entry.action->setText(entry.text + BadgeMark + entry.badge);
        } else {
            // The shown text is cut, not the stored one: a stored text may
            // hold a badge of its own, which must not stay behind.
            const QString shown = entry.action->text();
            const qsizetype mark = shown.indexOf(BadgeMark);
            if (mark >= 0)
                entry.action->setText(shown.left(mark));
        }
    }
    for (const WindowActionEntry &entry : ActionLists::windowActions()) {
        if (!entry.action)
            continue;
        if (on) {
            const bool shown = entry.window && entry.window->isVisible();
            entry.action->setText(entry.text + BadgeMark
                                  + (shown ? QStringLiteral("+++") : QStringLiteral("---")));
        } else {
            entry.action->setText(entry.text);
        }
    }
}

void ZorvanPopupMenu::keyPressEvent(QKeyEvent *event)
{
    if (isCtrlKeyEvent(event))
        showBadges(true);
    QTx::PopupMenu::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Titles are not items to stop on: step over them once more.
        if (isTitleItem(activeAction()))
            QTx::PopupMenu::keyPressEvent(event);
        break;
    default:
        break;
    }
}

void ZorvanPopupMenu::keyReleaseEvent(QKeyEvent *event)
{
    if (isCtrlKeyEvent(event) && badgesOn)
        showBadges(false);
    QTx::PopupMenu::keyReleaseEvent(event);
}

void ZorvanPopupMenu::hideEvent(QHideEvent *event)
{
    // A menu closed with Ctrl still down gets no release: take the badges
    // away with it.
    if (badgesOn)
        showBadges(false);
    QTx::PopupMenu::hideEvent(event);
}
