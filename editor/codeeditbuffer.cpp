#include "editor/codeeditbuffer.h"

#include "editor/codeeditparser.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <vector>

// A block is at the same time a node of a treap ordered by position (the
// index) and a member of a doubly linked list (the walk). Each node keeps the
// totals of its subtree: blocks, lines, longest line and dirty lines.
struct CodeEditBuffer::Block
{
    std::vector<CodeEditLine> lines;
    int longest = 0;
    int dirty = 0;

    Block *prev = nullptr;
    Block *next = nullptr;

    Block *left = nullptr;
    Block *right = nullptr;
    Block *parent = nullptr;
    std::uint32_t priority = 0;
    int subBlocks = 1;
    int subLines = 0;
    int subLongest = 0;
    int subDirty = 0;

    int size() const { return int(lines.size()); }

    void recount()
    {
        longest = 0;
        dirty = 0;
        for (const CodeEditLine &l : lines) {
            longest = std::max(longest, int(l.m_text.size()));
            dirty += l.m_dirty ? 1 : 0;
        }
    }
};

namespace {

using Block = CodeEditBuffer::Block;

constexpr int targetBlockLines = 128;

int blocksOf(const Block *b) { return b ? b->subBlocks : 0; }
int linesOf(const Block *b) { return b ? b->subLines : 0; }

void pull(Block *b)
{
    b->subBlocks = 1 + blocksOf(b->left) + blocksOf(b->right);
    b->subLines = b->size() + linesOf(b->left) + linesOf(b->right);
    b->subLongest = b->longest;
    b->subDirty = b->dirty;
    for (Block *c : {b->left, b->right}) {
        if (!c)
            continue;
        c->parent = b;
        b->subLongest = std::max(b->subLongest, c->subLongest);
        b->subDirty += c->subDirty;
    }
}

// The first k blocks go to a, the rest to b.
void split(Block *t, int k, Block *&a, Block *&b)
{
    if (!t) {
        a = b = nullptr;
        return;
    }
    if (k <= blocksOf(t->left)) {
        split(t->left, k, a, t->left);
        b = t;
    } else {
        split(t->right, k - blocksOf(t->left) - 1, t->right, b);
        a = t;
    }
    pull(t);
}

Block *merge(Block *a, Block *b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    if (a->priority > b->priority) {
        a->right = merge(a->right, b);
        pull(a);
        return a;
    }
    b->left = merge(a, b->left);
    pull(b);
    return b;
}

Block *detachedRoot(Block *b)
{
    if (b)
        b->parent = nullptr;
    return b;
}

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

CodeEditBuffer::CodeEditBuffer() = default;

CodeEditBuffer::~CodeEditBuffer()
{
    clear();
}

CodeEditBuffer::Block *CodeEditBuffer::root() const
{
    if (m_lastPending) {
        m_lastPending = false;
        updateUp(m_last);
    }
    return m_root;
}

void CodeEditBuffer::updateUp(Block *b) const
{
    for (; b; b = b->parent)
        pull(b);
}

CodeEditBuffer::Place CodeEditBuffer::locate(int n) const
{
    if (n < 0 || n >= m_lineCount)
        return {};
    // Walks from the last block are common (appending, the end of the file).
    if (m_last && n >= m_lineCount - m_last->size())
        return {m_last, n - (m_lineCount - m_last->size())};
    Block *t = root();
    while (t) {
        const int before = linesOf(t->left);
        if (n < before) {
            t = t->left;
            continue;
        }
        n -= before;
        if (n < t->size())
            return {t, n};
        n -= t->size();
        t = t->right;
    }
    return {};
}

int CodeEditBuffer::rankOf(const Block *b) const
{
    root();
    int rank = blocksOf(b->left);
    for (const Block *p = b->parent; p; b = p, p = p->parent) {
        if (p->right == b)
            rank += blocksOf(p->left) + 1;
    }
    return rank;
}

void CodeEditBuffer::setParser(CodeEditParser *parser)
{
    m_parser = parser;
    for (Block *b = m_first; b; b = b->next) {
        for (CodeEditLine &l : b->lines)
            l.m_dirty = true;
        b->dirty = b->size();
        updateUp(b);
    }
    m_needsSweep = true;
}

void CodeEditBuffer::append(const QString &text)
{
    if (!m_last || m_last->size() >= targetBlockLines) {
        auto *b = new Block;
        b->priority = m_random = m_random * 1664525u + 1013904223u;
        b->lines.reserve(targetBlockLines);
        b->prev = m_last;
        if (m_last)
            m_last->next = b;
        else
            m_first = b;
        pull(b);
        m_root = detachedRoot(merge(root(), b));
        m_last = b;
    }
    m_last->lines.emplace_back(text);
    m_last->longest = std::max(m_last->longest, int(text.size()));
    ++m_last->dirty;
    m_lastPending = true;
    ++m_lineCount;
    ++m_generation;
}

void CodeEditBuffer::clear()
{
    for (Block *b = m_first; b;) {
        Block *next = b->next;
        delete b;
        b = next;
    }
    m_root = m_first = m_last = nullptr;
    m_lastPending = false;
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
    const Place p = locate(n);
    return p.block ? &p.block->lines[p.index] : nullptr;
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
    return &p.block->lines[p.index];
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
            p.block = p.block->next;
            p.index = 0;
        }
        return &p.block->lines[p.index];
    }
    return getLine(m_cursor);
}

