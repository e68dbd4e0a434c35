/*
 * Checks how memory segments and their sections become rows with percentages, address ranges and
 * coloured bars. The fixture hands a simulated output file to the host window,
 * MemoryUsageWindow::update() builds the rows from it, and tests read the row fields or change the
 * file's records and update again. Parameterised tests feed the percentage, range and bar
 * arithmetic directly. The last test renders the window and counts green and red pixels.
 */
#include "debughostwindow.h"
#include "simoutputfile.h"
#include "simtarget.h"

#include "debugviews/memoryusagelistview.h"
#include "debugviews/memoryusagewindow.h"
#include "debugviews/meterlistviewitem.h"
#include "foundation/debugger/segmentinformation.h"
#include "foundation/textformatting.h"
#include "gui/zorvanpopupmenu.h"
#include "settings/environmentsettings.h"

#include "common/qtprinters.h"
#include "common/testsupport.h"

#include <QAction>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The fixture's output file: FLASH (64 KiB) holds .text and .rodata, which
// overlap by 16 bytes; RAM (0x400 bytes, RAM_BIG shares its start) holds
// .data and .bss, which runs 0x100 bytes past RAM's end; FLASH_SMALL is
// empty and CCM holds no section.
class MemoryUsageTest : public testing::Test
{
protected:
    // update() reaches the file through the host, so the layout is loaded and the file attached
    // before the first call.
    MemoryUsageTest()
    {
        file.setMemoryLayout(SimTarget::defaultFixture().value("outputFile").toObject());
        host.outputFile = &file;
        window.update();
    }

    // Looks at one level only: the segments without a parent, or the sections of the given segment
    // row. Returns null when no name matches. Call it again after update() instead of keeping the
    // pointer, since the rows may have been rebuilt.
    MeterListViewItem *row(const QString &name, Q3ListViewItem *parent = nullptr) const
    {
        Q3ListViewItem *item = parent ? parent->firstChild() : window.listView()->firstChild();
        for (; item; item = item->nextSibling())
            if (auto *meter = dynamic_cast<MeterListViewItem *>(item); meter && meter->name == name)
                return meter;
        return nullptr;
    }

    QStringList topNames() const
    {
        QStringList names;
        for (Q3ListViewItem *item = window.listView()->firstChild(); item; item = item->nextSibling())
            names.append(static_cast<MeterListViewItem *>(item)->name);
        return names;
    }

    // Read from the setting, so that the expected usage texts are not tied to one unit.
    static int units() { return optionNumber(environmentOption(&EnvironmentSettings::sizeUnits), 0); }

    // The window is declared last and so destroyed first, before the file and the host it draws
    // on.
    DebugHostWindow host;
    SimOutputFile file;
    MemoryUsageWindow window;
};

struct PercentageRow
{
    const char *name;
    uint used;
    uint size;
    const char *text;
};

class Percentages : public testing::TestWithParam<PercentageRow>
{
};

struct MemoryusagewindowRangeRow
{
    const char *name;
    quint32 start;
    quint32 size;
    const char *text;
};

class RangeTexts : public testing::TestWithParam<MemoryusagewindowRangeRow>
{
};

// A part of length bytes at offset, out of total bytes, drawn in a bar inner pixels wide; x and
// width are the pixels expected.
struct SpanRow
{
    const char *name;
    quint32 offset;
    quint32 length;
    quint32 total;
    int inner;
    int x;
    int width;
};

class BarSpans : public testing::TestWithParam<SpanRow>
{
};

} // namespace

TEST_P(Percentages, TruncateTenthsWithoutWrapping)
{
    DebugHostWindow host;
    MemoryUsageWindow window;
    EXPECT_EQ(window.percentageUsedString(GetParam().used, GetParam().size), QString(GetParam().text));
}

