// What one edit did to the lines of a file, for everything that marks a line
// (breakpoints, bookmarks, watches, the build log's messages): a mark stays
// with its line's text wherever the edit put that text, and goes only when
// none of the text is left. A plain insert or delete only shifts lines; a
// move, or a join of two lines that keep text, needs the map.
#pragma once

#include <QList>
#include <QMetaType>
#include <QtGlobal>

class LineChange
{
public:
    LineChange() = default;
    // count lines inserted before line (from 1).
    static LineChange inserted(int line, int count);
    // count lines from line (from 1) deleted with their marks.
    static LineChange removed(int line, int count);
    // The span of lines from first was replaced by newCount lines; targets
    // gives, for each old line of the span, the line (from 1) where its text
    // now is, or -1 when none of it is left. Lines after the span shift.
    // The plain form: delta > 0 lines inserted before line, delta < 0 lines
    // deleted from line on (as many as an int numbers).
    static LineChange shifted(int line, int delta);
    static LineChange mapped(int first, QList<int> targets, int newCount);

    bool isNull() const { return m_oldCount == 0 && m_newCount == 0; }
    int first() const { return m_first; }
    // The line the edit started on (the first of its span before the lines
    // it left in place were taken off): an edit and the one that undoes it
    // share it, so kept marks are placed by their distance from it.
    int origin() const { return m_origin; }
    int oldCount() const { return m_oldCount; }
    int newCount() const { return m_newCount; }
    int delta() const { return m_newCount - m_oldCount; }
    // Where the text of old line (from 1) is now; -1 when it is gone.
    int map(int line) const;
    // Whether old line's text now shares its line with an earlier old line's
    // text (a join): one-per-line marks (a breakpoint, a bookmark) give way
    // to the mark already there.
    bool joins(int line) const;
    // Whether the edit only inserted or deleted whole lines, and as what
    // (line, delta) that reads in the plain form of the signals.
    bool isPlainShift(int *line = nullptr, int *delta = nullptr) const;

    // Marks of the lines in the span are kept under removalKey (0: not
    // kept), so that the edit that undoes this one can put them back; the
    // lines of an edit with a restoreKey are those lines, back where they
    // were, and the marks kept under that key return to them.
    quint64 removalKey() const { return m_removalKey; }
    quint64 restoreKey() const { return m_restoreKey; }
    void setKeys(quint64 removal, quint64 restore)
    {
        m_removalKey = removal;
        m_restoreKey = restore;
    }

    bool operator==(const LineChange &other) const = default;

private:
    int m_first = 1;
    int m_origin = 1;
    int m_oldCount = 0;
    int m_newCount = 0;
    // One per old line of the span: the new line, or -1; empty when the
    // whole span was deleted.
    QList<int> m_targets;
    quint64 m_removalKey = 0;
    quint64 m_restoreKey = 0;
};

Q_DECLARE_METATYPE(LineChange)
