#include "foundation/linetracker.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct EditCase
{
    const char *name;
    int tracked;
    int line;
    int delta;
    int expected;
};

class LineTrackerEdits : public ::testing::TestWithParam<EditCase>
{
};

} // namespace

TEST_P(LineTrackerEdits, TrackedLineFollowsOneEdit)
{
    const EditCase &c = GetParam();
    FileLineTracker tracker;
    tracker.track(Path("/src/main.c"), c.tracked);
    tracker.changed(Path("/src/main.c"), c.line, c.delta);
    EXPECT_EQ(tracker.trackedLine(Path("/src/main.c"), c.tracked), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Edits, LineTrackerEdits,
    ::testing::Values(EditCase { "InsertAtTheLine", 10, 10, 3, 13 },
        EditCase { "InsertBelow", 10, 11, 3, 10 },
        EditCase { "DeleteBlockHoldingTheLine", 10, 9, -2, -1 },
        EditCase { "DeleteBelow", 10, 11, -2, 10 },
        EditCase { "DeleteAbove", 10, 5, -2, 8 },
        EditCase { "DeleteStartingAtTheLine", 10, 10, -1, -1 },
        EditCase { "NoChange", 10, 1, 0, 10 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LineTracker, DeletedLineStaysDeletedAndOtherFilesAreIgnored)
{
    FileLineTracker tracker;
    const Path file("/src/a.c");
    tracker.track(file, 10);
    tracker.changed(file, 10, -1);
    tracker.changed(file, 1, 5);
    EXPECT_EQ(tracker.trackedLine(file, 10), -1);

    tracker.changed(Path("/src/other.c"), 1, 5);
    EXPECT_EQ(tracker.fileCount(), 1);
    EXPECT_EQ(tracker.trackedLine(Path("/src/other.c"), 1), -1);
    // Tracking again restarts from the recorded number.
    tracker.track(file, 10);
    EXPECT_EQ(tracker.trackedLine(file, 10), 10);
}

TEST(LineTracker, UntrackedLinesNeedHistory)
{
    FileLineTracker plain;
    plain.track(Path("/a.c"), 1);
    plain.changed(Path("/a.c"), 3, 2);
    EXPECT_EQ(plain.trackedLine(Path("/a.c"), 7), -1);

    FileLineTracker withHistory(true);
    withHistory.track(Path("/a.c"), 1);
    withHistory.changed(Path("/a.c"), 3, 2);
    withHistory.changed(Path("/a.c"), 20, -4);
    EXPECT_EQ(withHistory.trackedLine(Path("/a.c"), 7), 9);
    EXPECT_EQ(withHistory.trackedLine(Path("/a.c"), 20), -1);
}

TEST(LineTracker, OneOwnedTrackerPerFile)
{
    FileLineTracker tracker;
    const char *files[] = { "/z.c", "/a.c", "/m.c", "/b.c" };
    for (const char *f : files)
        tracker.track(Path(f), 4);
    EXPECT_EQ(tracker.fileCount(), 4);
    for (const char *f : files) {
        ASSERT_NE(tracker.tracker(Path(f)), nullptr) << f;
        EXPECT_EQ(tracker.tracker(Path(f))->parent(), &tracker);
        EXPECT_EQ(tracker.tracker(Path(f))->objectName(), "line-tracker");
    }
    // Letter case names another file on this platform.
    EXPECT_EQ(tracker.tracker(Path("/A.c")), nullptr);
    tracker.clear();
    EXPECT_EQ(tracker.fileCount(), 0);
    EXPECT_TRUE(tracker.children().isEmpty());
}

TEST(LineTracker, HandlesReadTheCurrentLineAcrossFiles)
{
    FileLineTracker tracker;
    const int first = tracker.track(Path("/a.c"), 10);
    const int second = tracker.track(Path("/b.c"), 10);
    EXPECT_NE(first, second);
    EXPECT_EQ(tracker.track(Path("/a.c"), 10), first);
    tracker.changed(Path("/a.c"), 2, 3);
    EXPECT_EQ(tracker.currentLine(first), 13);
    EXPECT_EQ(tracker.currentLine(second), 10);
    EXPECT_EQ(tracker.trackedLine(Path("/a.c"), 10), 13);
    // Tracking again restarts from the present number.
    EXPECT_EQ(tracker.track(Path("/a.c"), 10), first);
    EXPECT_EQ(tracker.currentLine(first), 10);
    tracker.tracker(Path("/b.c"))->clear();
    EXPECT_EQ(tracker.currentLine(second), -1);
    EXPECT_EQ(tracker.currentLine(-1), -1);
    EXPECT_EQ(tracker.currentLine(99), -1);
    tracker.clear();
    EXPECT_EQ(tracker.currentLine(first), -1);
}

TEST(LineTracker, StandaloneTrackerHandles)
{
    LineTracker tracker(Path("/a.c"), false);
    const int handle = tracker.track(7);
    tracker.changed(7, -1);
    EXPECT_EQ(tracker.currentLine(handle), -1);
    EXPECT_EQ(tracker.trackedLine(7), -1);
    EXPECT_EQ(tracker.trackedCount(), 1);
}

// A log records lines in rising order and, now and then, below one it has
// (a build's diagnostics out of order, the same line named twice): every
// line keeps one handle and every one follows the edits.
TEST(LineTracker, LinesTrackedInAnyOrderKeepOneHandleEachAndFollowEdits)
{
    LineTracker tracker(Path("/a.c"), false);
    const int lines[] = { 5, 9, 40, 7, 2, 40, 9, 100, 3, 5 };
    std::map<int, int> handles;
    for (const int line : lines) {
        const int handle = tracker.track(line);
        const auto [known, added] = handles.try_emplace(line, handle);
        EXPECT_EQ(known->second, handle) << "line " << line;
    }
    EXPECT_EQ(tracker.trackedCount(), int(handles.size()));
    // Three lines inserted before line 8, then line 40 deleted.
    tracker.changed(8, 3);
    tracker.changed(43, -1);
    const std::map<int, int> expected { { 2, 2 }, { 3, 3 }, { 5, 5 }, { 7, 7 }, { 9, 12 },
        { 40, -1 }, { 100, 102 } };
    for (const auto &[line, now] : expected) {
        EXPECT_EQ(tracker.trackedLine(line), now) << "line " << line;
        EXPECT_EQ(tracker.currentLine(handles.at(line)), now) << "line " << line;
    }
    EXPECT_EQ(tracker.trackedLine(8), -1);
    tracker.clear();
    EXPECT_EQ(tracker.trackedCount(), 0);
    EXPECT_EQ(tracker.currentLine(handles.at(7)), -1);
    EXPECT_EQ(tracker.currentLine(handles.at(100)), -1);
}
