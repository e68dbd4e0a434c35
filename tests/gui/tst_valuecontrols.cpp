/*
 * Drives small value widgets with synthetic mouse presses, direct calls and grabbed images, then
 * checks their values, signals and pixels. Each test builds its own widget and shares no state
 * with the others. Scroll bar tests show the bar before pressing it, and the arrow tests ask the
 * style where to press. Painting tests compare grabbed pixels or images with each other, so no
 * colour is written down here.
 */
#include "gui/checkslider.h"
#include "gui/progresslabel.h"
#include "gui/zorvanprogressbar.h"
#include "gui/zorvanscrollbar.h"
#include "gui/zorvanslider.h"

#include "common/testsupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Asks the bar's own style for the arrow's rectangle, so the press point follows the style in use.
// The option is filled by hand because initStyleOption() is protected in QScrollBar. The result is
// in the bar's own coordinates, as QTest::mousePress() expects.
QPoint addLineCentre(ZorvanScrollBar &bar)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.value();
    option.sliderValue = bar.value();
    option.pageStep = bar.pageStep();
    option.singleStep = bar.singleStep();
    option.subControls = QStyle::SC_All;
    if (bar.orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return bar.style()
            ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &bar)
            .center();
}

} // namespace

TEST(ZorvanScrollBar, HoldingTheDownArrowAtTheEndRepeatsMoveDown)
{
    ZorvanScrollBar bar(Qt::Vertical);
    bar.setRange(0, 100);
    // The value must sit at the maximum: at 50 of 100 the same press scrolls and emits nothing, as
    // the next test shows.
    bar.setValue(100);
    bar.resize(16, 200);
    bar.show();
    // When each signal came, from just before the press: a loaded machine
    // makes a signal later, never sooner, so each is checked against the
    // earliest moment it may come.
    QElapsedTimer clock;
    QList<qint64> down;
    QObject::connect(&bar, &ZorvanScrollBar::moveDown, [&] { down.append(clock.elapsed()); });
    const QPoint arrow = addLineCentre(bar);
    // The first signal arrives during the press, and elapsed() is undefined on a clock not yet
    // started, so this must come first.
    clock.start();
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, arrow);
    EXPECT_EQ(down.size(), 1);
    EXPECT_EQ(bar.repeatKind(), ZorvanScrollBar::RepeatDown);
    // The second signal comes after 500 ms, then one every 50 ms while the
    // button is held (Qt's coarse timers may fire up to 5 % early).
    ASSERT_TRUE(QTest::qWaitFor([&] { return down.size() >= 4; }, 60000)) << down.size();
    // Signal 0 belongs to the press and has no lower bound. The others are due no sooner than 470,
    // 517 and 564 ms: 500 and 50 less 5 % are 475 and 47.5, rounded down a little further.
    for (qsizetype i = 1; i < down.size(); ++i)
        EXPECT_GE(down.at(i), 470 + (i - 1) * 47) << "signal " << i;
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, arrow);
    // Counted after the release, so a repeat that came just before it is not taken for a late one.
    const qsizetype atRelease = down.size();
    // A repeat still running would be due within 50 ms: every timer due by
    // then has fired once one started now for twice that has.
    ASSERT_TRUE(testsupport::passTimersDueWithin(100));
    EXPECT_EQ(down.size(), atRelease);
    EXPECT_EQ(bar.repeatKind(), ZorvanScrollBar::NoRepeat);
}

TEST(ZorvanScrollBar, BelowTheEndTheArrowScrollsAndEmitsNothing)
{
    ZorvanScrollBar bar(Qt::Vertical);
    bar.setRange(0, 100);
    bar.setValue(50);
    bar.resize(16, 200);
    bar.show();
    QSignalSpy down(&bar, &ZorvanScrollBar::moveDown);
    const QPoint arrow = addLineCentre(bar);
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, arrow);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, arrow);
    EXPECT_EQ(down.count(), 0);
    EXPECT_GT(bar.value(), 50);
}

TEST(ZorvanScrollBar, TheSliderOfABarWithoutRangeAsksForPages)
{
    ZorvanScrollBar bar(Qt::Vertical);
    bar.setRange(0, 0);
    bar.resize(16, 200);
    bar.show();
    QSignalSpy downPage(&bar, &ZorvanScrollBar::moveDownPage);
    QSignalSpy upPage(&bar, &ZorvanScrollBar::moveUpPage);
    // The presses lie either side of the middle of the 200-pixel bar, at 120 and 60, and together
    // bring one signal of each kind.
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 120));
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 120));
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 60));
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(8, 60));
    EXPECT_EQ(downPage.count(), 1);
    EXPECT_EQ(upPage.count(), 1);
}

