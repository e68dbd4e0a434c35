#include "editor/codeeditbuffer.h"

#include "editor/spellchecker.h"

#include "editor/codeeditparser.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <vector>

// A block knows its place in the block list and the totals the index holds
// for it, so that a change can be passed on as a difference.
struct CodeEditBuffer::Block
{
    std::vector<CodeEditLine> lines;
    int longest = 0;
    // How many lines have the longest length: shortening one of several
    // leaves the longest as it is.
    int longestCount = 0;
    // The next length below the longest (-1 when no line is shorter) and how
    // many lines have it, while known: when the last longest line shortens or
    // goes, the next longest follows from it, so the block is read again only
    // when that is not known either. Growing a line past the longest tells it.
    int second = -1;
    int secondCount = 0;
    bool secondKnown = true;
    int dirty = 0;
    // No line before this index is dirty, so the search for the first dirty
    // line need not read the clean records ahead of it.
    mutable int firstDirty = 0;
    int index = 0;
    int indexedLines = 0;
    int indexedDirty = 0;

    int size() const { return int(lines.size()); }

    void addLength(int length)
    {
        if (length > longest) {
            if (longestCount > 0) {
                second = longest;
                secondCount = longestCount;
                secondKnown = true;
            } else if (!(secondKnown && second < 0)) {
                // Not an empty block: the longest was lost and not recounted.
                secondKnown = false;
            }
            longest = length;
            longestCount = 1;
        } else if (length == longest) {
            ++longestCount;
        } else if (secondKnown) {
            if (length > second) {
                second = length;
                secondCount = 1;
            } else if (length == second) {
                ++secondCount;
            }
        }
    }
    // Whether the longest length is still known after a line of that length
    // shortened or went; when not, the caller recounts.
    bool dropLength(int length)
    {
        if (length == longest) {
            if (--longestCount > 0)
                return true;
            if (!secondKnown)
                return false;
            longest = std::max(second, 0);
            longestCount = secondCount;
            // An empty block knows it has no shorter line.
            secondKnown = second < 0;
            second = -1;
            secondCount = 0;
            return true;
        }
        if (secondKnown && length == second && --secondCount == 0)
            secondKnown = false;
        return true;
    }

    void recount()
    {
        longest = 0;
        longestCount = 0;
        second = -1;
        secondCount = 0;
        secondKnown = true;
        dirty = 0;
        firstDirty = size();
        for (int i = 0; i < size(); ++i) {
            const CodeEditLine &l = lines[i];
            addLength(int(l.m_text.size()));
            if (l.m_dirty) {
                ++dirty;
                firstDirty = std::min(firstDirty, i);
            }
        }
    }
};

// A million-line file keeps a million of these; the load's memory budget
// counts on this size.
static_assert(sizeof(CodeEditLine) <= 48);

const QString &CodeEditLine::noText()
{
    static const QString none;
    return none;
}

namespace {

using Block = CodeEditBuffer::Block;

constexpr int targetBlockLines = 128;
// Room a block keeps beyond its lines when it is made, so that the first lines
// split in a freshly loaded or split block do not move all of its records to
// a bigger buffer.
constexpr int blockHeadroom = 8;

// The text split into lines: at every LF, one CR ending a piece dropped.
QStringList pieces(const QString &text)
{
    QStringList result = text.split(QLatin1Char('\n'));
    for (QString &piece : result) {
        if (piece.endsWith(QLatin1Char('\r')))
            piece.chop(1);
    }
    return result;
}

QString &sharedColourBuffer()
{
    static QString buffer;
    return buffer;
}

QString &sharedPlainBuffer()
{
    static QString buffer;
    return buffer;
}

} // namespace

CodeEditBuffer::CodeEditBuffer()
{
    rebuildIndex();
}

CodeEditBuffer::~CodeEditBuffer()
{
    clear();
}

void CodeEditBuffer::syncIndex() const
{
    if (m_lastPending) {
        m_lastPending = false;
        updateUp(m_blocks.back());
    }
}

