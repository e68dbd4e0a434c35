// The code editor's text transforms: letter case and identifier style, type
// casts, lining text up and into columns, and turning text into string
// literals, comments and markup. Each command is one undo step.
#include "editor/codeedit.h"
#include "editor/codeeditguard.h"

#include "editor/clipboardring.h"
#include "editor/keyboardmacro.h"
#include "gui/zorvanclipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>

namespace {

using CodeedittransformsTransaction = CodeEditGuard;

// The numbers handed to recordKeyboardMacroStep(). The number is what tells one recorded command
// from another, so they must stay distinct.
enum MacroCode : int {
    PasteAsStringCode = 31,
    PasteAsCommentCode = 32,
    PasteAsHTMLCode = 33,
    PasteAllCode = 34,
    ConvertToStringCode = 35,
    ConvertToHTMLCode = 36,
    UppercaseCode = 93,
    LowercaseCode = 94,
    UppercaseHexCode = 95,
    SwitchCaseCode = 96,
    AlignLeftCode = 97,
    AlignRightCode = 98,
    CenterCode = 99,
};

// The kinds of edit given to the guard. For the letter-case rules kindOf() chooses among them.
enum CodeedittransformsKind : int {
    TransformKindPaste = 2,
    TransformKindUppercase = 10,
    TransformKindLowercase = 11,
    TransformKindSwitchCase = 12,
    TransformKindSortAscending = 15,
    TransformKindAlign = 22,
    TransformKindCommand = 23,
};

constexpr int repaintFlag = CodeEditCore::RepaintAll;
constexpr int codeedittransformsDropSelection = CodeEditCore::Deselect | CodeEditCore::DropColumnBlock;

enum class CaseRule { Upper, Lower, UpperHex, Switch };

// Switch treats a character that equals its own capital as a capital, so 'A' becomes 'a' and 'a'
// becomes 'A'. Digits and signs have one form and come out unchanged.
QChar applyRule(CaseRule rule, QChar c)
{
    switch (rule) {
    case CaseRule::Upper:
    case CaseRule::UpperHex:
        return c.toUpper();
    case CaseRule::Lower:
        return c.toLower();
    case CaseRule::Switch:
        return c.toUpper() == c ? c.toLower() : c.toUpper();
    }
    return c;
}

// One code unit at a time, so the length never changes.
QString applyRule(CaseRule rule, QString text)
{
    for (QChar &c : text)
        c = applyRule(rule, c);
    // The hexadecimal prefix keeps its small x: "0x1f" is first raised to "0X1F" and then becomes
    // "0x1F". Both patterns have two characters, so the length still holds.
    if (rule == CaseRule::UpperHex)
        text.replace(QLatin1String("0X"), QLatin1String("0x"));
    return text;
}

int kindOf(CaseRule rule)
{
    switch (rule) {
    case CaseRule::Lower:
        return TransformKindLowercase;
    case CaseRule::Switch:
        return TransformKindSwitchCase;
    // UpperHex lands here and shares the kind of plain uppercase.
    default:
        return TransformKindUppercase;
    }
}

// Underscores before a letter become its capital; a run of n underscores
// loses one, and a run at the end stays as it was.
QString camelCased(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // True while one underscore has been read but not written, since the next character decides
    // about it. "foo_bar" gives "fooBar", "a__b" gives "a_B" and "a_1" gives "a1".
    bool underscores = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('_')) {
            if (underscores)
                out += c;
            underscores = true;
        } else if (underscores && c.isLetter()) {
            out += c.toUpper();
            underscores = false;
        } else {
            out += c;
            underscores = false;
        }
    }
    // No character followed the last underscore, so the one held back is written after all: "foo_"
    // stays "foo_".
    if (underscores)
        out += QLatin1Char('_');
    return out;
}

