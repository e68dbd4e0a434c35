// The two process-wide lists of actions whose menu texts the popup menus
// change while Ctrl is held: the badged actions (their badge, the key that
// runs them, shown after U+21E5) and the window actions (whether their
// window is shown, as "+++" or "---"). The action holder fills them; an
// action leaves its list when it is destroyed.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class QAction;
class QWidget;

struct BadgedActionEntry
{
    QPointer<QAction> action;
    QString text;  // the stored text, which may already hold a badge
    QString badge; // empty when none
};

struct WindowActionEntry
{
    QPointer<QAction> action;
    QString text;
    QPointer<QWidget> window; // the action's parent widget; may be gone
};

namespace ActionLists {

// Enters the action, or updates its entry when it is there already.
void setBadged(QAction *action, const QString &text, const QString &badge);
void setWindowAction(QAction *action, const QString &text, QWidget *window);
void remove(QAction *action);

QList<BadgedActionEntry> badgedActions();
QList<WindowActionEntry> windowActions();

} // namespace ActionLists