void CodeEditBuffer::updateUp(Block *b) const
{
    m_lineTree.add(b->index, b->size() - b->indexedLines);
    m_dirtyTree.add(b->index, b->dirty - b->indexedDirty);
    b->indexedLines = b->size();
    b->indexedDirty = b->dirty;
    m_blockLines[b->index] = b->lines.data();
    int node = m_leafBase + b->index;
    m_longestTree[node] = b->longest;
    for (node /= 2; node > 0; node /= 2)
        m_longestTree[node] = std::max(m_longestTree[2 * node], m_longestTree[2 * node + 1]);
}

// After blocks came or went: renumbers them and builds the index in O(blocks).
void CodeEditBuffer::rebuildIndex()
{
    m_lastPending = false;
    ++m_generation;
    const int count = int(m_blocks.size());
    m_blockLines.resize(count);
    m_leafBase = 1;
    while (m_leafBase < std::max(count, 1))
        m_leafBase *= 2;
    m_lineTree.reset(m_leafBase);
    m_dirtyTree.reset(m_leafBase);
    m_longestTree.assign(2 * m_leafBase, 0);
    for (int i = 0; i < count; ++i) {
        Block *b = m_blocks[i];
        b->index = i;
        m_blockLines[i] = b->lines.data();
        b->indexedLines = b->size();
        b->indexedDirty = b->dirty;
        m_lineTree.setLeaf(i, b->size());
        m_dirtyTree.setLeaf(i, b->dirty);
        m_longestTree[m_leafBase + i] = b->longest;
    }
    m_lineTree.build();
    m_dirtyTree.build();
    for (int node = m_leafBase - 1; node > 0; --node)
        m_longestTree[node] = std::max(m_longestTree[2 * node], m_longestTree[2 * node + 1]);
}

CodeEditBuffer::Block *CodeEditBuffer::nextBlock(const Block *b) const
{
    return b->index + 1 < int(m_blocks.size()) ? m_blocks[b->index + 1] : nullptr;
}

CodeEditBuffer::Block *CodeEditBuffer::previousBlock(const Block *b) const
{
    return b->index > 0 ? m_blocks[b->index - 1] : nullptr;
}

CodeEditBuffer::Place CodeEditBuffer::locate(int n) const
{
    if (n < 0 || n >= m_lineCount)
        return {};
    if (n == m_lastLine && m_lastGeneration == m_generation)
        return m_lastPlace;
    Place place;
    const Block *last = m_blocks.back();
    if (n >= m_lineCount - last->size()) {
        // Appending and the end of the file reach the last block often.
        const int offset = n - (m_lineCount - last->size());
        place = {m_blocks.back(), offset, m_blockLines.back() + offset};
    } else {
        syncIndex();
        const auto [blockIndex, offset] = m_lineTree.find(n);
        place = {m_blocks[blockIndex], offset, m_blockLines[blockIndex] + offset};
    }
    m_lastLine = n;
    m_lastPlace = place;
    m_lastGeneration = m_generation;
    return place;
}

void CodeEditBuffer::setParser(CodeEditParser *parser)
{
    m_parser = parser;
    for (Block *b : m_blocks) {
        for (CodeEditLine &l : b->lines)
            l.m_dirty = true;
        b->dirty = b->size();
        b->firstDirty = 0;
    }
    rebuildIndex();
    m_needsSweep = true;
}

void CodeEditBuffer::append(const QString &text)
{
    if (m_blocks.empty() || m_blocks.back()->size() >= targetBlockLines - blockHeadroom) {
        syncIndex();
        auto *b = new Block;
        b->lines.reserve(targetBlockLines);
        m_blocks.push_back(b);
        if (int(m_blocks.size()) > m_leafBase) {
            rebuildIndex();
        } else {
            // The index has room for it: its counts start at zero.
            b->index = int(m_blocks.size()) - 1;
            m_blockLines.push_back(nullptr);
        }
    }
    Block *last = m_blocks.back();
    last->lines.emplace_back(text);
    m_blockLines.back() = last->lines.data();
    last->addLength(int(text.size()));
    ++last->dirty;
    last->firstDirty = std::min(last->firstDirty, last->size() - 1);
    m_lastPending = true;
    ++m_lineCount;
    ++m_generation;
}

void CodeEditBuffer::clear()
{
    for (Block *b : m_blocks)
        delete b;
    m_blocks.clear();
    rebuildIndex();
    m_lineCount = 0;
    m_cursor = -1;
    ++m_generation;
}

