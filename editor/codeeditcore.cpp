/*
 * Keeps the caret, selection, undo history and text edits of an editor, and reaches the view
 * through m_viewport. A command opens a Bracket; the primitives inside change the buffer, record
 * actions and note the changed lines. When the outermost bracket closes, the view scrolls and
 * repaints, the transaction joins the undo stack if it holds actions, and the signals go out.
 * Lines and columns count from 0 here, while the line signals count from 1. Character columns
 * index the text; display columns expand tabs, and displayPosition and characterPosition convert
 * between them.
 */
#include "editor/codeeditcore.h"

#include "editor/codeeditguard.h"

#include "editor/codeeditparser.h"
#include "editor/codemodel.h"
#include "editor/keyboardmacro.h"

#include <QScopedValueRollback>
#include <QStringList>

#include <algorithm>

namespace {

// One instance serves all cores, so switching overwrite or a margin in one editor changes it for
// the others as well.
struct SharedEditorState
{
    bool overwrite = false;
    // Read by mayMergeTyping: 0 keeps typed steps apart, 1 starts a new step at a typed space, and
    // other values let spaces merge too.
    int typingUndoGrouping = 1;
    bool marginsEnabled = false;
    int topMargin = 0;
    int bottomMargin = 0;
    // The side margins take effect in keepCaretInView whether or not marginsEnabled is set; that
    // switch governs the top and bottom margins.
    int leftMargin = 0;
    int rightMargin = 0;
};

// A function-local static is built on first use, so it is ready whatever the order in which other
// statics are initialised.
SharedEditorState &codeeditcoreShared()
{
    static SharedEditorState state;
    return state;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Keyboard macro codes of the commands here.
constexpr int undoCode = 41;
constexpr int redoCode = 42;
constexpr int undoAllCode = 43;
constexpr int redoAllCode = 44;
constexpr int overwriteToggleCode = 108;
constexpr int typeInsertCode = 132;
constexpr int typeOverwriteCode = 133;

constexpr int skippedRangesRefreshMs = 1000;

} // namespace

// A transaction bracket of the core's own primitives.
class CodeEditCore::Bracket : public CodeEditGuard
{
public:
    using CodeEditGuard::CodeEditGuard;
};

// The single-shot timer is restarted when a bracket that changed text closes, so the refresh runs
// after a pause in editing instead of after each key.
CodeEditCore::CodeEditCore(QObject *parent) : QObject(parent)
{
    m_skippedRangesTimer.setSingleShot(true);
    m_skippedRangesTimer.setInterval(skippedRangesRefreshMs);
    connect(&m_skippedRangesTimer, &QTimer::timeout, this,
            [this] { skippedRangesRefreshTimeout(); });
}

// The requester is a pointer shared by all cores. If it still names this one, the request is
// cancelled and the pointer cleared, or it would be left pointing at a destroyed object.
CodeEditCore::~CodeEditCore()
{
    if (CodeModel::skippedRangesRequester == this) {
        if (codeModel)
            codeModel->cancelSkippedRanges();
        CodeModel::skippedRangesRequester = nullptr;
    }
}

// A null viewport selects the built-in plain one, so the other methods can use m_viewport without
// testing it.
void CodeEditCore::setViewport(CodeEditViewport *viewport)
{
    m_viewport = viewport ? viewport : &m_plainViewport;
}

bool CodeEditCore::overwrite() { return codeeditcoreShared().overwrite; }
bool CodeEditCore::marginsEnabled() { return codeeditcoreShared().marginsEnabled; }
int CodeEditCore::topMargin() { return codeeditcoreShared().topMargin; }
int CodeEditCore::bottomMargin() { return codeeditcoreShared().bottomMargin; }
int CodeEditCore::leftMargin() { return codeeditcoreShared().leftMargin; }
int CodeEditCore::rightMargin() { return codeeditcoreShared().rightMargin; }
int CodeEditCore::typingUndoGrouping() { return codeeditcoreShared().typingUndoGrouping; }
void CodeEditCore::setTypingUndoGrouping(int mode) { codeeditcoreShared().typingUndoGrouping = mode; }
void CodeEditCore::setMarginsEnabled(bool on) { codeeditcoreShared().marginsEnabled = on; }
void CodeEditCore::setTopMargin(int lines) { codeeditcoreShared().topMargin = lines; }
void CodeEditCore::setBottomMargin(int lines) { codeeditcoreShared().bottomMargin = lines; }
void CodeEditCore::setLeftMargin(int columns) { codeeditcoreShared().leftMargin = columns; }
void CodeEditCore::setRightMargin(int columns) { codeeditcoreShared().rightMargin = columns; }

// ---------------------------------------------------------------------------
// Caret, selection and columns

// Read from the line's record, without touching its text.
const QString &CodeEditCore::lineTextRef(int line) const
{
    // A reference is returned, so a missing line needs an empty string that outlives the call.
    static const QString none;
    const CodeEditLine *l = m_buffer.lineAt(line);
    return l ? l->text() : none;
}

int CodeEditCore::lineLength(int line) const
{
    const CodeEditLine *l = m_buffer.lineAt(line);
    return l ? int(l->text().size()) : 0;
}

void CodeEditCore::setCaret(CodeEditBufferPosition position, bool unclamped)
{
    const int count = m_buffer.lineCount();
    // A hidden view fits no line; the furthest line below the text is then
    // the last line itself.
    const int furthest = std::max(count + std::max(visibleLines(), 1) - 2, 0);
    if (position.line < 0)
        position = characterPosition({0, position.column});
    else if (position.line > furthest)
        position = characterPosition({furthest, position.column});
    position.column = std::max(position.column, 0);
    // Stored before the column is cut to the line's length. Moving down from column 20 through a
    // line of 5 characters puts the caret at 5, yet the next long line gets it back at 20.
    m_rememberedColumn = position.column;
    if (!m_options.caretBeyondLineEnd && !unclamped) {
        const int last = std::max(count - 1, 0);
        if (position.line > last) {
            position = characterPosition({last, position.column});
            m_rememberedColumn = position.column;
        }
        // In block mode the column may lie past a short line's end, so a rectangle can keep its
        // straight edge.
        if (m_selectionMode != BlockSelection)
            position.column = std::min(position.column, lineLength(position.line));
    }
    // An unchanged caret causes no scrolling or repaint, though the remembered column above has
    // been refreshed.
    if (position == m_caret)
        return;
    const int oldLine = m_caret.line;
    m_caret = position;
    m_viewport->repaintLines(oldLine, oldLine);
    m_viewport->repaintLines(position.line, position.line);
    followLine(position.line, m_depth > 0 && (m_transactionFlags & CentreCaret));
    // An empty bracket: outside a transaction its close does the scrolling, repainting and
    // signalling for this move; inside one it leaves them to the outermost close.
    Bracket closing(*this, 0, KindMacro, 0);
}

void CodeEditCore::setAnchors(CodeEditBufferPosition start, CodeEditBufferPosition end)
{
    m_anchorStart = start;
    m_anchorEnd = end;
    refreshAnchorDisplay();
}

// Display columns depend on the tabs in each line, so these copies must be renewed whenever an
// anchor moves or its line changes in block mode.
void CodeEditCore::refreshAnchorDisplay()
{
    m_anchorStartDisplay = displayPosition(m_anchorStart);
    m_anchorEndDisplay = displayPosition(m_anchorEnd);
}

// Block mode compares display columns, which stream mode does not keep up to date, so they are
// computed on entry.
void CodeEditCore::setSelectionMode(int mode)
{
    m_selectionMode = mode;
    if (mode == BlockSelection)
        refreshAnchorDisplay();
}

// Valid anchors are enough in stream mode, while a block also needs some width. A column block of
// zero width is therefore no selection, though multiLineBlockSelection still reports it.
bool CodeEditCore::selecting() const
{
    if (!m_anchorStart.isValid() || !m_anchorEnd.isValid())
        return false;
    return m_selectionMode == StreamSelection
        || m_anchorStartDisplay.column != m_anchorEndDisplay.column;
}

bool CodeEditCore::multiLineBlockSelection() const
{
    if (!m_anchorStart.isValid() || !m_anchorEnd.isValid() || m_selectionMode != BlockSelection)
        return false;
    return blockLineCount() > 1;
}

// The column returned is a display column, so it must go through characterPosition before it
// indexes a line's text.
CodeEditBufferPosition CodeEditCore::blockTopLeft() const
{
    return {std::min(m_anchorStart.line, m_anchorEnd.line),
            std::min(m_anchorStartDisplay.column, m_anchorEndDisplay.column)};
}

int CodeEditCore::blockLineCount() const
{
    return std::abs(m_anchorEnd.line - m_anchorStart.line) + 1;
}

void CodeEditCore::deselect()
{
    if (!m_anchorStart.isValid() || !m_anchorEnd.isValid())
        return;
    // A zero-width column block survives, so that column typing can go on.
    if (m_selectionMode == BlockSelection
        && m_anchorStartDisplay.column == m_anchorEndDisplay.column)
        return;
    m_anchorStart = m_anchorEnd = CodeEditBufferPosition::none();
    m_anchorStartDisplay = m_anchorEndDisplay = CodeEditBufferPosition::none();
    m_selectionMode = StreamSelection;
    // Inside a transaction the repaint is left to the outermost close.
    if (m_depth > 0)
        m_transactionFlags |= RepaintAll;
    else
        m_viewport->repaintAll();
}

// Unlike deselect, this also removes a zero-width block, provided it spans more than one line.
void CodeEditCore::dropColumnBlock()
{
    if (!multiLineBlockSelection())
        return;
    m_anchorStart = m_anchorEnd = CodeEditBufferPosition::none();
    m_anchorStartDisplay = m_anchorEndDisplay = CodeEditBufferPosition::none();
    m_selectionMode = StreamSelection;
    m_transactionFlags |= RepaintAll;
}

// Leaves the caret where the text was. A stream selection ends up deselected, whereas a block
// shrinks to a zero-width block, so that typing continues in the same lines.
void CodeEditCore::deleteSelection()
{
    if (!checkEditable())
        return;
    Bracket bracket(*this, 0, 3, 0);
    if (!selecting())
        return;
    if (m_selectionMode == BlockSelection) {
        const CodeEditBufferPosition topLeft = blockTopLeft();
        const int bottom = topLeft.line + blockLineCount() - 1;
        deleteBlock({m_anchorStartDisplay, m_anchorEndDisplay});
        // Both anchors go to the left edge and are converted line by line, since tabs can give the
        // same display column different character columns.
        m_anchorStart = characterPosition(topLeft);
        m_anchorEnd = characterPosition({bottom, topLeft.column});
        refreshAnchorDisplay();
        setCaret(characterPosition({m_caret.line, topLeft.column}));
        emit selectionChanged();
        return;
    }
    // The anchors may stand in either order, depending on the direction of selecting, and
    // deleteText ignores a span whose end comes first.
    const CodeEditBufferPosition first = std::min(m_anchorStart, m_anchorEnd);
    const CodeEditBufferPosition last = std::max(m_anchorStart, m_anchorEnd);
    deleteText(first, last);
    setCaret(first);
    deselect();
}

// A tab advances to the next multiple of the tab size. With size 4 and the text "a\tb", column 2
// gives display column 4. Columns past the line's end count one each, and a negative column gives
// an invalid position.
CodeEditBufferPosition CodeEditCore::displayPosition(CodeEditBufferPosition position) const
{
    if (position.column < 0)
        return CodeEditBufferPosition::none();
    const QString &text = lineTextRef(position.line);
    int display = 0;
    for (int i = 0; i < position.column; ++i) {
        if (i < text.size() && text.at(i) == QLatin1Char('\t'))
            display = (display / m_tabSize + 1) * m_tabSize;
        else
            ++display;
    }
    return {position.line, display};
}

// The reverse of displayPosition. A display column inside a tab yields the character after it:
// with tab size 4, display column 2 in "a\tb" gives character 2. What lies past the line's end is
// added one to one.
CodeEditBufferPosition CodeEditCore::characterPosition(CodeEditBufferPosition position) const
{
    const QString &text = lineTextRef(position.line);
    if (!text.contains(QLatin1Char('\t')))
        return position;
    int display = 0;
    int i = 0;
    for (; i < text.size() && display < position.column; ++i) {
        if (text.at(i) == QLatin1Char('\t'))
            display = (display / m_tabSize + 1) * m_tabSize;
        else
            ++display;
    }
    if (display < position.column)
        i += position.column - display;
    return {position.line, i};
}

int CodeEditCore::indentWidth(int line) const
{
    if (line < 0)
        return 0;
    int width = 0;
    for (const QChar c : lineTextRef(line)) {
        if (c == QLatin1Char(' '))
            ++width;
        else if (c == QLatin1Char('\t'))
            width = (width / m_tabSize + 1) * m_tabSize;
        else
            break;
    }
    return width;
}

// ---------------------------------------------------------------------------
// Transactions

int CodeEditCore::beginTransaction(int flags, int kind)
{
    // A nested open just raises the depth. Its flags and kind are ignored; what a nested bracket
    // asks for has to come with its close.
    if (m_depth++ > 0)
        return m_depth;
    if (m_spare) {
        // Most brackets collect nothing (caret moves, replays); their
        // transaction serves the next one.
        m_current = std::move(m_spare);
        // The spare collected no actions and was not put on the undo stack, so the kind and the
        // starting caret are all that is renewed.
        m_current->kind = kind;
        m_current->caretBefore = m_caret;
    } else {
        m_current = std::make_unique<CodeEditTransaction>(kind, m_caret);
    }
    // Measured before the edit: a caret already inside a margin when the transaction opens must
    // not make the view jump at the close, and keepCaretInView tests these two values.
    const int fromTop = m_caret.line - m_viewport->topLine();
    m_caretNearTop = fromTop <= codeeditcoreShared().topMargin;
    m_caretNearBottom = fromTop >= m_viewport->visibleLines() - codeeditcoreShared().bottomMargin;
    m_transactionFlags = flags;
    if (flags & Deselect)
        deselect();
    if (flags & DropColumnBlock)
        dropColumnBlock();
    // With nothing selected, the extension starts at the caret's present place; an existing
    // selection keeps its start anchor.
    if ((flags & SelectionFollowsCaret) && !selecting() && !multiLineBlockSelection()) {
        m_anchorStart = m_caret;
        m_anchorStartDisplay = displayPosition(m_caret);
    }
    // Taken after the flags have been applied, for comparison at the close, where the repaint and
    // the column signal depend on the differences.
    m_caretAtOpen = m_caret;
    m_longestAtOpen = m_buffer.longestLineLength();
    m_changedFirst = m_changedLast = -1;
    m_lineCountChanged = false;
    return m_depth;
}

// Stores the new scroll position and sets flags, leaving the painting to repaintChanged, which has
// to run afterwards.
void CodeEditCore::keepCaretInView()
{
    CodeEditViewport &view = *m_viewport;
    const SharedEditorState &s = codeeditcoreShared();
    // Horizontally, in display columns (the widget measures them in pixels).
    const int x = displayPosition(m_caret).column - view.leftColumn();
    const int width = view.visibleColumns();
    if (x < 0) {
        view.storeLeftColumn(std::max(x + view.leftColumn() - s.leftMargin, 0));
        m_transactionFlags |= TextChanged | RepaintAll;
    } else if (width > 0 && width < x + 1) {
        // With the caret at display column 100, left column 0, 80 visible columns and a right
        // margin of 5, the left column becomes 25 and the caret appears in column 75 of the view.
        view.storeLeftColumn(x - width + s.rightMargin + view.leftColumn());
        m_transactionFlags |= TextChanged | RepaintAll;
    }
    const int visible = view.visibleLines();
    if (!s.marginsEnabled || visible <= 12 || m_caretNearTop || m_caretNearBottom)
        return;
    const int fromTop = m_caret.line - view.topLine();
    if (fromTop <= s.topMargin) {
        view.storeTopLine(std::max(m_caret.line - s.topMargin - 1, 0));
        m_transactionFlags |= TextChanged | RepaintAll;
    } else if (fromTop >= visible - s.bottomMargin) {
        const int top = m_caret.line - visible + s.bottomMargin + 1;
        view.storeTopLine(std::clamp(top, 0, std::max(m_buffer.lineCount() - 1, 0)));
        m_transactionFlags |= TextChanged | RepaintAll;
    }
}

// The outermost close works in a fixed order: report a held join, scroll, repaint, file the
// transaction, then send signals. Scrolling comes before repainting because it can ask for a full
// repaint.
void CodeEditCore::endTransaction(int flags)
{
    if (m_depth <= 0)
        return; // an unpaired close; nothing is open to close
    // Flags of nested closes gather here until the outermost close uses them.
    m_transactionFlags |= flags;
    bool textWasEdited = false;
    if (--m_depth == 0) {
        flushJoin();
        if (!(m_transactionFlags & KeepScroll))
            keepCaretInView();
        repaintChanged();
        std::unique_ptr<CodeEditTransaction> done = std::move(m_current);
        // Recorded actions make the transaction an undo step and make the redo stack obsolete.
        // Undo and redo themselves arrive with no actions, because record drops them while
        // replaying, so they do not wipe the redo stack here.
        if (!done->actions.empty()) {
            done->caretAfter = m_caret;
            m_redo.clear();
            m_undo.push_back(std::move(done));
        } else {
            m_spare = std::move(done);
        }
        if (m_textChangedInBracket) {
            m_textChangedInBracket = false;
            m_skippedRangesTimer.start();
            textWasEdited = true;
        }
        if (flags & DropColumnBlock)
            dropColumnBlock();
        const int longest = m_buffer.longestLineLength();
        // The second argument is the difference, negative when the longest line became shorter.
        if (longest != m_longestAtOpen)
            emit numberOfColumnsChanged(longest, longest - m_longestAtOpen);
    }
    // Done at nested closes as well, so that the selection is right for the commands still running
    // inside the transaction.
    if (flags & SelectionFollowsCaret) {
        m_anchorEnd = m_caret;
        if (m_selectionMode == BlockSelection)
            refreshAnchorDisplay();
        emit selectionChanged();
    }
    if (flags & Deselect)
        deselect();
    // textEdited, editClosed and finished go out in this order, after the caret, the selection and
    // the history are settled. NoFinished given by one close within the transaction suppresses the
    // last of them.
    if (m_depth == 0 && textWasEdited)
        emit textEdited();
    if (m_depth == 0)
        emit editClosed();
    if (m_depth == 0 && !(m_transactionFlags & NoFinished))
        emit finished();
}

// Without an open transaction, or while replaying, the action is simply destroyed. This lets undo
// and redo call the ordinary primitives without recording themselves.
void CodeEditCore::record(std::unique_ptr<CodeEditAction> action)
{
    if (m_current && !m_replaying)
        m_current->actions.push_back(std::move(action));
}

// Changes no text, yet as an action it is enough to put the transaction on the undo stack.
void CodeEditCore::addCaretRestorePoint()
{
    record(std::make_unique<CodeEditCaretRestorePointAction>(m_caret));
}

void CodeEditCore::addSelectionRestorePoint()
{
    record(std::make_unique<CodeEditSelectionRestorePointAction>(m_anchorStart, m_anchorEnd,
                                                                 m_selectionMode));
}

// Counted from the newest: 0 is the step that the next undo takes back. An index out of range
// gives null.
const CodeEditTransaction *CodeEditCore::undoTransaction(int i) const
{
    return i >= 0 && i < undoCount() ? m_undo[m_undo.size() - 1 - i].get() : nullptr;
}

const CodeEditTransaction *CodeEditCore::redoTransaction(int i) const
{
    return i >= 0 && i < redoCount() ? m_redo[m_redo.size() - 1 - i].get() : nullptr;
}

// Compares the newest undo step with the one on top at the last reset, so undoing back to that
// point makes the text unmodified again. An empty stack counts as 0.
bool CodeEditCore::isModified() const
{
    const std::uint64_t top = m_undo.empty() ? 0 : m_undo.back()->serial;
    return m_forcedModified || top != m_savedTop;
}

void CodeEditCore::resetModified()
{
    m_savedTop = m_undo.empty() ? 0 : m_undo.back()->serial;
    m_forcedModified = false;
}

std::uint64_t CodeEditCore::undoTopSerial() const
{
    return m_undo.empty() ? 0 : m_undo.back()->serial;
}

// A saved top of 0 matches the empty stack, so the text counts as unmodified unless setModified
// forced it.
void CodeEditCore::clearHistory()
{
    m_undo.clear();
    m_redo.clear();
    m_savedTop = 0;
}

// The forced state lasts until resetModified; undoing does not clear it.
void CodeEditCore::setModified()
{
    if (m_forcedModified)
        return;
    m_forcedModified = true;
    emit finished();
}

// Moves the newest transaction of one stack onto the other and replays its
// actions, backwards for undo and forwards for redo.
bool CodeEditCore::replayStep(bool backwards)
{
    auto &from = backwards ? m_undo : m_redo;
    auto &to = backwards ? m_redo : m_undo;
    if (!checkEditable() || from.empty())
        return false;
    Bracket bracket(*this, backwards ? Deselect | DropColumnBlock : 0, KindMacro,
                    backwards ? CloseCompletion | RepaintAll
                              : CloseCompletion | DropColumnBlock | Deselect | RepaintAll);
    // Moved across before the replay, so the transaction has its owner while its actions run.
    // Nothing is pushed on either stack during the replay, and the reference t stays valid.
    to.push_back(std::move(from.back()));
    from.pop_back();
    const CodeEditTransaction &t = *to.back();
    // Declared after the bracket and thus destroyed before it: the flag is already back when the
    // bracket closes.
    const QScopedValueRollback<bool> replaying(m_replaying, true);
    if (backwards) {
        for (auto it = t.actions.rbegin(); it != t.actions.rend(); ++it)
            (*it)->undo(*this);
    } else {
        for (const auto &action : t.actions)
            action->redo(*this);
    }
    return true;
}

void CodeEditCore::replayAll(bool backwards)
{
    // The single steps are not recorded again: replaying the one code
    // already takes every step.
    recordKeyboardMacroStep(backwards ? undoAllCode : redoAllCode);
    if (!checkEditable())
        return;
    int count = 0;
    {
        // One bracket around all the steps makes them share a single scroll, repaint and set of
        // closing signals.
        Bracket bracket(*this, 0, KindMacro, 0);
        while (replayStep(backwards))
            ++count;
    }
    // Inside a larger transaction no count is reported.
    if (m_depth == 0) {
        emit message((backwards ? QStringLiteral("Undone %1 actions")
                                : QStringLiteral("Redone %1 actions"))
                         .arg(count));
    }
}

void CodeEditCore::undo()
{
    recordKeyboardMacroStep(undoCode);
    replayStep(true);
}

void CodeEditCore::redo()
{
    recordKeyboardMacroStep(redoCode);
    replayStep(false);
}

void CodeEditCore::undoAll()
{
    replayAll(true);
}

void CodeEditCore::redoAll()
{
    replayAll(false);
}

// ---------------------------------------------------------------------------
// Edit primitives

bool CodeEditCore::checkEditable()
{
    switch (m_readOnlyMode) {
    case Editable:
        return true;
    case ReadOnlyFile:
        emit readOnlyFileEdit();
        // The mode is read again because a slot reached by the signal above may just have made the
        // text editable. Failing that, the option decides.
        return m_options.editReadOnlyFiles || m_readOnlyMode == Editable;
    default:
        return false;
    }
}

// Cancels the outstanding request whichever core made it, as the requester is shared.
void CodeEditCore::textChanged()
{
    if (CodeModel::skippedRangesRequester) {
        if (codeModel)
            codeModel->cancelSkippedRanges();
        CodeModel::skippedRangesRequester = nullptr;
    }
    // The refresh waits a second after the last change; restarting it once,
    // when the outermost bracket closes, is enough.
    m_textChangedInBracket = true;
}

CodeEditBufferPosition CodeEditCore::endOfText(CodeEditBufferPosition position,
                                               const QString &text)
{
    const qsizetype lastBreak = text.lastIndexOf(QLatin1Char('\n'));
    if (lastBreak < 0)
        return {position.line, position.column + int(text.size())};
    return {position.line + int(text.count(QLatin1Char('\n'))), int(text.size() - lastBreak - 1)};
}

namespace {

// The text as the buffer holds it after an insert: a CR ending a piece is
// dropped. Recorded in this form, an insert's redo restores exactly that.
QString insertedForm(const QString &text)
{
    // Text without a CR is returned as it is. Otherwise "a\r\nb\r" becomes "a\nb", with one CR
    // taken from the end of each piece that has one.
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QStringList parts = text.split(QLatin1Char('\n'));
    for (QString &part : parts) {
        if (part.endsWith(QLatin1Char('\r')))
            part.chop(1);
    }
    return parts.join(QLatin1Char('\n'));
}

} // namespace

void CodeEditCore::insertText(CodeEditBufferPosition position, const QString &text, bool rec)
{
    insertText(position, text, rec, false);
}

// The line, counted from 1, where an edit at position starts to move or
// remove whole lines, as numberOfLinesChanged reports it (linesEdited tells
// where each line's text went). From column 0 the
// position's line itself moves (an insert) or goes (a deletion that ends on
// a later line): the margin's marks, breakpoints, watches and tracked
// messages follow the text. From within a line, that line keeps its place
// and the lines after it move or go.
static int firstMovedLine(CodeEditBufferPosition position)
{
    return position.column == 0 ? position.line + 1 : position.line + 2;
}

namespace {

// The margin's marks that belong to a line's text; the block markers are the
// parser's and the breakpoint bits a cache, so neither travels.
constexpr int lineMarks = CodeEditLine::Bookmark | CodeEditLine::ErrorMark
    | CodeEditLine::WarningMark | CodeEditLine::BookmarkColourMask;

bool hasText(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
}

// The marks of a line that another line's text joins: both keep their
// messages, and a line holds one bookmark, the one already there.
int joinedMarks(int marks, int joining)
{
    marks |= joining & (CodeEditLine::ErrorMark | CodeEditLine::WarningMark);
    if (!(marks & CodeEditLine::Bookmark))
        marks |= joining & (CodeEditLine::Bookmark | CodeEditLine::BookmarkColourMask);
    return marks;
}

// Kept edits of marks past which the oldest are forgotten.
constexpr size_t keptMarkEdits = 256;

} // namespace

// Describes the lines an edit will touch: whether code stays before and after it, and the marks of
// the first and last line. It must be called before the buffer changes, because it reads the old
// lines.
CodeEditCore::EditSpan CodeEditCore::editSpan(CodeEditBufferPosition start,
                                              CodeEditBufferPosition end, quint64 removalKey)
{
    EditSpan span;
    span.first = start.line;
    span.last = std::max(start.line, end.line);
    span.removalKey = removalKey;
    // Indentation before the edit, or white space after it, is no text of
    // the line: a line whose code all went takes its marks with the code.
    const QString &head = lineTextRef(span.first);
    span.headText = hasText(QStringView(head).left(std::min<qsizetype>(start.column, head.size())));
    const QString &tail = lineTextRef(span.last);
    span.tailText = end.column < tail.size() && hasText(QStringView(tail).mid(end.column));
    if (const CodeEditLine *line = m_buffer.lineAt(span.first))
        span.headMarks = line->flags() & lineMarks;
    if (const CodeEditLine *line = m_buffer.lineAt(span.last))
        span.tailMarks = line->flags() & lineMarks;
    // The marks are stored by their distance from the first line, under the key of the edit that
    // removes them. When that edit is taken back, finishSpan finds them by its restore key.
    if (removalKey) {
        std::vector<std::pair<int, int>> marks;
        const int last = std::min(span.last, m_buffer.lineCount() - 1);
        for (int n = span.first; n <= last; ++n)
            if (const int found = m_buffer.lineAt(n)->flags() & lineMarks)
                marks.emplace_back(n - span.first, found);
        keepMarks(removalKey, std::move(marks));
    }
    return span;
}

void CodeEditCore::keepMarks(quint64 key, std::vector<std::pair<int, int>> marks)
{
    // An edit without marks also removes an older entry under the same key, which would otherwise
    // be restored wrongly.
    if (marks.empty()) {
        m_keptMarks.erase(key);
        return;
    }
    m_keptMarks[key] = std::move(marks);
    if (m_keptMarks.size() > keptMarkEdits)
        m_keptMarks.erase(m_keptMarks.begin());
}

std::pair<int, int> CodeEditCore::spanTargets(const EditSpan &span, int newLast)
{
    // Where the first and the last old line's text now stand (-1: gone). A
    // line split in its code keeps its place; text only after the split
    // point moves down with the new lines. Of a span of lines, the first
    // keeps its line while it keeps text, and the last goes to the end of
    // the new lines while text of it is left, or while it keeps the only
    // line break left.
    if (span.last == span.first)
        return { span.headText ? span.first : newLast, -1 };
    return { span.headText ? span.first : -1,
             span.tailText || !span.headText ? newLast : -1 };
}

// Called after the buffer has changed. It places the marks that editSpan saved, then announces
// where the lines went, holds the news back for a possible insert, or stays silent while a caller
// reports the move itself.
void CodeEditCore::finishSpan(const EditSpan &span, int newLast, bool holdJoin)
{
    const int first = span.first;
    const auto [firstTarget, lastTarget] = spanTargets(span, newLast);
    // Besides the line marks, this clears the cached breakpoint bits, which may no longer fit the
    // text now standing on the line.
    const auto setMarks = [this](int line, int marks) {
        if (CodeEditLine *record = m_buffer.getLine(line))
            record->setFlags((record->flags() & ~(lineMarks | CodeEditLine::BreakpointCached
                                                  | CodeEditLine::BreakpointStateMask
                                                  | CodeEditLine::BreakpointExtra))
                             | marks);
    };
    int marksFirst = 0;
    int marksLast = 0;
    if (firstTarget == first)
        marksFirst = span.headMarks;
    else if (firstTarget == newLast)
        marksLast = span.headMarks;
    // Both old ends may land on the same line, so the second set of marks is joined to the first
    // instead of replacing it.
    if (lastTarget == first)
        marksFirst = joinedMarks(marksFirst, span.tailMarks);
    else if (lastTarget == newLast)
        marksLast = joinedMarks(marksLast, span.tailMarks);
    // Lines between the two ends are new and start without marks. If there is one line only, it
    // takes marksFirst, which the tests above fill first in that case.
    for (int line = first; line <= newLast; ++line)
        setMarks(line, line == first ? marksFirst : line == newLast ? marksLast : 0);
    if (span.restoreKey) {
        // The lines the undone edit took are back as they were: so are
        // their marks.
        if (const auto found = m_keptMarks.find(span.restoreKey); found != m_keptMarks.end()) {
            for (int line = first; line <= newLast; ++line)
                setMarks(line, 0);
            for (const auto &[offset, marks] : found->second)
                if (first + offset <= newLast)
                    setMarks(first + offset, marks);
            m_keptMarks.erase(found);
        }
    }
    // swapLines and moveLineBlock raise this count around replaceText, because they report the
    // exact mapping themselves.
    if (m_lineSignalsHeld)
        return;
    if (holdJoin && span.last > first) {
        // Lines joined: text put in place of the deleted text (a paste or
        // typing over a selection) may split them again, and then the last
        // line's text goes on with the inserted lines. Told as one change.
        m_pendingJoin = span;
        m_joinPending = true;
        return;
    }
    emitSpanChange(span, newLast);
}

void CodeEditCore::emitSpanChange(const EditSpan &span, int newLast)
{
    const auto [firstTarget, lastTarget] = spanTargets(span, newLast);
    const int first = span.first;
    const int last = span.last;
    QList<int> targets(last - first + 1, -1);
    targets.first() = firstTarget < 0 ? -1 : firstTarget + 1;
    if (last > first)
        targets.last() = lastTarget < 0 ? -1 : lastTarget + 1;
    LineChange change = LineChange::mapped(first + 1, std::move(targets), newLast - first + 1);
    // A change that moves nothing is still sent when it carries a restore key, so that receivers
    // can put back what they keep under that key.
    change.setKeys(span.removalKey, span.restoreKey);
    if (!change.isNull() || change.restoreKey())
        emit linesEdited(change);
}

// Reports a join that no insert has taken up. It has to run before an unrelated edit changes line
// numbers. The flag is cleared before the signal, so an edit made in a slot does not report the
// join twice.
void CodeEditCore::flushJoin()
{
    if (!m_joinPending)
        return;
    m_joinPending = false;
    emitSpanChange(m_pendingJoin, m_pendingJoin.first);
}

// upper counts from 0, and the line below it must exist. replaceText is told not to record, so the
// swap puts no undo action of its own in the transaction.
void CodeEditCore::swapLines(int upper)
{
    if (upper < 0 || upper + 1 >= m_buffer.lineCount() || !checkEditable())
        return;
    flushJoin();
    Bracket bracket(*this, 0, KindMacro, TextChanged);
    const QString a = m_buffer.lineText(upper);
    const QString b = m_buffer.lineText(upper + 1);
    const int marksA = m_buffer.lineAt(upper)->flags() & lineMarks;
    const int marksB = m_buffer.lineAt(upper + 1)->flags() & lineMarks;
    // The two lines' texts change places; their breaks stay, so the last
    // line keeps having none.
    ++m_lineSignalsHeld;
    replaceText({upper, 0}, a + QLatin1Char('\n') + b, b + QLatin1Char('\n') + a, false);
    --m_lineSignalsHeld;
    // replaceText has just set the marks by position, as if the lines had been rewritten in place;
    // here they follow their texts.
    for (const auto &[line, marks] : { std::pair(upper, marksB), std::pair(upper + 1, marksA) })
        if (CodeEditLine *record = m_buffer.getLine(line))
            record->setFlags((record->flags() & ~(lineMarks | CodeEditLine::BreakpointCached))
                             | marks);
    emit linesEdited(LineChange::mapped(upper + 1, { upper + 2, upper + 1 }, 2));
}

void CodeEditCore::moveLineBlock(int first, int end, bool up)
{
    const int low = up ? first - 1 : first;
    const int high = std::min(up ? end : end + 1, m_buffer.lineCount());
    if (low < 0 || high - low < 2 || !checkEditable())
        return;
    flushJoin();
    Bracket bracket(*this, 0, KindMacro, TextChanged);
    // Where each line of low .. high - 1 goes: the block by one, the line it
    // passes to the block's other side.
    QList<int> targets;
    std::vector<int> marks;
    for (int line = low; line < high; ++line) {
        if (up)
            targets.append(line == low ? high - 1 : line - 1);
        else
            targets.append(line == high - 1 ? low : line + 1);
        marks.push_back(m_buffer.lineAt(line)->flags() & lineMarks);
    }
    // The texts change places within their lines, whose breaks stay: a
    // block that ends on the last line moves up whole, and no line is
    // glued to the one it passes.
    QStringList texts;
    for (int line = low; line < high; ++line)
        texts.append(m_buffer.lineText(line));
    // The targets name each line of the span once, so every slot of this copy is overwritten.
    QStringList moved = texts;
    for (int i = 0; i < targets.size(); ++i)
        moved[targets[i] - low] = texts[i];
    ++m_lineSignalsHeld;
    replaceText({low, 0}, texts.join(QLatin1Char('\n')), moved.join(QLatin1Char('\n')), false);
    --m_lineSignalsHeld;
    for (int i = 0; i < targets.size(); ++i) {
        if (CodeEditLine *record = m_buffer.getLine(targets[i]))
            record->setFlags((record->flags() & ~(lineMarks | CodeEditLine::BreakpointCached))
                             | marks[size_t(i)]);
        ++targets[i]; // counted from 1 from here on
    }
    emit linesEdited(LineChange::mapped(low + 1, std::move(targets), high - low));
}

// targets[i] is the new line, counted from 0, of the text now on line first + i. False means that
// nothing was changed. No undo action is recorded here.
bool CodeEditCore::permuteLines(int first, const QList<int> &targets)
{
    const int end = first + int(targets.size());
    if (first < 0 || end > m_buffer.lineCount() || targets.size() < 2 || !checkEditable())
        return false;
    // The old line whose text each line takes; a target out of the span or
    // taken twice makes no permutation, and nothing changes.
    std::vector<int> source(size_t(targets.size()), -1);
    for (int i = 0; i < targets.size(); ++i) {
        const int target = targets[i];
        if (target < first || target >= end || source[size_t(target - first)] >= 0)
            return false;
        source[size_t(target - first)] = i;
    }
    flushJoin();
    Bracket bracket(*this, 0, KindMacro, TextChanged);
    std::vector<QString> texts;
    std::vector<int> marks;
    texts.reserve(source.size());
    marks.reserve(source.size());
    // The texts and marks are all copied before the first line is written, since a line may be
    // overwritten before its old text has reached its new place.
    const CodeEditLine *record = m_buffer.getLine(first);
    for (int line = first; line < end && record; ++line, record = m_buffer.getNextLine()) {
        texts.push_back(record->text());
        marks.push_back(record->flags() & lineMarks);
    }
    // Each text goes whole to its new line, sharing its string, in line
    // order; the breaks stay where they are, so a last line without one
    // keeps having none.
    for (int line = first; line < end; ++line) {
        const size_t from = size_t(source[size_t(line - first)]);
        // A line that stays keeps its record untouched, cached breakpoint bits included.
        if (from == size_t(line - first))
            continue;
        m_buffer.setLine(line, texts[from]);
        const int flags = m_buffer.lineAt(line)->flags();
        const int now = (flags & ~(lineMarks | CodeEditLine::BreakpointCached)) | marks[from];
        if (now != flags)
            m_buffer.getLine(line)->setFlags(now);
    }
    textChanged();
    noteLinesChanged(first, end - 1, false);
    // Lines left in place at either end are no part of the change; taken
    // off here, where no two lines share a target, they cost nothing to
    // find however many there are.
    int from = 0;
    int to = int(targets.size());
    while (from < to && targets[from] == first + from)
        ++from;
    while (to > from && targets[to - 1] == first + to - 1)
        --to;
    QList<int> moved;
    moved.reserve(to - from);
    for (int i = from; i < to; ++i)
        moved.append(targets[i] + 1); // counted from 1
    emit linesEdited(LineChange::mapped(first + from + 1, std::move(moved), to - from));
    return true;
}

// Puts recorded text back unaltered, keeping a CR at the end of a line, and records nothing.
void CodeEditCore::restoreText(CodeEditBufferPosition position, const QString &text)
{
    insertText(position, text, false, true);
}

// The full form behind the other insertions: pads to the position, inserts, settles marks and line
// signals, moves the caret behind the new text and records the action if asked.
void CodeEditCore::insertText(CodeEditBufferPosition position, const QString &text, bool rec,
                              bool exact)
{
    if (!position.isValid() || !checkEditable())
        return;
    // Taken before padded runs, because the padding may insert text through this same method,
    // which asks for the keys as well.
    const auto keys = takeReplayKeys();
    const int before = m_buffer.lineCount();
    Bracket bracket(*this, 0, KindMacro, TextChanged);
    // Text put where lines were just joined replaces what joined them.
    const bool replacesJoin = m_joinPending && position == m_joinAt;
    // An unrelated join is announced first, while the line numbers still fit it.
    if (!replacesJoin)
        flushJoin();
    m_joinPending = false;
    position = padded(position);
    // When the insert replaces a join, the span of the earlier deletion is carried on, so the
    // deletion and the insert appear as one line change.
    EditSpan span = replacesJoin ? m_pendingJoin : editSpan(position, position, keys.first);
    span.restoreKey = keys.second;
    // A restored span goes back exactly as recorded (a deleted line may end
    // in a CR); a new insert drops a CR ending a piece, and records the text
    // as the buffer then holds it, so that its redo restores the same.
    const CodeEditBufferPosition end = m_buffer.insertText(position, text, exact);
    textChanged();
    noteLinesChanged(position.line, end.line, m_buffer.lineCount() != before);
    if (m_buffer.lineCount() > before && !m_lineSignalsHeld)
        emit numberOfLinesChanged(firstMovedLine(position), m_buffer.lineCount() - before);
    finishSpan(span, end.line);
    setCaret(end);
    // Recorded last, when the end of the inserted text is known. The new key lets marks be kept
    // under it when undo removes this text.
    if (rec) {
        auto action = std::make_unique<CodeEditInsertAction>(exact ? text : insertedForm(text),
                                                             position, end);
        action->lineKey = newLineKey();
        record(std::move(action));
    }
}

// Does not move the caret; callers such as deleteSelection do that. A span whose end lies before
// its start is ignored.
void CodeEditCore::deleteText(CodeEditBufferPosition start, CodeEditBufferPosition end, bool rec)
{
    if (!start.isValid() || !end.isValid() || end < start || !checkEditable())
        return;
    auto keys = takeReplayKeys();
    flushJoin();
    const int before = m_buffer.lineCount();
    Bracket bracket(*this, 0, KindMacro, TextChanged);
    // Padding with tabs adds fewer characters than the columns it fills. The end is therefore
    // remembered as a display column and converted back once the padding is in place.
    const CodeEditBufferPosition endDisplay = displayPosition(end);
    const CodeEditBufferPosition paddedStart = padded(start);
    if (paddedStart != start && end.line == start.line)
        end = characterPosition(endDisplay);
    start = paddedStart;
    if (rec && start != end) {
        // The text is read before it is deleted. The action and editSpan share the new key, which
        // is how undo finds the marks of the lines that went.
        auto action = std::make_unique<CodeEditDeleteAction>(m_buffer.text(start, end), start, end);
        action->lineKey = keys.first = newLineKey();
        record(std::move(action));
    }
    EditSpan span = editSpan(start, end, keys.first);
    span.restoreKey = keys.second;
    m_buffer.deleteText(start, end);
    textChanged();
    noteLinesChanged(start.line, start.line, m_buffer.lineCount() != before);
    if (m_buffer.lineCount() < before && !m_lineSignalsHeld)
        emit numberOfLinesChanged(firstMovedLine(start), m_buffer.lineCount() - before);
    // If lines were joined, the report waits: an insert at m_joinAt may split them again, and
    // otherwise flushJoin sends it, at the latest when the outermost bracket closes.
    finishSpan(span, start.line, true);
    m_joinAt = start;
}

// oldText serves to measure the span to be replaced; what is recorded for undo is read from the
// buffer.
void CodeEditCore::replaceText(CodeEditBufferPosition position, const QString &oldText,
                               const QString &newText, bool rec)
{
    if (!position.isValid() || !checkEditable())
        return;
    auto keys = takeReplayKeys();
    flushJoin();
    const int before = m_buffer.lineCount();
    Bracket bracket(*this, 0, KindMacro, TextChanged);
    position = padded(position);
    // The replaced span ends where the old text ends, on a later line when it
    // holds line breaks.
    const CodeEditBufferPosition spanEnd = endOfText(position, oldText);
    // Recorded as the buffer held and then holds them (a line may end in a
    // CR, which a new insert drops), so that undo and redo, which put the
    // recorded texts back exactly, restore the same text.
    const QString removed = rec ? m_buffer.text(position, spanEnd) : QString();
    if (rec)
        keys.first = newLineKey();
    EditSpan span = editSpan(position, spanEnd, keys.first);
    span.restoreKey = keys.second;
    m_buffer.deleteText(position, spanEnd);
    const CodeEditBufferPosition end = m_buffer.insertText(position, newText);
    textChanged();
    noteLinesChanged(position.line, end.line, m_buffer.lineCount() != before);
    if (m_buffer.lineCount() != before && !m_lineSignalsHeld)
        emit numberOfLinesChanged(firstMovedLine(position), m_buffer.lineCount() - before);
    finishSpan(span, end.line);
    setCaret(end);
    if (rec) {
        auto action =
            std::make_unique<CodeEditReplaceAction>(removed, insertedForm(newText), position);
        // Two keys, one for each direction: editSpan has kept the old lines' marks under oldKey,
        // and newKey is for the lines that undo will replace.
        action->oldKey = keys.first;
        action->newKey = newLineKey();
        record(std::move(action));
    }
}

void CodeEditCore::insertAtCaret(const QString &text)
{
    if (!checkEditable())
        return;
    Bracket bracket(*this, 0, KindMacro, 0);
    // With a column block over several lines, the whole text goes into each of them.
    if (multiLineBlockSelection()) {
        insertBlock(blockTopLeft(), blockLineCount(), text, false, true);
    } else {
        insertText(m_caret, text, true);
    }
}

void CodeEditCore::overtype(const QString &text)
{
    if (!checkEditable())
        return;
    Bracket bracket(*this, 0, KindMacro, 0);
    if (multiLineBlockSelection()) {
        overtypeBlock(blockTopLeft(), blockLineCount(), text, true);
    } else {
        // Near the line's end fewer characters are there to be replaced, so the rest of the text
        // lengthens the line.
        const QString old =
            m_buffer.text(m_caret, {m_caret.line, m_caret.column + int(text.size())});
        replaceText(m_caret, old, text, true);
    }
}

void CodeEditCore::insertBlock(CodeEditBufferPosition position, int lineCount,
                               const QString &text, bool splitLines, bool rec)
{
    writeBlock(position, lineCount, text, splitLines, rec, false);
}

void CodeEditCore::overtypeBlock(CodeEditBufferPosition position, int lineCount,
                                 const QString &text, bool rec)
{
    writeBlock(position, lineCount, text, true, rec, true);
}

// Leaves a column block over lineCount lines (step apart) at the caret's
// display column, anchored at the end where the caret is.
void CodeEditCore::selectColumnBlock(CodeEditBufferPosition oldCaret, int firstLine,
                                     int lineCount, int step)
{
    const int here = m_caret.line;
    const int column = displayPosition(m_caret).column;
    const int span = (lineCount - 1) * step;
    const int other = oldCaret.line == firstLine ? here + span : here - span;
    m_anchorStart = characterPosition({other, column});
    m_anchorEnd = m_caret;
    if (m_selectionMode == BlockSelection)
        refreshAnchorDisplay();
    emit selectionChanged();
}

// Writes text into a column block, in front of what is there or over it. Either each line gets the
// whole text, or the text is split and line i gets piece i. The column of position is a display
// column.
void CodeEditCore::writeBlock(CodeEditBufferPosition position, int lineCount,
                              const QString &text, bool splitLines, bool rec, bool overwriting)
{
    flushJoin();
    if (!position.isValid() || !checkEditable())
        return;
    const int before = m_buffer.lineCount();
    Bracket bracket(*this, 0, KindMacro, TextChanged);
    const QStringList pieces = text.split(QLatin1Char('\n'));
    // A width above 0 also marks the split form: "ab\ncde" gives width 3, with "ab" for the first
    // line and "cde" for the second. A single piece leaves it at 0 and is repeated on each line.
    int width = 0;
    if (splitLines && pieces.size() >= 2) {
        for (const QString &piece : pieces)
            width = std::max(width, int(piece.size()));
    }
    // A negative count stands for as many lines as there are pieces.
    if (lineCount < 0)
        lineCount = int(pieces.size());
    const CodeEditBufferPosition oldCaret = m_caret;
    const int oldCaretDisplay = displayPosition(oldCaret).column;
    // Whole text with line breaks pushes the following lines down, so the next line of the block
    // is found that many lines further on.
    const int step = width == 0 ? int(pieces.size()) : 1;
    CodeEditBufferPosition newCaret = oldCaret;

    for (int i = 0; i < lineCount; ++i) {
        const QString &piece = width == 0 ? text : (i < pieces.size() ? pieces.at(i) : QString());
        if (piece.isEmpty())
            continue;
        const CodeEditBufferPosition display(position.line + i * step, position.column);
        CodeEditBufferPosition p = characterPosition(display);
        // True means that tabs were used for the padding, so the character column must be worked
        // out anew.
        if (padToPosition(p))
            p = characterPosition(display);
        CodeEditBufferPosition end;
        if (overwriting) {
            // The span the piece covers on this line, shorter at its end.
            const QString old = m_buffer.text(p, {p.line, p.column + int(piece.size())});
            m_buffer.deleteText(p, {p.line, p.column + int(old.size())});
            end = m_buffer.insertText(p, piece);
            if (rec)
                record(std::make_unique<CodeEditReplaceAction>(old, insertedForm(piece), p));
        } else {
            end = m_buffer.insertText(p, piece);
            if (rec)
                record(std::make_unique<CodeEditInsertAction>(insertedForm(piece), p, end));
        }
        // The caret follows the piece at its own end of the block: the first line if it stood
        // there, otherwise the last one written.
        if (width == 0 && (oldCaret.line != position.line || i == 0))
            newCaret = end;
    }
    // In the split form the caret stays on its line and moves right by the widest piece.
    if (width > 0) {
        const CodeEditBufferPosition under = characterPosition({oldCaret.line, oldCaretDisplay});
        newCaret = {oldCaret.line, under.column + width};
    }
    textChanged();
    noteLinesChanged(position.line, position.line + std::max(lineCount - 1, 0) * step,
                     m_buffer.lineCount() != before);
    setCaret(newCaret);
    if (lineCount > 1)
        selectColumnBlock(oldCaret, position.line, lineCount, step);
    if (m_buffer.lineCount() > before) {
        emit numberOfLinesChanged(position.line + 1, m_buffer.lineCount() - before);
        emit linesEdited(LineChange::inserted(position.line + 1, m_buffer.lineCount() - before));
    }
}

// The rectangle's columns are display columns, in either order. Lines too short to reach into it
// give empty text and are skipped. The caret is left to the caller.
void CodeEditCore::deleteBlock(CodeEditSelection rectangle, bool rec)
{
    flushJoin();
    if (!rectangle.start.isValid() || !rectangle.end.isValid() || !checkEditable())
        return;
    const int before = m_buffer.lineCount();
    Bracket bracket(*this, 0, KindMacro, TextChanged);
    const int top = std::min(rectangle.start.line, rectangle.end.line);
    const int bottom = std::min(std::max(rectangle.start.line, rectangle.end.line),
                                m_buffer.lineCount() - 1);
    const int left = std::min(rectangle.start.column, rectangle.end.column);
    const int right = std::max(rectangle.start.column, rectangle.end.column);
    // From the bottom up, so that the lines above keep their positions.
    for (int line = bottom; line >= top; --line) {
        const CodeEditBufferPosition start = characterPosition({line, left});
        const CodeEditBufferPosition end = characterPosition({line, right});
        const QString text = m_buffer.text(start, end);
        if (text.isEmpty())
            continue;
        if (rec)
            record(std::make_unique<CodeEditDeleteAction>(text, start, end));
        m_buffer.deleteText(start, end);
    }
    textChanged();
    noteLinesChanged(top, bottom, m_buffer.lineCount() != before);
    if (m_buffer.lineCount() < before) {
        emit numberOfLinesChanged(top + 2, m_buffer.lineCount() - before);
        emit linesEdited(LineChange::removed(top + 2, before - m_buffer.lineCount()));
    }
}

// Removes up to count characters to the left of the block's column in each line, stopping at the
// line's start: for column 6 and count 1, the character in column 5 goes.
void CodeEditCore::deleteBlockColumns(CodeEditBufferPosition topLeft, int lineCount, int count,
                                      bool rec)
{
    if (!topLeft.isValid() || count <= 0 || !checkEditable())
        return;
    Bracket bracket(*this, 0, KindMacro, TextChanged);
    const CodeEditBufferPosition oldCaret = m_caret;
    CodeEditBufferPosition newCaret = oldCaret;
    for (int i = 0; i < lineCount && topLeft.line + i < m_buffer.lineCount(); ++i) {
        const CodeEditBufferPosition end = characterPosition({topLeft.line + i, topLeft.column});
        const CodeEditBufferPosition start(end.line, std::max(end.column - count, 0));
        const QString text = m_buffer.text(start, end);
        if (!text.isEmpty()) {
            if (rec)
                record(std::make_unique<CodeEditDeleteAction>(text, start, end));
            m_buffer.deleteText(start, end);
        }
        // The caret goes to the deletion on the first line if it was there, otherwise to that on
        // the last line handled; selectColumnBlock needs it at one end of the block.
        if (oldCaret.line != topLeft.line || i == 0)
            newCaret = start;
    }
    textChanged();
    noteLinesChanged(topLeft.line, topLeft.line + lineCount - 1, false);
    setCaret(newCaret);
    selectColumnBlock(oldCaret, topLeft.line, lineCount, 1);
}

// Fills width display columns from startColumn on. With tabs of 4, width 7 and start 2, one tab
// reaches column 4, a second reaches 8 and one space makes 9. A width of zero or less gives an
// empty string.
QString CodeEditCore::makeWhitespace(bool useTabs, int tabSize, int width, int startColumn)
{
    if (width <= 0)
        return QString();
    if (!useTabs)
        return QString(width, QLatin1Char(' '));
    tabSize = std::max(tabSize, 1);
    QString out;
    const int toStop = tabSize - startColumn % tabSize;
    // The first tab may be shorter than a full one, so it is counted apart. If the width does not
    // reach the next stop, the division below gives no tabs and spaces are used.
    if (width >= toStop) {
        out += QLatin1Char('\t');
        width -= toStop;
    }
    out += QString(width / tabSize, QLatin1Char('\t'));
    out += QString(width % tabSize, QLatin1Char(' '));
    return out;
}

// Inserts blanks so that they form one run with those already before the position, which lets tabs
// replace spaces where they now fit.
void CodeEditCore::insertWhitespace(bool useTabs, CodeEditBufferPosition position, int width,
                                    bool rec)
{
    if (width <= 0 || !position.isValid())
        return;
    const QString text = m_buffer.lineText(position.line);
    int from = std::min(position.column, int(text.size()));
    if (from == position.column) {
        while (from > 0 && isBlank(text.at(from - 1)))
            --from;
    }
    if (from < position.column && from < text.size()) {
        // Rebuild the run that ends here and the new width as one run.
        const CodeEditBufferPosition runStart(position.line, from);
        // For "a", two spaces and "b" with tabs of 4, adding width 1 before "b" rebuilds display
        // columns 1 to 4, and the whole run becomes a single tab.
        const int low = displayPosition(runStart).column;
        const int high = displayPosition(position).column;
        deleteText(runStart, position, rec);
        insertText(runStart, makeWhitespace(useTabs, m_tabSize, width + high - low, low), rec);
    } else {
        insertText(position,
                   makeWhitespace(useTabs, m_tabSize, width, displayPosition(position).column),
                   rec);
    }
}

void CodeEditCore::padLine(CodeEditBufferPosition position)
{
    const int length = lineLength(position.line);
    if (length < position.column)
        insertWhitespace(m_useTabs, {position.line, length}, position.column - length, true);
}

// Pads up to position and answers where that place now is: with tabs, the
// padding holds fewer characters than the display columns it fills.
CodeEditBufferPosition CodeEditCore::padded(CodeEditBufferPosition position)
{
    // The display column is taken before padding. On an empty line with tabs of 4, column 8 is
    // filled by two tabs, and the place is then character column 2.
    const CodeEditBufferPosition display = displayPosition(position);
    return padToPosition(position) ? characterPosition(display) : position;
}

// Adds the missing lines and blanks up to position. It answers true just when tabs were used,
// which tells the caller to convert its character column again.
bool CodeEditCore::padToPosition(CodeEditBufferPosition position)
{
    if (!position.isValid() || !checkEditable())
        return false;
    Bracket bracket(*this, 0, KindMacro, 0);
    const int count = m_buffer.lineCount();
    const int missing = count == 0 ? position.line : position.line - (count - 1);
    if (missing > 0) {
        flushJoin();
        const CodeEditBufferPosition at = count == 0
            ? CodeEditBufferPosition(0, 0)
            : CodeEditBufferPosition(count - 1, lineLength(count - 1));
        const QString breaks(missing, QLatin1Char('\n'));
        const CodeEditBufferPosition end = m_buffer.insertText(at, breaks);
        // Recorded whatever the caller chose for its own edit, so undo removes the padding too;
        // during a replay record drops it.
        record(std::make_unique<CodeEditInsertAction>(breaks, at, end));
        m_transactionFlags |= TextChanged;
        textChanged();
        noteLinesChanged(at.line, end.line, true);
        if (!m_lineSignalsHeld) {
            emit numberOfLinesChanged(firstMovedLine(at), m_buffer.lineCount() - count);
            emit linesEdited(LineChange::inserted(firstMovedLine(at), m_buffer.lineCount() - count));
        }
    }
    const int length = lineLength(position.line);
    if (position.column > length) {
        insertWhitespace(m_useTabs, {position.line, length}, position.column - length, true);
        return m_useTabs;
    }
    return false;
}

void CodeEditCore::setOverwrite(bool on)
{
    if (codeeditcoreShared().overwrite == on)
        return;
    codeeditcoreShared().overwrite = on;
    m_viewport->restartCaretBlink();
    emit finished();
}

void CodeEditCore::overwriteToggle()
{
    recordKeyboardMacroStep(overwriteToggleCode);
    setOverwrite(!codeeditcoreShared().overwrite);
}

// ---------------------------------------------------------------------------
// Typing

bool CodeEditCore::mayMergeTyping(const QString &text) const
{
    const int mode = codeeditcoreShared().typingUndoGrouping;
    if (mode == 0 || (mode == 1 && text == QLatin1String(" ")))
        return false;
    if (selecting() || !m_redo.empty() || m_undo.empty())
        return false;
    const CodeEditTransaction &top = *m_undo.back();
    // The step on top at the last save is left alone: merging into it would keep its serial, and
    // isModified would then take the changed text for the saved one.
    return top.kind == KindTyping && top.caretAfter == m_caret && top.serial != m_savedTop;
}

// The lower step keeps its serial and its starting caret and takes the actions in order, so one
// undo takes back both.
void CodeEditCore::mergeTyping()
{
    if (m_undo.size() < 2 || m_undo.back()->kind != KindTyping)
        return;
    std::unique_ptr<CodeEditTransaction> latest = std::move(m_undo.back());
    m_undo.pop_back();
    CodeEditTransaction &below = *m_undo.back();
    for (auto &action : latest->actions)
        below.actions.push_back(std::move(action));
    below.caretAfter = latest->caretAfter;
}

void CodeEditCore::typeText(const QString &text)
{
    if (text.isEmpty() || !checkEditable())
        return;
    // Asked before the bracket opens, since deleting the selection and typing change the caret,
    // the selection and the stacks it looks at.
    const bool merge = mayMergeTyping(text);
    const int undoDepth = undoCount();
    {
        // Replacing a selection, the typed text and the smart indent share one bracket and so form
        // a single undo step.
        Bracket bracket(*this, 0, KindTyping, 0);
        if (selecting())
            deleteSelection();
        if (overwrite())
            overtype(text);
        else
            insertAtCaret(text);
        // A brace typed alone on its line moves to its block's column.
        smartIndent(false);
        recordKeyboardMacroStep(overwrite() ? typeOverwriteCode : typeInsertCode, text);
    }
    // Only a step this call put on the stack may join the one below it.
    if (merge && undoCount() == undoDepth + 1)
        mergeTyping();
}

// ---------------------------------------------------------------------------
// Repainting at the close

void CodeEditCore::noteLinesChanged(int first, int last, bool countChanged)
{
    // Outside a transaction no close would use the noted range, so nothing is noted.
    if (m_depth <= 0)
        return;
    if (last < first)
        std::swap(first, last);
    // Widens one range over all the changes of the transaction; -1 means that none has been noted
    // yet.
    m_changedFirst = m_changedFirst < 0 ? first : std::min(m_changedFirst, first);
    m_changedLast = std::max(m_changedLast, last);
    m_lineCountChanged = m_lineCountChanged || countChanged;
}

// Only the rows of changed lines (every row below them when lines came or
// went) and the caret's rows: a keystroke repaints one row, not the screen.
void CodeEditCore::repaintChanged()
{
    if (m_transactionFlags & (RepaintAll | SelectionFollowsCaret)) {
        m_viewport->repaintAll();
    } else {
        if (m_changedFirst >= 0) {
            m_viewport->repaintLines(m_changedFirst, m_lineCountChanged
                                         ? std::numeric_limits<int>::max()
                                         : m_changedLast);
        }
        if (m_caret != m_caretAtOpen) {
            m_viewport->restartCaretBlink();
            // The row the caret left is repainted too, to remove the old caret.
            m_viewport->repaintLines(m_caretAtOpen.line, m_caretAtOpen.line);
            m_viewport->repaintLines(m_caret.line, m_caret.line);
        }
    }
    m_changedFirst = m_changedLast = -1;
    m_lineCountChanged = false;
}

// ---------------------------------------------------------------------------
// Caret placement and scrolling

void CodeEditCore::setTopLine(int line)
{
    line = std::clamp(line, 0, std::max(m_buffer.lineCount() - 1, 0));
    if (line == m_viewport->topLine())
        return;
    m_viewport->storeTopLine(line);
    if (m_depth > 0)
        m_transactionFlags |= TextChanged | RepaintAll;
    else
        m_viewport->repaintAll();
}

void CodeEditCore::followLine(int line, bool far)
{
    const SharedEditorState &s = codeeditcoreShared();
    const int top = topLine();
    const int visible = visibleLines();
    const int topMargin = s.marginsEnabled ? s.topMargin : 0;
    // With no visible rows there is no bottom edge to measure from, so the line goes to the top,
    // less the margin.
    if (visible < 1) {
        setTopLine(line - topMargin);
        return;
    }
    if (s.marginsEnabled) {
        if (line < top + s.topMargin) {
            if (far && line < top - 5)
                scrollMiddle();
            else
                setTopLine(line - s.topMargin);
        } else if (line >= top + visible - s.bottomMargin) {
            // Every far jump below the view centres it.
            if (far && line >= top + 5)
                scrollMiddle();
            else
                setTopLine(line - visible + s.bottomMargin + 1);
        }
        return;
    }
    if (line < top) {
        if (far && line < top - 5)
            scrollMiddle();
        else
            setTopLine(line);
    } else if (line >= top + visible) {
        if (far && line >= top + visible + 5)
            scrollMiddle();
        else
            setTopLine(line - visible + 1);
    }
}

// Answers whether the position lay outside the visible rows less the margins, and scrolls to it
// unless testOnly is set. Without visible rows the answer is false, though the scrolling still
// takes place.
bool CodeEditCore::testCaretVisible(CodeEditBufferPosition position, bool centre, bool testOnly)
{
    const SharedEditorState &s = codeeditcoreShared();
    const int top = topLine();
    const int visible = visibleLines();
    const bool far = centre || (m_depth > 0 && (m_transactionFlags & CentreCaret));
    if (visible < 1) {
        if (!testOnly)
            followLine(position.line, far);
        return false;
    }
    const int first = top + (s.marginsEnabled ? s.topMargin : 0);
    const int end = top + visible - (s.marginsEnabled ? s.bottomMargin : 0);
    if (position.line >= first && position.line < end)
        return false;
    if (!testOnly)
        followLine(position.line, far);
    return true;
}

void CodeEditCore::ensureCaretVisible(bool centre)
{
    testCaretVisible(m_caret, centre, false);
    Bracket closing(*this, 0, KindMacro, 0);
}

// After scrolling, puts the caret on the nearest visible line, in the display column it was aiming
// for; a caret still in view is left alone.
void CodeEditCore::moveCaretYToVisibleArea()
{
    const int top = topLine();
    const int visible = visibleLines();
    int target;
    if (m_caret.line < top)
        target = top;
    else if (m_caret.line >= top + visible)
        target = top + visible - 1;
    else
        return;
    const int display = displayPosition({m_caret.line, m_rememberedColumn}).column;
    setCaret(characterPosition({target, display}));
}

void CodeEditCore::limitCursor()
{
    Bracket bracket(*this, 0, KindMacro, 0);
    const int length = lineLength(m_caret.line);
    if (m_caret.column > length)
        setCaret({m_caret.line, length});
}

void CodeEditCore::downLine()
{
    recordStep(47);
    setCaret(m_caret);
}

void CodeEditCore::scrollWindow(int lines)
{
    // KeepScroll stops the close from scrolling back to the caret. It is given at both ends
    // because a nested open ignores its flags.
    Bracket bracket(*this, KeepScroll, KindMacro, KeepScroll);
    setTopLine(topLine() + lines);
}

void CodeEditCore::scrollTop()
{
    setTopLine(m_caret.line);
}

void CodeEditCore::scrollMiddle()
{
    setTopLine(m_caret.line - visibleLines() / 2);
}

void CodeEditCore::scrollBottom()
{
    setTopLine(m_caret.line - visibleLines() + 1);
}

// The caret is moved inside the same bracket, so the close finds it in view.
void CodeEditCore::lineScrollUp()
{
    Bracket bracket(*this, 0, KindMacro, 0);
    scrollUp();
    moveCaretYToVisibleArea();
}

void CodeEditCore::lineScrollDown()
{
    Bracket bracket(*this, 0, KindMacro, 0);
    scrollDown();
    moveCaretYToVisibleArea();
}

// ---------------------------------------------------------------------------
// Caret movement and selection

namespace {

bool isWhite(QChar c)
{
    return c.isSpace();
}

// Keyboard macro codes of the movement commands.
enum MoveCode : int {
    TopOfWindowCode = 37,
    TopOfWindowExtendCode = 38,
    BottomOfWindowCode = 39,
    BottomOfWindowExtendCode = 40,
    CharLeftCode = 48,
    CharLeftExtendCode = 49,
    CharLeftBlockExtendCode = 50,
    CharRightCode = 51,
    CharRightExtendCode = 52,
    CharRightBlockExtendCode = 53,
    WordLeftCode = 54,
    WordLeftExtendCode = 55,
    WordRightCode = 56,
    WordRightExtendCode = 57,
    LineUpCode = 58,
    LineUpExtendCode = 59,
    LineUpBlockExtendCode = 60,
    LineUpChunkCode = 61,
    LineDownCode = 62,
    LineDownExtendCode = 63,
    LineDownBlockExtendCode = 64,
    LineDownChunkCode = 65,
    LineStartToggleCode = 66,
    LineStartToggleExtendCode = 67,
    LineEndCode = 68,
    LineEndExtendCode = 69,
    LineNextEndCode = 72,
    PageUpCode = 78,
    PageUpExtendCode = 79,
    PageDownCode = 80,
    PageDownExtendCode = 81,
    DocumentStartCode = 82,
    DocumentStartExtendCode = 83,
    DocumentEndExtendCode = 84,
    DocumentEndCode = 85,
    SelectAllCode = 86,
    SelectLineCode = 87,
    SelectWordCode = 88,
};

constexpr int chunkLines = 5;

} // namespace

// Inside a composite command the steps are not recorded; the command has recorded its own code,
// and replaying both would move twice.
void CodeEditCore::recordStep(int code)
{
    if (m_innerCommand == 0)
        recordKeyboardMacroStep(code);
}

// Has to be called before the bracket opens: it may switch to block mode, and beginTransaction
// asks selecting(), which depends on the mode.
int CodeEditCore::modeOpenFlags(MoveMode mode)
{
    switch (mode) {
    case Move:
        return Deselect | DropColumnBlock;
    case BlockExtend:
        if (m_selectionMode != BlockSelection) {
            setSelectionMode(BlockSelection);
            m_transactionFlags |= RepaintAll;
        }
        return SelectionFollowsCaret;
    case Extend:
        return SelectionFollowsCaret;
    }
    return 0;
}

int CodeEditCore::modeCloseFlags(MoveMode mode)
{
    return mode == Move ? Deselect | DropColumnBlock : SelectionFollowsCaret;
}

// The common path of the movement commands: the mode decides whether the selection is dropped or
// follows the caret.
void CodeEditCore::moveTo(MoveMode mode, CodeEditBufferPosition position, int closeFlags)
{
    const int open = modeOpenFlags(mode);
    Bracket bracket(*this, open, KindMacro, modeCloseFlags(mode) | closeFlags);
    setCaret(position);
}

// For a blank line this is the line's length, which callers compare with lineLength to recognise
// such a line.
int CodeEditCore::firstNonBlank(int line) const
{
    const QString &text = lineTextRef(line);
    int i = 0;
    while (i < text.size() && isWhite(text.at(i)))
        ++i;
    return i;
}

// The end is exclusive, and a block selection does not count.
bool CodeEditCore::insideSelection(CodeEditBufferPosition position) const
{
    if (!selecting() || m_selectionMode != StreamSelection)
        return false;
    return position >= selectionFirst() && position < selectionLast();
}

void CodeEditCore::charLeftStep(MoveMode mode, bool wrap)
{
    CodeEditBufferPosition target = m_caret;
    if (target.column > 0) {
        --target.column;
    } else if (wrap && target.line > 0) {
        target = {target.line - 1, lineLength(target.line - 1)};
    } else {
        return;
    }
    moveTo(mode, target);
}

void CodeEditCore::charRightStep(MoveMode mode, bool wrap)
{
    CodeEditBufferPosition target = m_caret;
    if (wrap && target.column >= lineLength(target.line)) {
        // At the end of the last line the caret stays.
        if (target.line + 1 >= m_buffer.lineCount())
            return;
        target = {target.line + 1, 0};
    } else {
        // Without wrapping the column may run past the line's end; setCaret cuts it back unless
        // the caret is allowed there.
        ++target.column;
    }
    moveTo(mode, target);
}

// m_argument is a repeat count used up by one command. With a selection the first step goes to its
// left or right edge and drops it, and the remaining steps move on from there.
void CodeEditCore::charMoves(bool left, bool wrap, int code)
{
    const int times = std::max(m_argument, 1);
    m_argument = 0;
    for (int i = 0; i < times; ++i) {
        recordStep(code);
        if (selecting()) {
            Bracket bracket(*this, 0, KindMacro, Deselect);
            setCaret(left ? selectionFirst() : selectionLast());
            continue;
        }
        Bracket bracket(*this, DropColumnBlock, KindMacro, 0);
        if (left)
            charLeftStep(Move, wrap);
        else
            charRightStep(Move, wrap);
    }
}

void CodeEditCore::charLeft() { charMoves(true, true, CharLeftCode); }
void CodeEditCore::charLeftNoWrap() { charMoves(true, false, CharLeftCode); }
// If the caret may pass the line's end, moving right does not wrap to the next line.
void CodeEditCore::charRight() { charMoves(false, !m_options.caretBeyondLineEnd, CharRightCode); }
void CodeEditCore::charRightNoWrap() { charMoves(false, false, CharRightCode); }

void CodeEditCore::charLeftExtend()
{
    recordStep(CharLeftExtendCode);
    charLeftStep(Extend, true);
}

void CodeEditCore::charRightExtend()
{
    recordStep(CharRightExtendCode);
    charRightStep(Extend, !m_options.caretBeyondLineEnd);
}

void CodeEditCore::charLeftBlockExtend()
{
    // Tested before the step is recorded, so a key that does nothing leaves no trace in a keyboard
    // macro.
    if (m_caret.column == 0)
        return;
    recordStep(CharLeftBlockExtendCode);
    charLeftStep(BlockExtend, false);
}

void CodeEditCore::charRightBlockExtend()
{
    recordStep(CharRightBlockExtendCode);
    charRightStep(BlockExtend, false);
}

// Gives the start of the word to the left or, with end set, the last character of the word before
// it. For "foo bar" with the caret at 7 these are columns 4 and 2. At the start of the text the
// position is invalid.
CodeEditBufferPosition CodeEditCore::wordLeftTarget(bool end) const
{
    CodeEditBufferPosition start = {m_caret.line,
                                    std::min(m_caret.column, lineLength(m_caret.line))};
    if (start.column == 0) {
        if (start.line == 0)
            return CodeEditBufferPosition::none();
        // From column 0 the search goes on at the end of the previous line; if that line is empty,
        // its column 0 is the answer.
        start = {start.line - 1, lineLength(start.line - 1)};
    }
    const QString &text = lineTextRef(start.line);
    int i = start.column;
    if (!end) {
        while (i > 0 && isWhite(text.at(i - 1)))
            --i;
        if (i > 0 && isIdentifierChar(text.at(i - 1))) {
            while (i > 0 && isIdentifierChar(text.at(i - 1)))
                --i;
        } else {
            while (i > 0 && !isIdentifierChar(text.at(i - 1)))
                --i;
        }
        return {start.line, i};
    }
    if (i == 0)
        return {start.line, 0};
    if (isIdentifierChar(text.at(i - 1))) {
        while (i > 0 && isIdentifierChar(text.at(i - 1)))
            --i;
        while (i > 0 && isWhite(text.at(i - 1)))
            --i;
    } else if (isWhite(text.at(i - 1))) {
        while (i > 0 && isWhite(text.at(i - 1)))
            --i;
    } else {
        while (i > 0 && !isWhite(text.at(i - 1)) && !isIdentifierChar(text.at(i - 1)))
            --i;
        while (i > 0 && isWhite(text.at(i - 1)))
            --i;
    }
    return {start.line, std::max(i - 1, 0)};
}

// Passes the run under the caret and the blanks after it: in "foo  bar" the caret goes from 1 to
// 5. At a line's end it takes the first non-blank of the next line, and at the end of the last
// line the position is invalid.
CodeEditBufferPosition CodeEditCore::wordRightTarget() const
{
    const int count = m_buffer.lineCount();
    if (m_caret.line >= count)
        return CodeEditBufferPosition::none();
    int line = m_caret.line;
    int i = m_caret.column;
    const QString *text = &lineTextRef(line);
    if (i >= text->size()) {
        if (line + 1 >= count)
            return CodeEditBufferPosition::none();
        ++line;
        i = 0;
        text = &lineTextRef(line);
    } else if (isIdentifierChar(text->at(i))) {
        while (i < text->size() && isIdentifierChar(text->at(i)))
            ++i;
    } else if (isWhite(text->at(i))) {
        while (i < text->size() && isWhite(text->at(i)))
            ++i;
    } else {
        while (i < text->size() && !isIdentifierChar(text->at(i)))
            ++i;
    }
    while (i < text->size() && isWhite(text->at(i)))
        ++i;
    return {line, i};
}

void CodeEditCore::wordLeft()
{
    // The target is checked before the step is recorded, so a word move that leads nowhere is not
    // recorded. The other word commands do the same.
    const CodeEditBufferPosition target = wordLeftTarget(false);
    if (!target.isValid())
        return;
    recordStep(WordLeftCode);
    moveTo(Move, target);
}

void CodeEditCore::wordLeftExtend()
{
    const CodeEditBufferPosition target = wordLeftTarget(false);
    if (!target.isValid())
        return;
    recordStep(WordLeftExtendCode);
    moveTo(Extend, target);
}

void CodeEditCore::wordLeftEnd()
{
    const CodeEditBufferPosition target = wordLeftTarget(true);
    if (!target.isValid())
        return;
    recordStep(WordLeftCode);
    moveTo(Move, target);
}

void CodeEditCore::wordLeftEndExtend()
{
    const CodeEditBufferPosition target = wordLeftTarget(true);
    if (!target.isValid())
        return;
    recordStep(WordLeftCode);
    moveTo(Extend, target);
}

void CodeEditCore::wordRight()
{
    const CodeEditBufferPosition target = wordRightTarget();
    if (!target.isValid())
        return;
    recordStep(WordRightCode);
    moveTo(Move, target);
}

void CodeEditCore::wordRightExtend()
{
    const CodeEditBufferPosition target = wordRightTarget();
    if (!target.isValid())
        return;
    recordStep(WordRightExtendCode);
    moveTo(Extend, target);
}

// Goes through display columns, so the caret stays in the same visual column across tabs. With
// tabs of 4, column 1 behind a leading tab aims at column 4 in a line without tabs.
int CodeEditCore::aimedColumn(int line) const
{
    const int display = displayPosition({m_caret.line, m_rememberedColumn}).column;
    return characterPosition({line, display}).column;
}

// Moves a line at a time: setCaret stores the aimed column again for each line before cutting it,
// so short lines on the way do not lose it.
void CodeEditCore::verticalMove(MoveMode mode, int lines, int code)
{
    recordStep(code);
    const int steps = std::abs(lines);
    const int step = lines < 0 ? -1 : 1;
    if (mode != Move) {
        const int open = modeOpenFlags(mode);
        Bracket bracket(*this, open, KindMacro, modeCloseFlags(mode));
        for (int i = 0; i < steps; ++i)
            setCaret({m_caret.line + step, aimedColumn(m_caret.line + step)});
        return;
    }
    // A plain move with a selection starts from the edge that lies in its direction, then drops
    // the selection.
    if (selecting()) {
        Bracket bracket(*this, 0, KindMacro, Deselect);
        setCaret(step < 0 ? selectionFirst() : selectionLast());
        for (int i = 0; i < steps; ++i)
            setCaret({m_caret.line + step, aimedColumn(m_caret.line + step)});
        return;
    }
    Bracket bracket(*this, DropColumnBlock, KindMacro, 0);
    for (int i = 0; i < steps; ++i)
        setCaret({m_caret.line + step, aimedColumn(m_caret.line + step)});
}

void CodeEditCore::lineUp() { verticalMove(Move, -1, LineUpCode); }
void CodeEditCore::lineUpExtend() { verticalMove(Extend, -1, LineUpExtendCode); }
void CodeEditCore::lineUpBlockExtend() { verticalMove(BlockExtend, -1, LineUpBlockExtendCode); }
void CodeEditCore::lineUpChunk() { verticalMove(Move, -chunkLines, LineUpChunkCode); }
void CodeEditCore::lineDown() { verticalMove(Move, 1, LineDownCode); }
void CodeEditCore::lineDownExtend() { verticalMove(Extend, 1, LineDownExtendCode); }
void CodeEditCore::lineDownBlockExtend() { verticalMove(BlockExtend, 1, LineDownBlockExtendCode); }
void CodeEditCore::lineDownChunk() { verticalMove(Move, chunkLines, LineDownChunkCode); }

void CodeEditCore::pageMove(MoveMode mode, bool down, int code)
{
    recordStep(code);
    const int open = modeOpenFlags(mode);
    Bracket bracket(*this, open, KindMacro, modeCloseFlags(mode) | RepaintAll);
    const int page = visibleLines();
    const int display = displayPosition({m_caret.line, m_rememberedColumn}).column;
    // The view and the caret move by the same page, so the caret keeps its row unless the start or
    // end of the text limits one of them.
    setTopLine(topLine() + (down ? page : -page));
    // The lower limit equals the furthest line that setCaret accepts.
    const int target = down ? std::min(m_caret.line + page, m_buffer.lineCount() + page - 2)
                            : std::max(m_caret.line - page, 0);
    setCaret(characterPosition({target, display}));
}

void CodeEditCore::pageUp() { pageMove(Move, false, PageUpCode); }
void CodeEditCore::pageUpExtend() { pageMove(Extend, false, PageUpExtendCode); }
void CodeEditCore::pageDown() { pageMove(Move, true, PageDownCode); }
void CodeEditCore::pageDownExtend() { pageMove(Extend, true, PageDownExtendCode); }

void CodeEditCore::lineStartToggle()
{
    recordStep(LineStartToggleCode);
    const int first = firstNonBlank(m_caret.line);
    // On a line "    x" the caret goes to column 4, or to 0 if it is already at 4. A line of
    // blanks has no text to go to and gives 0.
    const bool blank = first >= lineLength(m_caret.line);
    moveTo(Move, {m_caret.line, blank || m_caret.column == first ? 0 : first});
}

void CodeEditCore::lineStartToggleExtend()
{
    recordStep(LineStartToggleExtendCode);
    const int first = firstNonBlank(m_caret.line);
    const bool blank = first >= lineLength(m_caret.line);
    moveTo(Extend, {m_caret.line, blank || m_caret.column == first ? 0 : first});
}

void CodeEditCore::lineStart()
{
    Bracket bracket(*this, 0, KindMacro, Deselect | DropColumnBlock);
    setCaret({m_caret.line, 0});
}

void CodeEditCore::lineStartFirstNonSpace()
{
    Bracket bracket(*this, 0, KindMacro, Deselect | DropColumnBlock);
    setCaret({m_caret.line, firstNonBlank(m_caret.line)});
}

// Unlike the two methods above, this keeps the selection.
void CodeEditCore::textStart()
{
    Bracket bracket(*this, 0, KindMacro, 0);
    const int first = firstNonBlank(m_caret.line);
    setCaret({m_caret.line, first >= lineLength(m_caret.line) ? 0 : first});
}

void CodeEditCore::lineEnd()
{
    recordStep(LineEndCode);
    moveTo(Move, {m_caret.line, lineLength(m_caret.line)});
}

void CodeEditCore::lineEndExtend()
{
    recordStep(LineEndExtendCode);
    moveTo(Extend, {m_caret.line, lineLength(m_caret.line)});
}

void CodeEditCore::lineNextEnd()
{
    recordStep(LineNextEndCode);
    Bracket bracket(*this, 0, KindMacro, 0);
    // inner keeps the commands called here from recording their own steps. On a blank next line
    // the caret stays in column 0.
    inner([this] {
        setCaret({m_caret.line, 0});
        lineStart();
        lineDown();
        if (firstNonBlank(m_caret.line) < lineLength(m_caret.line))
            lineEnd();
    });
}

void CodeEditCore::documentStart()
{
    recordStep(DocumentStartCode);
    moveTo(Move, {0, 0});
}

void CodeEditCore::documentStartExtend()
{
    recordStep(DocumentStartExtendCode);
    moveTo(Extend, {0, 0});
}

void CodeEditCore::documentEnd()
{
    recordStep(DocumentEndCode);
    const int last = std::max(m_buffer.lineCount() - 1, 0);
    moveTo(Move, {last, lineLength(last)});
}

void CodeEditCore::documentEndExtend()
{
    recordStep(DocumentEndExtendCode);
    const int last = std::max(m_buffer.lineCount() - 1, 0);
    moveTo(Extend, {last, lineLength(last)});
}

void CodeEditCore::topOfWindow()
{
    recordStep(TopOfWindowCode);
    const int line = topLine();
    moveTo(Move, {line, firstNonBlank(line)});
}

void CodeEditCore::topOfWindowExtend()
{
    recordStep(TopOfWindowExtendCode);
    const int line = topLine();
    moveTo(Extend, {line, firstNonBlank(line)});
}

void CodeEditCore::bottomOfWindow()
{
    recordStep(BottomOfWindowCode);
    // In a short text this line may lie below the last one. firstNonBlank then gives 0, and
    // setCaret limits the line.
    const int line = topLine() + visibleLines() - 1;
    moveTo(Move, {line, firstNonBlank(line)});
}

void CodeEditCore::bottomOfWindowExtend()
{
    recordStep(BottomOfWindowExtendCode);
    const int line = topLine() + visibleLines() - 1;
    moveTo(Extend, {line, firstNonBlank(line)});
}

// The anchors keep the order given, while the caret goes to the later of the two.
void CodeEditCore::setSelection(CodeEditBufferPosition first, CodeEditBufferPosition second,
                                bool leaveBlockMode)
{
    Bracket bracket(*this, 0, KindMacro, RepaintAll);
    m_anchorStart = first;
    m_anchorEnd = second;
    refreshAnchorDisplay();
    setCaret(std::max(first, second));
    if (leaveBlockMode)
        m_selectionMode = StreamSelection;
    emit selectionChanged();
}

void CodeEditCore::selectAll()
{
    recordStep(SelectAllCode);
    const int last = std::max(m_buffer.lineCount() - 1, 0);
    setSelection({0, 0}, {last, lineLength(last)}, true);
}

void CodeEditCore::selectLine()
{
    recordStep(SelectLineCode);
    // Ending at column 0 of the next line takes the line break into the selection.
    setSelection({m_caret.line, 0}, {m_caret.line + 1, 0}, true);
}

// With nearest set, a caret on a blank takes the next word to the right, or failing that the one
// to the left, and a punctuation character is selected by itself. Without it, a caret not on an
// identifier character just deselects.
void CodeEditCore::selectWord(bool nearest)
{
    if (m_innerCommand == 0 && nearest)
        recordStep(SelectWordCode);
    const QString &text = lineTextRef(m_caret.line);
    Bracket bracket(*this, 0, KindMacro, RepaintAll);
    if (text.trimmed().isEmpty()) {
        deselect();
        return;
    }
    // A caret past the line's end counts as being on its last character. The test above has made
    // sure that there is one.
    int i = std::min(m_caret.column, int(text.size()) - 1);
    if (nearest) {
        int j = i;
        while (j < text.size() && isWhite(text.at(j)))
            ++j;
        if (j >= text.size()) {
            j = i;
            while (j > 0 && isWhite(text.at(j)))
                --j;
        }
        i = j;
    }
    int from = i;
    int to = i + 1;
    if (isIdentifierChar(text.at(i))) {
        while (from > 0 && isIdentifierChar(text.at(from - 1)))
            --from;
        while (to < text.size() && isIdentifierChar(text.at(to)))
            ++to;
    } else if (!nearest) {
        deselect();
        return;
    }
    setSelection({m_caret.line, from}, {m_caret.line, to}, true);
}

// position must be at an opening brace. The result lies one past the matching closing brace, so it
// can serve as a selection's end. Braces that the parser does not count as code are passed over.
CodeEditBufferPosition CodeEditCore::matchingBrace(CodeEditBufferPosition position) const
{
    const CodeEditParser *parser = m_buffer.parser();
    int depth = 0;
    for (int line = position.line; line < m_buffer.lineCount(); ++line) {
        const QString &text = lineTextRef(line);
        for (int i = line == position.line ? position.column : 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c != QLatin1Char('{') && c != QLatin1Char('}'))
                continue;
            if (parser && !parser->isCode(text, i))
                continue;
            depth += c == QLatin1Char('{') ? 1 : -1;
            if (depth == 0)
                return {line, i + 1};
        }
    }
    return CodeEditBufferPosition::none();
}

