/*
 * Turns each recorded change into calls on a CodeEditCore that take it back or make it again, and
 * supplies the wording that describes it. Text changes go through deleteText and restoreText,
 * while line moves, swaps, reorderings and rewrites use whole-line calls. Positions and line
 * numbers are stored as absolute values, so undo fits only a document in the state the action
 * left, and redo only one in the state before it. The actions of a transaction therefore have to
 * be undone in reverse order and redone in forward order.
 */
#include "editor/codeeditaction.h"

#include "editor/codeeditcore.h"

#include <atomic>

CodeEditAction::~CodeEditAction() = default;

// Does nothing by default, as does redo, so an action overrides only the directions it needs; the
// two restore points override undo alone and leave redo without effect.
void CodeEditAction::undo(CodeEditCore &) { }

void CodeEditAction::redo(CodeEditCore &) { }

QString CodeEditAction::shown(const QString &text)
{
    return text.size() <= 10 ? text : text.left(10) + QStringLiteral("...");
}

CodeEditSpanAction::CodeEditSpanAction(const QString &text, CodeEditBufferPosition start,
                                       CodeEditBufferPosition end)
    : text(text), start(start), end(end)
{
}

// The key goes second here and first in deleteSpan: the first slot accompanies a removal, the
// second a restoration. Zero fills the unused slot, and the keys are set before the edit they
// belong to.
void CodeEditSpanAction::insertSpan(CodeEditCore &editor) const
{
    editor.setReplayKeys(0, lineKey);
    editor.restoreText(start, text);
    editor.setCaret(end);
}

void CodeEditSpanAction::deleteSpan(CodeEditCore &editor) const
{
    editor.setReplayKeys(lineKey, 0);
    editor.deleteText(start, end, false);
    editor.setCaret(start);
}

QString CodeEditInsertAction::description() const
{
    return QStringLiteral("Insert \"%1\"").arg(shown(text));
}

QString CodeEditDeleteAction::description() const
{
    return QStringLiteral("Delete \"%1\"").arg(shown(text));
}

CodeEditReplaceAction::CodeEditReplaceAction(const QString &oldText, const QString &newText,
                                             CodeEditBufferPosition position)
    : oldText(oldText), newText(newText), position(position)
{
}

namespace {

// Where a recorded text put back at position ends.
CodeEditBufferPosition replacedSpanEnd(CodeEditBufferPosition position, const QString &text)
{
    // With position {4, 6}, "abc" ends at {4, 9}. "ab\ncd" has its last break at index 2, so it
    // ends at {5, 2}: after a break the column counts from the line start and the starting column
    // no longer matters. Empty text ends at position itself.
    const qsizetype lastBreak = text.lastIndexOf(QLatin1Char('\n'));
    if (lastBreak < 0)
        return {position.line, position.column + int(text.size())};
    return {position.line + int(text.count(QLatin1Char('\n'))), int(text.size() - lastBreak - 1)};
}

// Puts one recorded text back exactly (carriage returns included) in place
// of the other, without recording; the caret ends after it.
void swapReplacedText(CodeEditCore &editor, CodeEditBufferPosition position,
                      const QString &current, quint64 currentKey, const QString &restored,
                      quint64 restoredKey)
{
    // The current text must go first, because its end is worked out from position and would be
    // wrong once the restored text had been put in before it.
    editor.setReplayKeys(currentKey, 0);
    editor.deleteText(position, replacedSpanEnd(position, current), false);
    editor.setReplayKeys(0, restoredKey);
    editor.restoreText(position, restored);
}

} // namespace

void CodeEditReplaceAction::undo(CodeEditCore &editor)
{
    swapReplacedText(editor, position, newText, newKey, oldText, oldKey);
    // The swap leaves the caret after the old text, so undo moves it back to the start.
    editor.setCaret(position);
}

void CodeEditReplaceAction::redo(CodeEditCore &editor)
{
    // The caret ends after the new text, on a later line when it has several.
    swapReplacedText(editor, position, oldText, oldKey, newText, newKey);
}

QString CodeEditReplaceAction::description() const
{
    return QStringLiteral("Replace \"%1\"").arg(shown(oldText));
}

void CodeEditMoveLinesAction::undo(CodeEditCore &editor)
{
    // The block now stands one line away from the recorded range. Lines recorded as first 5 and
    // end 8 and moved up are found at 4 and 7, and are moved down from there.
    const int by = up ? -1 : 1;
    editor.moveLineBlock(first + by, end + by, !up);
}

