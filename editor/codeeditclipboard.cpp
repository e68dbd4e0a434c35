// The code editor's cut, copy and paste: of the selection, of whole lines and
// of the bookmarked lines, replacing or appending to the clipboard, and the
// paste that steps through the clipboard ring. Text copied from a block
// selection pastes back as a rectangle while the clipboard still holds it.
#include "editor/codeedit.h"
#include "editor/codeeditguard.h"

#include "editor/clipboardring.h"
#include "editor/codeeditline.h"
#include "editor/keyboardmacro.h"
#include "gui/zorvanclipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

using CodeeditclipboardTransaction = CodeEditGuard;

// Edit kinds given to the transactions: the cutting methods pass kindCut and the pasting ones
// kindPaste, except pasteInsert, which passes KindMacro.
constexpr int kindCut = 1;
constexpr int kindPaste = 2;
constexpr int pasteCode = 30;

bool codeeditclipboardMarked(const CodeEditBuffer &buffer, int line)
{
    // lineAt leaves the buffer's walk cursor where it is; an index out of range gives null and
    // counts as unmarked.
    const CodeEditLine *record = buffer.lineAt(line);
    return record && (record->flags() & CodeEditLine::Bookmark);
}

// The span that removes a whole line with one of its line breaks: the one
// after it, or before it for the last line.
CodeEditSelection wholeLine(CodeEditCore &core, int line)
{
    const int last = core.buffer().lineCount() - 1;
    if (line < last)
        return {{line, 0}, {line + 1, 0}};
    // The last line has no break after it, so the span starts at the end of the line before;
    // otherwise an empty line would stay behind.
    if (line > 0)
        return {{line - 1, core.lineLength(line - 1)}, {line, core.lineLength(line)}};
    // A sole line has no break to take: only its text goes and one empty line remains.
    return {{line, 0}, {line, core.lineLength(line)}};
}

