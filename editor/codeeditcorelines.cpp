// The line commands of the editing core: deleting, breaking and joining
// lines, moving and indenting them, tabs and white space, smart indentation,
// comments and sorting. Each command is one undo step and records its
// keyboard macro code; a command it runs inside records nothing.
#include "editor/codeeditcore.h"
#include "editor/codeeditguard.h"

#include "editor/keyboardmacro.h"

#include <QStringList>

#include <algorithm>

namespace {

// Opens a transaction and closes it on every way out of the scope.
using CodeeditcorelinesTransaction = CodeEditGuard;

// The kind handed to a transaction when it opens. The numbers are explicit and have gaps, so
// adding a name does not renumber the others.
enum Kind : int {
    KindCut = 1,
    KindDelete = 3,
    KindMove = 4,
    KindIndent = 6,
    KindOutdent = 7,
    KindTyping = 8,
    KindComment = 13,
    KindUncomment = 14,
    KindSortAscending = 15,
    KindSortDescending = 16,
    KindTransposeLines = 17,
    KindTransposeWords = 18,
    KindTabify = 20,
    KindUntabify = 21,
    KindDuplicate = 23,
};

// The codes handed to recordStep. Each number is written out, so a new entry can go in the middle
// without changing what the later names stand for.
enum CodeeditcorelinesCode : int {
    DeleteBackCode = 7,
    DeleteForwardCode = 8,
    DeleteWordLeftCode = 9,
    DeleteWordRightCode = 10,
    EnterCode = 45,
    BreakLineCode = 46,
    LineIndentCode = 70,
    LineOutdentCode = 71,
    CommentCode = 73,
    UncommentCode = 74,
    ToggleCommentCode = 75,
    SortAscendingCode = 76,
    SortDescendingCode = 77,
    TabCode = 89,
    BacktabCode = 90,
    InsertLineAboveCode = 100,
    InsertLineBelowCode = 101,
    DeleteLineCode = 111,
    DeleteWordCode = 112,
    DeleteStartOfLineCode = 113,
    DeleteEndOfLineCode = 114,
    DeleteSentenceCode = 115,
    TransposeLinesCode = 117,
    TransposeWordsCode = 118,
};

constexpr int codeeditcorelinesDropSelection = CodeEditCore::Deselect | CodeEditCore::DropColumnBlock;

// Narrower than QChar::isSpace, which the joining, trimming and tab conversion code uses: a line
// holding some other kind of space is not blank here, and such a character ends the indentation.
bool isBlankChar(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// An empty line counts as blank too, since all_of is true for an empty range.
bool isBlankLine(const QString &text)
{
    return std::all_of(text.begin(), text.end(), isBlankChar);
}

// Spaces and tabs before the first other character, a tab counting one.
int leadingBlanks(const QString &text)
{
    // The result is a character index, not a display column: two tabs before the text give 2
    // whatever the tab size. On a blank line it is the length of the line.
    int i = 0;
    while (i < text.size() && isBlankChar(text.at(i)))
        ++i;
    return i;
}

// Whether a control word stands alone in the text: at its start or after
// white space, and at its end or before white space. Only the first
// occurrence counts.
bool hasControlWord(const QString &text, QLatin1StringView word)
{
    // For the word "if", the text "if (x)" matches, while "endif" does not, because a letter
    // stands before the word.
    const qsizetype at = text.indexOf(word);
    if (at < 0)
        return false;
    const qsizetype end = at + word.size();
    return (at == 0 || text.at(at - 1).isSpace()) && (end == text.size() || text.at(end).isSpace());
}

// Whether the line holds one character c and white space.
bool aloneOnLine(const QString &text, QChar c)
{
    // trimmed() takes white space off both ends, so "  {  " matches but "{ x" and "{{" do not.
    return text.trimmed() == QString(c);
}

} // namespace

// The indent size is kept at 1 or more because tab() and insertBlockIndent() take a remainder by
// it, and zero would divide by zero. A look-back of 0 is allowed and makes smartIndent() scan no
// lines.
void CodeEditCore::setIndentation(const Indentation &indentation)
{
    m_indentation = indentation;
    m_indentation.indentSize = std::max(m_indentation.indentSize, 1);
    m_indentation.lookBackLines = std::max(m_indentation.lookBackLines, 0);
}

// Hands out the pending repeat count and clears it, so it applies to one command and does not leak
// into the next. Without a pending count, or with a negative one, the result is 1.
int CodeEditCore::takeArgument()
{
    const int count = std::max(m_argument, 1);
    m_argument = 0;
    return count;
}

// ---------------------------------------------------------------------------
// Deleting

void CodeEditCore::deleteBack()
{
    if (!checkEditable())
        return;
    recordStep(DeleteBackCode);
    CodeeditcorelinesTransaction t(*this, 0, KindDelete);
    if (selecting()) {
        deleteSelection();
        return;
    }
    // Reached when nothing is selected but a block still spans several lines: one column to its
    // left goes on every line of it. At column 0 there is nothing to the left, and lines are not
    // joined.
    if (multiLineBlockSelection()) {
        const CodeEditBufferPosition topLeft = blockTopLeft();
        if (topLeft.column > 0)
            deleteBlockColumns(topLeft, blockLineCount(), 1);
        return;
    }
    // The caret can stand past the end of its line. If it still does after the padding, it is
    // pulled back to the end, so that the deletion below works between real character positions.
    padLine(m_caret);
    if (m_caret.column > lineLength(m_caret.line))
        setCaret({m_caret.line, lineLength(m_caret.line)}, true);
    // At column 0 the previous position is the end of the line above, so the deletion takes the
    // line break and joins the two. At the very start of the text previous stays equal to the
    // caret and the range is empty.
    CodeEditBufferPosition previous = m_caret;
    if (m_caret.column > 0)
        previous.column = m_caret.column - 1;
    else if (m_caret.line > 0)
        previous = {m_caret.line - 1, lineLength(m_caret.line - 1)};
    deleteText(previous, m_caret);
    setCaret(previous);
}

void CodeEditCore::deleteForwardOnce()
{
    if (!checkEditable())
        return;
    recordStep(DeleteForwardCode);
    CodeeditcorelinesTransaction t(*this, 0, KindDelete);
    if (selecting()) {
        deleteSelection();
        return;
    }
    // With a block that spans lines but selects nothing, the one column to its right is deleted on
    // each of those lines, the mirror of what deleteBack() does.
    if (multiLineBlockSelection()) {
        const CodeEditBufferPosition topLeft = blockTopLeft();
        const int bottom = topLeft.line + blockLineCount() - 1;
        deleteBlock({topLeft, {bottom, topLeft.column + 1}});
        return;
    }
    // Covers an empty buffer, where last is -1, a caret below the last line, and a caret at or
    // past the end of the last line: nothing follows in these cases.
    const int last = m_buffer.lineCount() - 1;
    if (last < 0 || m_caret.line > last
        || (m_caret.line == last && m_caret.column >= lineLength(last)))
        return;
    // The display column is taken before padding and turned back into a character index
    // afterwards, because the two can differ as soon as tabs are on the line.
    const CodeEditBufferPosition display = displayPosition(m_caret);
    CodeEditBufferPosition at = m_caret;
    if (at.column > lineLength(at.line)) {
        padLine(at);
        at = characterPosition(display);
    }
    const CodeEditBufferPosition end = at.column + 1 > lineLength(at.line)
        ? CodeEditBufferPosition(at.line + 1, 0)
        : CodeEditBufferPosition(at.line, at.column + 1);
    deleteText(at, end);
    setCaret(at);
}

// The outer transaction holds the repeated deletions together, so a count of 5 is undone as one
// step although each round opens a transaction of its own.
void CodeEditCore::deleteForward()
{
    const int count = takeArgument();
    CodeeditcorelinesTransaction t(*this, 0, KindDelete);
    for (int i = 0; i < count; ++i)
        deleteForwardOnce();
}

// The check comes before deleteForward() because that takes the repeat count first thing; here the
// count is left pending when the text can't be edited.
void CodeEditCore::del()
{
    if (checkEditable())
        deleteForward();
}

void CodeEditCore::deleteLine()
{
    const int count = takeArgument();
    CodeeditcorelinesTransaction t(*this, 0, KindDelete);
    // The loop also ends when the buffer runs out of lines, so a count larger than what is left
    // does no harm. The step is recorded once per round: a count of 3 records it three times.
    for (int i = 0; i < count && m_buffer.lineCount() > 0; ++i) {
        recordStep(DeleteLineCode);
        // The caret may stand below the last line; the last line is then the one deleted.
        const int line = std::min(m_caret.line, m_buffer.lineCount() - 1);
        // The last line has no break after it: the one before it goes.
        if (line == m_buffer.lineCount() - 1 && line > 0)
            setSelection({line - 1, lineLength(line - 1)}, {line, lineLength(line)}, true);
        else if (line == m_buffer.lineCount() - 1)
            setSelection({line, 0}, {line, lineLength(line)}, true);
        else
            setSelection({line, 0}, {line + 1, 0}, true);
        deleteSelection();
        if (line > 0 && line == m_buffer.lineCount())
            setCaret({line - 1, 0});
    }
}

void CodeEditCore::deleteStartOfLine()
{
    recordStep(DeleteStartOfLineCode);
    CodeeditcorelinesTransaction t(*this, 0, KindDelete);
    setSelection(m_caret, {m_caret.line, 0}, true);
    deleteSelection();
}

void CodeEditCore::deleteEndOfLine()
{
    recordStep(DeleteEndOfLineCode);
    CodeeditcorelinesTransaction t(*this, 0, KindDelete);
    setSelection(m_caret, {m_caret.line, lineLength(m_caret.line)}, true);
    deleteSelection();
}

void CodeEditCore::deleteSentence()
{
    recordStep(DeleteSentenceCode);
    const int count = m_buffer.lineCount();
    int line = m_caret.line;
    while (line < count && lineTextRef(line).trimmed().isEmpty())
        ++line;
    while (line < count && !lineTextRef(line).trimmed().isEmpty())
        ++line;
    CodeeditcorelinesTransaction t(*this, 0, KindDelete);
    const CodeEditBufferPosition end = line < count
        ? CodeEditBufferPosition(line, 0)
        : CodeEditBufferPosition(count - 1, lineLength(count - 1));
    setSelection(m_caret, end, true);
    deleteSelection();
}

void CodeEditCore::deleteIndentation(int line)
{
    if (line < 0 || line >= m_buffer.lineCount())
        return;
    CodeeditcorelinesTransaction t(*this, 0, KindMacro);
    setSelection({line, 0}, {line, leadingBlanks(lineTextRef(line))}, true);
    deleteSelection();
}

// ---------------------------------------------------------------------------
// Breaking and joining lines

void CodeEditCore::enter()
{
    // What happens to the indentation depends on autoIndent: 1 copies that of the line above in
    // this method, 2 leaves it to smartIndent() at the end, and other values add none.
    recordStep(EnterCode);
    if (!checkEditable())
        return;
    CodeeditcorelinesTransaction t(*this, 0, KindTyping);
    if (selecting())
        deleteSelection();
    // Looks upwards for the nearest line that has characters to copy the indentation from. Lines
    // of length 0 are passed over, but one that holds only blanks does count. In an empty buffer
    // reference is -1 and the width 0.
    int reference = std::min(m_caret.line, m_buffer.lineCount() - 1);
    while (reference > 0 && lineLength(reference) == 0)
        --reference;
    const int b = reference >= 0 ? indentWidth(reference) : 0;
    const bool copyIndent = m_indentation.autoIndent == 1;
    // In overwrite mode no break is inserted; the caret just goes to the next line, at the copied
    // indentation if that is on.
    if (overwrite()) {
        setCaret(characterPosition({m_caret.line + 1, copyIndent ? b : 0}), true);
    } else {
        // A caret past the end of the line would put the break where there is no text, so it first
        // goes back to the end.
        if (m_caret.column > lineLength(m_caret.line))
            setCaret({m_caret.line, lineLength(m_caret.line)}, true);
        // Taken before the break, as it limits the copied indentation below. When a line indented
        // by 8 spaces is broken at column 3, its tail already carries 5 of them, so only min(3, 8)
        // = 3 are added and the text stays at column 8.
        const int column = displayPosition(m_caret).column;
        insertAtCaret(QStringLiteral("\n"));
        if (copyIndent) {
            // White space is written only in front of text. On an empty new line the caret is
            // merely placed at column b, so a line left empty gets no trailing blanks.
            if (lineLength(m_caret.line) > 0)
                insertWhitespace(m_useTabs, m_caret, std::min(column, b));
            else
                setCaret({m_caret.line, b}, true);
        }
    }
    smartIndent(true);
}

// The frame of the commands that open a line: the macro step, the check,
// one typing step, the selection gone; the commands run inside record
// nothing.
void CodeEditCore::lineCommand(int code, const std::function<void()> &body)
{
    recordStep(code);
    if (!checkEditable())
        return;
    CodeeditcorelinesTransaction t(*this, 0, KindTyping);
    if (selecting())
        deleteSelection();
    inner(body);
}

// Breaks the line but leaves the caret in front of the break: enter() takes it to the new line,
// and the saved display position brings it back.
void CodeEditCore::breakLine()
{
    lineCommand(BreakLineCode, [this] {
        const CodeEditBufferPosition display = displayPosition(m_caret);
        enter();
        setCaret(characterPosition(display), true);
    });
}

// Breaking at the start of the line pushes its text down, which leaves the new line above; the
// caret then goes up onto it.
void CodeEditCore::insertLineAbove()
{
    lineCommand(InsertLineAboveCode, [this] {
        lineStart();
        enter();
        lineUp();
    });
}

// Breaking at the end of the line keeps its text where it is, and enter() already leaves the caret
// on the new line.
void CodeEditCore::insertLineBelow()
{
    lineCommand(InsertLineBelowCode, [this] {
        lineEnd();
        enter();
    });
}

void CodeEditCore::insertHardTab()
{
    if (checkEditable())
        insertAtCaret(QStringLiteral("\t"));
}

// Pulls the following lines up onto the first one, one break at a time. The number of rounds comes
// from the selection if there is one, otherwise from the repeat count.
void CodeEditCore::join(bool withSpace)
{
    CodeeditcorelinesTransaction t(*this, 0, KindMacro);
    // Set before any selection is made: the loop deletes a range that runs over a line break, and
    // in block mode the same two corners would mean a rectangle.
    m_selectionMode = StreamSelection;
    if (!checkEditable())
        return;
    // The count is taken even when the selection overrides it, so that it does not stay pending
    // for the next command.
    int count = takeArgument();
    if (selecting()) {
        const CodeEditBufferPosition first = selectionFirst();
        const CodeEditBufferPosition last = selectionLast();
        count = std::max(last.line - first.line - (last.column == 0 ? 1 : 0), 1);
    }
    for (int i = 0; i < count; ++i) {
        const CodeEditBufferPosition p = selecting() ? selectionFirst() : m_caret;
        // The last line has nothing below it to join, so a count that is too large simply stops
        // here.
        if (p.line >= m_buffer.lineCount() - 1)
            break;
        // The length and the need for a space are worked out before the deletion, because text
        // refers to the line as the buffer holds it and must not be relied on afterwards.
        const QString &text = lineTextRef(p.line);
        const int length = int(text.size());
        const bool addSpace = withSpace && length > 0 && !text.back().isSpace();
        // The deleted range is the break plus the next line's leading blanks: "a" followed by "
        // b" becomes "ab", and the space put in at the old length makes it "a b". No space is
        // added after an empty line or one that already ends in white space.
        setSelection({p.line, length}, {p.line + 1, leadingBlanks(lineTextRef(p.line + 1))}, true);
        deleteSelection();
        if (addSpace)
            insertText({p.line, length}, QStringLiteral(" "));
        // Back to the same position, so the next round again works on this line, which now holds
        // the joined text.
        setCaret(p);
    }
}

void CodeEditCore::joinLines()
{
    join(true);
}

void CodeEditCore::joinLinesWithoutSpace()
{
    join(false);
}

// Four cases, tested in this order: a block is copied to its own right, a stream selection is
// copied right after itself, a block that spans lines without selecting text has each of its lines
// doubled, and otherwise the caret's line is doubled. The first two leave the copy selected.
void CodeEditCore::duplicateLine()
{
    if (!checkEditable())
        return;
    if (selecting() && m_selectionMode == BlockSelection) {
        CodeeditcorelinesTransaction t(*this, 0, KindMacro);
        // The corners are read as display columns before the insertion, since character indexes on
        // these lines can mean other columns afterwards.
        const CodeEditBufferPosition startDisplay = m_anchorStartDisplay;
        const CodeEditBufferPosition endDisplay = m_anchorEndDisplay;
        const CodeEditBufferPosition caretDisplay = displayPosition(m_caret);
        const int left = std::min(startDisplay.column, endDisplay.column);
        const int right = std::max(startDisplay.column, endDisplay.column);
        const int top = std::min(startDisplay.line, endDisplay.line);
        const QString text = selectedText();
        // The copy starts at the block's right edge, so moving the anchors and the caret right by
        // w puts the selection on it: columns 4 to 7 give w = 3 and a new selection from 7 to 10.
        insertBlock({top, right}, blockLineCount(), text, true);
        const int w = right - left;
        m_anchorStart = characterPosition({startDisplay.line, startDisplay.column + w});
        m_anchorEnd = characterPosition({endDisplay.line, endDisplay.column + w});
        refreshAnchorDisplay();
        setCaret(characterPosition({caretDisplay.line, caretDisplay.column + w}), true);
        emit selectionChanged();
        return;
    }
    if (selecting()) {
        CodeeditcorelinesTransaction t(*this, 0, KindMacro);
        const CodeEditBufferPosition first = selectionFirst();
        const CodeEditBufferPosition last = selectionLast();
        // Remembers which end the caret was on, so the copy is selected with the caret at the same
        // end and extending the selection goes on in the same direction.
        const bool caretAtStart = m_caret == first;
        const QString text = m_buffer.text(first, last);
        insertText(last, text);
        // This relies on insertText() leaving the caret behind what it inserted: the copy lies
        // between last and this position.
        const CodeEditBufferPosition end = m_caret;
        if (caretAtStart) {
            setAnchors(end, last);
            setCaret(last);
        } else {
            setAnchors(last, end);
            setCaret(end);
        }
        emit selectionChanged();
        return;
    }
    if (multiLineBlockSelection()) {
        CodeeditcorelinesTransaction t(*this, 0, KindMacro);
        const int top = std::min(m_anchorStart.line, m_anchorEnd.line);
        const int lines = blockLineCount();
        const int column = displayPosition(m_caret).column;
        const bool caretOnTop = m_caret.line == top;
        for (int i = 0; i < lines; ++i) {
            const int line = top + 2 * i;
            insertText({line, 0}, lineTextRef(line) + QLatin1Char('\n'));
        }
        const int bottom = top + 2 * lines - 1;
        if (caretOnTop) {
            setCaret(characterPosition({top, column}), true);
            m_anchorStart = m_caret;
            m_anchorEnd = characterPosition({bottom, column});
        } else {
            setCaret(characterPosition({m_caret.line + lines, column}), true);
            m_anchorStart = characterPosition({top, column});
            m_anchorEnd = m_caret;
        }
        refreshAnchorDisplay();
        emit selectionChanged();
        return;
    }
    CodeeditcorelinesTransaction t(*this, codeeditcorelinesDropSelection, KindDuplicate);
    // The copy goes in above the line and the caret returns to its old position, now on the copy;
    // lineDown() then takes it to the line below, and inner() keeps that move out of the macro.
    const CodeEditBufferPosition at = m_caret;
    const QString copy = m_buffer.lineText(at.line) + QLatin1Char('\n');
    insertText({at.line, 0}, copy);
    setCaret(at, true);
    inner([this] { lineDown(); });
}

void CodeEditCore::transposeLines()
{
    recordStep(TransposeLinesCode);
    if (!checkEditable() || m_buffer.lineCount() < 2)
        return;
    CodeeditcorelinesTransaction t(*this, 0, KindTransposeLines);
    const int line = std::min(m_caret.line, m_buffer.lineCount() - 1);
    // The line trades places with the one above it; the first line has none above and trades with
    // the second.
    const int other = line > 0 ? line - 1 : 1;
    const int upper = std::min(line, other);
    swapLines(upper);
    record(std::make_unique<CodeEditSwapLinesAction>(upper));
    setCaret({line > 0 ? line : 1, 0});
}

void CodeEditCore::transposeWords()
{
    recordStep(TransposeWordsCode);
    if (!checkEditable())
        return;
    CodeeditcorelinesTransaction t(*this, 0, KindTransposeWords, RepaintAll);
    const CodeEditBufferPosition c0 = m_caret;
    // The word at or before the caret and the one before it.
    const int count = m_buffer.lineCount();
    // At the end of a line there is no character to read, so a null one is returned instead of
    // indexing past the text.
    auto charAt = [this](CodeEditBufferPosition p) {
        const QString &text = lineTextRef(p.line);
        return p.column < text.size() ? text.at(p.column) : QChar();
    };
    CodeEditBufferPosition b = {std::min(m_caret.line, count - 1),
                                std::min(m_caret.column, lineLength(m_caret.line))};
    auto stepLeft = [this](CodeEditBufferPosition p) {
        if (p.column > 0)
            return CodeEditBufferPosition(p.line, p.column - 1);
        return CodeEditBufferPosition(p.line - 1, lineLength(p.line - 1));
    };
    // Goes left, across line breaks if need be, to the nearest word character, or stops at the
    // start of the text. The loop after it then goes to the start of that word, so a caret in the
    // middle of a word counts for the whole of it.
    while (!isIdentifierChar(charAt(b)) && b != CodeEditBufferPosition(0, 0))
        b = stepLeft(b);
    while (b.column > 0 && isIdentifierChar(lineTextRef(b.line).at(b.column - 1)))
        --b.column;
    // Word A: the first word at or after b; word Z: the last one before A.
    auto wordFrom = [this, count](CodeEditBufferPosition from, bool forwards,
                                  CodeEditBufferPosition &start) -> QString {
        for (int line = from.line; forwards ? line < count : line >= 0; line += forwards ? 1 : -1) {
            const QString &text = lineTextRef(line);
            // On the starting line the search begins at the given column, on later lines at the
            // edge it enters by: column 0 going forwards, the end of the text going backwards.
            int i = line == from.line ? from.column : (forwards ? 0 : int(text.size()));
            if (forwards) {
                while (i < text.size() && !isIdentifierChar(text.at(i)))
                    ++i;
                if (i < text.size()) {
                    int j = i;
                    while (j < text.size() && isIdentifierChar(text.at(j)))
                        ++j;
                    start = {line, i};
                    return text.mid(i, j - i);
                }
            } else {
                while (i > 0 && !isIdentifierChar(text.at(i - 1)))
                    --i;
                if (i > 0) {
                    int j = i;
                    while (j > 0 && isIdentifierChar(text.at(j - 1)))
                        --j;
                    start = {line, j};
                    return text.mid(j, i - j);
                }
            }
        }
        return QString();
    };
    CodeEditBufferPosition aStart;
    const QString a = wordFrom(b, true, aStart);
    // Without a word here, or without one before it as checked below, nothing has been replaced
    // yet and the caret simply goes back.
    if (a.isEmpty()) {
        setCaret(c0);
        return;
    }
    CodeEditBufferPosition zStart;
    const QString z = wordFrom(aStart, false, zStart);
    if (z.isEmpty()) {
        setCaret(c0);
        return;
    }
    // From the right, so that the earlier position stays valid.
    replaceText(aStart, a, z);
    replaceText(zStart, z, a);
    // The caret ends at the start of the word that moved right.
    CodeEditBufferPosition moved = aStart;
    // On a shared line the first word's change of length shifts the second. In "one three" with
    // the caret at 6, "three" starts at 4 and "one" at 0; after the swap to "three one" the caret
    // goes to 4 + (5 - 3) = 6, the start of "one". On different lines there is no shift.
    if (moved.line == zStart.line)
        moved.column += int(a.size() - z.size());
    setCaret(moved);
}

// ---------------------------------------------------------------------------
// Moving lines and one-line indentation

void CodeEditCore::moveSelectedLines(bool up)
{
    // The block is [first, end), end being the line after it; without a selection it is the
    // caret's line alone.
    int first = m_caret.line;
    int end = first + 1;
    const bool hasSelection = selecting();
    if (hasSelection) {
        first = std::min(m_anchorStart.line, m_anchorEnd.line);
        const int larger = std::max(m_anchorStart.line, m_anchorEnd.line);
        end = larger + (m_anchorStart.column > 0 || m_anchorEnd.column > 0 ? 1 : 0);
        end = std::max(end, first + 1);
    }
    if (up ? first <= 0 : end >= m_buffer.lineCount() - 1)
        return;
    if (!checkEditable())
        return;
    CodeeditcorelinesTransaction t(*this, 0, KindMove);
    // The move action holds only the lines and the direction, so the caret and the selection are
    // noted separately, before either changes.
    addCaretRestorePoint();
    if (hasSelection)
        addSelectionRestorePoint();
    const CodeEditBufferPosition caret = m_caret;
    const CodeEditBufferPosition anchorStart = m_anchorStart;
    const CodeEditBufferPosition anchorEnd = m_anchorEnd;
    // One move, recorded as one: the lines keep their marks both ways.
    moveLineBlock(first, end, up);
    record(std::make_unique<CodeEditMoveLinesAction>(first, end, up));
    const int delta = up ? -1 : 1;
    if (hasSelection) {
        m_anchorStart = {anchorStart.line + delta, anchorStart.column};
        m_anchorEnd = {anchorEnd.line + delta, anchorEnd.column};
        refreshAnchorDisplay();
    }
    setCaret({caret.line + delta, caret.column}, true);
    if (hasSelection)
        emit selectionChanged();
}

// Moves the lines [first, end) so that they stand before the line numbered before, counted as the
// text is now. Returns the number the first moved line has afterwards, or -1 if nothing was moved.
int CodeEditCore::moveLinesBefore(int first, int end, int before)
{
    // Lines that all end in a break: the block and the place it goes are
    // before the text's last line, which may have none.
    const int count = end - first;
    const int last = m_buffer.lineCount() - 1;
    // A target from first to end would leave the block where it is, so it is refused along with
    // ranges that are out of bounds or empty.
    if (first < 0 || count < 1 || end > last || before < 0 || before > last
        || (before >= first && before <= end))
        return -1;
    // The lines from the block to where it goes, as one reorder: the block
    // lands whole before `before`, and the lines it passes shift over by its
    // length to its other side.
    const int low = std::min(first, before);
    const int high = std::max(end, before);
    // When the block goes down, the lines it leaves close up first, so it lands count lines
    // earlier than before says.
    const int landing = before < first ? before : before - count;
    QList<int> targets;
    targets.reserve(high - low);
    for (int line = low; line < high; ++line) {
        if (line >= first && line < end)
            targets.append(landing + (line - first));
        else
            targets.append(line < first ? line + count : line - count);
    }
    // Recorded only once the reorder has succeeded, so the undo list does not hold a move that did
    // not take place.
    if (!permuteLines(low, targets))
        return -1;
    record(std::make_unique<CodeEditPermuteLinesAction>(low, std::move(targets)));
    return landing;
}

void CodeEditCore::moveSelectedLineUp()
{
    moveSelectedLines(true);
}

void CodeEditCore::moveSelectedLineDown()
{
    moveSelectedLines(false);
}

// Blank lines are left alone, so indenting a range does not give them trailing white space. The
// caret goes back to its old character index; lineIndent() moves it along with the text itself.
void CodeEditCore::indentLine(int line)
{
    if (line < 0 || line >= m_buffer.lineCount())
        return;
    CodeeditcorelinesTransaction t(*this, 0, KindMacro);
    if (isBlankLine(lineTextRef(line)))
        return;
    const CodeEditBufferPosition caret = m_caret;
    insertText({line, 0}, makeWhitespace(m_useTabs, m_tabSize, m_indentation.indentSize, 0));
    setCaret(caret, true);
}

// Takes off the whole indentation and writes a narrower one, rather than cutting characters,
// because one tab can be wider than the step. With a tab size of 8 and an indent size of 4, a line
// starting with one tab has width 8 and one character to delete, and gets white space of width 4
// back.
void CodeEditCore::outdentLine(int line)
{
    if (line < 0 || line >= m_buffer.lineCount() || !checkEditable())
        return;
    const int width = indentWidth(line);
    const int characters = characterPosition({line, width}).column;
    if (characters <= 0)
        return;
    CodeeditcorelinesTransaction t(*this, 0, KindMacro);
    const CodeEditBufferPosition caret = m_caret;
    deleteText({line, 0}, {line, characters});
    const int rest = std::max(width - m_indentation.indentSize, 0);
    if (rest > 0)
        insertText({line, 0}, makeWhitespace(m_useTabs, m_tabSize, rest, 0));
    if (caret.line == line)
        setCaret({line, std::max(caret.column - m_indentation.indentSize, 0)});
    else
        setCaret(caret, true);
}

void CodeEditCore::lineIndent()
{
    recordStep(LineIndentCode);
    if (!checkEditable())
        return;
    CodeeditcorelinesTransaction t(*this, codeeditcorelinesDropSelection, KindIndent);
    const CodeEditBufferPosition target(m_caret.line, m_caret.column + m_indentation.indentSize);
    indentLine(m_caret.line);
    setCaret(target);
}

void CodeEditCore::lineOutdent()
{
    recordStep(LineOutdentCode);
    if (!checkEditable())
        return;
    CodeeditcorelinesTransaction t(*this, codeeditcorelinesDropSelection, KindOutdent);
    outdentLine(m_caret.line);
}

// ---------------------------------------------------------------------------
// Tabs and white space

int CodeEditCore::whitespaceWidth(const QString &text, int startColumn) const
{
    // Measures the white space at the start of text as it would appear from startColumn, since a
    // tab's width depends on where it begins. From column 3 with a tab size of 4 the first tab
    // adds 1 and a second one 4, giving 5. The first other character ends the count.
    int sum = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\t'))
            sum += m_tabSize - (startColumn + sum) % m_tabSize;
        else if (c.isSpace())
            ++sum;
        else
            break;
    }
    return sum;
}