// One backward scan over the text for the enclosing opening brace, then one
// placement of the caret: stepping the caret a character at a time would
// repaint and scroll at every step.
void CodeEditCore::selectBlock()
{
    Bracket bracket(*this, 0, KindMacro, RepaintAll);
    const bool had = selecting();
    const CodeEditBufferPosition oldStart = had ? m_anchorStart : CodeEditBufferPosition(0, 0);
    const CodeEditBufferPosition oldEnd = had ? m_anchorEnd : CodeEditBufferPosition(0, 0);
    // Starting from the selection's first position leaves its own opening brace out of the scan,
    // so repeating the command selects the next block outwards.
    CodeEditBufferPosition from = had ? selectionFirst() : m_caret;
    from.line = std::min(from.line, std::max(m_buffer.lineCount() - 1, 0));
    from.column = std::min(from.column, lineLength(from.line));
    // Closed blocks on the way back are skipped: from the end of "{ a { b } ", the count goes to
    // 1, back to 0 at the inner brace and to -1 at the outer one, which is taken.
    int nesting = 0;
    CodeEditBufferPosition open = CodeEditBufferPosition::none();
    for (int line = from.line; line >= 0 && !open.isValid(); --line) {
        const QString &text = lineTextRef(line);
        for (int i = (line == from.line ? from.column : int(text.size())) - 1; i >= 0; --i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('}')) {
                ++nesting;
            } else if (c == QLatin1Char('{') && --nesting < 0) {
                open = {line, i};
                break;
            }
        }
    }
    const CodeEditBufferPosition close =
        open.isValid() ? matchingBrace(open) : CodeEditBufferPosition::none();
    m_selectionMode = StreamSelection;
    if (close.isValid())
        setSelection(open, close, true);
    else
        setSelection(oldStart, oldEnd, true);
}

