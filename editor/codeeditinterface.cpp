// The code editor's side of the main window's interfaces: the status-bar
// text, the command states, and printing page by page.
#include "editor/codeedit.h"

#include "editor/codeeditparser.h"
#include "editor/editorcolorscheme.h"
#include "foundation/textformatting.h"

#include <QPainter>

// Gives one of three texts: the caret's position without a selection, lines and columns for a
// block, lines and characters for any other selection.
QString CodeEdit::statusText()
{
    const CodeEditBufferPosition a = m_core.anchorStart();
    const CodeEditBufferPosition b = m_core.anchorEnd();
    const bool block = m_core.selectionMode() == CodeEditCore::BlockSelection;
    // A negative position means there is no anchor. A block whose two sides share a display column
    // has no width and counts as no selection.
    const bool none = a.line < 0 || a.column < 0 || b.line < 0 || b.column < 0
        || (block && m_core.anchorStartDisplay().column == m_core.anchorEndDisplay().column);
    if (none) {
        // The column shown is the display column, not the index into the line's text. Both numbers
        // count from 0 inside and from 1 in the text.
        const CodeEditBufferPosition display = m_core.displayPosition(caret());
        return QStringLiteral("Ln %1 Col %2")
            .arg(formatThousands(qint64(caret().line) + 1), formatThousands(qint64(display.column) + 1));
    }
    if (block) {
        const int lines = std::abs(b.line - a.line) + 1;
        // A block is a rectangle on the screen, so its width is taken from display columns; either
        // anchor may be the further one, hence the absolute value.
        const int columns =
            std::abs(m_core.anchorEndDisplay().column - m_core.anchorStartDisplay().column);
        return QStringLiteral("Lns %1 Cols %2").arg(formatThousands(lines), formatThousands(columns));
    }
    const CodeEditBufferPosition first = std::min(a, b);
    const CodeEditBufferPosition last = std::max(a, b);
    const CodeEditBuffer &buffer = m_core.buffer();
    if (!buffer.lineAt(first.line))
        return QString();
    // Counting a large selection walks every line; the count is kept for as
    // long as the selection and the text stay as they are.
    SelectionCount &count = m_selectionCount;
    // A negative character count marks an entry that was never filled. An edit that did not change
    // m_textVersion would leave an old count showing.
    if (count.first == first && count.last == last && count.textVersion == m_textVersion
        && count.characters >= 0)
        return count.text;
    {
        qint64 characters = 0;
        if (first.line == last.line) {
            characters = last.column - first.column;
        } else {
            characters = buffer.lineAt(first.line)->text().size() - first.column;
            for (int line = first.line + 1; line < last.line; ++line)
                if (const CodeEditLine *record = buffer.lineAt(line))
                    characters += record->text().size();
            characters += last.column;
        }
        const int lines = last.line - first.line + (last.column > 0 ? 1 : 0);
        count = {first, last, m_textVersion, characters,
                 QStringLiteral("Lns %1 Chs %2")
                     .arg(formatThousands(lines), formatThousands(characters))};
    }
    return count.text;
}

// A command not listed here is enabled, so a new one that changes the text must be added to the
// cases that ask canEdit.
bool CodeEdit::isCommandEnabled(int command)
{
    switch (command) {
    case 1: case 28: case 29: case 125: case 126: case 127: case 128:
        return false;
    case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16:
    case 30: case 45: case 46: case 70: case 71: case 73: case 74: case 76: case 77:
    case 111: case 114: case 115: case 117: case 118: case 119: case 122: case 123:
        return canEdit();
    case 41: case 43:
        return m_core.canUndo();
    case 42: case 44:
        return m_core.canRedo();
    case 129:
        return isSaved();
    case 130:
        return canCheckSyntax();
    case 131:
        return canTidyDocument();
    default:
        if (command >= 89 && command <= 101)
            return canEdit();
        return true;
    }
}

// ---------------------------------------------------------------------------
// Printing