// Rebuilds the line run by run, and converts white space between words as well as the indentation.
// The variable display follows the column reached so far, counting one for every other character.
void CodeEditCore::convertLineWhitespace(int line, const QString &text, bool toTabs)
{
    QString copy;
    copy.reserve(text.size());
    int display = 0;
    const int size = int(text.size());
    for (int i = 0; i < size;) {
        const QChar c = text.at(i);
        if (!c.isSpace()) {
            copy += c;
            ++display;
            ++i;
            continue;
        }
        int j = i;
        while (j < size && text.at(j).isSpace())
            ++j;
        // The run is measured from the column it starts in and replaced by white space of the same
        // width, so the text after it keeps its place. With a tab size of 4, the tab in "ab", tab,
        // "c" starts at column 2 and becomes 2 spaces, and "c" stays at column 4.
        const int width = whitespaceWidth(QStringView(text).mid(i, j - i).toString(), display);
        copy += makeWhitespace(toTabs, m_tabSize, width, display);
        display += width;
        i = j;
    }
    // A line that already has the wanted form is neither written nor recorded.
    if (copy != text)
        rewriteLine(line, text, copy);
}

// Gives a line new text in place: no span is deleted and inserted again, so
// a whole-document conversion costs little more than the conversion itself.
void CodeEditCore::rewriteLine(int line, const QString &oldText, const QString &newText)
{
    if (!checkEditable())
        return;
    CodeeditcorelinesTransaction t(*this, 0, KindMacro, TextChanged);
    // This writes to the buffer directly instead of through insertText() and deleteText(), so the
    // undo record and both change notices have to follow here.
    m_buffer.setLine(line, newText);
    record(std::make_unique<CodeEditReplaceAction>(oldText, newText,
                                                   CodeEditBufferPosition(line, 0)));
    textChanged();
    noteLinesChanged(line, line, false);
}

