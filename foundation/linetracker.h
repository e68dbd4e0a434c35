// Line numbers recorded at one moment that keep pointing at the same text
// while lines are inserted and deleted above them. The build log records
// every located message through a FileLineTracker and asks it later where
// the line is now, so that jumps and margin tips survive editing.
//
// Tracking a line hands out a handle: the index of the line's current number
// in one flat array that all trackers of a FileLineTracker share. Reading a
// line back through its handle touches that one entry, not the file's
// tracker, which matters when a long log walks thousands of files.
#pragma once

#include "foundation/linechange.h"
#include "foundation/path.h"

#include <QHash>
#include <QObject>

#include <map>
#include <memory>
#include <utility>
#include <vector>

// The tracked lines of one file.
class LineTracker : public QObject
{
    Q_OBJECT
public:
    LineTracker(const Path &file, bool keepHistory, QObject *parent = nullptr);
    ~LineTracker() override;
    LineTracker(const LineTracker &) = delete;
    LineTracker &operator=(const LineTracker &) = delete;

    const Path &file() const { return m_file; }
    bool keepsHistory() const { return m_keepHistory; }
    // The current number of a line recorded as `line`; -1 when its text was
    // deleted, or when it was never tracked and no history can replay it.
    int trackedLine(int line) const;
    int trackedCount() const { return int(m_ordered.size() + m_outOfOrder.size()); }
    // The current number of the line behind a handle track() gave out; -1
    // when its text was deleted or the tracker was cleared since.
    int currentLine(int handle) const { return (*m_lines)[size_t(handle)]; }

public slots:
    void clear();
    // Starts (or restarts) following the line from its present number and
    // returns its handle (the same one for the same recorded number).
    int track(int line);
    // delta > 0: that many lines were inserted before `line`; delta < 0:
    // -delta lines were deleted starting at `line`.
    void changed(int line, int delta);
    // Any edit: lines moved, joined, deleted (kept for the edit that undoes
    // it) or put back.
    void edited(const LineChange &change);

private:
    friend class FileLineTracker;
    // A tracker whose current numbers live in a store shared with others.
    LineTracker(const Path &file, bool keepHistory, std::vector<int> *lines, QObject *parent);

    Path m_file;
    bool m_keepHistory;
    std::vector<LineChange> m_history;
    // Handles and their distance from the edit's first line, of the lines
    // an edit took, by the edit's key; the oldest go first past a bound.
    std::map<quint64, std::vector<std::pair<int, int>>> m_kept;
    std::vector<int> m_ownLines;
    // handle -> current number, -1 deleted; m_ownLines or a shared store.
    std::vector<int> *m_lines;
    // Recorded number -> handle. A log records a file's lines mostly in
    // rising order, and one file's lines one after another: those go to the
    // end of a sorted array of numbers, at 4 bytes each rather than a tree
    // node's 64, their handles a run of consecutive ones (a run starts at
    // a position of the array with its first handle); a number below the
    // array's last goes to the tree.
    std::vector<int> m_ordered;
    std::vector<std::pair<int, int>> m_orderedRuns;
    std::map<int, int> m_outOfOrder;
    // The handle of the recorded number at a position of m_ordered.
    int orderedHandle(size_t position) const;
    // The handle of a recorded number, or -1.
    int findHandle(int line) const;
    // Calls f(handle) for every tracked line.
    template<typename F>
    void forEachHandle(F f) const;
};

// One LineTracker per file, found through a hash of the paths' comparison
// keys, so that neither a lookup nor a new file costs more in a long log.
class FileLineTracker : public QObject
{
    Q_OBJECT
public:
    explicit FileLineTracker(bool keepHistory = false, QObject *parent = nullptr);
    ~FileLineTracker() override;

    int trackedLine(const Path &file, int line) const;
    // The current number behind a handle that track() gave out; -1 when
    // deleted, cleared, or not a handle of this tracker.
    int currentLine(int handle) const
    {
        return handle >= 0 && size_t(handle) < m_lines.size() ? m_lines[size_t(handle)] : -1;
    }
    // The file's tracker, or null when none of its lines was tracked.
    LineTracker *tracker(const Path &file) const;
    int fileCount() const { return int(m_trackers.size()); }

public slots:
    void clear();
    // Returns the line's handle.
    int track(const Path &file, int line);
    // Edits of files with no tracked line are ignored.
    void changed(const Path &file, int line, int delta);
    void edited(const Path &file, const LineChange &change);

private:
    bool m_keepHistory;
    QHash<QString, LineTracker *> m_trackers; // children, by comparison key
    std::vector<int> m_lines; // every tracker's current numbers, by handle
};
