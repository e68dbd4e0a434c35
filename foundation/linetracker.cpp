/*
 * Follows lines through edits by handles. A handle is an index into a vector of current lines,
 * which the trackers of a FileLineTracker share, so handles are unique across its files. A
 * LineTracker finds handles by the line number given to track(), not by the current one. Lines
 * tracked in rising order sit in m_ordered with their handles packed as runs, others in
 * m_outOfOrder; edited() then moves the current lines and leaves these keys alone.
 */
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

template<typename F>
void LineTracker::forEachHandle(F f) const
{
    for (size_t run = 0; run < m_orderedRuns.size(); ++run) {
        const auto [position, first] = m_orderedRuns[run];
        const size_t end = run + 1 < m_orderedRuns.size() ? size_t(m_orderedRuns[run + 1].first)
                                                           : m_ordered.size();
        for (size_t at = size_t(position); at < end; ++at)
            f(first + int(at - size_t(position)));
    }
    for (const auto &[line, handle] : m_outOfOrder)
        f(handle);
}

void LineTracker::clear()
{
    m_history.clear();
    m_kept.clear();
    // Handles given out stay readable (as deleted); they are not reused.
    forEachHandle([this](int handle) { (*m_lines)[size_t(handle)] = -1; });
    m_ordered = std::vector<int>();
    m_orderedRuns = std::vector<std::pair<int, int>>();
    m_outOfOrder.clear();
}

// The position must lie inside m_ordered. A run starting at 0 exists as soon as a line is there,
// so stepping back by one finds a run.
int LineTracker::orderedHandle(size_t position) const
{
    // The last run that starts at the position or before it.
    const auto run = std::upper_bound(m_orderedRuns.begin(), m_orderedRuns.end(), position,
                         [](size_t wanted, const std::pair<int, int> &r) {
                             return wanted < size_t(r.first);
                         })
        - 1;
    return run->second + int(position - size_t(run->first));
}

// The binary search relies on track() appending only lines greater than the last.
int LineTracker::findHandle(int line) const
{
    const auto found = std::lower_bound(m_ordered.begin(), m_ordered.end(), line);
    if (found != m_ordered.end() && *found == line)
        return orderedHandle(size_t(found - m_ordered.begin()));
    const auto other = m_outOfOrder.find(line);
    return other != m_outOfOrder.end() ? other->second : -1;
}

int LineTracker::track(int line)
{
    // A line beyond the last ordered one needs no search: those in m_outOfOrder were smaller than
    // the last when they were added.
    const bool inOrder = m_ordered.empty() || m_ordered.back() < line;
    if (!inOrder) {
        // A line number tracked before keeps its handle, whose current line is set back to that
        // number.
        if (const int handle = findHandle(line); handle >= 0) {
            (*m_lines)[size_t(handle)] = line;
            return handle;
        }
    }
    const int handle = int(m_lines->size());
    m_lines->push_back(line);
    if (inOrder) {
        // The run of handles goes on when this one follows the last line's.
        if (m_ordered.empty()
            || m_orderedRuns.back().second
                    + int(m_ordered.size() - size_t(m_orderedRuns.back().first))
                != handle)
            m_orderedRuns.emplace_back(int(m_ordered.size()), handle);
        m_ordered.push_back(line);
    } else {
        m_outOfOrder.emplace(line, handle);
    }
    return handle;
}

void LineTracker::changed(int line, int delta)
{
    edited(LineChange::shifted(line, delta));
}

namespace {

// Edits whose kept lines are still worth keeping for an undo.
constexpr size_t keptEdits = 256;

} // namespace

void LineTracker::edited(const LineChange &change)
{
    // An edit that changes no line count may still bring kept lines back, so it goes on when it
    // has a restore key.
    if (change.isNull() && !change.restoreKey())
        return;
    if (m_keepHistory)
        m_history.push_back(change);
    std::vector<std::pair<int, int>> restored;
    if (change.restoreKey()) {
        // Taken out of m_kept, so a key restores once.
        if (const auto found = m_kept.find(change.restoreKey()); found != m_kept.end()) {
            restored = std::move(found->second);
            m_kept.erase(found);
        }
    }
    std::vector<std::pair<int, int>> kept;
    const qint64 spanEnd = qint64(change.first()) + change.oldCount();
    std::vector<int> &lines = *m_lines;
    const auto follow = [&](int handle) {
        int &current = lines[size_t(handle)];
        if (current == -1 || current < change.first())
            return;
        if (change.removalKey() && current < spanEnd)
            kept.emplace_back(handle, current - change.origin());
        current = change.map(current);
    };
    forEachHandle(follow);
    // Must follow the pass over the handles, which would otherwise shift the restored lines a
    // second time.
    for (const auto &[handle, offset] : restored)
        lines[size_t(handle)] = change.origin() + offset;
    if (!kept.empty()) {
        // Once over the limit, the first entry of m_kept is dropped; a later restore under its key
        // changes nothing.
        m_kept[change.removalKey()] = std::move(kept);
        if (m_kept.size() > keptEdits)
            m_kept.erase(m_kept.begin());
    }
}

int LineTracker::trackedLine(int line) const
{
    if (const int handle = findHandle(line); handle >= 0)
        return (*m_lines)[size_t(handle)];
    if (!m_keepHistory)
        return -1;
    // A line without a handle is replayed through the recorded edits, so it is read as numbered
    // before the first of them. Kept lines play no part here: once deleted, it stays -1 even after
    // an undo.
    int current = line;
    for (const LineChange &change : m_history) {
        current = change.map(current);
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

// Deletes the trackers while m_lines, which they point to, still exists; the QObject base would
// delete them only after the members are gone.
FileLineTracker::~FileLineTracker()
{
    clear();
}

LineTracker *FileLineTracker::tracker(const Path &file) const
{
    return m_trackers.value(file.comparisonKey());
}

// A file without a tracker gives -1, even when history is kept.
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
    // Handle numbers start again from 0, so handles given out earlier must not be used after this.
    m_lines = std::vector<int>();
}

int FileLineTracker::track(const Path &file, int line)
{
    LineTracker *found = tracker(file);
    if (!found) {
        // The tracker gets the shared vector, so a handle from any file indexes the same m_lines.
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

// Edits to a file before its first track() are not recorded, so its history begins there.
void FileLineTracker::edited(const Path &file, const LineChange &change)
{
    if (LineTracker *found = tracker(file))
        found->edited(change);
}