void CodeEditCore::convertLines(int first, int last, bool toTabs)
{
    // The caret is kept as a display column, because the conversion changes how many characters
    // stand before it but not where the text appears.
    const CodeEditBufferPosition display = displayPosition(m_caret);
    CodeeditcorelinesTransaction t(*this, 0, toTabs ? KindTabify : KindUntabify,
                  RepaintAll | Deselect | DropColumnBlock);
    first = std::max(first, 0);
    last = std::min(last, m_buffer.lineCount() - 1);
    for (int line = first; line <= last; ++line) {
        const QString &text = lineTextRef(line);
        const bool hasWhite = std::any_of(text.begin(), text.end(),
                                          [](QChar c) { return c.isSpace(); });
        // A copy is passed on, not the reference: rewriteLine() replaces the line first and
        // records the old text afterwards, when the reference would no longer show it.
        if (hasWhite)
            convertLineWhitespace(line, QString(text), toTabs);
    }
    setCaret(characterPosition(display));
}

void CodeEditCore::tabify(int first, int last)
{
    convertLines(first, last, true);
}

void CodeEditCore::untabify(int first, int last)
{
    convertLines(first, last, false);
}

// The selection's last line is included even if the selection ends at its column 0, unlike in
// tab() and commentRange().
void CodeEditCore::tabify()
{
    if (selecting())
        tabify(selectionFirst().line, selectionLast().line);
    else
        tabify(m_caret.line, m_caret.line);
}

