// The editing model of one code editor without its widget: the buffer, caret
// and selection anchors, the edit primitives through which every change of the
// text goes, and the nested transactions that collect the changes into undo
// steps. The widget owns one and shows it.
#pragma once

#include "editor/codeeditaction.h"
#include "editor/codeeditbuffer.h"
#include "editor/codeeditviewport.h"

#include <QObject>
#include <QTimer>

#include <algorithm>

#include <memory>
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
    // Keeps the caret inside the buffer (and its line, unless it may stand
    // beyond the end or unclamped is set).
    void setCaret(CodeEditBufferPosition position, bool unclamped = false);
    CodeEditBufferPosition anchorStart() const { return m_anchorStart; }
    CodeEditBufferPosition anchorEnd() const { return m_anchorEnd; }
    void setAnchors(CodeEditBufferPosition start, CodeEditBufferPosition end);
    int selectionMode() const { return m_selectionMode; }
    // Switching to block mode computes the anchors' display positions.
    void setSelectionMode(int mode);
    void deselect();
    bool selecting() const;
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
    void resetModified();
    void setModified();

    // Edit primitives. Each checks that the text may change, pads positions
    // beyond the text, records its undo action when asked and runs in its own
    // bracket. Negative or reversed positions change nothing.
    bool checkEditable();
    void insertText(CodeEditBufferPosition position, const QString &text, bool record = true);
    void deleteText(CodeEditBufferPosition start, CodeEditBufferPosition end, bool record = true);
    // Replaces the span that oldText covers from position with newText.
    void replaceText(CodeEditBufferPosition position, const QString &oldText,
                     const QString &newText, bool record = true);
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
    void numberOfColumnsChanged(int longest, int change);
    void readOnlyFileEdit();
    void selectionChanged();

protected:
    // Runs when the skipped-ranges refresh timer fires; the language services
    // fill it in.
    virtual void skippedRangesRefreshTimeout() { }

private:
    class Bracket;
    int lineLength(int line) const;
    // Valid until the next change of the buffer.
    const QString &lineTextRef(int line) const;
    void record(std::unique_ptr<CodeEditAction> action);
    void textChanged();
    CodeEditBufferPosition padded(CodeEditBufferPosition position);
    void keepCaretInView();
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

    QTimer m_skippedRangesTimer;
};
