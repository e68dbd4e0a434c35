/*
 * Sends mouse, context menu and timer events to small button and menu widgets and checks the
 * signals, sizes and pixels that come back. The widgets live on the stack of their test, and
 * events are delivered directly or through a nested event loop, so results can be read straight
 * after the call. Expected sizes are computed from the widget's own font metrics, which keeps them
 * independent of the fonts installed. The link button tests share a few helpers: a subclass that
 * counts drags, plain coloured pixmaps and a hand-built move event.
 */
#include "gui/linkbutton.h"
#include "gui/menuwidget.h"
#include "gui/widgetstrip.h"
#include "gui/zorvanmenuseparator.h"
#include "gui/zorvanpopupmenu.h"
#include "gui/zorvantoolbutton.h"

#include <QApplication>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

TEST(ZorvanToolButton, ShiftClickReportsShiftClickedInsteadOfClicked)
{
    ZorvanToolButton button;
    button.resize(40, 24);
    button.show();
    QSignalSpy clicked(&button, &QToolButton::clicked);
    QSignalSpy shiftClicked(&button, &ZorvanToolButton::shiftClicked);

    QTest::mouseClick(&button, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 10));
    EXPECT_EQ(shiftClicked.count(), 1);
    // Control counts as Shift does: the same signal is sent, and clicked stays silent.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 10));
    EXPECT_EQ(shiftClicked.count(), 2);
    EXPECT_EQ(clicked.count(), 0);

    QTest::mousePress(&button, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 10));
    // A press with Shift must not sink the button, since no ordinary click follows from it.
    EXPECT_FALSE(button.isDown());
    // x = 60 lies outside the 40 pixel wide button, so letting go there cancels the click and
    // neither count changes.
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::ShiftModifier, QPoint(60, 10));
    EXPECT_EQ(shiftClicked.count(), 2);
    EXPECT_EQ(clicked.count(), 0);

    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(shiftClicked.count(), 2);
}

TEST(ZorvanToolButton, RightClickChecksButNeverUnchecks)
{
    ZorvanToolButton button;
    button.setCheckable(true);
    button.resize(40, 24);
    button.show();
    QTest::mouseClick(&button, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(button.isChecked());
    // A plain toggle would clear the check on this second right click; it has to stay set.
    QTest::mouseClick(&button, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(button.isChecked());
}

TEST(ZorvanToolButton, ContextMenuPopsUpAtThePointer)
{
    ZorvanToolButton button;
    ZorvanPopupMenu menu;
    menu.insertItem("Customize");
    button.setContextMenu(&menu);
    button.resize(40, 24);
    button.show();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), button.mapToGlobal(QPoint(5, 5)));
    // Popping up the menu does not block, so its visibility can be tested as soon as sendEvent()
    // returns, and the test hides it itself.
    QCoreApplication::sendEvent(&button, &event);
    EXPECT_TRUE(event.isAccepted());
    EXPECT_TRUE(menu.isVisible());
    menu.hide();
}

TEST(ZorvanToolButton, OpenPopupShowsOurMenuWithoutShortcuts)
{
    ZorvanToolButton button;
    ZorvanPopupMenu menu;
    const int copy = menu.insertItem("&Copy");
    menu.setAccel(QKeySequence("Ctrl+C"), copy);
    button.setMenu(&menu);
    button.show();
    bool shown = false;
    // Has to be queued before openPopup(), which runs an event loop until the menu closes. The
    // timer fires inside that loop, notes that the menu is up and hides it, which lets the call
    // return.
    QTimer::singleShot(0, &menu, [&] {
        shown = menu.isVisible();
        menu.hide();
    });
    button.openPopup();
    EXPECT_TRUE(shown);
    // The shortcut set above is gone from the menu item itself once the button has shown the menu.
    EXPECT_TRUE(menu.accel(copy).isEmpty());
}

TEST(ZorvanToolButton, FillsGiveTheGradientLookAndItsSize)
{
    ZorvanToolButton button;
    EXPECT_FALSE(button.usesCustomLook());
    button.setToolTip("old");
    button.setFills(ZorvanLinearGradient(1), ZorvanLinearGradient(2), "Run");
    EXPECT_TRUE(button.usesCustomLook());
    EXPECT_EQ(button.text(), "Run");
    // Setting the fills also drops the earlier tool tip.
    EXPECT_TRUE(button.toolTip().isEmpty());
    const QRect bounds = button.fontMetrics().boundingRect("Run");
    // The gradient look adds a fixed 19 pixels to the width and 11 to the height of the text's
    // bounding rectangle.
    EXPECT_EQ(button.sizeHint(), QSize(bounds.width() + 19, bounds.height() + 11));

    ZorvanToolButton second(nullptr, "second", ZorvanLinearGradient(1), ZorvanLinearGradient(2));
    EXPECT_EQ(second.objectName(), "second");
    EXPECT_TRUE(second.usesCustomLook());
}

// The size is kept between layouts, and follows the text and the font.
TEST(ZorvanToolButton, GradientSizeFollowsTheTextAndTheFont)
{
    ZorvanToolButton button;
    button.setFills(ZorvanLinearGradient(14), ZorvanLinearGradient(15), "Run");
    // Reads the font metrics at each call, so the same lambda gives the right size after the font
    // has changed.
    const auto expected = [&button](const QString &text) {
        const QRect bounds = button.fontMetrics().boundingRect(text);
        return QSize(bounds.width() + 19, bounds.height() + 11);
    };
    ASSERT_EQ(button.sizeHint(), expected("Run"));

    // The fills stay the same and just the text differs, so a kept size that ignored the text
    // would show up here.
    button.setFills(ZorvanLinearGradient(14), ZorvanLinearGradient(15), "Run Everything Again");
    EXPECT_EQ(button.sizeHint(), expected("Run Everything Again"));
    EXPECT_GT(button.sizeHint().width(), expected("Run").width());

    QFont larger = button.font();
    larger.setPixelSize(40);
    button.setFont(larger);
    EXPECT_EQ(button.sizeHint(), expected("Run Everything Again"));
    EXPECT_GT(button.sizeHint().height(), 40);
}

