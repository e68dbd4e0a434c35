// Renders a build log with its cards and a memory-summary row offscreen into
// build/artifacts, so that their look can be checked by eye.
#include "buildlogtestsupport.h"

#include "common/testsupport.h"
#include "project/buildlogitem.h"
#include "project/buildloglistview.h"
#include "project/memorysummarylistviewitem.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

TEST(Screenshots, BuildLogCardsAndMemoryRow)
{
    ManualClock clock;
    BuildLog log;
    log.resize(640, 330);
    log.listView()->setColumnWidth(0, 440);

    BuildLogItem *build = log.beginGroup("Building 'blinky' from solution 'demo' in configuration "
                                         "'Debug'",
        BuildLogItem::Timed | BuildLogItem::UnitFiles);
    // The "3 files" checked below come from these counters, not from the messages, of which only
    // two report a compilation.
    build->setTotal(3);
    log.addMessage("Compiling 'main.c'");
    log.addMessage("Compiling 'startup.s'");
    log.addWarning("main.c:14: unused variable 'count'");
    build->setDone(3);
    // The card cuts the time to tenths instead of rounding it: 3456 milliseconds show as 3.4s.
    clock.advance(3456);
    log.endGroup();

    BuildLogItem *failed = log.beginGroup("Building 'bootloader'", BuildLogItem::Timed);
    log.addError("boot.c:3: 'missing' undeclared");
    log.addWarning("boot.c:9: implicit declaration of 'init'");
    log.endGroup();

    BuildLogItem *running
        = log.beginGroup("Loading solution 'demo'", BuildLogItem::Timed | BuildLogItem::UnitFiles);
    running->setTotal(10);
    running->setDone(4);
    clock.advance(2000);
    // This group gets no endGroup, so the image also holds a card of work in progress, at 4 of 10;
    // its statistics are refreshed by hand once the clock has moved.
    log.updateGroupStatistics(running);

    MemorySummaryRecord flash { "FLASH", 65536, 40960,
        { { 0, 32768, QColor(Qt::green) }, { 32768, 8192, QColor(255, 140, 0) } } };
    // The second segment starts where the memory ends: 8192 + 1024 gives the 9216 in use, 1024
    // more than the size. FLASH stays within its size, at 32768 + 8192 = 40960 of 65536.
    MemorySummaryRecord ram { "RAM", 8192, 9216,
        { { 0, 8192, QColor(Qt::green) }, { 8192, 1024, QColor(Qt::red) } } };
    auto *memory = new MemorySummaryListViewItem(
        log.listView(), log.listView()->lastTopLevelItem(), { flash, ram });

    log.show();
    const QImage image = log.grab().toImage();
    const QString dir = testsupport::binaryDir() + "/artifacts";
    QDir().mkpath(dir);
    EXPECT_TRUE(image.save(dir + "/buildlog.png"));

    // Cards are two lines high plus 8 pixels, the memory row taller still.
    const int fontHeight = log.listView()->fontMetrics().height();
    EXPECT_EQ(build->height(), 2 * fontHeight + 8);
    EXPECT_EQ(memory->height(), 2 * fontHeight + 37);
    EXPECT_EQ(build->countsLine(), "3 files in 3.4s");
    EXPECT_EQ(failed->resultBadgeText(), "1");
    // The red overflow of RAM shows in the memory row's bar.
    const QRect row = log.listView()->itemRect(memory);
    ASSERT_TRUE(row.isValid());
    bool red = false;
    // Walks a single pixel line through the row until a red pixel turns up. The limits rule out
    // the other segment colours: the orange has a green value of 140, and pure green has no red in
    // it.
    for (int x = row.left(); x < row.right() && !red; ++x) {
        const QColor c = image.pixelColor(x, row.top() + fontHeight + 18);
        red = c.red() > 150 && c.green() < 100 && c.blue() < 100;
    }
    EXPECT_TRUE(red);
}