QString CodeEditBuffer::lineText(int n) const
{
    const CodeEditLine *l = lineAt(n);
    return l ? l->m_text : QString();
}

const CodeEditLine *CodeEditBuffer::lineAt(int n) const
{
    return locate(n).line;
}

CodeEditLine *CodeEditBuffer::getLine(int n)
{
    const Place p = locate(n);
    if (!p.block) {
        m_cursor = 0;
        m_cursorGeneration = 0;
        return nullptr;
    }
    m_cursor = n;
    m_cursorPlace = p;
    m_cursorGeneration = m_generation;
    return p.line;
}

CodeEditLine *CodeEditBuffer::getFirstLine()
{
    return m_lineCount ? getLine(0) : (m_cursor = 0, nullptr);
}

CodeEditLine *CodeEditBuffer::getNextLine()
{
    if (m_cursor < 0 || m_cursor >= m_lineCount)
        return nullptr;
    ++m_cursor;
    if (m_cursor >= m_lineCount)
        return nullptr;
    if (m_cursorGeneration == m_generation) {
        Place &p = m_cursorPlace;
        if (++p.index >= p.block->size()) {
            p.block = nextBlock(p.block);
            p.index = 0;
        }
        p.line = &p.block->lines[p.index];
        return p.line;
    }
    return getLine(m_cursor);
}

void CodeEditBuffer::markDirty(Place place)
{
    CodeEditLine &line = place.block->lines[place.index];
    if (!line.m_dirty) {
        line.m_dirty = true;
        ++place.block->dirty;
        place.block->firstDirty = std::min(place.block->firstDirty, place.index);
    }
}

void CodeEditBuffer::setLineText(Place place, QString text)
{
    CodeEditLine &line = place.block->lines[place.index];
    const int oldLength = int(line.m_text.size());
    line.m_text = std::move(text);
    lineTextChanged(place, oldLength);
}

void CodeEditBuffer::lineTextChanged(Place place, int oldLength)
{
    Block *b = place.block;
    const int newLength = int(b->lines[place.index].m_text.size());
    markDirty(place);
    if (newLength != oldLength) {
        const bool known = b->dropLength(oldLength);
        b->addLength(newLength);
        if (!known && newLength < b->longest)
            b->recount();
    }
    updateUp(b);
}

void CodeEditBuffer::setLine(int n, const QString &text)
{
    m_needsSweep = true;
    if (n == m_lineCount)
        append(QString());
    const Place p = locate(n);
    if (p.block)
        setLineText(p, text);
}

void CodeEditBuffer::insertBlocksAfter(Block *after, std::vector<Block *> &&blocks)
{
    syncIndex();
    m_blocks.insert(m_blocks.begin() + after->index + 1, blocks.begin(), blocks.end());
    rebuildIndex();
}

void CodeEditBuffer::removeBlocks(Block *first, int count)
{
    syncIndex();
    const auto from = m_blocks.begin() + first->index;
    for (auto it = from; it != from + count; ++it)
        delete *it;
    m_blocks.erase(from, from + count);
    rebuildIndex();
}

void CodeEditBuffer::splitOversized(Block *b)
{
    if (b->size() <= maxBlockLines)
        return;
    // Keep the first chunk here and move the rest into new blocks; a short
    // last chunk joins the one before it.
    const int total = b->size();
    std::vector<Block *> added;
    int from = targetBlockLines;
    while (from < total) {
        int to = std::min(from + targetBlockLines, total);
        if (total - to < minBlockLines)
            to = total;
        auto *nb = new Block;
        nb->lines.reserve(to - from + blockHeadroom);
        std::move(b->lines.begin() + from, b->lines.begin() + to, std::back_inserter(nb->lines));
        nb->recount();
        added.push_back(nb);
        from = to;
    }
    std::vector<CodeEditLine> kept;
    kept.reserve(targetBlockLines + blockHeadroom);
    std::move(b->lines.begin(), b->lines.begin() + targetBlockLines, std::back_inserter(kept));
    b->lines.swap(kept);
    b->recount();
    insertBlocksAfter(b, std::move(added));
}

