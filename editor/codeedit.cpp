#include "editor/codeedit.h"

CodeEdit::CodeEdit(QWidget *parent) : QWidget(parent) { }

CodeEdit::~CodeEdit() = default;

bool CodeEdit::isZeroWidthBlock() const
{
    return m_blockMode && m_selectionStart.column == m_selectionEnd.column;
}

bool CodeEdit::hasUsableSelection() const
{
    return hasSelection() && !isZeroWidthBlock();
}

bool CodeEdit::selectionSpansLines() const
{
    return hasUsableSelection() && m_selectionStart.line != m_selectionEnd.line;
}

void CodeEdit::setSelection(const CodeEditBufferPosition &start, const CodeEditBufferPosition &end)
{
    m_selectionStart = start;
    m_selectionEnd = end;
}