void CodeEditCore::untabify()
{
    if (selecting())
        untabify(selectionFirst().line, selectionLast().line);
    else
        untabify(m_caret.line, m_caret.line);
}

// Inserts, on every line of a block, the white space from its left column to
// the next multiple of the indent size, and moves the block right by it.
void CodeEditCore::insertBlockIndent()
{
    CodeeditcorelinesTransaction t(*this, 0, KindMacro);
    const CodeEditBufferPosition topLeft = blockTopLeft();
    const int lines = blockLineCount();
    const int size = m_indentation.indentSize;
    // Between 1 and size columns are added: with a size of 4, a block at column 6 gets 2 and moves
    // to 8, and one already at 8 gets a full 4.
    const QString white =
        makeWhitespace(m_useTabs, m_tabSize, size - topLeft.column % size, topLeft.column);
    // Corners and caret are saved as display positions before the insertion and moved by the same
    // shift after it, so the block still covers the same text.
    const CodeEditBufferPosition startDisplay = m_anchorStartDisplay;
    const CodeEditBufferPosition endDisplay = m_anchorEndDisplay;
    const CodeEditBufferPosition caretDisplay = displayPosition(m_caret);
    const int shift = size - topLeft.column % size;
    insertBlock(topLeft, lines, white, false);
    m_anchorStart = characterPosition({startDisplay.line, startDisplay.column + shift});
    m_anchorEnd = characterPosition({endDisplay.line, endDisplay.column + shift});
    refreshAnchorDisplay();
    setCaret(characterPosition({caretDisplay.line, caretDisplay.column + shift}), true);
    emit selectionChanged();
}