// A capital after a small letter becomes an underscore and the small letter.
QString splitCased(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 4);
    // Only a capital directly after a small letter is split off. "fooBar" gives "foo_bar", while
    // "HTMLText" and "foo2Bar" stay as they are, because a capital or a digit comes before the
    // letter in question.
    bool afterLower = false;
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Letter_Lowercase) {
            out += c;
            afterLower = true;
        } else if (category == QChar::Letter_Uppercase) {
            if (afterLower) {
                out += QLatin1Char('_');
                out += c.toLower();
            } else {
                out += c;
            }
            afterLower = false;
        } else {
            out += c;
            afterLower = false;
        }
    }
    return out;
}

// The selection widened to whole lines: lines [first, end).
struct LineRange
{
    int first = 0;
    int end = 0;
};

LineRange wholeLines(const CodeEditCore &core)
{
    const CodeEditBufferPosition last = core.selectionLast();
    LineRange range {core.selectionFirst().line, last.line + (last.column > 0 ? 1 : 0)};
    range.end = std::min(range.end, core.buffer().lineCount());
    return range;
}

// Selects the range, caret at its end, block mode off.
void selectLines(CodeEditCore &core, const LineRange &range)
{
    const int count = core.buffer().lineCount();
    // When lines follow the range, the selection runs to the start of the next one and so takes in
    // the last line feed. At the end of the text there is no such line, and it stops behind the
    // last character.
    const CodeEditBufferPosition end = range.end < count
        ? CodeEditBufferPosition(range.end, 0)
        : CodeEditBufferPosition(count - 1, core.lineLength(count - 1));
    core.setSelection({range.first, 0}, end, true);
}

// Counts characters and not columns, so a tab counts as one.
int leadingSpaces(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return i;
}

// The line split for columnTidy: spaces separate, quoted parts (with
// backslash escapes) keep theirs, and a "//" takes the rest of the line.
QStringList tidyTokens(const QString &line)
{
    // For example, the line int x = "a b"; // n gives five tokens: int, x, =, "a b"; and // n.
    QStringList tokens;
    if (line.trimmed().isEmpty())
        return tokens;
    // Tabs become single spaces too and the ends are trimmed, so the loop has to test for ' '
    // alone.
    const QString s = line.simplified();
    const int n = int(s.size());
    QString current;
    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c == QLatin1Char(' ')) {
            if (!current.isEmpty())
                tokens << current;
            current.clear();
            ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('/')) {
            // Text standing directly before the comment stays joined to it: "a;// x" is one token,
            // "a; // x" is two.
            tokens << current + s.mid(i);
            return tokens;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            current += c;
            ++i;
            while (i < n) {
                const QChar d = s.at(i++);
                current += d;
                // The character after a backslash is taken without a look, so an escaped quote
                // does not end the quoted part. A quote that is not closed runs to the end of the
                // line.
                if (d == QLatin1Char('\\') && i < n)
                    current += s.at(i++);
                else if (d == c)
                    break;
            }
        } else {
            current += c;
            ++i;
        }
    }
    if (!current.isEmpty())
        tokens << current;
    return tokens;
}

} // namespace

// ---------------------------------------------------------------------------
// Letter case

QChar CodeEdit::charAtCaret() const
{
    // A null QChar means that there is no character here, as when the caret stands at or beyond
    // the line's end; changeCharCase() relies on that.
    const CodeEditBufferPosition at = caret();
    if (at.line < 0 || at.line >= m_core.buffer().lineCount())
        return QChar();
    const QString &text = m_core.lineTextRef(at.line);
    return at.column >= 0 && at.column < text.size() ? text.at(at.column) : QChar();
}

void CodeEdit::replaceCharAtCaret(QChar c)
{
    if (!m_core.checkEditable())
        return;
    CodeedittransformsTransaction transaction(m_core, 0, CodeEditCore::KindMacro);
    // The position is copied before the edits, so the insertion goes exactly where the old
    // character stood, wherever the edits leave the caret.
    const CodeEditBufferPosition at = caret();
    m_core.deleteText(at, {at.line, at.column + 1});
    m_core.insertText(at, QString(c));
    setCaret({at.line, at.column + 1});
}