void CodeEditBuffer::markDirty(Block *b, CodeEditLine &line)
{
    if (!line.m_dirty) {
        line.m_dirty = true;
        ++b->dirty;
    }
}

void CodeEditBuffer::setLineText(Place place, QString text)
{
    Block *b = place.block;
    CodeEditLine &line = b->lines[place.index];
    const int oldLength = int(line.m_text.size());
    const int newLength = int(text.size());
    line.m_text = std::move(text);
    markDirty(b, line);
    if (newLength >= b->longest)
        b->longest = newLength;
    else if (oldLength == b->longest)
        b->recount();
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

void CodeEditBuffer::insertBlocksAfter(Block *after, Block *chain)
{
    // chain: blocks linked through next, totals counted, not yet in the index.
    root();
    Block *tree = nullptr;
    Block *tail = chain;
    for (Block *b = chain; b; b = b->next) {
        b->priority = m_random = m_random * 1664525u + 1013904223u;
        b->left = b->right = nullptr;
        pull(b);
        tree = merge(tree, b);
        tail = b;
    }
    tree = detachedRoot(tree);
    chain->prev = after;
    tail->next = after->next;
    if (after->next)
        after->next->prev = tail;
    else
        m_last = tail;
    after->next = chain;

    Block *left = nullptr;
    Block *right = nullptr;
    split(root(), rankOf(after) + 1, left, right);
    m_root = detachedRoot(merge(merge(detachedRoot(left), tree), detachedRoot(right)));
}

void CodeEditBuffer::removeBlocks(Block *first, int count)
{
    Block *left = nullptr;
    Block *middle = nullptr;
    Block *right = nullptr;
    split(root(), rankOf(first), left, middle);
    split(detachedRoot(middle), count, middle, right);
    m_root = detachedRoot(merge(detachedRoot(left), detachedRoot(right)));

    Block *before = first->prev;
    Block *b = first;
    for (int i = 0; i < count; ++i) {
        Block *next = b->next;
        delete b;
        b = next;
    }
    if (before)
        before->next = b;
    else
        m_first = b;
    if (b)
        b->prev = before;
    else
        m_last = before;
}

void CodeEditBuffer::splitOversized(Block *b)
{
    if (b->size() <= maxBlockLines)
        return;
    // Keep the first chunk here and move the rest into new blocks; a short
    // last chunk joins the one before it.
    const int total = b->size();
    Block *chain = nullptr;
    Block *tail = nullptr;
    int from = targetBlockLines;
    while (from < total) {
        int to = std::min(from + targetBlockLines, total);
        if (total - to < minBlockLines)
            to = total;
        auto *nb = new Block;
        nb->lines.reserve(to - from);
        std::move(b->lines.begin() + from, b->lines.begin() + to, std::back_inserter(nb->lines));
        nb->recount();
        nb->prev = tail;
        if (tail)
            tail->next = nb;
        else
            chain = nb;
        tail = nb;
        from = to;
    }
    b->lines.erase(b->lines.begin() + targetBlockLines, b->lines.end());
    b->lines.shrink_to_fit();
    b->recount();
    updateUp(b);
    insertBlocksAfter(b, chain);
}

void CodeEditBuffer::normalise(Block *b)
{
    if (b->size() > maxBlockLines) {
        splitOversized(b);
        return;
    }
    if (b->size() >= minBlockLines || (!b->prev && !b->next))
        return;
    // Too small: join the neighbour after it (or the one before, at the end),
    // then split again when the two together are too many.
    Block *keep = b->next ? b : b->prev;
    Block *gone = keep->next;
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
        b->longest = std::max(b->longest, int(l.m_text.size()));
    b->dirty += int(lines.size());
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
    if (first.block == last.block) {
        b->lines.erase(b->lines.begin() + first.index, b->lines.begin() + last.index + 1);
    } else {
        // Keep the head of the first block and the tail of the last one in the
        // first block; every block from the second to the last goes.
        b->lines.erase(b->lines.begin() + first.index, b->lines.end());
        std::move(last.block->lines.begin() + last.index + 1, last.block->lines.end(),
                  std::back_inserter(b->lines));
        removeBlocks(b->next, rankOf(last.block) - rankOf(b));
    }
    m_lineCount -= to - from + 1;
    ++m_generation;
    b->recount();
    updateUp(b);
    if (b->lines.empty()) {
        if (b->prev || b->next) {
            Block *neighbour = b->next ? b->next : b->prev;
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
                                                  const QString &text)
{
    m_needsSweep = true;
    if (text.isEmpty() || !position.isValid())
        return position;
    const int line = position.line;
    const int column = position.column;
    QStringList parts = pieces(text);
    if (parts.size() == 1) {
        const QString old = lineText(line);
        setLine(line, old.left(column) + parts.first() + old.mid(column));
        return {line, column + int(parts.first().size())};
    }
    const CodeEditBufferPosition end(line + int(parts.size()) - 1, int(parts.last().size()));
    if (line >= m_lineCount) {
        for (const QString &piece : std::as_const(parts))
            append(piece);
        return end;
    }
    const Place place = locate(line);
    const QString old = place.block->lines[place.index].m_text;
    std::vector<CodeEditLine> added;
    added.reserve(parts.size() - 1);
    for (qsizetype i = 1; i + 1 < parts.size(); ++i)
        added.emplace_back(std::move(parts[i]));
    added.emplace_back(parts.last() + old.mid(column));
    setLineText(place, old.left(column) + parts.first());
    insertLinesAfter(locate(line), std::move(added));
    return end;
}

void CodeEditBuffer::deleteText(CodeEditBufferPosition start, CodeEditBufferPosition end)
{
    m_needsSweep = true;
    if (!start.isValid() || !end.isValid() || end < start || start.line >= m_lineCount)
        return;
    const QString first = lineText(start.line);
    if (start.line == end.line) {
        if (start.column < first.size())
            setLineText(locate(start.line), first.left(start.column) + first.mid(end.column));
        return;
    }
    setLineText(locate(start.line), first.left(start.column) + lineText(end.line).mid(end.column));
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
            p.block = p.block->next;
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
    const Block *r = root();
    return r ? r->subLongest : 0;
}

int CodeEditBuffer::firstDirtyLine() const
{
    const Block *t = root();
    if (!t || !t->subDirty)
        return -1;
    int base = 0;
    while (t) {
        if (t->left && t->left->subDirty) {
            t = t->left;
            continue;
        }
        base += linesOf(t->left);
        if (t->dirty) {
            for (int i = 0; i < t->size(); ++i) {
                if (t->lines[i].m_dirty)
                    return base + i;
            }
        }
        base += t->size();
        t = t->right;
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
        m_parser->stateText = prev.m_stateText;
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
        if (n > first && !line.m_dirty && line.m_state == state && line.m_stateText == stateText)
            break;
        if (n > limit) {
            markDirty(p.block, line);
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
            --p.block->dirty;
        }
        line.m_state = state;
        line.m_stateText = stateText;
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
            p.block = p.block->next;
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
    m_parser->stateText = line->m_stateText;
    int delta = 0;
    parseLine(expandTabs(line->m_text, tabSize, showWhitespace), delta);
    return &sharedColourBuffer();
}