// Indents whole lines when a stream selection runs over several of them, shifts a block that spans
// lines, and otherwise inserts white space at the caret in place of any selected text.
void CodeEditCore::tab()
{
    recordStep(TabCode);
    if (!checkEditable())
        return;
    if (selecting() && m_anchorStart.line != m_anchorEnd.line) {
        if (m_selectionMode == BlockSelection) {
            insertBlockIndent();
            return;
        }
        CodeeditcorelinesTransaction t(*this, 0, KindIndent);
        const CodeEditBufferPosition last = selectionLast();
        const int first = selectionFirst().line;
        const int end = std::min(last.line + (last.column > 0 ? 1 : 0), m_buffer.lineCount());
        for (int line = first; line < end; ++line) {
            const QString &text = lineTextRef(line);
            const int at = leadingBlanks(text);
            // With this option off, a line whose first character after the blanks is '#' keeps its
            // indentation.
            if (!m_indentation.indentPreprocessorLines && at < text.size()
                && text.at(at) == QLatin1Char('#'))
                continue;
            indentLine(line);
        }
        // Selecting the same whole lines again lets a repeated tab or backtab act on exactly these
        // lines.
        selectLineRange({first, end, true});
        return;
    }
    if (multiLineBlockSelection()) {
        insertBlockIndent();
        return;
    }
    CodeeditcorelinesTransaction t(*this, 0, KindTyping);
    if (selecting())
        deleteSelection();
    // Past the end of the line the gap is filled first, so that the white space joins on at the
    // caret's column.
    padLine(m_caret);
    const int column = displayPosition(m_caret).column;
    const int size = m_indentation.indentSize;
    // Goes to the next multiple of the indent size and not by a fixed width: at column 5 with a
    // size of 4 this adds 3.
    insertWhitespace(m_useTabs, m_caret, size - column % size);
}

void CodeEditCore::backtab()
{
    recordStep(BacktabCode);
    if (!checkEditable())
        return;
    if (multiLineBlockSelection() || (selecting() && m_selectionMode == BlockSelection)) {
        CodeeditcorelinesTransaction t(*this, 0, KindMacro);
        const CodeEditBufferPosition topLeft = blockTopLeft();
        const CodeEditBufferPosition startDisplay = m_anchorStartDisplay;
        const CodeEditBufferPosition endDisplay = m_anchorEndDisplay;
        const CodeEditBufferPosition caretDisplay = displayPosition(m_caret);
        // The negative width asks for columns to the left of the block. Fewer may be free than
        // asked for, so the anchors and the caret move by r, the width really removed.
        const int r = removeColumnSpaces(topLeft, -m_indentation.indentSize, blockLineCount(),
                                         true);
        m_anchorStart = characterPosition({startDisplay.line, startDisplay.column - r});
        m_anchorEnd = characterPosition({endDisplay.line, endDisplay.column - r});
        refreshAnchorDisplay();
        setCaret(characterPosition({caretDisplay.line, std::max(caretDisplay.column - r, 0)}),
                 true);
        emit selectionChanged();
        return;
    }
    if (!selecting()) {
        // The step is already recorded as a backtab; inner() keeps lineOutdent() from recording
        // its own code as well.
        inner([this] { lineOutdent(); });
        return;
    }
    const CodeEditBufferPosition first = selectionFirst();
    const CodeEditBufferPosition last = selectionLast();
    // A selection ending at column 0 of a later line does not reach into that line, so the line
    // keeps its indentation.
    int lastLine = last.column == 0 && last.line > first.line ? last.line - 1 : last.line;
    lastLine = std::min(lastLine, m_buffer.lineCount() - 1);
    CodeeditcorelinesTransaction t(*this, 0, KindOutdent);
    for (int line = first.line; line <= lastLine; ++line)
        outdentLine(line);
    // Opened while the outdent transaction is still open, so the new selection is part of the same
    // step.
    CodeeditcorelinesTransaction reselect(*this, 0, KindMacro, RepaintAll);
    selectLineRange({first.line, lastLine + 1, true});
}

