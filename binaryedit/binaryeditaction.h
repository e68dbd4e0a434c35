// The binary editor's undo history: one entry per single-byte edit or length
// extension, no grouping. Undo and redo apply to the byte store and tell the
// editor where to put the caret.
#pragma once

#include <QList>
#include <cstdint>
#include <optional>

class BinaryEditInterface;

struct BinaryEditAction
{
    enum Kind { Insert = 1, Overwrite = 2, Delete = 4, Extend = 8 };

    int kind = 0;
    uint32_t position = 0;
    int oldValue = 0; // byte before (overwrite, delete); length before (extend)
    int newValue = 0; // byte after (insert, overwrite); length after (extend)
};

class BinaryEditHistory
{
public:
    // What the editor does after an undo or redo step.
    struct Step
    {
        bool applied = false;          // false: nothing to undo or redo
        bool sizeChanged = false;      // update the scroll range
        std::optional<int64_t> caret;  // move the caret here
    };

    // Drops the actions after the current one, appends and makes it current.
    void record(int kind, uint32_t position, int oldValue, int newValue);
    void clear();
    Step undo(BinaryEditInterface &buffer);
    Step redo(BinaryEditInterface &buffer);

    int currentIndex() const { return m_index; }
    const QList<BinaryEditAction> &actions() const { return m_actions; }

private:
    QList<BinaryEditAction> m_actions;
    int m_index = -1;
};
