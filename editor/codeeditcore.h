// The editing model of one code editor without its widget: the buffer, caret
// and selection anchors, the edit primitives through which every change of the
// text goes, and the nested transactions that collect the changes into undo
// steps. The widget owns one and shows it.
#pragma once

#include "editor/codeeditaction.h"
#include "editor/codeeditbuffer.h"
#include "editor/codeeditviewport.h"
#include "foundation/linechange.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CodeEditCore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ isReadOnly)
    Q_PROPERTY(bool modified READ isModified)
    Q_PROPERTY(bool canUndo READ canUndo)
    Q_PROPERTY(bool canRedo READ canRedo)
    Q_PROPERTY(bool selecting READ selecting)

public:
    // Bits of the flags of beginTransaction and endTransaction.
    enum TransactionFlag : int {
        RepaintAll = 0x2,
        SelectionFollowsCaret = 0x8,
        Deselect = 0x10,
        KeepScroll = 0x20,
        NoFinished = 0x40,
        TextChanged = 0x80,
        CentreCaret = 0x200,
        CloseCompletion = 0x400,
        DropColumnBlock = 0x800,
    };
    // Transaction kinds this layer opens itself; the commands bring the rest.
    enum TransactionKind : int { KindMacro = 0, KindTypingCommand = 8, KindTyping = 9 };
    enum ReadOnlyMode : int { Editable = 0, ReadOnlyFile = 1, Locked = 2 };
    enum SelectionMode : int { StreamSelection = 0, BlockSelection = 1 };

    // The editor's copies of the environment options this layer reads.
    struct Options
    {
        bool editReadOnlyFiles = false;
        bool caretBeyondLineEnd = false;
    };

    explicit CodeEditCore(QObject *parent = nullptr);
    ~CodeEditCore() override;

    CodeEditBuffer &buffer() { return m_buffer; }
    const CodeEditBuffer &buffer() const { return m_buffer; }
    // Not owned; null goes back to the plain numbers.
    void setViewport(CodeEditViewport *viewport);
    CodeEditViewport &viewport() { return *m_viewport; }

    const Options &options() const { return m_options; }
    void setOptions(const Options &options) { m_options = options; }
    int tabSize() const { return m_tabSize; }
    void setTabSize(int size) { m_tabSize = std::max(size, 1); }
    bool useTabs() const { return m_useTabs; }
    void setUseTabs(bool on) { m_useTabs = on; }
    int readOnlyMode() const { return m_readOnlyMode; }
    void setReadOnlyMode(int mode) { m_readOnlyMode = mode; }
    bool isReadOnly() const { return m_readOnlyMode != Editable; }

    // Shared by every editor of the process.
    static bool overwrite();
    static int typingUndoGrouping();
    static void setTypingUndoGrouping(int mode);
    static void setMarginsEnabled(bool on);
    static void setTopMargin(int lines);
    static void setBottomMargin(int lines);
    static void setLeftMargin(int columns);
    static void setRightMargin(int columns);

    // Caret and selection.
    CodeEditBufferPosition caret() const { return m_caret; }
    // The one way the caret moves: clamps it to the buffer and its line
    // (unless it may stand beyond the end, or unclamped is set), keeps the
    // remembered column, repaints its rows and brings its line into view.
    void setCaret(CodeEditBufferPosition position, bool unclamped = false);
    void setCaretColumn(int column, bool unclamped = false)
    {
        setCaret({m_caret.line, column}, unclamped);
    }
    // The column the last placement asked for, before it was limited to the
    // line; vertical moves aim for it.
    int rememberedColumn() const { return m_rememberedColumn; }

    // The view. setTopLine clamps to the lines and repaints once.
    int topLine() const { return m_viewport->topLine(); }
    void setTopLine(int line);
    int visibleLines() const { return m_viewport->visibleLines(); }
    static bool marginsEnabled();
    static int topMargin();
    static int bottomMargin();
    static int leftMargin();
    static int rightMargin();
    // Scrolls line into view by the follow rule; true when it was outside.
    // With testOnly nothing moves.
    bool testCaretVisible(CodeEditBufferPosition position, bool centre = false,
                          bool testOnly = false);
    void ensureCaretVisible(bool centre = false);
    void moveCaretYToVisibleArea();
    void limitCursor();
    void downLine();
    void scrollWindow(int lines);
    void scrollUp() { scrollWindow(1); }
    void scrollDown() { scrollWindow(-1); }
    void scrollTop();
    void scrollMiddle();
    void scrollBottom();
    void lineScrollUp();
    void lineScrollDown();

    // The repeat count that the character moves consume; 0 for none.
    int argument() const { return m_argument; }
    void setArgument(int count) { m_argument = std::max(count, 0); }

    // Caret movement and selection commands.
    void charLeft();
    void charLeftExtend();
    void charLeftBlockExtend();
    void charLeftNoWrap();
    void charRight();
    void charRightExtend();
    void charRightBlockExtend();
    void charRightNoWrap();
    void wordLeft();
    void wordLeftExtend();
    void wordLeftEnd();
    void wordLeftEndExtend();
    void wordRight();
    void wordRightExtend();
    void wordRightEnd() { wordRight(); }
    void wordRightEndExtend() { wordRightExtend(); }
    void lineUp();
    void lineUpExtend();
    void lineUpBlockExtend();
    void lineUpChunk();
    void lineDown();
    void lineDownExtend();
    void lineDownBlockExtend();
    void lineDownChunk();
    void lineStartToggle();
    void lineStartToggleExtend();
    void lineStart();
    void lineStartFirstNonSpace();
    void textStart();
    void lineEnd();
    void lineEndExtend();
    void lineNextEnd();
    void pageUp();
    void pageUpExtend();
    void pageDown();
    void pageDownExtend();
    void documentStart();
    void documentStartExtend();
    void documentEnd();
    void documentEndExtend();
    void topOfWindow();
    void topOfWindowExtend();
    void bottomOfWindow();
    void bottomOfWindowExtend();
    void selectAll();
    void selectLine();
    void selectWord(bool nearest = true);
    void selectBlock();
    void swapAnchors();
    // Anchor A at first, B at second, the caret at the later of the two.
    void setSelection(CodeEditBufferPosition first, CodeEditBufferPosition second,
                      bool leaveBlockMode);
    QString wordAtCaret() const;
    // A one-line selection's text, else the word at the caret (isWord true
    // when it is a name, false for a lone punctuation character).
    QString getCaretWordOrSelection(bool *isWord = nullptr) const;
    // Where the brace at position (a '{') closes, just after its '}'; none
    // when it does not. Braces outside code (by the parser) do not count.
    CodeEditBufferPosition matchingBrace(CodeEditBufferPosition position) const;
    static bool isIdentifierChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
    // The column of the first character that is not white space.
    int firstNonBlank(int line) const;
    // Whether the position lies inside a stream selection (start in, end out).
    bool insideSelection(CodeEditBufferPosition position) const;
    CodeEditBufferPosition anchorStart() const { return m_anchorStart; }
    CodeEditBufferPosition anchorEnd() const { return m_anchorEnd; }
    void setAnchors(CodeEditBufferPosition start, CodeEditBufferPosition end);
    int selectionMode() const { return m_selectionMode; }
    // Switching to block mode computes the anchors' display positions.
    void setSelectionMode(int mode);
    void deselect();
    bool selecting() const;
    CodeEditBufferPosition anchorStartDisplay() const { return m_anchorStartDisplay; }
    CodeEditBufferPosition anchorEndDisplay() const { return m_anchorEndDisplay; }
    // The earlier and the later anchor.
    CodeEditBufferPosition selectionFirst() const { return std::min(m_anchorStart, m_anchorEnd); }
    CodeEditBufferPosition selectionLast() const { return std::max(m_anchorStart, m_anchorEnd); }
    bool multiLineBlockSelection() const;
    void deleteSelection();

    // Conversions between character and display columns on a line.
    CodeEditBufferPosition displayPosition(CodeEditBufferPosition position) const;
    CodeEditBufferPosition characterPosition(CodeEditBufferPosition position) const;
    int indentWidth(int line) const;

    // Transactions.
    int beginTransaction(int flags, int kind);
    int beginTransaction() { return beginTransaction(0, KindMacro); }
    void endTransaction(int flags = 0);
    int transactionDepth() const { return m_depth; }
    void addCaretRestorePoint();
    void addSelectionRestorePoint();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    int undoCount() const { return int(m_undo.size()); }
    int redoCount() const { return int(m_redo.size()); }
    // Most recent first.
    const CodeEditTransaction *undoTransaction(int i) const;
    const CodeEditTransaction *redoTransaction(int i) const;
    bool isModified() const;
    // Starts the wait before the skipped ranges are fetched again anew.
    void restartSkippedRangesRefresh() { m_skippedRangesTimer.start(); }
    bool skippedRangesRefreshPending() const { return m_skippedRangesTimer.isActive(); }
    void resetModified();
    void setModified();
    // Serial of the newest undo step; 0 for an empty history.
    std::uint64_t undoTopSerial() const;
    // Forgets every undo and redo step (a load starts a new history).
    void clearHistory();

    // Edit primitives. Each checks that the text may change, pads positions
    // beyond the text, records its undo action when asked and runs in its own
    // bracket. Negative or reversed positions change nothing.
    bool checkEditable();
    void insertText(CodeEditBufferPosition position, const QString &text, bool record = true);
    // Puts back a recorded span exactly, carriage returns included, without
    // recording (undo of a delete, redo of an insert).
    void restoreText(CodeEditBufferPosition position, const QString &text);
    void deleteText(CodeEditBufferPosition start, CodeEditBufferPosition end, bool record = true);
    // Replaces the span that oldText covers from position with newText.
    void replaceText(CodeEditBufferPosition position, const QString &oldText,
                     const QString &newText, bool record = true);
    // Moves the lines [first, end) one line up or down, marks and all; the
    // line they pass goes to the other side. Not recorded.
    void moveLineBlock(int first, int end, bool up);
    // Swaps the texts of lines upper and upper + 1, marks and all; their line
    // breaks stay. Not recorded.
    void swapLines(int upper);
    // Puts the text of line first + i on line targets[i], marks and all, for
    // a permutation of the lines from first; their line breaks stay. Not
    // recorded. False when nothing changed (no permutation, or the text may
    // not be edited).
    bool permuteLines(int first, const QList<int> &targets);
    // Moves the whole lines [first, end) to stand before line `before`, which
    // is not one of them, marks and all, as one recorded reorder (a drag of
    // whole lines with the mouse); the line the first of them lands on, or
    // -1 when nothing moved.
    int moveLinesBefore(int first, int end, int before);
    // The keys the next edit primitive puts on the lines it takes and gives
    // back (see LineChange): undo and redo set them before they replay.
    void setReplayKeys(quint64 removal, quint64 restore) { m_replayKeys = { removal, restore }; }
    void insertAtCaret(const QString &text);
    void insertBlock(CodeEditBufferPosition displayPosition, int lineCount, const QString &text,
                     bool splitLines, bool record = true);
    void overtype(const QString &text);
    void overtypeBlock(CodeEditBufferPosition displayPosition, int lineCount, const QString &text,
                       bool record = true);
    // The rectangle between two display positions.
    void deleteBlock(CodeEditSelection rectangle, bool record = true);
    void deleteBlockColumns(CodeEditBufferPosition topLeft, int lineCount, int count,
                            bool record = true);
    void insertWhitespace(bool useTabs, CodeEditBufferPosition position, int width,
                          bool record = true);
    static QString makeWhitespace(bool useTabs, int tabSize, int width, int startColumn);
    void padLine(CodeEditBufferPosition position);
    bool padToPosition(CodeEditBufferPosition position);

    // The keyboard's way in: one typing step that may join the previous one.
    void typeText(const QString &text);

    // The indentation settings of the document's language and the editing
    // options the line commands read.
    struct Indentation
    {
        // 0 none, 1 copy the line above's indentation, 2 smart.
        int autoIndent = 1;
        int indentSize = 2;
        bool indentOpeningBrace = true;
        bool indentClosingBrace = true;
        int lookBackLines = 40;
        bool indentPreprocessorLines = true;
    };
    const Indentation &indentation() const { return m_indentation; }
    void setIndentation(const Indentation &indentation);
    int indentSize() const { return m_indentation.indentSize; }
    // The repeat count a repeatable command runs with (at least 1); it is
    // used up.
    int takeArgument();

    // Line and character editing.
    void deleteBack();
    void deleteForward();
    void del();
    void deleteLine();
    void deleteStartOfLine();
    void deleteEndOfLine();
    void deleteSentence();
    void deleteIndentation(int line);
    void enter();
    void breakLine();
    void insertLineAbove();
    void insertLineBelow();
    void insertHardTab();
    void joinLines();
    void joinLinesWithoutSpace();
    void duplicateLine();
    void transposeLines();
    void transposeWords();

    // Moving lines and one-line indentation.
    void moveSelectedLineUp();
    void moveSelectedLineDown();
    void lineIndent();
    void lineOutdent();
    void indentLine(int line);
    void outdentLine(int line);

    // Tabs, white space, word deletion and smart indentation.
    void tab();
    void backtab();
    void tabify();
    void untabify();
    void tabify(int first, int last);
    void untabify(int first, int last);
    void deleteTrailingWhitespace();
    void deleteWord();
    void deleteWordLeft();
    void deleteWordRight();
    int whitespaceWidth(const QString &text, int startColumn) const;
    void convertLineWhitespace(int line, const QString &text, bool toTabs);
    void deleteTrailingWhitespaceOfLine(int line, const QString &text);
    int removeColumnSpaces(CodeEditBufferPosition displayPosition, int delta, int lineCount,
                           bool record);
    // Re-indents the caret line in smart mode, after Enter or a typed character.
    void smartIndent(bool afterEnter);
    // The line without its comments; inComment carries a block comment over
    // to the next line.
    static QString stripComments(const QString &text, bool &inComment);

    // Comments and sorting.
    void commentSelection();
    void uncommentSelection();
    void toggleCommentSelection();
    void sortAscending();
    void sortDescending();
    // The selection's text: a block's lines joined by LF.
    QString selectedText() const;
    // The text between two character positions' display columns on each of
    // their lines, joined by LF.
    QString blockText(CodeEditBufferPosition first, CodeEditBufferPosition second) const;
    // Puts text in place of the selection (overwriting a block).
    void replaceSelection(const QString &text);
    // Gives the lines from first on the texts in place (no line comes or
    // goes); recorded as one action holding the old and the new lines.
    void setLineTexts(int first, const QStringList &texts, bool record = true);
    // Runs commands on behalf of another command: they record no keyboard
    // macro step of their own.
    template<typename F> void runInner(F f) { inner(f); }

