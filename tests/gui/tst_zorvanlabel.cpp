/*
 * Checks the label, title, menu title, frame and widget stack classes by creating them directly
 * and reading back pixels, palettes, size hints and child state. Painting is tested through
 * grab(), which renders a widget into a pixmap without showing it, and input through events sent
 * straight to the widget, so no event loop has to run. Signals are counted with QSignalSpy, which
 * must be connected before the calls it observes.
 */
#include "gui/menutitle.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/qt3/q3popupmenu.h"
#include "gui/texticonlabel.h"
#include "gui/titlelabel.h"
#include "gui/zorvanframe.h"
#include "gui/zorvanlabel.h"
#include "gui/zorvanwidgetstack.h"

#include <QMenu>
#include <QSignalSpy>
#include <QSizeGrip>
#include <gtest/gtest.h>

TEST(ZorvanLabel, DefaultGradientPaintsAsAPlainLabel)
{
    ZorvanLabel zorvan("Text");
    QLabel plain("Text");
    zorvan.resize(120, 30);
    plain.resize(120, 30);
    EXPECT_EQ(zorvan.grab().toImage(), plain.grab().toImage());
}

TEST(ZorvanLabel, Preset46PaintsBlueLeftToRightWithWhiteText)
{
    ZorvanLabel label;
    label.setGradient(ZorvanLinearGradient(46));
    label.resize(200, 20);
    const QImage image = label.grab().toImage();
    // The samples lie one pixel inside each end, so their colour is close to the end colour but
    // need not equal it, hence the tolerance of 3. The label has no text that could cover them.
    const QColor left = image.pixelColor(1, 10);
    const QColor right = image.pixelColor(198, 10);
    EXPECT_LT(left.blue(), right.blue());
    EXPECT_NEAR(left.red(), 8, 3);
    EXPECT_NEAR(right.green(), 121, 3);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 255, 255));
}

TEST(ZorvanLabel, ReportsDoubleClicksAndMenuRequests)
{
    ZorvanLabel label("x");
    QSignalSpy doubleClicks(&label, &ZorvanLabel::doubleClicked);
    QSignalSpy menus(&label, &ZorvanLabel::contextMenuRequested);
    QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::LeftButton, {});
    QCoreApplication::sendEvent(&label, &press);
    // The first point is local and the second global; the signal has to carry the global one.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(40, 50));
    QCoreApplication::sendEvent(&label, &menu);
    EXPECT_EQ(doubleClicks.count(), 1);
    ASSERT_EQ(menus.count(), 1);
    EXPECT_EQ(menus.at(0).at(0).toPoint(), QPoint(40, 50));
}

TEST(MessageBoxTitleLabel, PixmapSetsTheIndent)
{
    MessageBoxTitleLabel label("Heading", nullptr, false);
    EXPECT_EQ(label.indent(), 20);
    QPixmap icon(32, 32);
    icon.fill(Qt::red);
    label.setTitlePixmap(icon);
    // The indent is 20 plus the pixmap's width: 20 + 32 = 52. A null pixmap brings it back to 20.
    EXPECT_EQ(label.indent(), 52);
    label.setTitlePixmap(QPixmap());
    EXPECT_EQ(label.indent(), 20);
}

TEST(TitleLabel, ScaleTruncatesThePointSize)
{
    QWidget parent;
    QFont nine = parent.font();
    nine.setPointSize(9);
    parent.setFont(nine);
    TitleLabel same("T", &parent, 1.0);
    TitleLabel scaled("T", &parent, 1.2);
    EXPECT_EQ(same.font().pointSize(), 9);
    // 9 * 1.2 is 10.8, which is cut to 10 and not rounded to 11. The size comes from the parent's
    // font, so that is set before the labels are made.
    EXPECT_EQ(scaled.font().pointSize(), 10);
}