void CodeEditBuffer::normalise(Block *b)
{
    if (b->size() > maxBlockLines) {
        splitOversized(b);
        return;
    }
    if (b->size() >= minBlockLines || m_blocks.size() == 1)
        return;
    // Too small: join the neighbour after it (or the one before, at the end),
    // then split again when the two together are too many.
    Block *keep = nextBlock(b) ? b : previousBlock(b);
    Block *gone = nextBlock(keep);
    std::move(gone->lines.begin(), gone->lines.end(), std::back_inserter(keep->lines));
    gone->lines.clear();
    removeBlocks(gone, 1);
    keep->recount();
    updateUp(keep);
    splitOversized(keep);
}

void CodeEditBuffer::insertLinesAfter(Place place, std::vector<CodeEditLine> &&lines)
{
    Block *b = place.block;
    for (const CodeEditLine &l : lines)
        b->addLength(int(l.m_text.size()));
    b->dirty += int(lines.size());
    b->firstDirty = std::min(b->firstDirty, place.index + 1);
    b->lines.insert(b->lines.begin() + place.index + 1, std::make_move_iterator(lines.begin()),
                    std::make_move_iterator(lines.end()));
    m_lineCount += int(lines.size());
    ++m_generation;
    updateUp(b);
    normalise(b);
}

void CodeEditBuffer::removeLines(int from, int to)
{
    if (from > to)
        return;
    const Place first = locate(from);
    const Place last = locate(to);
    Block *b = first.block;
    bool recount = false;
    if (first.block == last.block) {
        // Totals follow from the removed lines alone, so the rest of the
        // block is not read again.
        const auto begin = b->lines.begin() + first.index;
        const auto end = b->lines.begin() + last.index + 1;
        for (auto it = begin; it != end; ++it) {
            b->dirty -= it->m_dirty ? 1 : 0;
            recount = !b->dropLength(int(it->m_text.size())) || recount;
        }
        b->lines.erase(begin, end);
        b->firstDirty = std::min(b->firstDirty, first.index);
    } else {
        recount = true;
        // Keep the head of the first block and the tail of the last one in the
        // first block; every block from the second to the last goes.
        b->lines.erase(b->lines.begin() + first.index, b->lines.end());
        std::move(last.block->lines.begin() + last.index + 1, last.block->lines.end(),
                  std::back_inserter(b->lines));
        removeBlocks(nextBlock(b), last.block->index - b->index);
    }
    m_lineCount -= to - from + 1;
    ++m_generation;
    if (recount)
        b->recount();
    updateUp(b);
    if (b->lines.empty()) {
        if (m_blocks.size() > 1) {
            Block *neighbour = nextBlock(b) ? nextBlock(b) : previousBlock(b);
            removeBlocks(b, 1);
            normalise(neighbour);
        } else {
            removeBlocks(b, 1);
        }
        return;
    }
    normalise(b);
}

CodeEditBufferPosition CodeEditBuffer::insertText(CodeEditBufferPosition position,
                                                  const QString &text, bool exact)
{
    m_needsSweep = true;
    if (text.isEmpty() || !position.isValid())
        return position;
    const int line = position.line;
    const int column = position.column;
    if (!text.contains(QLatin1Char('\n'))) {
        const QStringView piece = !exact && text.endsWith(QLatin1Char('\r'))
            ? QStringView(text).chopped(1)
            : QStringView(text);
        if (const Place place = locate(line); place.block) {
            // Edited where it lies: a line grown once has room for the next
            // characters typed into it, and the heap sees no new string.
            QString &target = place.block->lines[place.index].m_text;
            const int oldLength = int(target.size());
            target.insert(std::min(column, oldLength), piece);
            lineTextChanged(place, oldLength);
            return {line, column + int(piece.size())};
        }
        const QString old = lineText(line);
        QString joined;
        joined.reserve(old.size() + piece.size());
        joined.append(QStringView(old).left(column)).append(piece).append(QStringView(old).mid(column));
        setLine(line, joined);
        return {line, column + int(piece.size())};
    }
    QStringList parts = exact ? text.split(QLatin1Char('\n')) : pieces(text);
    const CodeEditBufferPosition end(line + int(parts.size()) - 1, int(parts.last().size()));
    if (line >= m_lineCount) {
        for (const QString &piece : std::as_const(parts))
            append(piece);
        return end;
    }
    // The line keeps its string for the head (a split line joined again
    // fits where it was); only the new lines get strings of their own.
    const Place place = locate(line);
    QString &target = place.block->lines[place.index].m_text;
    const int oldLength = int(target.size());
    const int cut = std::min(column, oldLength);
    std::vector<CodeEditLine> added;
    added.reserve(parts.size() - 1);
    for (qsizetype i = 1; i + 1 < parts.size(); ++i)
        added.emplace_back(std::move(parts[i]));
    QString last;
    last.reserve(parts.last().size() + oldLength - cut);
    last.append(parts.last()).append(QStringView(target).sliced(cut));
    added.emplace_back(std::move(last));
    // Lines split at column 0 move whole: the line's marks go with its text.
    if (column == 0) {
        CodeEditLine &line = place.block->lines[place.index];
        added.back().setFlags(line.flags());
        line.setFlags(0);
    }
    target.truncate(cut);
    target.append(parts.first());
    lineTextChanged(place, oldLength);
    insertLinesAfter(place, std::move(added));
    return end;
}