QString withLineFeeds(QString text)
{
    // The pairs must go first. Replacing single CRs first would turn "a\r\nb" into "a\n\nb", one
    // line too many.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

// Status texts of commands run inside another command stay unsaid.
void CodeEdit::say(const QString &text)
{
    if (m_core.transactionDepth() == 0)
        emit message(text);
}

void CodeEdit::putOnClipboard(const QString &text, bool append, bool block)
{
    ZorvanClipboard *clipboard = ZorvanClipboard::instance();
    if (append) {
        // The joined text takes the block flag of the new piece, whatever the old content was.
        // Appending skips the blank test below.
        clipboard->setText(QGuiApplication::clipboard()->text() + text, block);
        return;
    }
    // Text of nothing but whitespace leaves the clipboard as it was unless copyBlankText is set.
    if (m_options.copyBlankText || !text.trimmed().isEmpty())
        clipboard->setText(text, block);
}

void CodeEdit::copyText(bool append)
{
    // Without a selection, copyWithoutSelection decides: 1 copies the caret's line, 2 selects a
    // word and copies that, other values do nothing. copyLineText calls back here only when there
    // is a selection, so the two do not call each other in circles.
    if (!selecting()) {
        if (m_options.copyWithoutSelection == 1) {
            copyLineText(append);
            return;
        }
        if (m_options.copyWithoutSelection != 2)
            return;
        selectWord(true);
        // selectWord may find nothing to select, which ends the command with the clipboard
        // untouched.
        if (!selecting())
            return;
    }
    const QString text = selectedText();
    putOnClipboard(text, append, blockMode());
    emit textCopied(text);
    say(append ? QStringLiteral("Selection appended to clipboard")
               : QStringLiteral("Selection copied to clipboard"));
}

void CodeEdit::cutText(bool append)
{
    if (!m_core.checkEditable())
        return;
    if (!selecting()) {
        if (m_options.cutWithoutSelection == 1) {
            cutLineText(append);
            return;
        }
        if (m_options.cutWithoutSelection != 2)
            return;
        selectWord(true);
        if (!selecting())
            return;
    }
    {
        CodeeditclipboardTransaction transaction(m_core, 0, kindCut,
                                CodeEditCore::RepaintAll | CodeEditCore::Deselect);
        // Padding comes before the text is read, so that the text copied and the text deleted come
        // from the same state of the buffer.
        m_core.padToPosition(caret());
        // Text and block mode are both read while the selection still exists; deleteSelection
        // comes last.
        const QString text = selectedText();
        putOnClipboard(text, append, blockMode());
        emit textCut(text);
        m_core.deleteSelection();
    }
    // Said after the transaction's scope has closed, because say is silent while one is open.
    say(QStringLiteral("Selection cut to clipboard"));
}

void CodeEdit::extendSelectionToLines()
{
    CodeEditBufferPosition start = selectionStart();
    CodeEditBufferPosition end = selectionEnd();
    if (!start.isValid() || !end.isValid())
        return;
    // References keep the direction of the selection: the anchors are widened in place and go back
    // in the order they came, even when end lies before start.
    CodeEditBufferPosition &first = start <= end ? start : end;
    CodeEditBufferPosition &last = start <= end ? end : start;
    first.column = 0;
    if (last.column > 0)
        last = {last.line + 1, 0};
    m_core.setAnchors(start, end);
    update(viewRect());
}

void CodeEdit::copyLineText(bool append)
{
    if (selecting()) {
        extendSelectionToLines();
        copyText(append);
        return;
    }
    // The line feed is added even for the last line, so that the text pastes back as a whole line.
    const QString text = lineText(caret().line) + QLatin1Char('\n');
    putOnClipboard(text, append, false);
    emit textCopied(text);
    say(append ? QStringLiteral("Line appended to clipboard")
               : QStringLiteral("Line copied to clipboard"));
}

void CodeEdit::cutLineText(bool append)
{
    if (!m_core.checkEditable())
        return;
    if (selecting()) {
        extendSelectionToLines();
        cutText(append);
        return;
    }
    {
        CodeeditclipboardTransaction transaction(m_core, CodeEditCore::Deselect | CodeEditCore::DropColumnBlock,
                                kindCut, CodeEditCore::RepaintAll);
        const int line = caret().line;
        const QString text = lineText(line) + QLatin1Char('\n');
        putOnClipboard(text, append, false);
        emit textCut(text);
        const CodeEditSelection span = wholeLine(m_core, line);
        m_core.deleteText(span.start, span.end);
        m_core.setCaret({std::min(line, numberOfLines() - 1), 0});
    }
    say(append ? QStringLiteral("Line cut and appended to clipboard")
               : QStringLiteral("Line cut to clipboard"));
}

void CodeEdit::copyMarkedText(bool append)
{
    QString text;
    const CodeEditBuffer &buffer = m_core.buffer();
    for (int line = 0; line < buffer.lineCount(); ++line) {
        if (codeeditclipboardMarked(buffer, line))
            text += buffer.lineText(line) + QLatin1Char('\n');
    }
    // With nothing marked the text is empty, and the blank test in putOnClipboard applies when not
    // appending.
    putOnClipboard(text, append, false);
    emit textCopied(text);
    say(append ? QStringLiteral("Marked lines appended to clipboard")
               : QStringLiteral("Marked lines copied to clipboard"));
}

void CodeEdit::cutMarkedText(bool append)
{
    if (!m_core.checkEditable())
        return;
    QString text;
    {
        CodeeditclipboardTransaction transaction(m_core, 0, kindCut);
        m_core.deselect();
        m_core.setCaret({0, 0});
        CodeEditBuffer &buffer = m_core.buffer();
        QList<int> lines;
        for (int line = 0; line < buffer.lineCount(); ++line) {
            if (!codeeditclipboardMarked(buffer, line))
                continue;
            lines << line;
            // getLine gives a writable record, valid until the buffer next changes; deletions
            // therefore wait for the second loop. Only the bookmark bits are cleared, other flags
            // stay.
            CodeEditLine *record = buffer.getLine(line);
            record->setFlags(record->flags()
                             & ~(CodeEditLine::Bookmark | CodeEditLine::BookmarkColourMask));
            text += buffer.lineText(line) + QLatin1Char('\n');
        }
        for (int k = 0; k < lines.size(); ++k) {
            const CodeEditSelection span = wholeLine(m_core, lines.at(k) - k);
            m_core.deleteText(span.start, span.end);
        }
        m_core.setCaret({0, 0});
    }
    emit textCut(text);
    putOnClipboard(text, append, false);
    say(QStringLiteral("Marked lines cut to clipboard"));
}

void CodeEdit::pasteString(const QString &text, int macroCode)
{
    // The step is recorded before the editable check, so a refused paste is still recorded.
    recordKeyboardMacroStep(macroCode);
    if (!m_core.checkEditable())
        return;
    const QString pasted = withLineFeeds(text);
    {
        CodeeditclipboardTransaction transaction(m_core, 0, kindPaste,
                                CodeEditCore::RepaintAll | CodeEditCore::CloseCompletion);
        // This happens for empty text too, so pasting nothing over a selection removes it.
        // pasteInsert examines the selection only afterwards.
        if (selecting())
            m_core.deleteSelection();
        if (!pasted.isEmpty())
            pasteInsert(pasted);
    }
    if (!pasted.isEmpty())
        say(QStringLiteral("Inserted from the clipboard"));
}

void CodeEdit::pasteInsert(const QString &text)
{
    if (!m_core.checkEditable())
        return;
    CodeeditclipboardTransaction transaction(m_core, 0, CodeEditCore::KindMacro, CodeEditCore::RepaintAll);
    const bool block = ZorvanClipboard::instance()->isBlock();
    if (m_core.multiLineBlockSelection()) {
        // Anchors may be in any order, so the top left corner comes from the minimums: (7, 10) and
        // (3, 4) give corner (3, 4) and 5 rows. Display columns keep the rectangle straight across
        // tabs.
        const CodeEditBufferPosition a = m_core.anchorStartDisplay();
        const CodeEditBufferPosition b = m_core.anchorEndDisplay();
        m_core.insertBlock({std::min(a.line, b.line), std::min(a.column, b.column)},
                           std::abs(a.line - b.line) + 1, text, block);
    } else if (block) {
        // No rows are selected to take a count from, so -1 is passed instead.
        m_core.insertBlock(m_core.displayPosition(caret()), -1, text, true);
    } else {
        m_core.insertText(caret(), text);
    }
}

void CodeEdit::pasteText(const QString &text)
{
    // Unlike pasteString, this records no macro step and does not look at the clipboard's block
    // flag.
    if (!m_core.checkEditable())
        return;
    CodeeditclipboardTransaction transaction(m_core, 0, kindPaste);
    m_core.insertAtCaret(withLineFeeds(text));
}

void CodeEdit::paste()
{
    const int count = m_core.takeArgument();
    ZorvanClipboard::instance();
    // One outer transaction spans all repetitions; pasteString opens its own inside it. A count
    // below one pastes nothing.
    CodeeditclipboardTransaction transaction(m_core, 0, kindPaste);
    for (int i = 0; i < count; ++i)
        pasteString(QGuiApplication::clipboard()->text(), pasteCode);
}

void CodeEdit::cycleClipboardRing()
{
    if (!m_core.checkEditable())
        return;
    // No ring or an empty one: nothing to step through.
    ClipboardRing *ring = ClipboardRing::installed();
    if (!ring || ring->allTexts().isEmpty())
        return;
    CodeeditclipboardTransaction transaction(m_core, 0, kindPaste);
    QString text = ring->currentText();
    // The first call inserts the ring's current text and leaves it selected. A repeat recognises
    // it by that selection, removes it and inserts the previous entry instead.
    if (selecting() && selectedText() == text) {
        m_core.deleteSelection();
        text = ring->stepToPrevious();
    }
    // Taken after the deletion, which can move the caret, and before the insertion, so that it
    // marks where the new text begins.
    const CodeEditBufferPosition start = caret();
    m_core.insertAtCaret(text);
    ZorvanClipboard::instance()->setText(text, false);
    m_core.setSelection(start, caret(), true);
}

void CodeEdit::cut()
{
    // Each of the twelve commands from here down records its own code, 11 to 22, before its worker
    // can refuse or find nothing to do. The worker's argument is true for appending.
    recordKeyboardMacroStep(11);
    cutText(false);
}

void CodeEdit::cutAppend()
{
    recordKeyboardMacroStep(12);
    cutText(true);
}

void CodeEdit::cutLines()
{
    recordKeyboardMacroStep(13);
    cutLineText(false);
}

void CodeEdit::cutLinesAppend()
{
    recordKeyboardMacroStep(14);
    cutLineText(true);
}

void CodeEdit::cutMarked()
{
    recordKeyboardMacroStep(15);
    cutMarkedText(false);
}

void CodeEdit::cutMarkedAppend()
{
    recordKeyboardMacroStep(16);
    cutMarkedText(true);
}

void CodeEdit::copy()
{
    // The copy commands make no editable check, since they leave the text alone, though the
    // selection may change.
    recordKeyboardMacroStep(17);
    copyText(false);
}

void CodeEdit::copyAppend()
{
    recordKeyboardMacroStep(18);
    copyText(true);
}

void CodeEdit::copyLines()
{
    // With a selection, the selection itself stays widened to whole lines after the copy.
    recordKeyboardMacroStep(19);
    copyLineText(false);
}

void CodeEdit::copyLinesAppend()
{
    recordKeyboardMacroStep(20);
    copyLineText(true);
}

void CodeEdit::copyMarked()
{
    recordKeyboardMacroStep(21);
    copyMarkedText(false);
}

void CodeEdit::copyMarkedAppend()
{
    // The result is stored as plain text, so a rectangle already on the clipboard loses its block
    // flag.
    recordKeyboardMacroStep(22);
    copyMarkedText(true);
}
