#include "foundation/linetracker.h"

#include <algorithm>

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
    for (const auto &[line, handle] : m_handles)
        (*m_lines)[size_t(handle)] = -1;
    for (const auto &[line, handle] : m_outOfOrder)
        (*m_lines)[size_t(handle)] = -1;
    m_handles = std::vector<std::pair<int, int>>();
    m_outOfOrder.clear();
}

const int *LineTracker::findHandle(int line) const
{
    const auto found = std::lower_bound(m_handles.begin(), m_handles.end(), line,
        [](const std::pair<int, int> &entry, int wanted) { return entry.first < wanted; });
    if (found != m_handles.end() && found->first == line)
        return &found->second;
    const auto other = m_outOfOrder.find(line);
    return other != m_outOfOrder.end() ? &other->second : nullptr;
}

int LineTracker::track(int line)
{
    const bool inOrder = m_handles.empty() || m_handles.back().first < line;
    if (!inOrder) {
        if (const int *handle = findHandle(line)) {
            (*m_lines)[size_t(*handle)] = line;
            return *handle;
        }
    }
    const int handle = int(m_lines->size());
    m_lines->push_back(line);
    if (inOrder)
        m_handles.emplace_back(line, handle);
    else
        m_outOfOrder.emplace(line, handle);
    return handle;
}

void LineTracker::changed(int line, int delta)
{
    if (delta == 0)
        return;
    if (m_keepHistory)
        m_history.emplace_back(line, delta);
    std::vector<int> &lines = *m_lines;
    const auto follow = [&](int handle) {
        int &current = lines[size_t(handle)];
        if (current == -1 || current < line)
            return;
        // Only a deletion can swallow a line; its block is [line, line - delta).
        if (delta < 0 && qint64(current) < qint64(line) - delta)
            current = -1;
        else
            current += delta;
    };
    for (const auto &[recorded, handle] : m_handles)
        follow(handle);
    for (const auto &[recorded, handle] : m_outOfOrder)
        follow(handle);
}

int LineTracker::trackedLine(int line) const
{
    if (const int *handle = findHandle(line))
        return (*m_lines)[size_t(*handle)];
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