// The selection operation of the four letter-case rules: the same text stays
// selected, the caret at its later end.
static void changeSelectionCase(CodeEdit &edit, CaseRule rule)
{
    CodeEditCore &core = edit.core();
    if (!core.checkEditable())
        return;
    CodeedittransformsTransaction transaction(core, 0, kindOf(rule));
    // Both anchors are noted before the replacement and put back after it. They still fit because
    // the case rules keep the length of the text. Their order is kept as well, so a selection made
    // backwards stays backwards.
    const CodeEditBufferPosition a = core.anchorStart();
    const CodeEditBufferPosition b = core.anchorEnd();
    core.replaceSelection(applyRule(rule, core.selectedText()));
    CodeedittransformsTransaction bracket(core, 0, CodeEditCore::KindMacro, repaintFlag);
    core.setAnchors(a, b);
    edit.setCaret(std::max(a, b));
    edit.updateOccurrencePattern();
}

static void changeCharCase(CodeEdit &edit, CaseRule rule)
{
    CodeEditCore &core = edit.core();
    if (!core.checkEditable())
        return;
    CodeedittransformsTransaction transaction(core, 0, kindOf(rule));
    const QChar c = edit.charAtCaret();
    // Where there is no character the command still moves the caret, so it can be repeated across
    // the end of a line.
    if (!c.isNull())
        edit.replaceCharAtCaret(applyRule(rule, c));
    else
        core.runInner([&core] { core.charRight(); });
}

void CodeEdit::uppercaseSelection() { changeSelectionCase(*this, CaseRule::Upper); }
void CodeEdit::lowercaseSelection() { changeSelectionCase(*this, CaseRule::Lower); }
void CodeEdit::uppercaseHexSelection() { changeSelectionCase(*this, CaseRule::UpperHex); }
void CodeEdit::switchCaseSelection() { changeSelectionCase(*this, CaseRule::Switch); }

void CodeEdit::camelCaseSelection()
{
    if (!m_core.checkEditable())
        return;
    // The new text can be shorter than the old, so the old anchors would no longer fit; the flags
    // ask for the selection to be dropped instead.
    CodeedittransformsTransaction transaction(m_core, 0, CodeEditCore::KindMacro, codeedittransformsDropSelection);
    replaceSelection(camelCased(selectedText()));
}

void CodeEdit::splitCaseSelection()
{
    if (!m_core.checkEditable())
        return;
    CodeedittransformsTransaction transaction(m_core, 0, CodeEditCore::KindMacro, codeedittransformsDropSelection);
    replaceSelection(splitCased(selectedText()));
}

void CodeEdit::uppercaseChar() { changeCharCase(*this, CaseRule::Upper); }
void CodeEdit::lowercaseChar() { changeCharCase(*this, CaseRule::Lower); }
void CodeEdit::switchCaseChar() { changeCharCase(*this, CaseRule::Switch); }

// Selects the word first and then works as the selection command, so the word is left selected
// afterwards.
void CodeEdit::uppercaseWord()
{
    m_core.runInner([this] { selectWord(true); });
    uppercaseSelection();
}

void CodeEdit::lowercaseWord()
{
    m_core.runInner([this] { selectWord(true); });
    lowercaseSelection();
}

void CodeEdit::switchCaseWord()
{
    m_core.runInner([this] { selectWord(true); });
    switchCaseSelection();
}

void CodeEdit::uppercase()
{
    // Recorded before the checks, so a macro notes the command even when this document cannot be
    // changed.
    recordKeyboardMacroStep(UppercaseCode);
    if (!m_core.checkEditable())
        return;
    if (selecting())
        uppercaseSelection();
    else
        uppercaseWord();
}

void CodeEdit::lowercase()
{
    recordKeyboardMacroStep(LowercaseCode);
    if (!m_core.checkEditable())
        return;
    if (selecting())
        lowercaseSelection();
    else
        lowercaseWord();
}

void CodeEdit::switchcase()
{
    recordKeyboardMacroStep(SwitchCaseCode);
    if (!m_core.checkEditable())
        return;
    if (selecting())
        switchCaseSelection();
    else
        switchCaseWord();
}