void CodeEditCore::deleteTrailingWhitespaceOfLine(int line, const QString &text)
{
    int end = int(text.size());
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    if (end < text.size())
        deleteText({line, end}, {line, int(text.size())});
}

void CodeEditCore::deleteTrailingWhitespace()
{
    if (!checkEditable())
        return;
    // The caret may stand in the white space about to go, so its display position is saved and put
    // back once the lines are done.
    const CodeEditBufferPosition display = displayPosition(m_caret);
    int first = 0;
    int last = m_buffer.lineCount() - 1;
    // With a selection only its lines are cleaned, the last one included even when it ends at
    // column 0; otherwise the whole text is.
    if (selecting()) {
        first = selectionFirst().line;
        last = std::min(selectionLast().line, last);
    }
    {
        CodeeditcorelinesTransaction t(*this, 0, KindDelete, codeeditcorelinesDropSelection);
        for (int line = first; line <= last; ++line) {
            const QString &text = lineTextRef(line);
            // The test on the last character avoids copying lines that have nothing to remove. The
            // copy keeps the text steady while the line itself is edited.
            if (!text.isEmpty() && text.back().isSpace())
                deleteTrailingWhitespaceOfLine(line, QString(text));
        }
    }
    setCaret(characterPosition(display));
}

// Selects the word and deletes the selection; the selecting runs in inner(), so that the macro
// holds just the one step.
void CodeEditCore::deleteWord()
{
    recordStep(DeleteWordCode);
    inner([this] { selectWord(true); });
    deleteSelection();
}

// Any selected text goes first, and the word boundary is looked up only after that, from where the
// caret then stands.
void CodeEditCore::deleteWordTo(bool left)
{
    CodeeditcorelinesTransaction t(*this, 0, KindDelete, codeeditcorelinesDropSelection);
    if (selecting())
        deleteSelection();
    const CodeEditBufferPosition target = left ? wordLeftTarget(false) : wordRightTarget();
    const CodeEditBufferPosition caret = m_caret;
    // A block mode left over from earlier would make the two anchors the corners of a rectangle,
    // so the mode is set before they are.
    m_selectionMode = StreamSelection;
    setAnchors(caret, target);
    setCaret(target, true);
    deleteSelection();
}

// At the start of the text it returns before recording, so the macro gets no step that does
// nothing. deleteWordRight() does the same at the end.
void CodeEditCore::deleteWordLeft()
{
    if (!checkEditable() || m_caret == CodeEditBufferPosition(0, 0))
        return;
    recordStep(DeleteWordLeftCode);
    deleteWordTo(true);
}

void CodeEditCore::deleteWordRight()
{
    const int last = m_buffer.lineCount() - 1;
    if (!checkEditable() || m_caret.line > last
        || (m_caret.line == last && m_caret.column >= lineLength(last)))
        return;
    recordStep(DeleteWordRightCode);
    deleteWordTo(false);
}

// Removes spaces in a column range that can be taken out on every line of the block without
// touching text. A negative delta means the columns to the left of position, a positive one those
// to the right. The result is the width removed, which may be less than asked for, or 0.
int CodeEditCore::removeColumnSpaces(CodeEditBufferPosition position, int delta, int lineCount,
                                     bool rec)
{
    int low = position.column;
    int high = position.column + delta;
    if (delta < 0) {
        // The range stops at column 0: position 2 with a delta of -4 gives 0 to 2.
        low = std::max(0, position.column + delta);
        high = position.column;
    }
    if (high <= low)
        return 0;
    const int lastLine = std::min(position.line + lineCount - 1, m_buffer.lineCount() - 1);
    // How far the text other than trailing spaces reaches into the range.
    int extent = 0;
    for (int line = position.line; line <= lastLine; ++line) {
        const QString &text = lineTextRef(line);
        const int from = characterPosition({line, low}).column;
        // Limited to the text's length, so a line that ends before the range holds nothing back.
        // Only plain spaces are passed over below; a tab in the range counts as text.
        const int to = std::min(characterPosition({line, high}).column, int(text.size()));
        int end = to;
        while (end > from && text.at(end - 1) == QLatin1Char(' '))
            --end;
        if (end > from)
            extent = std::max(extent, displayPosition({line, end}).column - low);
    }
    // The range shrinks to what is free on all the lines. For columns 4 to 8, if text on one line
    // reaches column 5, extent is 1, columns 5 to 8 go, and the result is 3.
    low += extent;
    if (high <= low)
        return 0;
    CodeeditcorelinesTransaction t(*this, 0, KindMacro, TextChanged | RepaintAll);
    for (int line = position.line; line <= lastLine; ++line) {
        const int from = characterPosition({line, low}).column;
        const int to = std::min(characterPosition({line, high}).column, lineLength(line));
        if (to > from)
            deleteText({line, from}, {line, to}, rec);
    }
    return high - low;
}

// ---------------------------------------------------------------------------
// Smart indentation

QString CodeEditCore::stripComments(const QString &input, bool &inComment)
{
    // Returns the line without its comments. inComment carries an open block comment from one line
    // to the next, so the caller must pass the lines in order, with the same variable.
    QString text = input;
    const qsizetype lineComment = text.indexOf(QLatin1String("//"));
    if (lineComment >= 0)
        text.truncate(lineComment);
    for (;;) {
        if (inComment) {
            const qsizetype close = text.indexOf(QLatin1String("*/"));
            if (close < 0)
                return QString();
            text.remove(0, close + 2);
            inComment = false;
        }
        const qsizetype open = text.indexOf(QLatin1String("/*"));
        if (open < 0)
            return text;
        const qsizetype close = text.indexOf(QLatin1String("*/"), open + 2);
        if (close < 0) {
            text.truncate(open);
            inComment = true;
            return text;
        }
        text.remove(open, close + 2 - open);
    }
}