TEST(ZorvanProgressBar, ATotalBelowTheProgressShowsNone)
{
    ZorvanProgressBar bar;
    EXPECT_EQ(bar.totalSteps(), 100);
    EXPECT_EQ(bar.progress(), -1);
    bar.setProgress(40);
    // A total of 30 under a progress of 40 is not clamped: the total becomes -1, and setting both
    // values together brings it back.
    bar.setTotalSteps(30);
    EXPECT_EQ(bar.totalSteps(), -1);
    bar.setProgress(10, 50);
    EXPECT_EQ(bar.totalSteps(), 50);
    bar.setProgress(20, 50);
    EXPECT_EQ(bar.totalSteps(), 50);
    EXPECT_EQ(bar.progress(), 20);
    bar.reset();
    EXPECT_EQ(bar.progress(), -1);
    EXPECT_EQ(bar.minimumSizeHint(), bar.sizeHint());
}

TEST(ZorvanProgressBar, FillsThePartDone)
{
    ZorvanProgressBar bar;
    bar.resize(202, 20);
    bar.setProgress(50, 100);
    const QImage half = bar.grab().toImage();
    // At 50 of 100 the fill ends near the middle of the 202 pixels, so x = 40 is filled and x =
    // 160 is not.
    EXPECT_NE(half.pixelColor(40, 10), half.pixelColor(160, 10));
    // A total of 10 under a progress of 50 means no total, so both points must look alike.
    bar.setTotalSteps(10);
    const QImage none = bar.grab().toImage();
    EXPECT_EQ(none.pixelColor(40, 10), none.pixelColor(160, 10));
}

TEST(ProgressLabel, SplitsItsBarIntoFilledAndRemaining)
{
    ProgressLabel label(nullptr, 100);
    label.resize(600, 20); // the bar is at most 100 pixels
    label.setTotalSteps(0);
    EXPECT_EQ(label.totalSteps(), 0);
    // With a total of 0 the progress is held at 0.
    label.setProgress(5);
    EXPECT_EQ(label.progress(), 0);
    EXPECT_EQ(label.filledWidth(), 0);
    label.setTotalSteps(10);
    label.setProgress(5);
    // Filled and remaining parts share 98 of the 100 pixels: 5 of 10 gives 49 and 49, 10 of 10
    // gives 98 and 0.
    EXPECT_EQ(label.filledWidth(), 49);
    EXPECT_EQ(label.remainingWidth(), 49);
    // 5 + 20 would be 25, which is cut to the total of 10.
    label.incrementProgress(20);
    EXPECT_EQ(label.progress(), 10);
    EXPECT_EQ(label.filledWidth(), 98);
    EXPECT_EQ(label.remainingWidth(), 0);
    // Lowering the total pulls the progress from 10 down to 4 and clears the filled width.
    label.setTotalSteps(4);
    EXPECT_EQ(label.progress(), 4);
    EXPECT_EQ(label.filledWidth(), 0);
    label.setText("Downloading");
    EXPECT_EQ(label.text(), "Downloading");
}

TEST(ZorvanSlider, ButtonsStepTheSlider)
{
    ZorvanSlider slider;
    slider.slider()->setOrientation(Qt::Horizontal);
    slider.slider()->setRange(0, 10);
    slider.slider()->setValue(5);
    // The layout places the children when the widget is shown, and the x() checks below depend on
    // that.
    slider.show();
    slider.increaseButton()->click();
    EXPECT_EQ(slider.slider()->value(), 6);
    slider.decreaseClicked();
    slider.decreaseClicked();
    EXPECT_EQ(slider.slider()->value(), 4);
    EXPECT_TRUE(slider.increaseButton()->autoRepeat());
    EXPECT_LT(slider.decreaseButton()->x(), slider.slider()->x());
    EXPECT_LT(slider.slider()->x(), slider.increaseButton()->x());
}

TEST(CheckSlider, DrawsThePictureOfItsState)
{
    CheckSlider check("Word wrap");
    // All three grabs have this one size, so the images can differ only in their pixels.
    check.resize(check.sizeHint());
    const QImage off = check.grab().toImage();
    check.setState(CheckSlider::On);
    const QImage on = check.grab().toImage();
    check.setState(CheckSlider::Partial);
    const QImage partial = check.grab().toImage();
    EXPECT_NE(off, on);
    EXPECT_NE(on, partial);
    EXPECT_EQ(check.sizeHint().height(), check.fontMetrics().height() + 8);
}
