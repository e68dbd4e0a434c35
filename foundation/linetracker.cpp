#include "foundation/linetracker.h"

LineTracker::LineTracker(const Path &file, bool keepHistory, QObject *parent)
    : LineTracker(file, keepHistory, nullptr, parent)
{
}

LineTracker::LineTracker(
    const Path &file, bool keepHistory, std::vector<int> *lines, QObject *parent)
    : QObject(parent)
    , m_file(file)
    , m_keepHistory(keepHistory)
    , m_lines(lines ? lines : &m_ownLines)
{
    setObjectName(QStringLiteral("line-tracker"));
}

LineTracker::~LineTracker() = default;

void LineTracker::clear()
{
    m_history.clear();
    // Handles given out stay readable (as deleted); they are not reused.
    for (const int handle : m_handleList)
        (*m_lines)[size_t(handle)] = -1;
    m_handles.clear();
    m_handleList.clear();
}

int LineTracker::track(int line)
{
    const auto [found, added] = m_handles.try_emplace(line, int(m_lines->size()));
    if (added) {
        m_lines->push_back(line);
        m_handleList.push_back(found->second);
    } else {
        (*m_lines)[size_t(found->second)] = line;
    }
    return found->second;
}

void LineTracker::changed(int line, int delta)
{
    if (delta == 0)
        return;
    if (m_keepHistory)
        m_history.emplace_back(line, delta);
    std::vector<int> &lines = *m_lines;
    for (const int handle : m_handleList) {
        int &current = lines[size_t(handle)];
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
    const auto found = m_handles.find(line);
    if (found != m_handles.end())
        return (*m_lines)[size_t(found->second)];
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
    m_lines = std::vector<int>();
}

int FileLineTracker::track(const Path &file, int line)
{
    LineTracker *found = tracker(file);
    if (!found) {
        found = new LineTracker(file, m_keepHistory, &m_lines, this);
        m_trackers.insert(file.comparisonKey(), found);
    }
    return found->track(line);
}

void FileLineTracker::changed(const Path &file, int line, int delta)
{
    if (LineTracker *found = tracker(file))
        found->changed(line, delta);
}
