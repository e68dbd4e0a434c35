#include "foundation/linechange.h"
#include "foundation/linetracker.h"

#include <gtest/gtest.h>

#include <limits>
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

// What an edit did to each line, as the editor reports moves and joins: a
// line's new number, or -1 when none of its text is left.
namespace {

struct MapCase
{
    const char *name;
    LineChange change;
    std::vector<std::pair<int, int>> lines; // old line -> new line
    bool plain;
};

class LineChangeMaps : public ::testing::TestWithParam<MapCase>
{
};

} // namespace

TEST_P(LineChangeMaps, EachLineGoesWhereItsTextWent)
{
    const MapCase &c = GetParam();
    for (const auto &[from, to] : c.lines)
        EXPECT_EQ(c.change.map(from), to) << "line " << from;
    EXPECT_EQ(c.change.isPlainShift(), c.plain);
}

INSTANTIATE_TEST_SUITE_P(Edits, LineChangeMaps,
    ::testing::Values(
        // Lines 10 and 11 swap (line 10 moved down).
        MapCase { "MoveDown", LineChange::mapped(10, { 11, 10 }, 2),
                  { { 9, 9 }, { 10, 11 }, { 11, 10 }, { 12, 12 } }, false },
        // 13's head and 15's tail joined on 13, 14 deleted.
        MapCase { "Join", LineChange::mapped(13, { 13, -1, 13 }, 1),
                  { { 12, 12 }, { 13, 13 }, { 14, -1 }, { 15, 13 }, { 16, 14 } }, false },
        // Whole lines 10 to 12 deleted, 13 standing where 10 was: the
        // unchanged end is taken off, and what is left is a plain removal.
        MapCase { "WholeLinesDeleted", LineChange::mapped(10, { -1, -1, -1, 10 }, 1),
                  { { 9, 9 }, { 10, -1 }, { 12, -1 }, { 13, 10 }, { 20, 17 } }, true },
        // Return at the start of line 5: the line moves down.
        MapCase { "LineSplitAtItsStart", LineChange::mapped(5, { 6 }, 2),
                  { { 4, 4 }, { 5, 6 }, { 6, 7 } }, true },
        MapCase { "EveryLineFromTenDeleted",
                  LineChange::shifted(10, std::numeric_limits<int>::min()),
                  { { 5, 5 }, { 10, -1 }, { std::numeric_limits<int>::max(), -1 } }, true },
        MapCase { "InsertUpToTheLastNumber",
                  LineChange::shifted(10, std::numeric_limits<int>::max()),
                  { { 40, std::numeric_limits<int>::max() }, { 9, 9 } }, true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LineChange, OnlyTheJoiningLineOfAJoinJoins)
{
    const LineChange join = LineChange::mapped(13, { 13, -1, 13 }, 1);
    EXPECT_FALSE(join.joins(13));
    EXPECT_FALSE(join.joins(14));
    EXPECT_TRUE(join.joins(15));
    EXPECT_FALSE(LineChange::mapped(10, { 11, 10 }, 2).joins(11));
}

// An undo puts the deleted lines back: the lines tracked on them return,
// placed by their distance from the edit's first line.
TEST(LineTracker, UndoOfADeletionBringsItsLinesBack)
{
    FileLineTracker tracker;
    const Path file("/src/a.c");
    const int deleted = tracker.track(file, 11);
    const int joined = tracker.track(file, 12);
    const int after = tracker.track(file, 20);
    LineChange join = LineChange::mapped(10, { 10, -1, 10 }, 1);
    join.setKeys(7, 0);
    tracker.edited(file, join);
    EXPECT_EQ(tracker.currentLine(deleted), -1);
    EXPECT_EQ(tracker.currentLine(joined), 10);
    EXPECT_EQ(tracker.currentLine(after), 18);
    // The undo splits line 10 again where line 10's own text stays.
    LineChange undo = LineChange::mapped(10, { 10 }, 3);
    undo.setKeys(0, 7);
    tracker.edited(file, undo);
    EXPECT_EQ(tracker.currentLine(deleted), 11);
    EXPECT_EQ(tracker.currentLine(joined), 12);
    EXPECT_EQ(tracker.currentLine(after), 20);
}

// Two files' lines tracked in turns, as a log that mixes them records
// them: each file's handles are not one after another, yet every line
// keeps its handle and follows its own file's edits, and the lines of one
// file tracked one after another after that do too.
TEST(LineTracker, LinesOfFilesTrackedInTurnsFollowTheirOwnFilesEdits)
{
    FileLineTracker tracker;
    const Path a("/src/a.c");
    const Path b("/src/b.c");
    std::map<int, int> aHandles, bHandles;
    for (int line = 1; line <= 300; line += 3) {
        aHandles[line] = tracker.track(a, line);
        bHandles[line] = tracker.track(b, line);
        if (line % 2)
            bHandles[line + 1] = tracker.track(b, line + 1);
    }
    for (int line = 400; line < 460; ++line)
        aHandles[line] = tracker.track(a, line);
    for (const auto &[line, handle] : aHandles)
        ASSERT_EQ(tracker.track(a, line), handle) << "a.c line " << line;
    for (const auto &[line, handle] : bHandles)
        ASSERT_EQ(tracker.track(b, line), handle) << "b.c line " << line;
    // Ten lines inserted before line 100 of a.c; line 4 of b.c deleted.
    tracker.changed(a, 100, 10);
    tracker.changed(b, 4, -1);
    for (const auto &[line, handle] : aHandles) {
        const int now = line >= 100 ? line + 10 : line;
        EXPECT_EQ(tracker.currentLine(handle), now) << "a.c line " << line;
        EXPECT_EQ(tracker.trackedLine(a, line), now) << "a.c line " << line;
    }
    for (const auto &[line, handle] : bHandles) {
        const int now = line == 4 ? -1 : line > 4 ? line - 1 : line;
        EXPECT_EQ(tracker.currentLine(handle), now) << "b.c line " << line;
        EXPECT_EQ(tracker.trackedLine(b, line), now) << "b.c line " << line;
    }
    EXPECT_EQ(tracker.tracker(a)->trackedCount(), int(aHandles.size()));
    tracker.tracker(a)->clear();
    EXPECT_EQ(tracker.currentLine(aHandles.at(430)), -1);
    EXPECT_EQ(tracker.currentLine(bHandles.at(298)), 297);
}