// Works out the level of the caret's line from the lines above it and rewrites its indentation.
// Runs only when autoIndent is 2. After enter() the line is always set; otherwise only when it
// holds a lone brace that was just typed.
void CodeEditCore::smartIndent(bool afterEnter)
{
    if (m_indentation.autoIndent != 2 || m_caret.line >= m_buffer.lineCount())
        return;
    // One entry per open level: 0 for a brace, 1 for a control word still waiting for its
    // one-statement body. The 0 at the bottom stands for the level where the scan starts and is
    // not popped, hence the size tests. n counts the levels opened since then.
    std::vector<int> stack {0};
    int n = 0;
    int reference = -1;
    int referenceLevel = 0;
    bool inComment = false;
    // A finished statement also finishes the control lines above it that waited for it: after "if
    // (a)", "for (;;)" on the next line and then a statement, both levels close at once.
    auto endPendingBodies = [&] {
        while (n >= 1 && stack.size() > 1 && stack.back() == 1) {
            stack.pop_back();
            --n;
        }
    };
    const int line = m_caret.line;
    static const QLatin1StringView keywords[] = {
        QLatin1StringView("if"),  QLatin1StringView("else"), QLatin1StringView("while"),
        QLatin1StringView("do"),  QLatin1StringView("for"),  QLatin1StringView("switch"),
    };
    // The scan may start in the middle of nested code. That does not matter, because only the
    // difference between n and the level of the reference line is used in the end.
    for (int l = std::max(line - m_indentation.lookBackLines, 0); l < line; ++l) {
        if (lineLength(l) == 0)
            continue;
        const QString text = stripComments(lineTextRef(l), inComment);
        // Braces are looked for before semicolons and control words, so "if (a) {" opens one level
        // and not two. A brace on the line after a control word takes over its level instead of
        // adding another.
        if (text.contains(QLatin1Char('{'))) {
            if (stack.size() > 1 && stack.back() == 1)
                stack.pop_back();
            else
                ++n;
            stack.push_back(0);
        } else if (text.contains(QLatin1Char('}'))) {
            // At level 0 the matching opening brace lies before the scanned lines, and the level
            // is left as it is.
            if (n > 0) {
                if (stack.size() > 1)
                    stack.pop_back();
                --n;
            }
            endPendingBodies();
        } else if (text.contains(QLatin1Char(';'))) {
            // Noted before the pending bodies close, because this line itself still stands at the
            // deeper level. After "if (a)" at 4 and "b;" at 8, the reference level is 1 and n
            // drops to 0, so the next line gets 8 + (0 - 1) * 4 = 4.
            reference = l;
            referenceLevel = n;
            endPendingBodies();
        } else if (std::any_of(std::begin(keywords), std::end(keywords),
                               [&text](QLatin1StringView w) { return hasControlWord(text, w); })) {
            // Not taken as the reference: the next line is measured from an earlier one, one level
            // deeper. With "int a;" at 4 followed by "if (a)", the line after that gets 4 + 1 * 4
            // = 8.
            stack.push_back(1);
            ++n;
        } else {
            // Other text becomes the reference but leaves pending bodies open, as its statement
            // has not ended yet. A line left empty by removing its comments comes here too.
            reference = l;
            referenceLevel = n;
        }
    }
    const QString &current = lineTextRef(line);
    bool reindent = afterEnter;
    // True when the caret stands directly behind c, the sign that it was the last character typed.
    auto justTyped = [&](QChar c) {
        return m_caret.column > 0 && m_caret.column <= current.size()
            && current.at(m_caret.column - 1) == c;
    };
    if (aloneOnLine(current, QLatin1Char('{'))) {
        reindent = afterEnter || justTyped(QLatin1Char('{'));
        // With this option the brace stands at body level: one more after ordinary code, none
        // after a control word, which has added its level already. Without it, the control word's
        // level is taken back and the brace lines up under it.
        if (m_indentation.indentOpeningBrace) {
            if (stack.back() == 0) {
                stack.push_back(0);
                ++n;
            }
        } else if (stack.size() > 1 && stack.back() == 1) {
            stack.pop_back();
            --n;
        }
    } else if (aloneOnLine(current, QLatin1Char('}'))) {
        reindent = afterEnter || justTyped(QLatin1Char('}'));
        // The closing brace goes one level out, to where its block began, unless it is to stay in
        // line with the body.
        if (!m_indentation.indentClosingBrace && n > 0) {
            if (stack.size() > 1)
                stack.pop_back();
            --n;
        }
    }
    if (!reindent)
        return;
    const int k = indentWidth(line);
    const int j = displayPosition(m_caret).column;
    // The indentation is counted from a real line, not from zero, so existing code that is
    // indented in its own way is followed.
    const int target = (reference >= 0 ? indentWidth(reference) : 0)
        + (n - referenceLevel) * m_indentation.indentSize;
    CodeeditcorelinesTransaction t(*this, 0, KindMacro);
    if (checkEditable()) {
        const int characters = characterPosition({line, k}).column;
        if (characters > 0)
            deleteText({line, 0}, {line, characters});
    }
    if (target > 0)
        insertText({line, 0}, makeWhitespace(m_useTabs, m_tabSize, target, 0));
    // Keeps the caret's distance from the first character of the text. Behind a "}" moved from
    // column 4 to 0, j is 5 and k is 4, so the caret goes to column 1. A target below 0 counts as
    // 0.
    setCaret(characterPosition({line, std::max(j - k + std::max(target, 0), 0)}), true);
}

// ---------------------------------------------------------------------------
// Comments and sorting

void CodeEditCore::setLineTexts(int first, const QStringList &texts, bool rec)
{
    // Texts that would fall past the last line are ignored; this does not add lines.
    const int end = std::min(first + int(texts.size()), m_buffer.lineCount());
    if (first < 0 || first >= end || !checkEditable())
        return;
    CodeeditcorelinesTransaction t(*this, 0, KindMacro, TextChanged);
    QStringList old;
    if (rec)
        old.reserve(end - first);
    bool changed = false;
    for (int line = first; line < end; ++line) {
        const QString &now = lineTextRef(line);
        const QString &text = texts.at(line - first);
        // Unchanged lines are kept as well: the action pairs the old and new texts by position, so
        // both lists need an entry for each line. The old text must be taken before setLine(), as
        // now refers to the line in the buffer.
        if (rec)
            old << now;
        // Strings that share their data are equal, so the shared test spares comparing the
        // characters of lines that were passed back untouched.
        if (!text.isSharedWith(now) && text != now) {
            m_buffer.setLine(line, text);
            changed = true;
        }
    }
    // When every text was the same, no undo action and no change notice is made.
    if (!changed)
        return;
    if (rec)
        record(std::make_unique<CodeEditLinesAction>(first, std::move(old), texts.mid(0, end - first)));
    textChanged();
    noteLinesChanged(first, end - 1, false);
}

// The lines a comment or sort command works on, as [first, end). A selection ending at column 0
// leaves out its last line. The end is cut to the text, so the range can be empty, which the
// callers check. fromSelection tells them to select the lines again and not to restore the caret.
CodeEditCore::LineRange CodeEditCore::commentRange() const
{
    LineRange range;
    if (selecting()) {
        const CodeEditBufferPosition last = selectionLast();
        range = {selectionFirst().line, last.line + (last.column > 0 ? 1 : 0), true};
    } else if (multiLineBlockSelection()) {
        range = {std::min(m_anchorStart.line, m_anchorEnd.line),
                 std::max(m_anchorStart.line, m_anchorEnd.line) + 1, false};
    } else {
        range = {m_caret.line, m_caret.line + 1, false};
    }
    range.end = std::min(range.end, m_buffer.lineCount());
    return range;
}

// Selects whole lines [first, end), up to the end of the document when end
// is past its last line.
void CodeEditCore::selectLineRange(const LineRange &range)
{
    const int count = m_buffer.lineCount();
    const CodeEditBufferPosition end = range.end < count
        ? CodeEditBufferPosition(range.end, 0)
        : CodeEditBufferPosition(count - 1, lineLength(count - 1));
    setSelection({range.first, 0}, end, true);
}

// The smallest indentation of the range's non-blank lines; -1 when every
// line is blank.
int CodeEditCore::commentColumn(const LineRange &range) const
{
    // With lines indented by 4 and 8 blanks the result is 4: the comment marks stand in one column
    // and the deeper line keeps its extra blanks behind them.
    int column = -1;
    for (int line = range.first; line < range.end; ++line) {
        const QString &text = lineTextRef(line);
        if (!isBlankLine(text))
            column = column < 0 ? leadingBlanks(text) : std::min(column, leadingBlanks(text));
    }
    return column;
}

