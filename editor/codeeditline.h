// One line of a code editor's document with what colouring and the margins
// keep for it. Only CodeEditBuffer changes the text, the parser states and the
// dirty mark, because it keeps per-block totals of them; flags are free.
#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

class CodeEditLine
{
public:
    // Bits of flags().
    enum Flag : int {
        Bookmark = 0x1,
        ErrorMark = 0x2,
        WarningMark = 0x4,
        BlockMarkerMask = 0x38,
        BlockOpens = 0x10,
        BlockCloses = 0x18,
        InsideBlock = 0x20,
        BreakpointCached = 0x80,
        BreakpointStateMask = 0x700,
        BreakpointExtra = 0x8000,
        BookmarkColourMask = 0x1F0000,
    };
    static constexpr int BookmarkColourShift = 16;

    CodeEditLine() = default;
    explicit CodeEditLine(const QString &text) : m_text(text) { }
    explicit CodeEditLine(QString &&text) : m_text(std::move(text)) { }

    const QString &text() const { return m_text; }
    int flags() const { return m_flags; }
    void setFlags(int flags) { m_flags = flags; }
    // The parser's state at the start of the line; -1 while unknown.
    int state() const { return m_state; }
    const QString &stateText() const { return m_stateText ? *m_stateText : noText(); }
    // The text changed since the sweep last parsed the line.
    bool isDirty() const { return m_dirty; }
    // Block nesting at the start of the line, as the sweep last found it.
    int depth() const { return m_depth; }
    // The editor's breakpoint generation the cached state belongs to.
    quint16 breakpointGeneration() const { return m_breakpointGeneration; }
    void setBreakpointGeneration(quint16 generation) { m_breakpointGeneration = generation; }

private:
    friend class CodeEditBuffer;

    static const QString &noText();
    // Most lines start in a state without text; they keep no string for it,
    // which keeps the record at 48 bytes.
    void setStateText(const QString &text)
    {
        if (text.isEmpty())
            m_stateText.reset();
        else if (m_stateText)
            *m_stateText = text;
        else
            m_stateText = std::make_unique<QString>(text);
    }

    QString m_text;
    std::unique_ptr<QString> m_stateText;
    int m_flags = 0;
    int m_state = -1;
    int m_depth = 0;
    bool m_dirty = true;
    quint16 m_breakpointGeneration = 0;
};