TEST(TitleLabel, SizeHintCountsHiddenTrailingText)
{
    TitleLabel label("Title", nullptr);
    const int withoutTrailing = label.sizeHint().width();
    label.m_trailingText = "(3 items)";
    label.m_showTrailingText = false;
    const QFontMetrics metrics(label.font());
    // Room for the trailing text is kept even while it is hidden: its width plus 2 pixels.
    EXPECT_EQ(label.sizeHint().width(),
              withoutTrailing + metrics.horizontalAdvance("(3 items)") + 2);
}

TEST(TextIconLabel, IgnoresIndexesPastTheLast)
{
    TextIconLabel label;
    label.setSegmentText(20, "x");
    EXPECT_TRUE(label.segmentText(20).isEmpty());
    const QSize empty = label.sizeHint();
    label.setSegmentText(0, "abc");
    label.setSegmentBold(0, true);
    EXPECT_GT(label.sizeHint().width(), empty.width());
    EXPECT_EQ(label.minimumSizeHint(), label.sizeHint());
}

TEST(MenuTitle, AddMenuTitleNeedsAPopupMenuAndATitle)
{
    // A plain menu, even one named like the Qt 3 class, is not a popup menu.
    QMenu menu;
    menu.setObjectName("Q3PopupMenu");
    addMenuTitle(&menu, "Title");
    addMenuTitle(nullptr, "Title");
    EXPECT_TRUE(menu.actions().isEmpty());

    Q3PopupMenu popup;
    addMenuTitle(&popup, "");
    EXPECT_EQ(popup.count(), 0);
    addMenuTitle(&popup, "Title");
    ASSERT_EQ(popup.count(), 1);
    auto *action = qobject_cast<QTx::SingleWidgetAction *>(popup.actions().at(0));
    ASSERT_NE(action, nullptr);
    auto *title = qobject_cast<QLabel *>(action->defaultWidget());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Title");
    EXPECT_EQ(title->palette().color(QPalette::Window), title->palette().color(QPalette::Base));
    // The title row is an item of the menu like any other.
    EXPECT_LT(popup.idAt(0), -1);

    MenuTitleAction sectionAction("Section", &menu);
    EXPECT_TRUE(sectionAction.isSeparator());
    EXPECT_EQ(qobject_cast<QLabel *>(sectionAction.defaultWidget())->text(), "Section");
}

TEST(ZorvanFrame, SizeGripStaysInTheCorner)
{
    ZorvanFrame frame;
    frame.resize(200, 100);
    frame.addSizeGrip();
    QSizeGrip *grip = frame.sizeGrip();
    ASSERT_NE(grip, nullptr);
    frame.addSizeGrip();
    EXPECT_EQ(frame.sizeGrip(), grip);
    frame.show();
    // A visible widget gets its resize event at once, a hidden one only when shown. The last pixel
    // inside 300 by 150 is (299, 149), which the grip must reach.
    frame.resize(300, 150);
    EXPECT_EQ(grip->geometry().bottomRight(), QPoint(299, 149));
}

TEST(ZorvanWidgetStack, ShowsOneChildAndIgnoresStrangers)
{
    ZorvanWidgetStack stack;
    stack.resize(100, 80);
    auto *a = new QWidget(&stack);
    auto *b = new QWidget(&stack);
    QWidget stranger;
    QSignalSpy shown(&stack, &ZorvanWidgetStack::aboutToShow);
    stack.show();
    stack.raiseWidget(a);
    stack.raiseWidget(b);
    EXPECT_TRUE(a->isHidden());
    EXPECT_FALSE(b->isHidden());
    EXPECT_EQ(b->size(), QSize(100, 80));
    stack.raiseWidget(&stranger);
    EXPECT_EQ(stack.visibleWidget(), b);
    stack.raiseWidget(nullptr);
    EXPECT_TRUE(b->isHidden());
    // Only the two raises of real children count: the stranger changes nothing, and null hides the
    // current child without a signal.
    EXPECT_EQ(shown.count(), 2);
}