void CodeEditCore::commentSelection()
{
    recordStep(CommentCode);
    if (!checkEditable())
        return;
    const LineRange range = commentRange();
    if (range.first >= range.end)
        return;
    const int column = commentColumn(range);
    if (column < 0)
        return;
    CodeeditcorelinesTransaction t(*this, 0, KindComment);
    const CodeEditBufferPosition caret = m_caret;
    for (int line = range.first; line < range.end; ++line) {
        // Blank lines get no mark, which fits toggleCommentSelection(), where they do not count as
        // uncommented.
        if (!isBlankLine(lineTextRef(line)))
            insertText({line, column}, QStringLiteral("//"));
    }
    // The caret moves with the text it stood on: with the marks at column 4 it goes from 6 to 8,
    // but stays at 2.
    if (range.fromSelection)
        selectLineRange(range);
    else
        setCaret({caret.line, caret.column >= column ? caret.column + 2 : caret.column}, true);
}

void CodeEditCore::uncommentSelection()
{
    recordStep(UncommentCode);
    if (!checkEditable())
        return;
    const LineRange range = commentRange();
    if (range.first >= range.end)
        return;
    CodeeditcorelinesTransaction t(*this, 0, KindUncomment);
    const CodeEditBufferPosition caret = m_caret;
    bool caretLineChanged = false;
    int caretColumn = caret.column;
    for (int line = range.first; line < range.end; ++line) {
        const QString &text = lineTextRef(line);
        const int at = leadingBlanks(text);
        // The mark is looked for behind each line's own indentation, so lines commented at
        // different columns are all handled, and lines without a mark are passed over.
        if (QStringView(text).mid(at, 2) != QLatin1String("//"))
            continue;
        deleteText({line, at}, {line, at + 2});
        // Behind the mark the caret moves left by its two characters: with the mark at 4 it goes
        // from 9 to 7. Elsewhere it keeps its column, cut to the length of the line.
        if (line == caret.line && caret.column >= at + 2) {
            caretLineChanged = true;
            caretColumn = caret.column - 2;
        }
    }
    if (range.fromSelection)
        selectLineRange(range);
    else
        setCaret({caret.line, caretLineChanged ? caretColumn : std::min(caret.column, lineLength(caret.line))}, true);
}

void CodeEditCore::toggleCommentSelection()
{
    recordStep(ToggleCommentCode);
    if (!checkEditable())
        return;
    const LineRange range = commentRange();
    if (range.first >= range.end)
        return;
    const int column = commentColumn(range);
    if (column < 0)
        return;
    // The range counts as commented only if all its non-blank lines have the mark at the common
    // column. If one has none, all get a mark, also those that have one already, so that toggling
    // again takes off one mark from each and restores the text.
    bool commented = true;
    for (int line = range.first; line < range.end && commented; ++line) {
        const QString &text = lineTextRef(line);
        if (!isBlankLine(text) && QStringView(text).mid(column, 2) != QLatin1String("//"))
            commented = false;
    }
    CodeeditcorelinesTransaction t(*this, 0, commented ? KindUncomment : KindComment);
    const CodeEditBufferPosition caret = m_caret;
    for (int line = range.first; line < range.end; ++line) {
        if (isBlankLine(lineTextRef(line)))
            continue;
        if (commented)
            deleteText({line, column}, {line, column + 2});
        else
            insertText({line, column}, QStringLiteral("//"));
    }
    if (range.fromSelection) {
        selectLineRange(range);
    } else {
        int c = caret.column;
        // When marks are removed, a caret between the two slashes goes to the column where the
        // mark began, not to the left of it.
        if (c >= column)
            c = commented ? std::max(c - 2, column) : c + 2;
        setCaret({caret.line, c}, true);
    }
}

// Returns the rectangle between the two corners, which may be given in either order. Its sides are
// display columns, converted for each line, so tabs do not skew it.
QString CodeEditCore::blockText(CodeEditBufferPosition first, CodeEditBufferPosition second) const
{
    const CodeEditBufferPosition a = displayPosition(first);
    const CodeEditBufferPosition b = displayPosition(second);
    const int low = std::min(a.column, b.column);
    const int high = std::max(a.column, b.column);
    QStringList lines;
    const int top = std::min(a.line, b.line);
    const int bottom = std::min(std::max(a.line, b.line), m_buffer.lineCount() - 1);
    for (int line = top; line <= bottom; ++line) {
        const int length = lineLength(line);
        // A line too short to reach the block gives an empty piece, not none, so the result has
        // one piece for each line.
        const int from = std::min(characterPosition({line, low}).column, length);
        const int to = std::min(characterPosition({line, high}).column, length);
        lines << lineTextRef(line).mid(from, to - from);
    }
    return lines.join(QLatin1Char('\n'));
}

QString CodeEditCore::selectedText() const
{
    if (!m_anchorStart.isValid() || !m_anchorEnd.isValid())
        return QString();
    if (m_selectionMode == BlockSelection)
        return blockText(m_anchorStart, m_anchorEnd);
    return m_buffer.text(selectionFirst(), selectionLast());
}

// In a block the text is written over the rectangle; in a stream selection the old text is deleted
// and the new one goes in where the caret is left.
void CodeEditCore::replaceSelection(const QString &text)
{
    if (!checkEditable())
        return;
    CodeeditcorelinesTransaction t(*this, 0, KindMacro);
    if (!selecting())
        return;
    if (m_selectionMode == BlockSelection) {
        const int top = std::min(m_anchorStart.line, m_anchorEnd.line);
        const int left = std::min(m_anchorStartDisplay.column, m_anchorEndDisplay.column);
        overtypeBlock({top, left}, blockLineCount(), text);
    } else {
        deleteSelection();
        insertAtCaret(text);
    }
}

void CodeEditCore::sortLines(bool ascending)
{
    recordStep(ascending ? SortAscendingCode : SortDescendingCode);
    if (!checkEditable() || !selecting())
        return;
    CodeeditcorelinesTransaction t(*this, 0, ascending ? KindSortAscending : KindSortDescending);
    // Strings compare by character code, so capital letters sort before small ones: "Z" comes
    // before "a" in ascending order.
    auto order = [ascending](QStringList &parts) {
        if (ascending)
            std::sort(parts.begin(), parts.end());
        else
            std::sort(parts.begin(), parts.end(), std::greater<QString>());
    };
    // Only the pieces inside the block are sorted, and the rest of each line stays in place. Equal
    // pieces can't be told apart, so this order need not be stable.
    if (m_selectionMode == BlockSelection) {
        QStringList parts = selectedText().split(QLatin1Char('\n'));
        order(parts);
        replaceSelection(parts.join(QLatin1Char('\n')));
        return;
    }
    const LineRange range = commentRange();
    if (range.first >= range.end)
        return;
    // The lines are reordered, not rewritten: each keeps its marks wherever
    // its text lands, and equal lines keep their order, so do their marks.
    struct Line
    {
        // A view into the buffer's own text, to avoid copying the lines. The buffer must not
        // change until the sorting is done; the reorder below uses only the line numbers.
        QStringView text;
        int line;
    };
    std::vector<Line> sequence;
    sequence.reserve(size_t(range.end - range.first));
    for (int line = range.first; line < range.end; ++line)
        sequence.push_back({lineTextRef(line), line});
    if (ascending)
        std::stable_sort(sequence.begin(), sequence.end(),
                         [](const Line &a, const Line &b) { return a.text < b.text; });
    else
        std::stable_sort(sequence.begin(), sequence.end(),
                         [](const Line &a, const Line &b) { return a.text > b.text; });
    QList<int> targets(range.end - range.first);
    bool moves = false;
    for (size_t at = 0; at < sequence.size(); ++at) {
        targets[sequence[at].line - range.first] = range.first + int(at);
        moves = moves || sequence[at].line != range.first + int(at);
    }
    // Lines that are in order already are not touched, and no undo action is recorded for them.
    if (moves) {
        permuteLines(range.first, targets);
        record(std::make_unique<CodeEditPermuteLinesAction>(range.first, std::move(targets)));
    }
    selectLineRange(range);
}

void CodeEditCore::sortAscending()
{
    sortLines(true);
}

void CodeEditCore::sortDescending()
{
    sortLines(false);
}
