/*
 * Checks how nested loading stages turn into items of the build log, and how counts, rate and
 * final state appear on the outermost one. The fixture publishes its log through the global
 * mainBuildLog before a stage begins, and time moves by hand, so durations are exact. Stages work
 * as a stack: each beginStage that takes effect needs an endStage, and setProgress writes to the
 * top item however deep the nesting is.
 */
#include "mainwindow/zorvanprojectloadprogress.h"

#include "project/buildlog.h"
#include "project/buildlogitem.h"
#include "project/buildloglistview.h"
#include "project/buildlogtestsupport.h"

#include <gtest/gtest.h>

namespace {

class LoadProgressTest : public ::testing::Test
{
protected:
    LoadProgressTest() { mainBuildLog = &log; }
    // The log dies with the fixture, so the global must not go on pointing at it.
    ~LoadProgressTest() override { mainBuildLog = nullptr; }

    ManualClock clock;
    BuildLog log;
    ZorvanProjectLoadProgress progress;
};

} // namespace

TEST_F(LoadProgressTest, StagesNestAndOnlyTheTopShowsProgress)
{
    progress.beginStage("Loading solution", 2);
    progress.beginStage("Loading project", 2);
    progress.beginStage("Reading files", 1);
    EXPECT_EQ(progress.depth(), 3);
    BuildLogItem *top = progress.topItem();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->parent(), nullptr);
    // The second part is the rate bit for kind 2. The nested stage has the same kind, yet its
    // flags below lack that bit.
    EXPECT_EQ(top->flags(), 0x406800u | 0x20000u);
    auto *nested = dynamic_cast<BuildLogItem *>(top->firstChild());
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->flags(), 0x402800u);
    EXPECT_EQ(log.groupItem()->itemText(), "Reading files");

    clock.advance(1000);
    progress.setProgress(3, 10);
    EXPECT_EQ(top->done(), 3);
    EXPECT_EQ(top->total(), 10);
    EXPECT_EQ(nested->total(), 0);
    EXPECT_EQ(top->countsLine(), "3 of 10, ETA 1.7s");

    progress.endStage();
    EXPECT_EQ(progress.depth(), 2);
    progress.endStage();
    progress.endStage();
    EXPECT_EQ(progress.depth(), 0);
    EXPECT_EQ(log.groupItem(), nullptr);
    EXPECT_TRUE(top->isCompleted());
    EXPECT_EQ(top->statusText(), "Completed");
}

TEST_F(LoadProgressTest, KindChoosesTheRateOfTheTopOnly)
{
    // Kinds 1 and 7 add no bits, so a kind without a rate of its own leaves the base flags alone.
    const struct
    {
        int kind;
        quint32 rate;
    } cases[] = { { 0, 0x40000 }, { 1, 0 }, { 2, 0x20000 }, { 3, 0x80000 }, { 7, 0 } };
    for (const auto &c : cases) {
        progress.beginStage("stage", c.kind);
        EXPECT_EQ(progress.topItem()->flags(), 0x406800u | c.rate) << c.kind;
        // Ends the stage so that the next round opens a top stage again; a nested one has other
        // flags.
        progress.endStage();
    }
}

TEST_F(LoadProgressTest, QuietStillRecordsMessages)
{
    progress.setQuiet(true);
    progress.beginStage("hidden", 2);
    // A stage begun while quiet is not counted, so it needs no endStage.
    EXPECT_EQ(progress.depth(), 0);
    EXPECT_EQ(log.listView()->childCount(), 0);
    progress.message("imported lib.hvProject");
    EXPECT_EQ(progress.messages(), QStringList({ "imported lib.hvProject" }));
    EXPECT_EQ(log.messageCount(), 1);
    progress.setProgress(1, 2);
    EXPECT_EQ(progress.topItem(), nullptr);
}

// A solution of three files that took 3.456 s to load: the card says how
// fast, as long as the rate rounds to a file a second or more.
TEST_F(LoadProgressTest, ASlowLoadReadsAsARateWhileItRoundsToOneOrMore)
{
    progress.beginStage("Loading solution", 2);
    progress.setProgress(0, 3);
    clock.advance(3456);
    progress.setProgress(3, 3);
    // Fetched while the stage is open. The item belongs to the log and can still be read after the
    // stage has ended.
    BuildLogItem *card = progress.topItem();
    progress.endStage();
    ASSERT_NE(card, nullptr);
    // The duration is cut, not rounded: 3456 ms reads as 3.4s. The rate is rounded: 3 / 3.456 is
    // about 0.87 and reads as 1.
    EXPECT_EQ(card->countsLine(), "3 files in 3.4s");
    EXPECT_EQ(card->detailText(), "1 files/s");
}
