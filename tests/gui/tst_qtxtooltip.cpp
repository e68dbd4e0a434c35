/*
 * Checks two small widget helpers: a tool tip that answers its parent widget's tool tip requests,
 * and a menu action that carries one widget and reports when that widget closes. Requests and
 * closes are sent directly to the widgets, and the tests then look at what was recorded or
 * signalled.
 */
#include "gui/qtxsinglewidgetaction.h"
#include "gui/qtxtooltip.h"

#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

class RecordingTip : public QTx::ToolTip
{
public:
    explicit RecordingTip(QWidget *parent)
        : QTx::ToolTip(parent)
    {
    }
    void maybeTip(const QPoint &position) override
    {
        positions << position;
        // Sends a second request while the first is being answered. It must be swallowed without
        // another call of maybeTip, or this would recurse without end.
        if (nested) {
            QHelpEvent again(QEvent::ToolTip, position, position);
            EXPECT_TRUE(QCoreApplication::sendEvent(parent(), &again));
        }
    }
    void tipOutside() { tip(QRect(0, 0, 10, 10), "outside"); }

    QList<QPoint> positions;
    bool nested = false;
};

} // namespace

TEST(QTxToolTip, AsksOnceAndSwallowsTheRequest)
{
    QLabel widget("w");
    widget.setToolTip("own tip");
    RecordingTip tip(&widget);
    tip.nested = true;
    QHelpEvent request(QEvent::ToolTip, QPoint(3, 4), QPoint(103, 104));
    EXPECT_TRUE(QCoreApplication::sendEvent(&widget, &request));
    // One entry although two requests were sent, and it holds the position local to the widget,
    // not the global (103, 104).
    EXPECT_EQ(tip.positions, QList<QPoint>({ QPoint(3, 4) }));
    EXPECT_FALSE(QToolTip::isVisible());
    // Here tip is called while no request is being answered, and nothing may appear.
    tip.tipOutside();
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST(QTxSingleWidgetAction, ReportsEachCloseOfItsWidget)
{
    QMenu menu;
    auto *carried = new QLabel("carried");
    EXPECT_EQ(QTx::insertWidgetItem(&menu, carried, -1), -1);
    auto *action = qobject_cast<QTx::SingleWidgetAction *>(menu.actions().last());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->defaultWidget(), carried);
    QSignalSpy closed(action, &QTx::SingleWidgetAction::widgetClosed);
    carried->show();
    carried->close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(carried->isVisible()); // the widget still got its close event
    QLabel other("other");
    // The action now also filters a widget it does not carry, whose close must leave the count at
    // 1.
    other.installEventFilter(action);
    other.close();
    EXPECT_EQ(closed.count(), 1);
}
