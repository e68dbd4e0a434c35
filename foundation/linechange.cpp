/*
 * Describes one edit as a span of old lines, its new length and, where text survives, a target for
 * each old line. map() leaves lines before the span alone, looks up those inside it and shifts
 * those behind it by the difference.
 */
#include "foundation/linechange.h"

#include <algorithm>
#include <limits>

LineChange LineChange::inserted(int line, int count)
{
    LineChange change;
    change.m_first = line;
    change.m_origin = line;
    change.m_newCount = std::max(count, 0);
    return change;
}

LineChange LineChange::removed(int line, int count)
{
    LineChange change;
    change.m_first = line;
    change.m_origin = line;
    // No targets: every line of the span is gone, however many.
    change.m_oldCount = std::max(count, 0);
    return change;
}

LineChange LineChange::shifted(int line, int delta)
{
    if (delta >= 0)
        return inserted(line, delta);
    // Widened first, because the negated smallest int does not fit an int.
    return removed(line, int(std::min<qint64>(-qint64(delta), std::numeric_limits<int>::max())));
}

LineChange LineChange::mapped(int first, QList<int> targets, int newCount)
{
    LineChange change;
    change.m_first = first;
    change.m_origin = first;
    change.m_oldCount = int(targets.size());
    change.m_newCount = std::max(newCount, 0);
    change.m_targets = std::move(targets);
    // Lines at either end that stay where they were are no part of the
    // change, unless another line's text joins them.
    const auto shared = [&change](int line) {
        return std::count(change.m_targets.cbegin(), change.m_targets.cend(), line) > 1;
    };
    while (change.m_oldCount > 0 && change.m_newCount > 0
           && change.m_targets.first() == change.m_first && !shared(change.m_first)) {
        change.m_targets.removeFirst();
        ++change.m_first;
        --change.m_oldCount;
        --change.m_newCount;
    }
    // The same from the end: mapped(10, {12}, 3) becomes two lines inserted before 10.
    while (change.m_oldCount > 0 && change.m_newCount > 0) {
        const int last = change.m_targets.last();
        if (last != change.m_first + change.m_newCount - 1 || shared(last))
            break;
        change.m_targets.removeLast();
        --change.m_oldCount;
        --change.m_newCount;
    }
    return change;
}

int LineChange::map(int line) const
{
    if (line < m_first)
        return line;
    if (qint64(line) >= qint64(m_first) + m_oldCount)
        return int(std::clamp<qint64>(qint64(line) + delta(), 0, std::numeric_limits<int>::max()));
    // removed() stores no targets, so its lines get the default -1.
    return m_targets.value(line - m_first, -1);
}

bool LineChange::joins(int line) const
{
    const int target = map(line);
    // Deleted lines must leave here, as they share -1 and would otherwise count as joined.
    if (target < 0 || line < m_first || qint64(line) >= qint64(m_first) + m_oldCount)
        return false;
    for (int earlier = m_first; earlier < line; ++earlier)
        if (m_targets.value(earlier - m_first, -1) == target)
            return true;
    return false;
}

bool LineChange::isPlainShift(int *line, int *change) const
{
    // The targets are tested too, since a span with no new lines could still name one. The outputs
    // are set only when the answer is true.
    const bool plain = m_oldCount == 0
        || (m_newCount == 0 && std::all_of(m_targets.cbegin(), m_targets.cend(),
                                           [](int target) { return target < 0; }));
    if (plain) {
        if (line)
            *line = m_first;
        if (change)
            *change = delta();
    }
    return plain;
}
