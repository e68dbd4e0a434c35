/*
 * Steps a byte store backward and forward along one list of edits. m_index names the last edit in
 * effect, or -1 when none is: undo reverts that entry and then lowers the index, while redo raises
 * it first and applies the entry it reaches. Recording only notes an edit and leaves the store
 * alone, so the caller has to keep the two in step.
 */
#include "binaryedit/binaryeditaction.h"

#include "binaryedit/binaryeditinterface.h"

void BinaryEditHistory::record(int kind, uint32_t position, int oldValue, int newValue)
{
    // With three entries and two of them undone, m_index is 0: the list shrinks to one entry, the
    // new one lands at 1 and the undone two are gone.
    m_actions.resize(m_index + 1);
    m_actions.append({kind, position, oldValue, newValue});
    m_index = int(m_actions.size()) - 1;
}

void BinaryEditHistory::clear()
{
    m_actions.clear();
    m_index = -1;
}

static void keepCaretInside(BinaryEditHistory::Step &step, const BinaryEditInterface &buffer)
{
    // Signed 64-bit, so an empty store gives -1 here instead of wrapping around.
    const int64_t last = int64_t(buffer.size()) - 1;
    if (step.caret && *step.caret > last)
        step.caret = last;
}

BinaryEditHistory::Step BinaryEditHistory::undo(BinaryEditInterface &buffer)
{
    Step step;
    if (m_index < 0)
        return step;
    const BinaryEditAction &a = m_actions.at(m_index);
    switch (a.kind) {
    case BinaryEditAction::Insert:
        buffer.removeByte(a.position);
        step.sizeChanged = true;
        step.caret = a.position;
        break;
    case BinaryEditAction::Overwrite:
        buffer.overwriteByte(a.position, uint8_t(a.oldValue));
        step.caret = a.position;
        break;
    case BinaryEditAction::Delete:
        buffer.insertByte(a.position, uint8_t(a.oldValue));
        step.sizeChanged = true;
        step.caret = a.position;
        break;
    case BinaryEditAction::Extend:
        buffer.resize(uint32_t(a.oldValue));
        step.sizeChanged = true;
        step.caret = int64_t(a.oldValue) - 1;
        break;
    default:
        // Unknown entries only repaint and stay current.
        return step;
    }
    step.applied = true;
    --m_index;
    // Has to follow the change to the store: undoing an insert at position 5 of 6 bytes leaves 5,
    // and the caret moves from 5 to 4.
    keepCaretInside(step, buffer);
    return step;
}

BinaryEditHistory::Step BinaryEditHistory::redo(BinaryEditInterface &buffer)
{
    Step step;
    if (m_index >= int(m_actions.size()) - 1)
        return step;
    const BinaryEditAction &a = m_actions.at(++m_index);
    switch (a.kind) {
    case BinaryEditAction::Insert:
        buffer.insertByte(a.position, uint8_t(a.newValue));
        step.sizeChanged = true;
        step.caret = a.position;
        break;
    case BinaryEditAction::Overwrite:
        buffer.overwriteByte(a.position, uint8_t(a.newValue));
        step.caret = a.position;
        break;
    case BinaryEditAction::Delete:
        buffer.removeByte(a.position);
        step.sizeChanged = true;
        step.caret = a.position;
        break;
    case BinaryEditAction::Extend:
        buffer.resize(uint32_t(a.newValue));
        step.sizeChanged = true;
        step.caret = int64_t(a.newValue) - 1;
        break;
    default:
        // Takes back the increment above, so an entry of unknown kind does not count as redone.
        --m_index;
        keepCaretInside(step, buffer);
        return step;
    }
    step.applied = true;
    return step;
}
