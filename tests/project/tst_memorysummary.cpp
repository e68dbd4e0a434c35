#include "project/memorysummarylistviewitem.h"

#include "gui/lists/zorvanlistview.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

struct PercentageCase
{
    const char *name;
    quint32 used;
    quint32 size;
    const char *text;
};

class MemoryPercentage : public ::testing::TestWithParam<PercentageCase>
{
};

QImage paintedCell(MemorySummaryListViewItem *item, int width)
{
    item->setup();
    QImage image(width, item->height(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item->paintCell(&painter, item->listView()->palette(), 0, width, 0);
    return image;
}

} // namespace

TEST_P(MemoryPercentage, SixtyFourBitArithmetic)
{
    EXPECT_EQ(memoryPercentageUsedString(GetParam().used, GetParam().size), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Ranges, MemoryPercentage,
    ::testing::Values(PercentageCase { "Half", 50, 100, "50%" },
        PercentageCase { "Overflow", 150, 100, "150%" },
        PercentageCase { "LargeRangeDoesNotWrap", 0xC0000000u, 0xFFFFFFFFu, "75%" },
        PercentageCase { "EmptyRange", 10, 0, "" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MemorySummary, OverflowIsDrawnRedBeyondTheRangesSize)
{
    ZorvanListView view;
    view.addColumn("Memory", 400);
    MemorySummaryRecord flash { "FLASH", 1000, 1500,
        { { 0, 1000, QColor(Qt::green) }, { 1000, 500, QColor(Qt::red) } } };
    auto *item = new MemorySummaryListViewItem(&view, nullptr, { flash });
    EXPECT_EQ(memoryPercentageUsedString(flash.used, flash.size), "150%");
    const QImage image = paintedCell(item, 400);
    const int barTop = view.fontMetrics().height() + 6;
    const int w = 400 - 10 - 22;
    // The bar is scaled to the used bytes: the last third is the overflow.
    const QColor overflow = image.pixelColor(16 + w * 5 / 6, barTop + 12);
    EXPECT_GT(overflow.red(), 150);
    EXPECT_LT(overflow.green(), 100);
    const QColor inside = image.pixelColor(16 + w / 4, barTop + 12);
    EXPECT_GT(inside.green(), inside.red());
}

struct SegmentColourCase
{
    const char *name;
    QColor colour;
};

class SegmentColour : public ::testing::TestWithParam<SegmentColourCase>
{
};

TEST_P(SegmentColour, BarShowsTheSegmentsOwnColour)
{
    ZorvanListView view;
    view.addColumn("Memory", 400);
    const QColor colour = GetParam().colour;
    MemorySummaryRecord ram { "RAM", 1000, 1000, { { 0, 1000, colour } } };
    auto *item = new MemorySummaryListViewItem(&view, nullptr, { ram });
    const QImage image = paintedCell(item, 400);
    const int barTop = view.fontMetrics().height() + 6;
    const QColor middle = image.pixelColor(16 + 100, barTop + 12);
    // Shaded, so near the colour rather than equal to it; never grey.
    EXPECT_GT(middle.hsvSaturation(), 100) << qPrintable(middle.name());
    const int hueDistance = std::abs(middle.hsvHue() - colour.hsvHue());
    EXPECT_LE(std::min(hueDistance, 360 - hueDistance), 20) << qPrintable(middle.name());
}

INSTANTIATE_TEST_SUITE_P(Colours, SegmentColour,
    ::testing::Values(SegmentColourCase { "Red", QColor(Qt::red) },
        SegmentColourCase { "Orange", QColor(255, 140, 0) },
        SegmentColourCase { "Purple", QColor(128, 0, 160) },
        SegmentColourCase { "Teal", QColor(0, 128, 128) }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MemorySummary, NarrowCellDrawsOnlyTheBackground)
{
    ZorvanListView view;
    view.addColumn("Memory", 400);
    MemorySummaryRecord a { "FLASH", 1000, 100, { { 0, 100, QColor(Qt::green) } } };
    MemorySummaryRecord b { "RAM", 1000, 100, { { 0, 100, QColor(Qt::green) } } };
    auto *item = new MemorySummaryListViewItem(&view, nullptr, { a, b });
    const QImage image = paintedCell(item, 22 + 10 * 2);
    const QColor base = view.palette().color(QPalette::Base);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y), base) << x << "," << y;
    EXPECT_EQ(item->width(view.fontMetrics(), &view, 0), 252);
    EXPECT_EQ(item->height(), 2 * view.fontMetrics().height() + 37);
}