void CodeEdit::uppercaseHex()
{
    recordKeyboardMacroStep(UppercaseHexCode);
    if (!m_core.checkEditable())
        return;
    // An existing selection is used as it is; the word is taken only when there is none. Both
    // cases then share one path.
    if (!selecting())
        m_core.runInner([this] { selectWord(true); });
    uppercaseHexSelection();
}

void CodeEdit::camelcase()
{
    // Unlike uppercase() and its relatives, this command and splitcase() record no macro step.
    if (!selecting())
        m_core.runInner([this] { selectWord(true); });
    camelCaseSelection();
}

void CodeEdit::splitcase()
{
    if (!selecting())
        m_core.runInner([this] { selectWord(true); });
    splitCaseSelection();
}

void CodeEdit::cast(const QString &type)
{
    // Does nothing while a macro is being recorded, as in surround().
    if (keyboardMacroState == KeyboardMacroRecording)
        return;
    CodeedittransformsTransaction transaction(m_core, 0, TransformKindCommand, repaintFlag | codeedittransformsDropSelection);
    if (!selecting()) {
        m_core.insertAtCaret(type + QLatin1Char(' '));
        return;
    }
    const CodeEditBufferPosition first = m_core.selectionFirst();
    CodeEditBufferPosition last = m_core.selectionLast();
    // With the type int and "x + 1" selected the result is "(int)(x + 1)".
    const QString left = QLatin1Char('(') + type + QLatin1String(")(");
    m_core.insertText(first, left);
    // The left part has moved the end of the selection only if both ends are on one line. For int
    // it is 6 characters, so an end at column 10 moves to 16; on a later line the end stays where
    // it was.
    if (first.line == last.line)
        last.column += int(left.size());
    m_core.insertText(last, QStringLiteral(")"));
}

// ---------------------------------------------------------------------------
// Alignment and columns

// A block's parts simplified and padded to its width, never cut.
static void alignBlock(CodeEdit &edit, int mode)
{
    const CodeEditCore &core = edit.core();
    const int width = core.selectionLast().column - core.selectionFirst().column;
    QStringList parts = edit.selectedText().split(QLatin1Char('\n'));
    for (QString &part : parts) {
        part = part.simplified();
        // With width 10 and the part "abc" 7 spaces are missing: mode 0 puts them behind, mode 1
        // in front, and mode 2 puts 3 in front and 4 behind. A part that fills the width is kept
        // whole.
        const int missing = width - int(part.size());
        if (missing <= 0)
            continue;
        if (mode == 0)
            part += QString(missing, QLatin1Char(' '));
        else if (mode == 1)
            part.prepend(QString(missing, QLatin1Char(' ')));
        else
            part = QString(missing / 2, QLatin1Char(' ')) + part
                + QString(missing - missing / 2, QLatin1Char(' '));
    }
    edit.replaceSelection(parts.join(QLatin1Char('\n')));
}