void CodeEdit::setupPrintFonts(PrintContext &context)
{
    // Kept for printPage, which draws with the same painter. Without a painter the fonts and
    // measures stay as they were.
    m_printContext = context;
    QPainter *painter = context.painter;
    if (!painter)
        return;
    const QFont base = m_fonts[0];
    painter->setFont(base);
    m_printLineSpacing = painter->fontMetrics().lineSpacing();
    m_printAscent = painter->fontMetrics().ascent();
    // The index holds the style bits: 1 bold, 2 italic, 4 underlined, so 5 is bold and underlined.
    // printPage picks the font by the same bits. The largest spacing and ascent of the eight are
    // kept, so lines stay evenly spaced whatever their styles.
    for (int i = 0; i < 8; ++i) {
        QFont f = base;
        f.setWeight((i & 1) ? QFont::Bold : QFont::Normal);
        f.setItalic(i & 2);
        f.setUnderline(i & 4);
        m_printFonts[std::size_t(i)] = f;
        painter->setFont(f);
        m_printLineSpacing = std::max(m_printLineSpacing, painter->fontMetrics().lineSpacing());
        m_printAscent = std::max(m_printAscent, painter->fontMetrics().ascent());
    }
    m_printLineSpacing = std::max(m_printLineSpacing, 1);
}

// Needs the line spacing from setupPrintFonts, so that must run first. Both edges belong to the
// text area: top 100, bottom 1099 and a spacing of 30 give 1000 / 30 = 33 lines.
int CodeEdit::beginPrintLayout(const PrintPageLayout &layout)
{
    m_printLayout = layout;
    // A text area lower than one line still prints a line per page, so the
    // page count never divides by zero.
    m_linesPerPage =
        std::max((layout.bottom - layout.top + 1) / std::max(m_printLineSpacing, 1), 1);
    return m_linesPerPage;
}

// Rounds up so that a partly filled last page counts: 101 lines at 50 a page make 3 pages.
int CodeEdit::pageCount()
{
    const int perPage = std::max(m_linesPerPage, 1);
    return (m_core.buffer().lineCount() + perPage - 1) / perPage;
}

int CodeEdit::printPage(int page)
{
    QPainter *painter = m_printContext.painter;
    if (!painter)
        return page;
    const EditorColorScheme &scheme = currentColorScheme();
    CodeEditBuffer &buffer = m_core.buffer();
    const int perPage = std::max(m_linesPerPage, 1);
    for (int i = 0; i < perPage; ++i) {
        const qint64 n = qint64(page) * perPage + i;
        QString coloured;
        if (n >= 0 && n < buffer.lineCount()) {
            // Coloured text carries style switches, each a switch character followed by a style
            // code. Without a parser or a coloured line, the plain text is drawn in style 0.
            const QString *line = buffer.parser()
                ? buffer.colouredLine(int(n), tabSize(), false)
                : nullptr;
            coloured = line ? *line : CodeEditBuffer::expandTabs(buffer.lineText(int(n)), tabSize(), false);
        }
        // The painter places text by its baseline, so the ascent is added to the top of the row.
        const int y = m_printLayout.top + i * m_printLineSpacing + m_printAscent;
        int x = m_printLayout.left;
        int style = 0;
        qsizetype start = 0;
        const qsizetype size = coloured.size();
        // Each turn draws the run up to the next switch and then steps over the switch and its
        // code. For ab, switch, 5, cd it draws ab in style 0, moves start from 0 to 4 and draws cd
        // in style 5.
        while (start <= size) {
            qsizetype end = start;
            while (end < size && coloured.at(end).unicode() != CodeEditParser::switchChar)
                ++end;
            if (end > start) {
                const EditorStyle &entry = scheme.style(style);
                const QFont &font = m_printFonts[std::size_t(entry.flags & 7)];
                painter->setFont(font);
                painter->setPen(entry.foreground.isValid() ? entry.foreground : QColor(Qt::black));
                const QString run = coloured.mid(start, end - start);
                painter->drawText(x, y, run);
                x += painter->fontMetrics().horizontalAdvance(run);
            }
            // Stops at the end of the line, and also at a switch character with no code after it.
            if (end + 1 >= size)
                break;
            const int next = coloured.at(end + 1).unicode();
            // A code of 36 or more is stepped over and leaves the style unchanged.
            if (next < 36)
                style = next;
            start = end + 2;
        }
    }
    return page;
}