// The caret goes to the other end. The closing flag then makes that place the end anchor, so later
// extending works from there.
void CodeEditCore::swapAnchors()
{
    if (!selecting())
        return;
    Bracket bracket(*this, SelectionFollowsCaret, KindMacro, SelectionFollowsCaret);
    const CodeEditBufferPosition oldStart = m_anchorStart;
    m_anchorStart = m_caret;
    m_anchorStartDisplay = displayPosition(m_caret);
    setCaret(oldStart);
}

// Looks at the character under the caret, not the one before it: with the caret on the parenthesis
// of "foo(" the result is "(". On a blank or past the line's end it is empty.
QString CodeEditCore::wordAtCaret() const
{
    const QString &text = lineTextRef(m_caret.line);
    const int column = m_caret.column;
    if (column >= text.size())
        return QString();
    const QChar c = text.at(column);
    if (isIdentifierChar(c)) {
        int from = column;
        while (from > 0 && isIdentifierChar(text.at(from - 1)))
            --from;
        int to = column;
        while (to < text.size() && isIdentifierChar(text.at(to)))
            ++to;
        return text.mid(from, to - from);
    }
    return isWhite(c) ? QString() : QString(c);
}

// A selection is used if it lies on one line and is not empty; otherwise the word or operator at
// the caret. isWord may be null.
QString CodeEditCore::getCaretWordOrSelection(bool *isWord) const
{
    if (selecting() && m_anchorStart.line == m_anchorEnd.line) {
        const QString text = m_buffer.text(selectionFirst(), selectionLast());
        if (!text.isEmpty()) {
            if (isWord)
                *isWord = false;
            return text;
        }
    }
    QString word = wordAtCaret();
    // A lone punctuation character ('#' of #include, '&' of &value) is no
    // word: searched as a whole word it would match nowhere it stands
    // before a name.
    if (isWord)
        *isWord = !word.isEmpty() && isIdentifierChar(word.at(0));
    // On an operator of more than one character ("->", "::", "<<=") the
    // whole operator is searched, not its one character under the caret.
    if (word.size() == 1 && !isIdentifierChar(word.at(0))) {
        // Longer operators stand before their own beginnings, so "<<=" is found before "<<" could
        // match.
        static const char *const operators[] = {
            "<<=", ">>=", "<=>", "->*", "...", "->", "::", "++", "--", "<<", ">>", "<=", ">=",
            "==", "!=", "&&", "||", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", ".*", "##"};
        const QString &text = lineTextRef(m_caret.line);
        const int column = m_caret.column;
        for (const char *name : operators) {
            const QString op = QLatin1String(name);
            // The caret may be on a later character of the operator, so the search starts up to
            // its length less one to the left: on the '>' of "->" it begins at the '-'.
            for (int start = std::max(0, column - int(op.size()) + 1); start <= column; ++start)
                if (QStringView(text).mid(start, op.size()) == op)
                    return op;
        }
    }
    return word;
}
