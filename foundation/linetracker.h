// Line numbers recorded at one moment that keep pointing at the same text
// while lines are inserted and deleted above them. The build log records
// every located message through a FileLineTracker and asks it later where
// the line is now, so that jumps and margin tips survive editing.
#pragma once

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

    const Path &file() const { return m_file; }
    bool keepsHistory() const { return m_keepHistory; }
    // The current number of a line recorded as `line`; -1 when its text was
    // deleted, or when it was never tracked and no history can replay it.
    int trackedLine(int line) const;
    int trackedCount() const { return int(m_lines.size()); }

public slots:
    void clear();
    // Starts (or restarts) following the line from its present number.
    void track(int line);
    // delta > 0: that many lines were inserted before `line`; delta < 0:
    // -delta lines were deleted starting at `line`.
    void changed(int line, int delta);

private:
    Path m_file;
    bool m_keepHistory;
    std::vector<std::pair<int, int>> m_history;
    std::map<int, int> m_lines; // recorded number -> current number, -1 deleted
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
    // The file's tracker, or null when none of its lines was tracked.
    LineTracker *tracker(const Path &file) const;
    int fileCount() const { return int(m_trackers.size()); }

public slots:
    void clear();
    void track(const Path &file, int line);
    // Edits of files with no tracked line are ignored.
    void changed(const Path &file, int line, int delta);

private:
    bool m_keepHistory;
    QHash<QString, LineTracker *> m_trackers; // children, by comparison key
};