// Tenths are cut, not rounded: 2 of 3 is 66.66 percent and shows 66.6%. 8 MiB times 1000 and
// 0xC0000000 times 100 do not fit 32 bits, so those rows fail if the product is formed in a uint.
// A size of 0 gives an empty text, as there is nothing to divide by.
INSTANTIATE_TEST_SUITE_P(
        MemoryUsage, Percentages,
        testing::Values(PercentageRow { "OneEighth", 1, 8, "12.5%" }, PercentageRow { "TwoThirds", 2, 3, "66.6%" },
                        PercentageRow { "LargeRange", 0xC0000000u, 0xFFFFFFFFu, "75.0%" },
                        PercentageRow { "AlmostFull", 999, 1000, "99.9%" },
                        PercentageRow { "EightOfSixteenMiB", 8u << 20, 16u << 20, "50.0%" },
                        PercentageRow { "EmptyRange", 1, 0, "" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_P(RangeTexts, ShowTheFirstAndLastAddress)
{
    EXPECT_EQ(MemoryUsageWindow::rangeText(GetParam().start, GetParam().size), QString(GetParam().text));
}

// The last address is start + size - 1: 0x08000000 + 0x10000 - 1 is 0800ffff. At the top of memory
// start + size wraps to 0 in 32 bits, and the text must still end in ffffffff. A size of 0 has no
// last address and shows the start alone.
INSTANTIATE_TEST_SUITE_P(
        MemoryUsage, RangeTexts,
        testing::Values(MemoryusagewindowRangeRow { "Flash", 0x08000000, 0x10000, "08000000-0800ffff" },
                        MemoryusagewindowRangeRow { "SizeZero", 0x08000000, 0, "08000000" },
                        MemoryusagewindowRangeRow { "TopOfMemory", 0xffffff00u, 0x100, "ffffff00-ffffffff" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_P(BarSpans, ScaleToTheBarAndStopAtItsEnd)
{
    const SpanRow &row = GetParam();
    const MeterListViewItem::Span span = MeterListViewItem::barSpan(row.offset, row.length, row.total, row.inner);
    EXPECT_EQ(span.x, row.x);
    EXPECT_EQ(span.width, row.width);
}

// Offsets scale by inner / total: 0x300 of 0x400 in 328 pixels starts at 246. The part from 1 to 2
// of 3 in 100 pixels runs from 33.3 to 66.6 and takes 33 to 67, so a partly covered pixel counts.
// From 0x380 only 0x80 of the 0x100 bytes fit, which leaves 328 - 287 = 41 pixels. A total of 0
// gives an empty span.
INSTANTIATE_TEST_SUITE_P(
        MemoryUsage, BarSpans,
        testing::Values(SpanRow { "FirstQuarter", 0, 0x100, 0x400, 328, 0, 82 },
                        SpanRow { "LastQuarter", 0x300, 0x100, 0x400, 328, 246, 82 },
                        SpanRow { "PartsOfPixels", 1, 1, 3, 100, 33, 34 },
                        SpanRow { "PastTheTotal", 0x400, 0x100, 0x400, 328, 328, 0 },
                        SpanRow { "RunningOverTheEnd", 0x380, 0x100, 0x400, 328, 287, 41 },
                        SpanRow { "NoTotal", 0, 10, 0, 328, 0, 0 }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(MeterListViewItem, RowHeightAndFirstColumnWidthFollowTheFont)
{
    EXPECT_EQ(MeterListViewItem::rowHeight(10, true), 48);
    EXPECT_EQ(MeterListViewItem::rowHeight(10, false), 36);
    EXPECT_EQ(MeterListViewItem::firstColumnWidth(400, true), 380);
    EXPECT_EQ(MeterListViewItem::firstColumnWidth(400, false), 332);
    EXPECT_EQ(MeterListViewItem::barInnerWidth(400), 328);
}

TEST_F(MemoryUsageTest, SegmentsWithSectionsAreListedSmallestOfOneStartAndEmptyOnesDropped)
{
    // FLASH_SMALL has size 0, RAM_BIG starts where the smaller RAM does, CCM
    // holds no section.
    EXPECT_EQ(topNames(), QStringList({ "FLASH", "RAM" }));
    EXPECT_EQ(row("RAM")->rangeText, QStringLiteral("20000000-200003ff"));
    // The host notes its calls as text; this entry shows that the window asked it for the output
    // file.
    EXPECT_TRUE(host.requests.contains(QStringLiteral("activeOutputFileInfo 1")));
}

TEST_F(MemoryUsageTest, SectionsOpenUnderTheirSegmentInAddressOrder)
{
    QStringList names;
    for (Q3ListViewItem *item = row("RAM")->firstChild(); item; item = item->nextSibling())
        names.append(static_cast<MeterListViewItem *>(item)->name);
    // .empty has no size and is left out.
    EXPECT_EQ(names, QStringList({ ".data", ".bss" }));
    MeterListViewItem *data = row(".data", row("RAM"));
    EXPECT_EQ(data->percentageText, QStringLiteral("25.0%"));
    EXPECT_EQ(data->usageText, formatMegaSize(0x100, units(), true) + " of " + formatMegaSize(0x400, units(), false)
                      + " used");
    // The chip flag tells a segment row from a section row.
    EXPECT_TRUE(row("RAM")->chip);
    EXPECT_FALSE(data->chip);
}

TEST_F(MemoryUsageTest, AnOverflowingSectionEndsRedAndCountsOnlyInsideItsSegment)
{
    // .bss starts at 0x300 in RAM and is 0x200 long, so it is split where RAM ends at 0x400: a
    // green part inside and a red part of 0x100 beyond. Its range text stops at RAM's last
    // address, not at its own.
    MeterListViewItem *bss = row(".bss", row("RAM"));
    ASSERT_EQ(bss->ranges.size(), 2u);
    EXPECT_EQ(bss->ranges[0].offset, 0x300u);
    EXPECT_EQ(bss->ranges[0].length, 0x100u);
    EXPECT_EQ(bss->ranges[0].colour, QColor(Qt::green));
    EXPECT_EQ(bss->ranges[1].offset, 0x400u);
    EXPECT_EQ(bss->ranges[1].length, 0x100u);
    EXPECT_EQ(bss->ranges[1].colour, QColor(Qt::red));
    EXPECT_EQ(bss->rangeText, QStringLiteral("20000300-200003ff"));
    // .data's 0x100 and the 0x100 bytes of .bss inside RAM.
    EXPECT_EQ(row("RAM")->percentageText, QStringLiteral("50.0%"));
    EXPECT_EQ(row("RAM")->ranges.back().colour, QColor(Qt::red));
}

TEST_F(MemoryUsageTest, OverlappingSectionsCountOnce)
{
    // The records are changed in place and take effect at the next update(). .a covers 0 to 0x40
    // and .b 0x30 to 0x50, so together they use 0x50 of 0x100 bytes, 31.25 percent, cut to 31.2%.
    file.segmentRecords() = { { "SRAM", "SRAM", 0x20000000, 0x100, 0 } };
    file.sectionRecords() = { { ".a", "SRAM", 0x20000000, 0x40, 0 }, { ".b", "SRAM", 0x20000030, 0x20, 0 } };
    window.update();
    // 0x50 bytes, not 0x60.
    EXPECT_EQ(row("SRAM")->percentageText, QStringLiteral("31.2%"));
    EXPECT_EQ(row("SRAM")->usageText, formatMegaSize(0x50, units(), true) + " of "
                      + formatMegaSize(0x100, units(), false) + " used");
}

TEST_F(MemoryUsageTest, AUsedValueAboveTheSizeWidensTheBar)
{
    // Twice FLASH's size of 0x10000. The segment's total grows to the used value, and its section
    // rows take the same total so that their bars keep one scale.
    file.segmentRecords()[0].used = 0x20000;
    window.update();
    EXPECT_EQ(row("FLASH")->total, 0x20000u);
    EXPECT_EQ(row(".text", row("FLASH"))->total, 0x20000u);
    // RAM's bar reaches the end of .bss, which runs 0x100 bytes past RAM.
    EXPECT_EQ(row("RAM")->total, 0x500u);
}

TEST_F(MemoryUsageTest, WithoutSegmentsTheMemoryMapIsUsed)
{
    // The end addresses are inclusive, so RAM's size is 0x3ff + 1 = 0x400. Both entries start at
    // one address, and the smaller is kept although it comes second.
    const QList<MemoryUsageWindow::MemoryMapSegment> map = { { 0x20000000, 0x20001fff, "RAM_BIG" },
                                                              { 0x20000000, 0x200003ff, "RAM" } };
    MemoryUsageWindow::setMemoryMapReader(
            [&map](ProjectElement *, const QString &, QList<MemoryUsageWindow::MemoryMapSegment> &out) {
                out = map;
                return true;
            });
    std::vector<std::unique_ptr<SegmentInformation>> segments;
    MemoryUsageWindow::getSegmentInformation(nullptr, nullptr, QString(), segments);
    // The reader is static and its lambda refers to the local map, so it is removed before the
    // assertions, the first of which can leave the function early.
    MemoryUsageWindow::setMemoryMapReader({});
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0]->name(), QStringLiteral("RAM"));
    EXPECT_EQ(segments[0]->size(), 0x400u);
    EXPECT_EQ(segments[0]->used(), 0u);
    EXPECT_TRUE(segments[0]->secondName().isEmpty());
}

TEST_F(MemoryUsageTest, WithoutAnOutputFileTheListStaysEmpty)
{
    host.outputFile = nullptr;
    window.update();
    EXPECT_TRUE(topNames().isEmpty());
}

TEST_F(MemoryUsageTest, AnOpenSegmentRowIsOpenAfterAnUpdate)
{
    row("RAM")->setOpen(true);
    window.update();
    EXPECT_TRUE(row("RAM")->isOpen());
    EXPECT_FALSE(row("FLASH")->isOpen());
}

TEST_F(MemoryUsageTest, ALeftClickAndTheContextMenuOpenAndCloseASegment)
{
    MemoryUsageListView *list = window.listView();
    list->mouseButtonPressed(Qt::LeftButton, row("RAM"), QPoint(), 0);
    EXPECT_TRUE(row("RAM")->isOpen());
    list->mouseButtonPressed(Qt::RightButton, row("RAM"), QPoint(), 0);
    EXPECT_TRUE(row("RAM")->isOpen());
    // The caller owns the menu. Its text follows the row's state when it was created, so a second
    // menu is needed after the trigger to see the other text.
    std::unique_ptr<ZorvanPopupMenu> menu(list->createRowMenu(row("RAM")));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("&Hide Memory Sections"));
    menu->actions().first()->trigger();
    EXPECT_FALSE(row("RAM")->isOpen());
    menu.reset(list->createRowMenu(row("RAM")));
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("&Show Memory Sections"));
    // A section row has nothing to show or hide.
    EXPECT_EQ(list->createRowMenu(row(".data", row("RAM"))), nullptr);
}

TEST_F(MemoryUsageTest, InvalidateRebuildsAVisibleWindowAtOnceAndAHiddenOneWhenShown)
{
    // The window has not been shown yet. Invalidating it now only marks it stale, with no request
    // to the host; show() then makes exactly one. Once it is visible, the same signal asks at
    // once.
    host.requests.clear();
    emit host.invalidateMemoryWindows();
    EXPECT_TRUE(host.requests.isEmpty());
    EXPECT_FALSE(window.isUpToDate());
    window.show();
    EXPECT_EQ(host.requests.count(QStringLiteral("activeOutputFileInfo 1")), 1);
    EXPECT_TRUE(window.isUpToDate());
    host.requests.clear();
    emit host.invalidateMemoryWindows();
    EXPECT_EQ(host.requests.count(QStringLiteral("activeOutputFileInfo 1")), 1);
}

namespace {

// Counts the pixels whose colour is mostly the given primary.
int pixelsOf(const QImage &image, bool red)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int main = red ? c.red() : c.green();
            const int other = red ? c.green() : c.red();
            // White and grey fail because their other channels are high as well, and dark pixels
            // fail the 150 limit, so text and background do not count.
            if (main > 150 && other < 100 && c.blue() < 100)
                ++count;
        }
    return count;
}

} // namespace

// Renders the window with every segment open at a small and a large size
// into build/artifacts, so that its look can be checked by eye; the bars
// show the used part green and RAM's overflow red at both sizes.
TEST_F(MemoryUsageTest, ScreenshotsShowUsedAndOverflowingParts)
{
    struct Size
    {
        const char *name;
        int width;
        int height;
    };
    const QString dir = testsupport::binaryDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    for (const Size &size : { Size { "small", 360, 240 }, Size { "large", 900, 520 } }) {
        window.resize(size.width, size.height);
        window.show();
        for (Q3ListViewItem *item = window.listView()->firstChild(); item;
             item = item->nextSibling())
            item->setOpen(true);
        // RAM's row, whose bar overflows, brought into sight as a user
        // scrolls to it: at the small size a taller font leaves it below.
        MeterListViewItem *ram = row(QStringLiteral("RAM"));
        ASSERT_NE(ram, nullptr);
        // The grab holds only what is in sight, so this has to come after the rows are opened and
        // before the image is taken.
        window.listView()->ensureItemVisible(ram);
        const QImage image = window.grab().toImage();
        ASSERT_FALSE(image.isNull()) << size.name;
        EXPECT_TRUE(image.save(dir + QStringLiteral("/memoryusage-%1.png").arg(size.name)))
                << size.name;
        EXPECT_GT(pixelsOf(image, false), 0) << size.name << ": no used part shown";
        EXPECT_GT(pixelsOf(image, true), 0) << size.name << ": no overflow shown";
    }
}