// Re-indents every line of the selected whole lines: mode 0 to the smallest
// indentation, 1 to a common right edge, 2 to a common centre.
static void alignLines(CodeEdit &edit, int mode)
{
    CodeEditCore &core = edit.core();
    const LineRange range = wholeLines(core);
    if (range.first >= range.end)
        return;
    // Modes 1 and 2 take a text's length for its width on screen, which holds only without tabs.
    // Mode 0 needs just the indentation's width, so it leaves the tabs inside the text alone.
    if (mode != 0)
        core.untabify(range.first, range.end - 1);
    // Starts high so that the first line's value replaces it. Blank lines take part in both
    // measures.
    int smallestIndent = 9999;
    int largestEnd = 0;
    for (int line = range.first; line < range.end; ++line) {
        const QString &text = core.lineTextRef(line);
        smallestIndent = std::min(smallestIndent, core.whitespaceWidth(text, 0));
        largestEnd = std::max(largestEnd,
                              core.displayPosition({line, int(text.size())}).column);
    }
    QStringList texts;
    texts.reserve(range.end - range.first);
    for (int line = range.first; line < range.end; ++line) {
        const QString &text = core.lineTextRef(line);
        const QString rest = text.mid(leadingSpaces(text));
        // With smallest indentation 4, right edge 20 and a text of 12 characters, mode 0 pads 4,
        // mode 1 pads 20 - 12 = 8 and mode 2 pads (20 + 4 - 12) / 2 = 6. An odd sum is rounded
        // down in mode 2.
        int pad = smallestIndent;
        if (mode == 1)
            pad = largestEnd - int(rest.size());
        else if (mode == 2)
            pad = (largestEnd + smallestIndent - int(rest.size())) / 2;
        // Built with the editor's own tab settings, so tabs taken out above can come back in the
        // indentation.
        texts << CodeEditCore::makeWhitespace(core.useTabs(), core.tabSize(), pad, 0) + rest;
    }
    // As many lines go back as were read, so range still names the same lines when they are
    // selected below.
    core.setLineTexts(range.first, texts);
    selectLines(core, range);
}

static void align(CodeEdit &edit, int code, int mode)
{
    recordKeyboardMacroStep(code);
    CodeEditCore &core = edit.core();
    if (!core.checkEditable() || !core.selecting())
        return;
    // Opened after the checks, so a refused command opens no transaction.
    CodeedittransformsTransaction transaction(core, 0, TransformKindAlign, repaintFlag);
    if (core.selectionMode() == CodeEditCore::BlockSelection)
        alignBlock(edit, mode);
    else
        alignLines(edit, mode);
}

void CodeEdit::alignLeft() { align(*this, AlignLeftCode, 0); }
void CodeEdit::alignRight() { align(*this, AlignRightCode, 1); }
void CodeEdit::center() { align(*this, CenterCode, 2); }

// Its recorded code would play back as a sort, so it records nothing.
void CodeEdit::columnize()
{
    if (!m_core.checkEditable() || !selecting())
        return;
    const bool block = blockMode();
    // Taken before selectLines() can change the selection. It is used for blocks alone, whose
    // width must be kept.
    const int blockWidth = m_core.selectionLast().column - m_core.selectionFirst().column;
    if (!block)
        selectLines(m_core, wholeLines(m_core));
    // Whole lines usually end in a line feed, which gives an empty last piece here. It has no
    // fields and is rebuilt as an empty text, so the line feed survives the join.
    QStringList lines = selectedText().split(QLatin1Char('\n'));
    CodeedittransformsTransaction transaction(m_core, 0, TransformKindSortAscending, repaintFlag);
    std::vector<QStringList> fields;
    fields.reserve(std::size_t(lines.size()));
    std::vector<int> widths;
    for (const QString &line : lines) {
        fields.push_back(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
        const QStringList &row = fields.back();
        // Grows to the longest row, so lines may have different numbers of fields.
        if (widths.size() < std::size_t(row.size()))
            widths.resize(std::size_t(row.size()), 0);
        for (int k = 0; k < row.size(); ++k)
            widths[std::size_t(k)] = std::max(widths[std::size_t(k)], int(row.at(k).size()));
    }
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList &row = fields[std::size_t(i)];
        QString rebuilt;
        // The last field gets its padding and space too. "a bb" and "ccc d" have widths 3 and 2
        // and become "a   bb " and "ccc d  ", both 7 long.
        for (int k = 0; k < row.size(); ++k)
            rebuilt += row.at(k).leftJustified(widths[std::size_t(k)] + 1, QLatin1Char(' '));
        // A part shorter than the block would pull the text to its right towards the left, so it
        // is filled up to the old width.
        if (block && rebuilt.size() < blockWidth)
            rebuilt = rebuilt.leftJustified(blockWidth, QLatin1Char(' '));
        lines[i] = rebuilt;
    }
    replaceSelection(lines.join(QLatin1Char('\n')));
}