namespace {

// Counts the calls to startDrag() and does not run the base version, so the test is not caught up
// in a real drag.
class DragCountingLink : public LinkButton
{
public:
    using LinkButton::LinkButton;
    int drags = 0;

protected:
    void startDrag() override { ++drags; }
};

QPixmap solidPixmap(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return pixmap;
}

void moveWithLeftHeld(QWidget *widget, const QPoint &pos)
{
    // A move event reports no changed button, so the left button goes in the argument for the
    // buttons being held.
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(widget->mapToGlobal(pos)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

TEST(LinkButton, StandsForItsLocation)
{
    LinkButton button(nullptr, "Release notes", Bookmark("/opt/zorvan/doc/notes.txt"));
    EXPECT_EQ(button.toolTip(), "/opt/zorvan/doc/notes.txt");
    EXPECT_EQ(button.link().location(), "/opt/zorvan/doc/notes.txt");
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(button.autoRaise());
    const QFontMetrics metrics(button.font());
    EXPECT_EQ(button.sizeHint().width(),
              button.pixmap().width() + metrics.horizontalAdvance("Release notes") + 15);
    // Two pixels are added to the line spacing, with a floor of 18: a spacing of 14 gives 18, a
    // spacing of 20 gives 22.
    EXPECT_EQ(button.sizeHint().height(), std::max(metrics.lineSpacing() + 2, 18));
}

TEST(LinkButton, NarrowerThanItsTextShowsDotsAndTheTrailingPixmap)
{
    QWidget receiver;
    LinkButton button(nullptr, "A rather long link text that does not fit", &receiver,
                      &QWidget::update, solidPixmap(Qt::blue));
    button.setTrailingPixmap(solidPixmap(Qt::red));
    button.resize(120, 24);
    button.show();
    EXPECT_TRUE(button.shownText().endsWith("..."));
    const QRect trailing = button.trailingPixmapRect();
    EXPECT_TRUE(button.rect().contains(trailing));
    const QImage image = button.grab().toImage();
    EXPECT_EQ(image.pixelColor(trailing.center()), QColor(Qt::red));
    // The leading pixmap starts at x = 5 and is 16 wide, so x = 13 is its middle, and y = 12 is
    // half the height of 24.
    EXPECT_EQ(image.pixelColor(5 + 8, 12), QColor(Qt::blue));

    // The shortened text follows the current width; the full text must come back once there is
    // room.
    button.resize(600, 24);
    EXPECT_EQ(button.shownText(), "A rather long link text that does not fit");
}

TEST(LinkButton, DragsOnlyFromTheStartDragDistanceOn)
{
    DragCountingLink button(nullptr, "Link", Bookmark("https://example.org/"));
    button.resize(100, 24);
    button.show();
    const int distance = QApplication::startDragDistance();
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The distance counts from the press at x = 10, not from the previous move. With a distance of
    // 10, x = 19 is 9 away and does nothing, while x = 20 starts the drag after a step of one
    // pixel.
    moveWithLeftHeld(&button, QPoint(10 + distance - 1, 10));
    EXPECT_EQ(button.drags, 0);
    moveWithLeftHeld(&button, QPoint(10 + distance, 10));
    EXPECT_EQ(button.drags, 1);
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
}

TEST(PlainLinkButton, IsAsWideAsItsTextAndClicks)
{
    QWidget receiver;
    PlainLinkButton button(nullptr, "Show all", &receiver, &QWidget::hide);
    const QFontMetrics metrics(button.font());
    EXPECT_EQ(button.sizeHint(),
              QSize(metrics.horizontalAdvance("Show all"), std::max(metrics.lineSpacing() + 2, 18)));
    // The click is proved by the receiver being hidden, so it has to be visible first.
    receiver.show();
    button.resize(button.sizeHint());
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(receiver.isVisible());
}

TEST(ZorvanMenuSeparator, DrawsAMidColouredLineAcrossOrDown)
{
    ZorvanMenuSeparator across(1);
    EXPECT_EQ(across.sizeHint(), QSize(0, 3));
    across.resize(40, 3);
    const QImage image = across.grab().toImage();
    // In a height of 3 the line takes the middle row, 1, and row 0 keeps the background colour.
    EXPECT_EQ(image.pixelColor(20, 1).rgb(), across.palette().color(QPalette::Mid).rgb());
    EXPECT_EQ(image.pixelColor(20, 0).rgb(), across.palette().color(QPalette::Base).rgb());

    ZorvanMenuSeparator down(2);
    EXPECT_EQ(down.sizeHint(), QSize(3, 0));
    down.resize(3, 40);
    const QImage downImage = down.grab().toImage();
    EXPECT_EQ(downImage.pixelColor(1, 20).rgb(), down.palette().color(QPalette::Mid).rgb());
}

TEST(MenuWidget, HoldsItsWidgetsSideBySideWithoutMargins)
{
    MenuWidget corner;
    auto *layout = qobject_cast<QHBoxLayout *>(corner.layout());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->spacing(), 0);
    EXPECT_EQ(layout->contentsMargins(), QMargins());
}
