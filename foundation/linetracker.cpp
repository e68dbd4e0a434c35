#include "foundation/linetracker.h"

LineTracker::LineTracker(const Path &file, bool keepHistory, QObject *parent)
    : QObject(parent)
    , m_file(file)
    , m_keepHistory(keepHistory)
{
    setObjectName(QStringLiteral("line-tracker"));
}

LineTracker::~LineTracker() = default;

void LineTracker::clear()
{
    m_history.clear();
    m_lines.clear();
}

void LineTracker::track(int line)
{
    m_lines[line] = line;
}

void LineTracker::changed(int line, int delta)
{
    if (delta == 0)
        return;
    if (m_keepHistory)
        m_history.emplace_back(line, delta);
    for (auto &entry : m_lines) {
        int &current = entry.second;
        if (current == -1 || current < line)
            continue;
        // Only a deletion can swallow a line; its block is [line, line - delta).
        if (delta < 0 && qint64(current) < qint64(line) - delta)
            current = -1;
        else
            current += delta;
    }
}

int LineTracker::trackedLine(int line) const
{
    const auto found = m_lines.find(line);
    if (found != m_lines.end())
        return found->second;
    if (!m_keepHistory)
        return -1;
    int current = line;
    for (const auto &[first, delta] : m_history) {
        if (delta < 0 && first <= current && qint64(current) < qint64(first) - delta)
            return -1;
        if (current >= first)
            current += delta;
        if (current == -1)
            return -1;
    }
    return current;
}

FileLineTracker::FileLineTracker(bool keepHistory, QObject *parent)
    : QObject(parent)
    , m_keepHistory(keepHistory)
{
}

FileLineTracker::~FileLineTracker()
{
    clear();
}

LineTracker *FileLineTracker::tracker(const Path &file) const
{
    return m_trackers.value(file.comparisonKey());
}

int FileLineTracker::trackedLine(const Path &file, int line) const
{
    const LineTracker *found = tracker(file);
    return found ? found->trackedLine(line) : -1;
}

void FileLineTracker::clear()
{
    // Owned as children; deleting them here keeps the index and the object
    // tree in step when clear() is called long before destruction.
    QHash<QString, LineTracker *> trackers;
    trackers.swap(m_trackers);
    qDeleteAll(trackers);
}

void FileLineTracker::track(const Path &file, int line)
{
    LineTracker *found = tracker(file);
    if (!found) {
        found = new LineTracker(file, m_keepHistory, this);
        m_trackers.insert(file.comparisonKey(), found);
    }
    found->track(line);
}

void FileLineTracker::changed(const Path &file, int line, int delta)
{
    if (LineTracker *found = tracker(file))
        found->changed(line, delta);
}