public slots:
    void undo();
    void redo();
    void undoAll();
    void redoAll();
    void setOverwrite(bool on);
    void overwriteToggle();

signals:
    void finished();
    void message(const QString &text);
    void numberOfLinesChanged(int firstLine, int change);
    // Where the text of each line went, for every edit that moved, joined,
    // inserted or deleted lines; a move changes no line count and is told
    // only here.
    void linesEdited(const LineChange &change);
    void numberOfColumnsChanged(int longest, int change);
    void readOnlyFileEdit();
    void selectionChanged();
    // The outermost transaction closed (an edit, an undo or a redo).
    void editClosed();
    // Emitted just before editClosed when the closed transaction changed
    // the text.
    void textEdited();
    // A second passed since the last change of the text (or since
    // restartSkippedRangesRefresh): the skipped ranges are due again.
    void skippedRangesRefreshDue();

protected:
    // Runs when the skipped-ranges refresh timer fires; the language services
    // fill it in.
    virtual void skippedRangesRefreshTimeout() { emit skippedRangesRefreshDue(); }

private:
    void insertText(CodeEditBufferPosition position, const QString &text, bool record, bool exact);
    class Bracket;
    // Runs a command called by another: it records no keyboard macro step.
    template<typename F> void inner(F f)
    {
        ++m_innerCommand;
        f();
        --m_innerCommand;
    }
    void recordStep(int code);
    // The lines [first, end) the comment commands and sorts work on, and
    // whether they came from a selection.
    struct LineRange
    {
        int first = 0;
        int end = 0;
        bool fromSelection = false;
    };
    LineRange commentRange() const;
    int commentColumn(const LineRange &range) const;
    void lineCommand(int code, const std::function<void()> &body);
    void selectLineRange(const LineRange &range);
    void deleteForwardOnce();
    void join(bool withSpace);
    void moveSelectedLines(bool up);
    void sortLines(bool ascending);
    void insertBlockIndent();
    void deleteWordTo(bool left);
    void convertLines(int first, int last, bool toTabs);
    void rewriteLine(int line, const QString &oldText, const QString &newText);
    enum MoveMode { Move, Extend, BlockExtend };
    // Opens the movement mode's bracket, places the caret and closes it.
    void moveTo(MoveMode mode, CodeEditBufferPosition position, int closeFlags = 0);
    int modeOpenFlags(MoveMode mode);
    static int modeCloseFlags(MoveMode mode);
    void charLeftStep(MoveMode mode, bool wrap);
    void charRightStep(MoveMode mode, bool wrap);
    void charMoves(bool left, bool wrap, int code);
    // The character column on line that aims for the remembered display column.
    int aimedColumn(int line) const;
    void verticalMove(MoveMode mode, int lines, int code);
    void pageMove(MoveMode mode, bool down, int code);
    CodeEditBufferPosition wordLeftTarget(bool end) const;
    CodeEditBufferPosition wordRightTarget() const;
    void followLine(int line, bool far);
    void noteLinesChanged(int first, int last, bool countChanged);
    // The lines an edit from start to end touches, read before the buffer
    // changes: whether the first keeps text before start and the last after
    // end, and their margin marks.
    struct EditSpan
    {
        int first = 0;
        int last = 0;
        bool headText = false;
        bool tailText = false;
        int headMarks = 0;
        int tailMarks = 0;
        quint64 removalKey = 0;
        quint64 restoreKey = 0;
    };
    EditSpan editSpan(CodeEditBufferPosition start, CodeEditBufferPosition end,
                      quint64 removalKey);
    // Puts the span's marks where its text went (the span now ends at line
    // newLast) and tells who follows lines where they went.
    void finishSpan(const EditSpan &span, int newLast, bool holdJoin = false);
    static std::pair<int, int> spanTargets(const EditSpan &span, int newLast);
    void emitSpanChange(const EditSpan &span, int newLast);
    // Tells a join held back for the text that may replace it.
    void flushJoin();
    std::pair<quint64, quint64> takeReplayKeys() { return std::exchange(m_replayKeys, {}); }
    quint64 newLineKey() { return ++m_lastLineKey; }
    void keepMarks(quint64 key, std::vector<std::pair<int, int>> marks);