void CodeEdit::columnTidy()
{
    if (!m_core.checkEditable() || !selecting())
        return;
    CodeedittransformsTransaction transaction(m_core, 0, TransformKindCommand, repaintFlag);
    const bool block = blockMode();
    if (!block)
        selectLines(m_core, wholeLines(m_core));
    QStringList lines = selectedText().split(QLatin1Char('\n'));
    // -1 means that no line with text has been seen yet; blank lines do not lower the common
    // indentation.
    int indent = -1;
    std::vector<int> widths;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const int own = leadingSpaces(line);
        indent = indent < 0 ? own : std::min(indent, own);
        const QStringList tokens = tidyTokens(line);
        if (widths.size() < std::size_t(tokens.size()))
            widths.resize(std::size_t(tokens.size()), 0);
        for (int k = 0; k < tokens.size(); ++k)
            widths[std::size_t(k)] = std::max(widths[std::size_t(k)], int(tokens.at(k).size()));
    }
    // If all lines are blank, indent is still -1 and counts as 0.
    const QString indentation(std::max(indent, 0), QLatin1Char(' '));
    for (QString &line : lines) {
        // Keeps empty lines empty, the piece after a final line feed among them. A line of blanks
        // goes on and ends up as the indentation alone.
        if (line.isEmpty())
            continue;
        const QStringList tokens = tidyTokens(line);
        QString rebuilt = indentation;
        for (int k = 0; k < tokens.size(); ++k) {
            if (k > 0)
                rebuilt += QLatin1Char(' ');
            // The last token is not padded, so outside a block no spaces trail: "a bb" and "ccc d"
            // become "a   bb" and "ccc d".
            rebuilt += k + 1 < tokens.size()
                ? tokens.at(k).leftJustified(widths[std::size_t(k)], QLatin1Char(' '))
                : tokens.at(k);
        }
        // Compared with the part's own old length, so text to the right of a block does not move
        // left.
        if (block && rebuilt.size() < line.size())
            rebuilt = rebuilt.leftJustified(int(line.size()), QLatin1Char(' '));
        line = rebuilt;
    }
    replaceSelection(lines.join(QLatin1Char('\n')));
    setCaretColumn(0);
}

// ---------------------------------------------------------------------------
// Strings, comments and markup

QString CodeEdit::makeString(const QString &text)
{
    QString out = text;
    // Backslashes come first. The later steps add backslashes of their own, which would be doubled
    // if this ran after them. A quote thus becomes \" and a line feed the two characters \n, so
    // the literal fits on one line.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    out.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString CodeEdit::makeComment(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("*/"), QLatin1String("**"));
    return QLatin1String("/*") + out + QLatin1String("*/");
}

QString CodeEdit::makeHTML(const QString &text)
{
    QString out;
    out.reserve(text.size() + 16);
    // One pass over the source text, so the '&' of an entity already written is not escaped again:
    // "<" gives "&lt;" and not "&amp;lt;".
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        case 0x00B7: out += QLatin1String("&middot;"); break;
        default: out += c;
        }
    }
    return out;
}

void CodeEdit::pasteAsString()
{
    ZorvanClipboard::instance();
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard stays an empty text; makeString() would turn it into a bare pair of
    // quotes.
    pasteString(text.isEmpty() ? text : makeString(text), PasteAsStringCode);
}

void CodeEdit::pasteAsComment()
{
    ZorvanClipboard::instance();
    const QString text = QGuiApplication::clipboard()->text();
    // Likewise, an empty clipboard does not become an empty comment.
    pasteString(text.isEmpty() ? text : makeComment(text), PasteAsCommentCode);
}

void CodeEdit::pasteAsHTML()
{
    ZorvanClipboard::instance();
    // No test for an empty text is needed, because makeHTML() adds nothing around it.
    pasteString(makeHTML(QGuiApplication::clipboard()->text()), PasteAsHTMLCode);
}