void CodeEditMoveLinesAction::redo(CodeEditCore &editor)
{
    editor.moveLineBlock(first, end, up);
}

QString CodeEditMoveLinesAction::description() const
{
    return up ? QStringLiteral("Move lines up") : QStringLiteral("Move lines down");
}

void CodeEditSwapLinesAction::undo(CodeEditCore &editor)
{
    // Swapping the same pair again is its own inverse, which is why redo simply calls undo.
    editor.swapLines(upper);
}

QString CodeEditSwapLinesAction::description() const
{
    return QStringLiteral("Transpose lines");
}

void CodeEditPermuteLinesAction::undo(CodeEditCore &editor)
{
    // Builds the inverse permutation. With first 10 and targets {12, 10, 11}, back becomes {11,
    // 12, 10}. The targets must hold each line from first to first + size - 1 exactly once,
    // otherwise the index leaves the list or an entry stays 0.
    QList<int> back(targets.size());
    for (int i = 0; i < targets.size(); ++i)
        back[targets[i] - first] = first + i;
    editor.permuteLines(first, back);
    editor.setCaret({first, 0});
}

void CodeEditPermuteLinesAction::redo(CodeEditCore &editor)
{
    editor.permuteLines(first, targets);
}

QString CodeEditPermuteLinesAction::description() const
{
    return QStringLiteral("Reorder %1 lines").arg(targets.size());
}

CodeEditCaretRestorePointAction::CodeEditCaretRestorePointAction(CodeEditBufferPosition position)
    : position(position)
{
}

void CodeEditCaretRestorePointAction::undo(CodeEditCore &editor)
{
    editor.setCaret(position);
}

QString CodeEditCaretRestorePointAction::description() const
{
    return QStringLiteral("Caret positioned at %1, %2").arg(position.column).arg(position.line);
}

CodeEditSelectionRestorePointAction::CodeEditSelectionRestorePointAction(
    CodeEditBufferPosition anchorStart, CodeEditBufferPosition anchorEnd, int selectionMode)
    : anchorStart(anchorStart), anchorEnd(anchorEnd), selectionMode(selectionMode)
{
}

void CodeEditSelectionRestorePointAction::undo(CodeEditCore &editor)
{
    editor.setAnchors(anchorStart, anchorEnd);
    editor.setSelectionMode(selectionMode);
}

QString CodeEditSelectionRestorePointAction::description() const
{
    return QStringLiteral("Text Selected");
}

namespace {
// Atomic, so transactions created on different threads still get distinct serials; the first one
// is 1.
std::atomic<std::uint64_t> nextSerial {1};
}

CodeEditTransaction::CodeEditTransaction(int kind, CodeEditBufferPosition caretBefore)
    : kind(kind), caretBefore(caretBefore), serial(nextSerial++)
{
}

QString CodeEditTransaction::description() const
{
    return description(kind);
}

QString CodeEditTransaction::description(int kind)
{
    // Indexed by kind, so the order must follow the kind values. Kinds 8 and 9 share "Typing", and
    // a kind outside 0 to 23, such as -1 or 24, falls back to "Macro".
    static const char *const texts[] = {
        "Macro", "Cut", "Paste", "Delete", "Move", "Copy", "Indent", "Outdent",
        "Typing", "Typing", "Make Uppercase", "Make Lowercase", "Switch Case", "Comment",
        "Uncomment", "Sort Ascending", "Sort Descending", "Transpose Lines",
        "Transpose Words", "Template Expansion", "Tabify", "Untabify", "Align", "Macro",
    };
    constexpr int count = int(sizeof texts / sizeof texts[0]);
    return QString::fromLatin1(kind >= 0 && kind < count ? texts[kind] : "Macro");
}

CodeEditLinesAction::CodeEditLinesAction(int first, QStringList oldLines, QStringList newLines)
    : first(first), oldLines(std::move(oldLines)), newLines(std::move(newLines))
{
}

void CodeEditLinesAction::undo(CodeEditCore &editor)
{
    // Both lists begin at line first, so undo and redo differ only in which list they write; undo
    // also puts the caret at the start of that line.
    editor.setLineTexts(first, oldLines, false);
    editor.setCaret({first, 0});
}

void CodeEditLinesAction::redo(CodeEditCore &editor)
{
    editor.setLineTexts(first, newLines, false);
}

QString CodeEditLinesAction::description() const
{
    return QStringLiteral("Rewrite %1 lines").arg(newLines.size());
}
