// The undo model of the code editor: each recorded change is an action that
// can be replayed backwards and forwards through the edit primitives; the
// actions of one command form a transaction, one step of undo.
#pragma once

#include "editor/codeeditbufferposition.h"
#include "editor/undomemory.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class CodeEditCore;

class CodeEditAction
{
public:
    virtual ~CodeEditAction();
    // Actions live with the rest of the undo history (the destructor is
    // virtual, so the size given back is the derived object's).
    static void *operator new(std::size_t size) { return UndoMemory::allocate(size); }
    static void operator delete(void *p, std::size_t size) noexcept
    {
        UndoMemory::release(p, size);
    }
    virtual void undo(CodeEditCore &editor);
    virtual void redo(CodeEditCore &editor);
    virtual QString description() const = 0;

protected:
    // The text as descriptions show it: ten characters at most, then "...".
    static QString shown(const QString &text);
};

// A text and the span it covers (or covered) in the document.
class CodeEditSpanAction : public CodeEditAction
{
public:
    CodeEditSpanAction(const QString &text, CodeEditBufferPosition start,
                       CodeEditBufferPosition end);

    QString text;
    CodeEditBufferPosition start;
    CodeEditBufferPosition end;
    // The marks of the lines this span's removal takes are kept under it.
    quint64 lineKey = 0;

protected:
    void insertSpan(CodeEditCore &editor) const;
    void deleteSpan(CodeEditCore &editor) const;
};

class CodeEditInsertAction : public CodeEditSpanAction
{
public:
    using CodeEditSpanAction::CodeEditSpanAction;
    void undo(CodeEditCore &editor) override { deleteSpan(editor); }
    void redo(CodeEditCore &editor) override { insertSpan(editor); }
    QString description() const override;
};

class CodeEditDeleteAction : public CodeEditSpanAction
{
public:
    using CodeEditSpanAction::CodeEditSpanAction;
    void undo(CodeEditCore &editor) override { insertSpan(editor); }
    void redo(CodeEditCore &editor) override { deleteSpan(editor); }
    QString description() const override;
};

class CodeEditReplaceAction : public CodeEditAction
{
public:
    CodeEditReplaceAction(const QString &oldText, const QString &newText,
                          CodeEditBufferPosition position);
    void undo(CodeEditCore &editor) override;
    void redo(CodeEditCore &editor) override;
    QString description() const override;

    QString oldText;
    QString newText;
    CodeEditBufferPosition position;
    // Under which the marks of the old and of the new lines are kept while
    // the others stand.
    quint64 oldKey = 0;
    quint64 newKey = 0;
};

// Lines moved one line up or down as a whole, so that undo and redo move
// them, and their marks, back and forth rather than delete and insert them.
class CodeEditMoveLinesAction : public CodeEditAction
{
public:
    CodeEditMoveLinesAction(int first, int end, bool up) : first(first), end(end), up(up) { }
    void undo(CodeEditCore &editor) override;
    void redo(CodeEditCore &editor) override;
    QString description() const override;

    int first = 0;
    int end = 0;
    bool up = false;
};

// Lines given new texts in place, as a whole-document sort does: the old and
// the new texts are kept line by line, sharing the lines' own strings, so
// the record costs next to nothing beyond the text it changes.
class CodeEditLinesAction : public CodeEditAction
{
public:
    CodeEditLinesAction(int first, QStringList oldLines, QStringList newLines);
    void undo(CodeEditCore &editor) override;
    void redo(CodeEditCore &editor) override;
    QString description() const override;

    int first = 0;
    QStringList oldLines;
    QStringList newLines;
};

// Two neighbouring lines that changed places; undone and redone alike.
class CodeEditSwapLinesAction : public CodeEditAction
{
public:
    explicit CodeEditSwapLinesAction(int upper) : upper(upper) { }
    void undo(CodeEditCore &editor) override;
    void redo(CodeEditCore &editor) override { undo(editor); }
    QString description() const override;

    int upper = 0;
};

// Lines reordered among themselves, as sorting does: undo and redo move the
// texts, and their marks, back and forth rather than rewrite them in place.
class CodeEditPermuteLinesAction : public CodeEditAction
{
public:
    CodeEditPermuteLinesAction(int first, QList<int> targets)
        : first(first), targets(std::move(targets))
    {
    }
    void undo(CodeEditCore &editor) override;
    void redo(CodeEditCore &editor) override;
    QString description() const override;

    int first = 0;
    // Where the text of line first + i went.
    QList<int> targets;
};

class CodeEditCaretRestorePointAction : public CodeEditAction
{
public:
    explicit CodeEditCaretRestorePointAction(CodeEditBufferPosition position);
    void undo(CodeEditCore &editor) override;
    QString description() const override;

    CodeEditBufferPosition position;
};

class CodeEditSelectionRestorePointAction : public CodeEditAction
{
public:
    CodeEditSelectionRestorePointAction(CodeEditBufferPosition anchorStart,
                                        CodeEditBufferPosition anchorEnd, int selectionMode);
    void undo(CodeEditCore &editor) override;
    QString description() const override;

    CodeEditBufferPosition anchorStart;
    CodeEditBufferPosition anchorEnd;
    int selectionMode = 0;
};

class CodeEditTransaction
{
public:
    explicit CodeEditTransaction(int kind, CodeEditBufferPosition caretBefore);
    static void *operator new(std::size_t size) { return UndoMemory::allocate(size); }
    static void operator delete(void *p, std::size_t size) noexcept
    {
        UndoMemory::release(p, size);
    }

    // What the main window's undo and redo lists show for the kind.
    QString description() const;
    static QString description(int kind);

    std::vector<std::unique_ptr<CodeEditAction>, UndoMemory::Allocator<std::unique_ptr<CodeEditAction>>>
        actions;
    int kind = 0;
    CodeEditBufferPosition caretBefore;
    CodeEditBufferPosition caretAfter;
    // Never reused within the process, so a remembered saved state cannot
    // match a later transaction that happens to reuse a freed address.
    const std::uint64_t serial;
};
