/*
 * Checks the memory usage display from its numbers to its pixels, and the segment list taken from
 * an output file or a project's memory map. The drawing tests build a list item from hand-made
 * records, paint one cell into an image and sample pixels at positions worked out from the item's
 * layout, so a change to margins or bar height there has to be followed here. The segment tests
 * feed a stub output file and a host's memory map into getSegmentInformation and compare the
 * result as text.
 */
#include "project/memorysummarylistviewitem.h"

#include "common/qtprinters.h"
#include "foundation/debugger/outputfileinfo.h"
#include "foundation/debugger/segmentinformation.h"
#include "gui/lists/zorvanlistview.h"
#include "project/memorymapsegments.h"
#include "project/host/projecthost.h"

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
    // The image takes its height from the item, so setup has to run before the image is made.
    item->setup();
    QImage image(width, item->height(), QImage::Format_ARGB32);
    // Starting transparent keeps pixels the item never paints distinct from an opaque background.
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

// LargeRangeDoesNotWrap needs the wide product: 0xC0000000 * 100 is an exact multiple of 2^32, so
// 32-bit arithmetic would wrap to 0 and give 0%. EmptyRange has size 0 and must give an empty
// text, not a division by zero.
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
    // The record holds the size before the used bytes: 1500 used of 1000. The second segment
    // starts at 1000, just where the range ends.
    MemorySummaryRecord flash { "FLASH", 1000, 1500,
        { { 0, 1000, QColor(Qt::green) }, { 1000, 500, QColor(Qt::red) } } };
    auto *item = new MemorySummaryListViewItem(&view, nullptr, { flash });
    EXPECT_EQ(memoryPercentageUsedString(flash.used, flash.size), "150%");
    const QImage image = paintedCell(item, 400);
    const int barTop = view.fontMetrics().height() + 6;
    // Here w is 368. With 1500 bytes across it, the overflow starts about 245 pixels into the bar,
    // near x = 261. The first sample at 16 + 306 = 322 falls in the middle of the overflow, the
    // second at 16 + 92 = 108 well inside the green part.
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
    // One segment fills the whole range, so the sample point can't land on free space or on a
    // neighbour's colour.
    MemorySummaryRecord ram { "RAM", 1000, 1000, { { 0, 1000, colour } } };
    auto *item = new MemorySummaryListViewItem(&view, nullptr, { ram });
    const QImage image = paintedCell(item, 400);
    const int barTop = view.fontMetrics().height() + 6;
    const QColor middle = image.pixelColor(16 + 100, barTop + 12);
    // Shaded, so near the colour rather than equal to it; never grey.
    EXPECT_GT(middle.hsvSaturation(), 100) << qPrintable(middle.name());
    // Hue is an angle, so the shorter way round counts: a red shaded from hue 0 to 359 differs by
    // 1, not 359.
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
    // Two records take 10 pixels each and the fixed margin 22, so a cell of 42 leaves nothing for
    // the bars.
    const QImage image = paintedCell(item, 22 + 10 * 2);
    const QColor base = view.palette().color(QPalette::Base);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y), base) << x << "," << y;
    // The width the item asks for stays 252 although it was just painted into 42 pixels.
    EXPECT_EQ(item->width(view.fontMetrics(), &view, 0), 252);
    EXPECT_EQ(item->height(), 2 * view.fontMetrics().height() + 37);
}

namespace {

// An output file with the segments it is given and no sections.
class SegmentsOnly : public OutputFileInfo
{
public:
    explicit SegmentsOnly(std::vector<std::pair<QString, quint32>> segments)
        : m_segments(std::move(segments))
    {
    }
    void segments(std::vector<std::unique_ptr<SegmentInformation>> &out) override
    {
        for (const auto &[name, start] : m_segments) {
            auto segment = std::make_unique<SegmentInformation>();
            // Both names are set alike, while segments from the memory map come out with an empty
            // second name, so the expected texts also show which source was used.
            segment->m_name = segment->m_secondName = name;
            segment->m_start = start;
            segment->m_size = 0x100;
            out.push_back(std::move(segment));
        }
    }

private:
    std::vector<std::pair<QString, quint32>> m_segments;
};

// Start and size are printed in hexadecimal without a prefix, so RAM at 0x2000 with size 0x100
// reads "RAM 'RAM' 2000+100".
QStringList segmentTexts(const std::vector<std::unique_ptr<SegmentInformation>> &segments)
{
    QStringList texts;
    for (const auto &segment : segments)
        texts << QStringLiteral("%1 '%2' %3+%4")
                         .arg(segment->name(), segment->secondName())
                         .arg(segment->start(), 0, 16)
                         .arg(segment->size(), 0, 16);
    return texts;
}

struct SegmentSourceCase
{
    const char *name;
    std::vector<std::pair<QString, quint32>> fileSegments;
    std::vector<ProjectSystem::MemorySegment> memoryMap;
    QStringList expected;
};

class SegmentSource : public ::testing::TestWithParam<SegmentSourceCase>
{
};

} // namespace

TEST_P(SegmentSource, OutputFileFirstThenTheMemoryMap)
{
    ProjectHost host;
    host.memoryMap = GetParam().memoryMap;
    SegmentsOnly info(GetParam().fileSegments);
    std::vector<std::unique_ptr<SegmentInformation>> segments;
    getSegmentInformation(&info, &host, nullptr, QStringLiteral("Debug"), segments);
    EXPECT_EQ(segmentTexts(segments), GetParam().expected);
}

// FileSegmentsWin lists RAM first but expects FLASH first, as the result is ordered by start
// address. Map regions include their last address: 0x20000000 to 0x20000fff gives size 1000. FLASH
// and BOOT both start at 0, and only BOOT, listed later and smaller, comes out. The full address
// space would need 0x100000000 bytes, one more than 32 bits hold, so ffffffff is expected.
INSTANTIATE_TEST_SUITE_P(
    Sources, SegmentSource,
    ::testing::Values(
        SegmentSourceCase { "FileSegmentsWin",
                            { { "RAM", 0x2000 }, { "FLASH", 0 } },
                            { { 0, 0xff, "MAP" } },
                            { "FLASH 'FLASH' 0+100", "RAM 'RAM' 2000+100" } },
        SegmentSourceCase { "MapWhenTheFileHasNone",
                            {},
                            { { 0x20000000, 0x20000fff, "RAM" }, { 0, 0xffff, "FLASH" },
                              { 0, 0xff, "BOOT" } },
                            { "BOOT '' 0+100", "RAM '' 20000000+1000" } },
        SegmentSourceCase { "ReversedRegionSkipped", {}, { { 0x10, 0x0f, "BAD" } }, {} },
        SegmentSourceCase { "WholeAddressSpace",
                            {},
                            { { 0, 0xffffffff, "ALL" } },
                            { "ALL '' 0+ffffffff" } },
        SegmentSourceCase { "NoMapNoSegments", {}, {}, {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SegmentSources, NoOutputFileAndNoProjectSystemGiveNothing)
{
    std::vector<std::unique_ptr<SegmentInformation>> segments;
    // With both sources null the call must return normally and add nothing to the list.
    getSegmentInformation(nullptr, nullptr, nullptr, QString(), segments);
    EXPECT_TRUE(segments.empty());
}