void CodeEditBuffer::deleteText(CodeEditBufferPosition start, CodeEditBufferPosition end)
{
    m_needsSweep = true;
    if (!start.isValid() || !end.isValid() || end < start || start.line >= m_lineCount)
        return;
    if (start.line == end.line) {
        // In place: the line's own string shrinks without a new one.
        const Place place = locate(start.line);
        QString &target = place.block->lines[place.index].m_text;
        const int oldLength = int(target.size());
        if (start.column < oldLength) {
            target.remove(start.column, end.column - start.column);
            lineTextChanged(place, oldLength);
        }
        return;
    }
    // Joined in the first line's own string, which has room for it when the
    // lines were split from one before.
    const QString tail = lineText(end.line);
    const Place place = locate(start.line);
    QString &target = place.block->lines[place.index].m_text;
    const int oldLength = int(target.size());
    target.truncate(std::min(start.column, oldLength));
    if (end.column < tail.size())
        target.append(QStringView(tail).sliced(end.column));
    // From column 0 the first line goes whole, marks and all, and the last
    // line's rest takes its place with its own marks.
    if (start.column == 0 && end.line < m_lineCount)
        place.block->lines[place.index].setFlags(lineAt(end.line)->flags());
    lineTextChanged(place, oldLength);
    removeLines(start.line + 1, std::min(end.line, m_lineCount - 1));
}

QString CodeEditBuffer::text(CodeEditBufferPosition start, CodeEditBufferPosition end) const
{
    if (!start.isValid() || !end.isValid() || end <= start)
        return QString();
    Place p = locate(start.line);
    if (!p.block)
        return QString();
    const QString &first = p.block->lines[p.index].m_text;
    if (start.line == end.line)
        return first.mid(start.column, end.column - start.column);
    QString result = first.mid(start.column);
    for (int line = start.line + 1; line <= end.line; ++line) {
        if (++p.index >= p.block->size()) {
            p.block = nextBlock(p.block);
            p.index = 0;
            if (!p.block)
                break;
        }
        const QString &t = p.block->lines[p.index].m_text;
        result += QLatin1Char('\n');
        result += line == end.line ? t.left(end.column) : t;
    }
    return result;
}

int CodeEditBuffer::longestLineLength() const
{
    syncIndex();
    return m_longestTree[1];
}

int CodeEditBuffer::firstDirtyLine() const
{
    syncIndex();
    if (m_blocks.empty() || m_dirtyTree.total() == 0)
        return -1;
    // The first block whose dirty count is above 0 follows the longest run of
    // blocks with none.
    const int blockIndex = m_dirtyTree.find(0).first;
    const Block *b = m_blocks[blockIndex];
    const int base = m_lineTree.prefix(blockIndex);
    for (int i = b->firstDirty; i < b->size(); ++i) {
        if (b->lines[i].m_dirty) {
            b->firstDirty = i;
            return base + i;
        }
    }
    return -1;
}

void CodeEditBuffer::parseLine(const QString &text, int &delta)
{
    QString &out = sharedColourBuffer();
    out.resize(0);
    delta = 0;
    m_parser->colourLine(text, out, delta);
}

