/*
 * Tests the date selector's month arithmetic, scrolling and hit testing, then the palette strip,
 * the colour button and the grids. Widgets are driven by direct calls, button clicks or a
 * hand-made mouse event, and read back through getters, layouts and signal spies. Several
 * expectations depend on palette order and numbering, such as Red at swatch 16 or Dark Olive as
 * fill 22, so reordering the palette changes them. The final test compares rendered images and
 * leaves a picture in the artifacts folder.
 */
#include "gui/colorpickers.h"
#include "gui/dateselector.h"
#include "gui/qt3/q3grid.h"

#include "common/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

struct MonthCase
{
    const char *name;
    QDate from;
    // Zero and negative counts both give the month of the start date itself.
    int count;
    QDate expected;
};

class Months : public ::testing::TestWithParam<MonthCase> {};

// The result is the first day of a month, so no day has to be clipped: 31 January plus one month
// is 1 February.
TEST_P(Months, AddMonthsGivesTheFirstOfTheMonth)
{
    EXPECT_EQ(DateSelector::addMonths(GetParam().from, GetParam().count), GetParam().expected);
}

// A count below 1 never moves back, so backward scrolling cannot rely on a negative count. The
// huge case is 166666666 years and 8 months: July 2023 becomes March 166668690. Stepping month by
// month would take two billion rounds, so the result has to be calculated directly.
INSTANTIATE_TEST_SUITE_P(
    Table, Months,
    ::testing::Values(
        MonthCase{"leap_day_plus_twelve", QDate(2024, 2, 29), 12, QDate(2025, 2, 1)},
        MonthCase{"january_plus_one", QDate(2023, 1, 31), 1, QDate(2023, 2, 1)},
        MonthCase{"december_plus_one", QDate(2023, 12, 15), 1, QDate(2024, 1, 1)},
        MonthCase{"zero_is_own_month", QDate(2023, 7, 9), 0, QDate(2023, 7, 1)},
        MonthCase{"negative_is_own_month", QDate(2023, 7, 9), -5, QDate(2023, 7, 1)},
        MonthCase{"huge_count_is_direct", QDate(2023, 7, 9), 2000000000, QDate(166668690, 3, 1)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DateSelector, ScrollStepsEveryHundredMillisecondsUntilStopped)
{
    DateSelector selector(nullptr, nullptr, QDate(2024, 1, 1));
    selector.startScrolling(-1);
    // The first step happens at once, without waiting for the timer.
    EXPECT_EQ(selector.firstMonth(), QDate(2023, 12, 1));
    EXPECT_TRUE(selector.scrollTimer().isActive());
    EXPECT_EQ(selector.scrollTimer().interval(), 100);
    // One second of holding is ten timer steps.
    selector.stopScrolling();
    selector.startScrolling(1);
    // No event loop runs here, so the timer cannot fire and scroll() is called by hand.
    // startScrolling(1) moves December 2023 to January 2024, and nine more steps reach October.
    for (int step = 1; step < 10; ++step)
        selector.scroll();
    EXPECT_EQ(selector.firstMonth(), QDate(2024, 10, 1));
    selector.stopScrolling();
    // A step that arrives after stopping must change nothing.
    selector.scroll();
    EXPECT_FALSE(selector.scrollTimer().isActive());
    EXPECT_EQ(selector.firstMonth(), QDate(2024, 10, 1));
}

// At its own size, every period shows the sixth week of a month that needs
// one (November 2026 starts on a Sunday: the 30th is in the sixth row).
class DateSelectorSixWeeks : public ::testing::TestWithParam<DateSelector::DisplayPeriod>
{
};

TEST_P(DateSelectorSixWeeks, FitTheSizeHint)
{
    DateSelector selector(nullptr, nullptr, QDate(2026, 11, 1));
    // A fixed font comes before sizeHint(), because the cell sizes follow from the font.
    selector.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    selector.setDisplayPeriod(GetParam());
    selector.resize(selector.sizeHint());
    selector.show();
    const QRect month = selector.monthRect(0);
    EXPECT_TRUE(selector.contentsRect().contains(month)) << month.bottom();
    // The middle of the last row's Monday cell.
    const QPoint lastRow(month.left() + 2, month.bottom() - 2);
    // Two pixels in from the month's lower left corner lies the sixth row's Monday. The 1st is a
    // Sunday and ends the first row, rows two to five hold the 2nd to the 29th, and the 30th is
    // left for the sixth.
    EXPECT_EQ(selector.dateAt(lastRow), QDate(2026, 11, 30));
}

INSTANTIATE_TEST_SUITE_P(Periods, DateSelectorSixWeeks,
                         ::testing::Values(DateSelector::OneMonth, DateSelector::ThreeMonths,
                                           DateSelector::SixMonths, DateSelector::OneYear));

TEST(DateSelector, ClickingADaySelectsIt)
{
    DateSelector selector(nullptr, nullptr, QDate(2024, 5, 1));
    selector.setDisplayPeriod(DateSelector::ThreeMonths);
    EXPECT_EQ(selector.property("displayPeriod").toInt(), 1);
    selector.resize(selector.sizeHint());
    selector.show();
    QSignalSpy selected(&selector, &DateSelector::dateSelected);
    // Find the cell of 2024-06-12 by asking the hit test across the widget.
    QPoint target;
    // A null point doubles as "not found yet" and ends both loops once it is set. The pixel (0, 0)
    // could not count as a hit, but a day in the middle of the second month does not lie there.
    for (int y = 0; y < selector.height() && target.isNull(); ++y)
        for (int x = 0; x < selector.width() && target.isNull(); ++x)
            if (selector.dateAt(QPoint(x, y)) == QDate(2024, 6, 12))
                target = QPoint(x, y);
    ASSERT_FALSE(target.isNull());
    // The press alone selects the day; no release is sent.
    QMouseEvent press(QEvent::MouseButtonPress, target, selector.mapToGlobal(target),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&selector, &press);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(selector.selectedDate(), QDate(2024, 6, 12));
    // The third month reaches farther right than the second, so the two are not stacked in one
    // column.
    EXPECT_TRUE(selector.monthRect(2).right() > selector.monthRect(1).right());
}

struct DecodeCase
{
    const char *name;
    const char *text;
    int fill;
};

class Decode : public ::testing::TestWithParam<DecodeCase> {};

// Names are matched with their case, so "red" is not "Red". It gives 0, which is also the number
// of "Clear", so 0 alone does not tell an unmatched name from a real choice.
TEST_P(Decode, NamesGiveFillNumbers)
{
    EXPECT_EQ(PaletteStrip::decode(QString::fromLatin1(GetParam().text)), GetParam().fill);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Decode,
    ::testing::Values(DecodeCase{"dark_olive", "Dark Olive", 22}, DecodeCase{"red", "Red", 1},
                      DecodeCase{"lower_case_red", "red", 0}, DecodeCase{"clear", "Clear", 0}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// Counts the buttons in each nested row. The cast needs the strip's outer layout to be a box
// layout; entries that are not layouts, such as spacers, give null and are skipped.
QList<int> rowSizes(PaletteStrip &strip)
{
    QList<int> sizes;
    auto *outer = static_cast<QBoxLayout *>(strip.layout());
    for (int i = 0; i < outer->count(); ++i)
        if (QLayout *row = outer->itemAt(i)->layout())
            sizes << row->count();
    return sizes;
}

} // namespace

TEST(PaletteStrip, RowsByKindAndClearAlone)
{
    PaletteStrip hued(nullptr, nullptr, 1, true);
    // Two rows of ten and a last row with a single entry.
    EXPECT_EQ(rowSizes(hued), QList<int>({10, 10, 1}));
    PaletteStrip full;
    EXPECT_EQ(rowSizes(full), QList<int>({5, 5, 5, 5, 5}));
}

TEST(PaletteStrip, ChoosingInADialogLeavesTheDialogOpen)
{
    QWidget dialog;
    auto *strip = new PaletteStrip(&dialog, nullptr, 0, true);
    dialog.show();
    // Both signals are named selected, so qOverload tells the fill number from the name.
    QSignalSpy fills(strip, qOverload<ZorvanLinearGradient::Fill>(&PaletteStrip::selected));
    QSignalSpy names(strip, qOverload<const QString &>(&PaletteStrip::selected));
    const auto buttons = strip->findChildren<QToolButton *>();
    // Two separate loops fix the order of the clicks whatever the order of the buttons: Dark Olive
    // is reported first, Clear second.
    for (QToolButton *button : buttons)
        if (button->text() == "Dark Olive")
            button->click();
    for (QToolButton *button : buttons)
        if (button->text() == "Clear")
            button->click();
    ASSERT_EQ(fills.count(), 2);
    EXPECT_EQ(fills[0][0].toInt(), 22);
    EXPECT_EQ(fills[1][0].toInt(), 0);
    EXPECT_EQ(names[1][0].toString(), "Clear");
    EXPECT_TRUE(dialog.isVisible());
}

TEST(ColorToolButton, SwatchAutomaticAndSameColour)
{
    ColorToolButton button(nullptr, QColor(Qt::black));
    // Called by hand because no menu is opened in this test.
    button.menuAboutToShow();
    QSignalSpy changed(&button, &ColorToolButton::colorChanged);
    // Fatal, because at(16) below needs the full set of swatches.
    ASSERT_EQ(button.grid()->swatches().size(), 40);
    StaticColorToolButton *red = button.grid()->swatches().at(16);
    EXPECT_EQ(colorName(red->color()), "Red");
    red->click();
    EXPECT_EQ(button.color(), QColor(255, 0, 0));
    EXPECT_TRUE(red->isChecked());
    EXPECT_FALSE(button.grid()->swatches().at(0)->isChecked());
    EXPECT_EQ(changed.count(), 1);
    // Setting the colour it already has emits nothing, so the count stays at 1.
    button.setColor(QColor(255, 0, 0));
    EXPECT_EQ(changed.count(), 1);
    // Automatic is represented by an invalid QColor, which matches no swatch, so each swatch must
    // end up unchecked.
    button.automaticButton()->click();
    EXPECT_FALSE(button.color().isValid());
    EXPECT_TRUE(button.automaticButton()->isChecked());
    for (StaticColorToolButton *swatch : button.grid()->swatches())
        EXPECT_FALSE(swatch->isChecked());
    EXPECT_EQ(button.dropdownRect().width(), 9);
}

// Children are placed simply by being created with the grid as parent, in rows of 3. Child 6 lands
// in row 6 / 3 = 2, column 6 % 3 = 0, and child 4 in row 1, column 1.
TEST(Q3Grid, ChildrenFillRowsOfN)
{
    Q3Grid grid(3);
    QList<QLabel *> labels;
    for (int i = 0; i < 7; ++i)
        labels << new QLabel(QString::number(i), &grid);
    auto *layout = static_cast<QGridLayout *>(grid.layout());
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    layout->getItemPosition(layout->indexOf(labels[6]), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 0);
    layout->getItemPosition(layout->indexOf(labels[4]), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 1);
}

// A swatch shows its colour alone: drawn with its hexadecimal text it looks
// exactly as it does without text. The palette name is in the tool tip.
TEST(ColorGrid, SwatchesShowTheColourAloneAndNameItInTheToolTip)
{
    ColorGrid grid;
    grid.adjustSize();
    const QList<StaticColorToolButton *> swatches = grid.swatches();
    ASSERT_EQ(swatches.size(), 40);
    for (StaticColorToolButton *swatch : swatches) {
        const QColor color = swatch->color();
        // For pure red the tip reads "Red (#ff0000)".
        EXPECT_EQ(swatch->toolTip(), colorName(color) + " (" + color.name() + ")");
        const QString text = swatch->text();
        EXPECT_EQ(text, color.name());
        const QImage withText = swatch->grab().toImage();
        swatch->setText(QString());
        EXPECT_EQ(withText, swatch->grab().toImage()) << qPrintable(color.name());
        // The text is put back so that the saved picture shows the grid in its normal state.
        swatch->setText(text);
    }
    const QString folder = testsupport::binaryDir() + "/artifacts";
    // Saving a pixmap creates no folders, so the path is made first; mkpath() also succeeds when
    // it exists.
    QDir().mkpath(folder);
    EXPECT_TRUE(grid.grab().save(folder + "/colorgrid.png"));
}
