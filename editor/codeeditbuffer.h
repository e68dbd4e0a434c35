// The document of a code editor: its lines with the parser state, dirty mark
// and marker flags of each. Lines are kept in blocks of 64 to 256 under a
// balanced index of per-block totals, so that finding line n, the longest
// line and the first line waiting for colouring cost O(log n) in a file of
// any size. A line record stays valid until the next change of the buffer.
#pragma once

#include "editor/codeeditbufferposition.h"
#include "editor/codeeditline.h"
#include "editor/counttree.h"

#include <QString>

#include <cstdint>
#include <vector>

class CodeEditParser;

class CodeEditBuffer
{
public:
    CodeEditBuffer();
    ~CodeEditBuffer();
    CodeEditBuffer(const CodeEditBuffer &) = delete;
    CodeEditBuffer &operator=(const CodeEditBuffer &) = delete;

    static constexpr int minBlockLines = 64;
    static constexpr int maxBlockLines = 256;

    CodeEditParser *parser() const { return m_parser; }
    // Attaches a parser (not owned; null for none) and marks every line for
    // colouring again, since the stored states belong to the previous one.
    void setParser(CodeEditParser *parser);
    bool needsSweep() const { return m_needsSweep; }
    void setNeedsSweep(bool on) { m_needsSweep = on; }

    void append(const QString &text);
    void clear();
    int lineCount() const { return m_lineCount; }
    // Empty out of range.
    QString lineText(int n) const;
    // The record of line n without moving the cursor; null out of range.
    const CodeEditLine *lineAt(int n) const;

    // The sequential walk: getLine and getFirstLine place the cursor,
    // getNextLine advances it. Null at the end or out of range (getLine then
    // puts the cursor on the first line).
    CodeEditLine *getLine(int n);
    CodeEditLine *getFirstLine();
    CodeEditLine *getNextLine();

    // Replaces line n's text; n == lineCount() appends a line first; other
    // indexes change nothing.
    void setLine(int n, const QString &text);
    // Inserts text (lines split at LF; a CR ending a piece is dropped unless
    // `exact`, as undo and redo put back what they recorded) and returns the
    // position just after it. A negative position changes nothing.
    CodeEditBufferPosition insertText(CodeEditBufferPosition position, const QString &text,
                                      bool exact = false);
    // Removes start (included) to end (excluded); a reversed or negative range
    // changes nothing.
    void deleteText(CodeEditBufferPosition start, CodeEditBufferPosition end);
    // The characters between two positions, lines joined by LF; empty for a
    // reversed or negative range.
    QString text(CodeEditBufferPosition start, CodeEditBufferPosition end) const;
    // Exact, kept up to date by every change.
    int longestLineLength() const;
    // The first line whose text changed since it was last parsed; -1 if none.
    int firstDirtyLine() const;

    // Brings every entering parser state and block marker up to date.
    void sweep();
    // The display form of line n (tabs expanded), coloured when a parser is
    // attached, after sweeping no further than line n. Null out of range; the
    // text stays valid until the next call on any buffer.
    const QString *colouredLine(int n, int tabSize, bool showWhitespace);
    static QString expandTabs(const QString &text, int tabSize, bool showWhitespace);
    // The one output buffer that every parser in the process writes into.
    static const QString &colourBuffer();

    // A run of lines and a node of the index over them (opaque outside).
    struct Block;

private:
    struct Place
    {
        Block *block = nullptr;
        int index = 0;
        // The record itself, found without reading the block.
        CodeEditLine *line = nullptr;
    };

    void syncIndex() const;
    Place locate(int n) const;
    void updateUp(Block *b) const;
    void rebuildIndex();
    Block *nextBlock(const Block *b) const;
    Block *previousBlock(const Block *b) const;
    void markDirty(Place place);
    void setLineText(Place place, QString text);
    // Bookkeeping after line text changed in place from oldLength.
    void lineTextChanged(Place place, int oldLength);
    void insertLinesAfter(Place place, std::vector<CodeEditLine> &&lines);
    void removeLines(int from, int to);
    void normalise(Block *b);
    void splitOversized(Block *b);
    void insertBlocksAfter(Block *after, std::vector<Block *> &&blocks);
    void removeBlocks(Block *first, int count);
    void sweepUpTo(int limit);
    void sweepFrom(int first, int limit);
    void parseLine(const QString &text, int &delta);

    CodeEditParser *m_parser = nullptr;
    // The blocks in order, owned, and the index over them: count trees of
    // lines and dirty lines and a max tree of line lengths, all in flat
    // arrays, so that finding a line touches a few cache lines.
    std::vector<Block *> m_blocks;
    // Each block's first line record, beside the block list, so that reaching
    // line n reads the record and not the block's own header first.
    mutable std::vector<CodeEditLine *> m_blockLines;
    mutable CountTree m_lineTree;
    mutable CountTree m_dirtyTree;
    mutable std::vector<int> m_longestTree;
    int m_leafBase = 1;
    // Appends change only the last block's own totals; the index is brought
    // up to date when next read.
    mutable bool m_lastPending = false;
    int m_lineCount = 0;
    bool m_needsSweep = false;

    // The walk's position: a line index, with its place cached while no line
    // was inserted or removed; the last place found is cached the same way.
    int m_cursor = -1;
    mutable Place m_cursorPlace;
    mutable std::uint64_t m_cursorGeneration = 0;
    mutable int m_lastLine = -1;
    mutable Place m_lastPlace;
    mutable std::uint64_t m_lastGeneration = 0;
    std::uint64_t m_generation = 1;
};