void CodeEditBuffer::sweep()
{
    sweepUpTo(INT_MAX);
}

void CodeEditBuffer::sweepUpTo(int limit)
{
    // Dirty lines are exactly the ones waiting, whether or not a change set
    // the flag (appending does not).
    if (!m_parser)
        return;
    // Parsers check no spelling while they only track states.
    const SpellChecker::Hold noSpelling;
    for (int first = firstDirtyLine(); first >= 0 && first <= limit; first = firstDirtyLine())
        sweepFrom(first, limit);
    m_needsSweep = firstDirtyLine() >= 0;
}

// Parses from a dirty line until a line's stored entering state agrees with
// the state the line above ended in. The walk never goes past limit: the line
// where it stops is marked dirty, so the next sweep starts there again.
void CodeEditBuffer::sweepFrom(int first, int limit)
{
    int state = 0;
    QString stateText;
    int depth = 0;
    if (first > 0) {
        // The state entering the line is where the line above ends.
        const Place above = locate(first - 1);
        const CodeEditLine &prev = above.block->lines[above.index];
        m_parser->state = prev.m_state;
        m_parser->stateText = prev.stateText();
        int delta = 0;
        parseLine(prev.m_text, delta);
        state = m_parser->state;
        stateText = m_parser->stateText;
        depth = std::max(prev.m_depth + delta, 0);
    }
    Place p = locate(first);
    Block *touched = nullptr;
    for (int n = first; p.block; ++n) {
        CodeEditLine &line = p.block->lines[p.index];
        if (n > first && !line.m_dirty && line.m_state == state && line.stateText() == stateText)
            break;
        if (n > limit) {
            markDirty(p);
            updateUp(p.block);
            break;
        }
        if (touched != p.block) {
            if (touched)
                updateUp(touched);
            touched = p.block;
        }
        if (line.m_dirty) {
            line.m_dirty = false;
            if (--p.block->dirty == 0)
                p.block->firstDirty = p.block->size();
        }
        line.m_state = state;
        line.setStateText(stateText);
        line.m_depth = depth;
        m_parser->state = state;
        m_parser->stateText = stateText;
        int delta = 0;
        parseLine(line.m_text, delta);
        state = m_parser->state;
        stateText = m_parser->stateText;
        depth = std::max(depth + delta, 0);
        const int marker = delta < 0 ? CodeEditLine::BlockCloses
            : delta > 0              ? CodeEditLine::BlockOpens
            : depth > 0              ? CodeEditLine::InsideBlock
                                     : 0;
        line.m_flags = (line.m_flags & ~CodeEditLine::BlockMarkerMask) | marker;
        if (++p.index >= p.block->size()) {
            p.block = nextBlock(p.block);
            p.index = 0;
        }
    }
    if (touched)
        updateUp(touched);
}

QString CodeEditBuffer::expandTabs(const QString &text, int tabSize, bool showWhitespace)
{
    if (!showWhitespace && !text.contains(QLatin1Char('\t')))
        return text;
    tabSize = std::max(tabSize, 1);
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (c == QLatin1Char('\t')) {
            out += showWhitespace ? QChar(0x00BB) : QChar(QLatin1Char(' '));
            while (out.size() % tabSize)
                out += QLatin1Char(' ');
        } else if (c == QLatin1Char(' ') && showWhitespace) {
            out += QChar(0x00B7);
        } else {
            out += c;
        }
    }
    return out;
}

const QString &CodeEditBuffer::colourBuffer()
{
    return sharedColourBuffer();
}

const QString *CodeEditBuffer::colouredLine(int n, int tabSize, bool showWhitespace)
{
    if (n < 0 || n >= m_lineCount)
        return nullptr;
    if (!m_parser) {
        QString &plain = sharedPlainBuffer();
        plain = expandTabs(lineText(n), tabSize, showWhitespace);
        return &plain;
    }
    sweepUpTo(n);
    const CodeEditLine *line = lineAt(n);
    m_parser->state = line->m_state;
    m_parser->stateText = line->stateText();
    int delta = 0;
    parseLine(expandTabs(line->m_text, tabSize, showWhitespace), delta);
    return &sharedColourBuffer();
}