public:
    int lineLength(int line) const;
    // Valid until the next change of the buffer.
    const QString &lineTextRef(int line) const;
private:
    void record(std::unique_ptr<CodeEditAction> action);
    void textChanged();
    CodeEditBufferPosition padded(CodeEditBufferPosition position);
    void keepCaretInView();
    void repaintChanged();
    void refreshAnchorDisplay();
    void dropColumnBlock();
    bool replayStep(bool backwards);
    void replayAll(bool backwards);
    // The top left display position and the line count of a block selection.
    CodeEditBufferPosition blockTopLeft() const;
    int blockLineCount() const;
    void writeBlock(CodeEditBufferPosition position, int lineCount, const QString &text,
                    bool splitLines, bool record, bool overwriting);
    void selectColumnBlock(CodeEditBufferPosition oldCaret, int firstLine, int lineCount,
                           int step);
    bool mayMergeTyping(const QString &text) const;
    void mergeTyping();
    // Where a text inserted at position ends.
    static CodeEditBufferPosition endOfText(CodeEditBufferPosition position, const QString &text);

    CodeEditBuffer m_buffer;
    CodeEditPlainViewport m_plainViewport;
    CodeEditViewport *m_viewport = &m_plainViewport;
    Options m_options;
    int m_tabSize = 2;
    bool m_useTabs = false;
    int m_readOnlyMode = Editable;

    CodeEditBufferPosition m_caret;
    int m_rememberedColumn = 0;
    CodeEditBufferPosition m_anchorStart = CodeEditBufferPosition::none();
    CodeEditBufferPosition m_anchorEnd = CodeEditBufferPosition::none();
    CodeEditBufferPosition m_anchorStartDisplay = CodeEditBufferPosition::none();
    CodeEditBufferPosition m_anchorEndDisplay = CodeEditBufferPosition::none();
    int m_selectionMode = StreamSelection;

    // Most recent last.
    std::vector<std::unique_ptr<CodeEditTransaction>> m_undo;
    std::vector<std::unique_ptr<CodeEditTransaction>> m_redo;
    std::unique_ptr<CodeEditTransaction> m_current;
    std::unique_ptr<CodeEditTransaction> m_spare;
    bool m_textChangedInBracket = false;
    int m_depth = 0;
    int m_transactionFlags = 0;
    CodeEditBufferPosition m_caretAtOpen;
    int m_longestAtOpen = 0;
    bool m_caretNearTop = false;
    bool m_caretNearBottom = false;
    // Serial of the undo stack's top when last saved; 0 for an empty stack.
    std::uint64_t m_savedTop = 0;
    bool m_forcedModified = false;
    // Undo and redo replay actions through the primitives; nothing they do
    // is recorded.
    bool m_replaying = false;
    int m_argument = 0;
    int m_innerCommand = 0;
    // The lines whose text changed in the open transaction (-1 for none), and
    // whether lines came or went, so the close repaints only those rows.
    int m_changedFirst = -1;
    int m_changedLast = -1;
    bool m_lineCountChanged = false;

    QTimer m_skippedRangesTimer;
    Indentation m_indentation;

    // Inside a move, whose inner deletion and insertion are no removal and
    // no new lines: it tells one change itself.
    int m_lineSignalsHeld = 0;
    std::pair<quint64, quint64> m_replayKeys;
    // A deletion that joined lines, told once the edit after it is known.
    EditSpan m_pendingJoin;
    CodeEditBufferPosition m_joinAt;
    bool m_joinPending = false;
    quint64 m_lastLineKey = 0;
    // The margin marks of lines an edit took, by the edit's key, as
    // distances from its first line; an undo puts them back.
    std::map<quint64, std::vector<std::pair<int, int>>> m_keptMarks;
};