void CodeEdit::pasteAll()
{
    recordKeyboardMacroStep(PasteAllCode);
    if (!m_core.checkEditable())
        return;
    // Declared outside the block because the message below, sent once the guard is gone, depends
    // on whether there was any text.
    QString all;
    {
        CodeedittransformsTransaction transaction(m_core, 0, TransformKindPaste, repaintFlag);
        if (selecting())
            m_core.deleteSelection();
        // The ring's texts are joined in the order it gives them, with nothing between; without an
        // installed ring the text stays empty.
        if (ClipboardRing *ring = ClipboardRing::installed())
            all = ring->allTexts().join(QString());
        if (!all.isEmpty())
            m_core.insertAtCaret(all);
    }
    if (!all.isEmpty())
        say(QStringLiteral("Inserted from the clipboard ring"));
}

void CodeEdit::convertToString()
{
    recordKeyboardMacroStep(ConvertToStringCode);
    if (!m_core.checkEditable() || !selecting())
        return;
    // Switched before the text is read, so the text taken and the text deleted both belong to the
    // stream selection.
    if (blockMode())
        m_core.setSelectionMode(CodeEditCore::StreamSelection);
    CodeedittransformsTransaction transaction(m_core, 0, TransformKindCommand, codeedittransformsDropSelection);
    const QString text = makeString(selectedText());
    m_core.deleteSelection();
    m_core.insertAtCaret(text);
}

void CodeEdit::convertToHTML()
{
    recordKeyboardMacroStep(ConvertToHTMLCode);
    if (!m_core.checkEditable() || !selecting())
        return;
    CodeedittransformsTransaction transaction(m_core, 0, TransformKindCommand, codeedittransformsDropSelection);
    // Escaping adds no line feeds, so a block keeps its number of parts and can be replaced in its
    // own mode.
    replaceSelection(makeHTML(selectedText()));
}

// The tag goes into both ends as given, so it has to be a bare name: "b" gives "<b>" and "</b>".
void CodeEdit::surroundWithTag(const QString &tag)
{
    surround(QLatin1Char('<') + tag + QLatin1Char('>'), QLatin1String("</") + tag + QLatin1Char('>'));
}

// The caret keeps its place in the text: it moves with the texts inserted
// before it, so a caret at the selection's end ends after the right text.
void CodeEdit::surround(const QString &left, const QString &right)
{
    if (keyboardMacroState == KeyboardMacroRecording)
        return;
    CodeedittransformsTransaction transaction(m_core, 0, TransformKindCommand, repaintFlag | codeedittransformsDropSelection);
    // Noted before selectWord(), which may move the caret.
    CodeEditBufferPosition remembered = caret();
    if (!selecting())
        m_core.runInner([this] { selectWord(false); });
    // There was no word to select either, so the two texts go in side by side and the caret is put
    // between them.
    if (!selecting()) {
        m_core.insertAtCaret(left);
        remembered = caret();
        m_core.insertAtCaret(right);
        setCaret(remembered);
        return;
    }
    const CodeEditBufferPosition first = m_core.selectionFirst();
    CodeEditBufferPosition last = m_core.selectionLast();
    m_core.insertText(first, left);
    const int leftLength = int(left.size());
    // Take a selection from column 4 to 9 with the caret at 9, "<b>" and "</b>". The left text
    // moves both the caret and last to 12, and the right one then moves the caret to 16. A caret
    // at the selection's start stays at 4, before the left text.
    if (remembered.line == first.line && remembered > first)
        remembered.column += leftLength;
    if (first.line == last.line)
        last.column += leftLength;
    m_core.insertText(last, right);
    // last has already been moved by the left text, as has the caret, so the two can be compared
    // here; doing this before those steps would compare old places with new ones.
    if (remembered.line == last.line && remembered >= last)
        remembered.column += int(right.size());
    setCaret(remembered);
}

void CodeEdit::horizontalLine()
{
    // The selected text is kept: the selection is dropped and the tag goes in at the caret. This
    // happens even when the document cannot be edited.
    deselect();
    if (!m_core.checkEditable())
        return;
    CodeedittransformsTransaction transaction(m_core, 0, TransformKindPaste);
    m_core.insertAtCaret(QStringLiteral("<hr/>"));
}
