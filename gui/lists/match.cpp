/*
 * Orders chooser entries and paints them as list rows. Sorting works on prepared keys and moves
 * the entries only at the end. Painting walks the matched ranges from left to right, keeping a
 * pixel position and a character cursor. The text offset of 24 pixels is used by both width() and
 * paint(), so the two must change together.
 */
#include "gui/lists/match.h"

#include "gui/zorvanlineargradient.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace {
constexpr ZorvanLinearGradient::Fill SelectedRowFill = 40;
} // namespace

MatchIterator::~MatchIterator() = default;

void sortMatches(QList<Match> &matches)
{
    // Each text is lowered once, not once per comparison: a folder of many
    // thousand entries would otherwise spend most of its listing here.
    struct Key
    {
        int priority;
        QString lower;
        // Position in the unsorted list; it holds because that list is not touched until the sort
        // is done.
        qsizetype index;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(matches.size()));
    for (qsizetype i = 0; i < matches.size(); ++i)
        keys.push_back({ matches[i].priority, matches[i].text.toLower(), i });
    // Texts equal but for case keep one order whatever order they came in
    // (a folder is read in no particular order).
    std::stable_sort(keys.begin(), keys.end(), [&matches](const Key &a, const Key &b) {
        if (a.priority != b.priority)
            return a.priority < b.priority;
        if (a.lower != b.lower)
            return a.lower < b.lower;
        return matches[a.index].text < matches[b.index].text;
    });
    QList<Match> sorted;
    sorted.reserve(matches.size());
    // Each index occurs once among the keys, so no entry is moved from twice.
    for (const Key &key : keys)
        sorted.push_back(std::move(matches[key.index]));
    matches = std::move(sorted);
}

// Ranges with the same start end up in no particular order.
void sortRanges(QList<QPair<int, int>> &ranges)
{
    std::sort(ranges.begin(), ranges.end(),
              [](const QPair<int, int> &a, const QPair<int, int> &b) { return a.first < b.first; });
}

MatchListBoxItem::MatchListBoxItem(const Match &match)
    : m_match(match)
{
    setText(match.text);
}

int MatchListBoxItem::height(const Q3ListBox *listBox) const
{
    const int line = listBox->fontMetrics().lineSpacing();
    // A line of 16 pixels beside a pixmap of 20 gives a row of 22, one pixel spare above and
    // below.
    return std::max(line, int(m_match.pixmap.height())) + 2;
}

int MatchListBoxItem::width(const Q3ListBox *listBox) const
{
    return listBox->fontMetrics().horizontalAdvance(m_match.text) + 24;
}

void MatchListBoxItem::paint(QPainter *painter)
{
    const Q3ListBox *box = listBox();
    const int rowHeight = height(box);
    const QRect row(0, 0, box->visibleWidth(), rowHeight);
    if (isSelected()) {
        painter->setRenderHint(QPainter::Antialiasing);
        const ZorvanLinearGradient fill(SelectedRowFill);
        fill.paintRoundedRect(painter, QRectF(row), true, 4);
        // The box's highlighted-text pen is meant for its own highlight
        // colour, not for this fill.
        painter->setPen(fill.m_textColor.isValid() ? fill.m_textColor
                                                   : box->palette().color(QPalette::Text));
    } else {
        painter->fillRect(row, box->viewport()->palette().brush(box->viewport()->backgroundRole()));
    }
    // The text starts at 24 with or without a pixmap, so the texts of all rows line up.
    if (!m_match.pixmap.isNull())
        painter->drawPixmap(4, (rowHeight - m_match.pixmap.height()) / 2, m_match.pixmap);

    // The text in pieces: normal up to each range, the range in red.
    const QPen normal = painter->pen();
    const QFontMetrics metrics(painter->font());
    // Sorted in a copy, which leaves the stored match as it was; the walk below needs ascending
    // starts.
    QList<QPair<int, int>> ranges = m_match.ranges;
    if (ranges.size() > 1)
        sortRanges(ranges);
    const QString &text = m_match.text;
    int x = 24;
    int cursor = 0;
    // Clamping keeps a range that runs past the text within it. An empty piece returns early and
    // moves neither x nor the cursor.
    const auto drawPiece = [&](int from, int to, const QPen &pen) {
        from = std::clamp(from, 0, int(text.size()));
        to = std::clamp(to, from, int(text.size()));
        if (to <= from)
            return;
        const QString piece = text.mid(from, to - from);
        painter->setPen(pen);
        painter->drawText(QRect(x, 0, row.width() - x, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                          piece);
        x += metrics.horizontalAdvance(piece);
        cursor = to;
    };
    // For "readFile" with the range (4, 2) this draws "read" normally and "Fi" in red, and the
    // call after the loop adds "le". Overlapping ranges are not drawn twice: after (1, 4) the
    // cursor is 5, so (3, 4) only adds characters 5 and 6.
    for (const auto &range : ranges) {
        drawPiece(cursor, range.first, normal);
        drawPiece(std::max(cursor, range.first), range.first + range.second, QPen(Qt::red));
    }
    drawPiece(cursor, int(text.size()), normal);
    // A range ending at the end of the text leaves the red pen set, because the empty last piece
    // returns before changing it.
    painter->setPen(normal);

    if (!m_match.note.isEmpty()) {
        QFont noteFont = painter->font();
        // Ten points become nine; the floor of one is there because Qt refuses a point size of
        // zero.
        noteFont.setPointSize(std::max(1, int(noteFont.pointSizeF() * 0.9)));
        const ZorvanLinearGradient badge
                = selectionGradient(box->hasFocus(), isSelected(), isCurrent());
        badge.paintText(painter, m_match.note, noteFont, row.adjusted(0, 0, -5, 0),
                        Qt::AlignRight | Qt::AlignVCenter, 5, 0, 7, -1.0, 0);
    }
}
