// The code editor's action strip: a small floating row of the main window's
// commands shown 46 pixels above the mouse after a selection was made with
// it (only with the option on). The focus stays in the editor; the next key,
// click, wheel turn or loss of focus closes the strip, as does a click on one
// of its buttons once the command ran.
#include "editor/codeedit.h"

#include "gui/widgetstrip.h"
#include "mainwindow/windowactionlookup.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanwindow.h"

#include <QEvent>
#include <QTimer>
#include <QToolButton>

namespace {

// The main window's numbered commands the editor's commands 89 (tab), 90
// (backtab) and 73 (comment selection) enable.
constexpr int actionStripIndent = 87;
constexpr int actionStripOutdent = 88;
constexpr int actionStripComment = 89;

// The roles of the other commands, as the window names them.
const char *const actionStripWordRoles[] = {"EditGoToDefinition", "EditFindReferences",
                                            "EditFindInSolution"};
const char *const actionStripDebugRoles[] = {"DebugQuickWatch", "DebugAddWatch",
                                             "DebugAddToLocals", "DebugDisplayFormat"};
const char *const actionStripTrailingRoles[] = {"EditCut", "EditCopy", "EditPaste"};

// Closes the strip at the editor's next key, click, wheel turn or loss of
// focus.
class ActionStripCloser : public QObject
{
public:
    ActionStripCloser(QWidget *strip, QWidget *editor) : QObject(strip), m_strip(strip)
    {
        editor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::FocusOut:
        case QEvent::Hide:
            watched->removeEventFilter(this);
            m_strip->close();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget *m_strip;
};

} // namespace

void CodeEdit::openActionStrip(const QPoint &globalPos)
{
    if (!m_options.showActionStrip || !mainWindow || !hasSelection())
        return;
    // One strip at a time: a new selection replaces the old strip.
    for (WidgetStrip *old : findChildren<WidgetStrip *>(QStringLiteral("EditorHUD"),
                                                        Qt::FindDirectChildrenOnly))
        old->close();

    QList<ZorvanAction *> actions;
    const auto role = [&actions](const char *name) {
        if (auto *action = qobject_cast<ZorvanAction *>(mainWindowAction(name)))
            actions.append(action);
    };
    const auto numbered = [&actions](int index) {
        if (ZorvanAction *action = mainWindow->action(index))
            actions.append(action);
    };
    if (m_core.selectionFirst().line != m_core.selectionLast().line) {
        numbered(actionStripIndent);
        numbered(actionStripOutdent);
        numbered(actionStripComment);
    } else if (mainWindow->hasDebugContext()) {
        role(actionStripWordRoles[0]);
        for (const char *name : actionStripDebugRoles)
            role(name);
    } else {
        for (const char *name : actionStripWordRoles)
            role(name);
    }
    for (const char *name : actionStripTrailingRoles)
        role(name);
    if (actions.isEmpty())
        return;

    // A tool window that never takes the focus: the user goes on in the
    // editor with the keyboard.
    auto *strip = new WidgetStrip(this, "EditorHUD",
                                  Qt::ToolTip | Qt::FramelessWindowHint);
    strip->setAttribute(Qt::WA_DeleteOnClose);
    strip->setAttribute(Qt::WA_ShowWithoutActivating);
    strip->setFocusPolicy(Qt::NoFocus);
    strip->setContentsMargins(2, 2, 2, 2);
    strip->setFrameStyle(QFrame::Panel | QFrame::Raised);
    strip->setLineWidth(1);
    for (ZorvanAction *action : actions) {
        QToolButton *button = action->addToStrip(strip, false);
        if (!button)
            continue;
        button->setFocusPolicy(Qt::NoFocus);
        // The command runs first, then the strip goes.
        connect(button, &QToolButton::clicked, strip, [strip] {
            QTimer::singleShot(0, strip, &QWidget::close);
        });
    }
    new ActionStripCloser(strip, this);
    strip->adjustSize();
    strip->move(globalPos.x(), globalPos.y() - 46);
    strip->show();
    setFocus(Qt::OtherFocusReason);
}
