// The code editor widget. So far it holds what its find and replace dialog
// reads: the selection's ends and block mode, the word or selection to start
// a search with and, through the Edit interface, whether the document may be
// changed; the dialog's commands go to the five find slots.
#pragma once

#include "editor/codeeditbufferposition.h"
#include "gui/edit.h"

#include <QString>
#include <QWidget>

class CodeEdit : public QWidget, public Edit
{
    Q_OBJECT
    Q_INTERFACES(Edit)
public:
    explicit CodeEdit(QWidget *parent = nullptr);
    ~CodeEdit() override;

    // The selection's ends in the order it was made; both none() without one.
    CodeEditBufferPosition selectionStart() const { return m_selectionStart; }
    CodeEditBufferPosition selectionEnd() const { return m_selectionEnd; }
    bool hasSelection() const { return m_selectionStart.isValid() && m_selectionEnd.isValid(); }
    // A block (column) selection covers the same columns on every line.
    bool blockMode() const { return m_blockMode; }
    // A selection that takes in more than one line: not a block selection of
    // zero width, and its ends on different lines.
    bool selectionSpansLines() const;
    // A selection a command can work within: both ends valid and not a block
    // selection of zero width.
    bool hasUsableSelection() const;

    // The selected text when the selection lies on one line, else the word
    // at the caret; empty when there is none.
    virtual QString getCaretWordOrSelection() = 0;

public slots:
    // The find dialog's commands; each reads the find text, the replacement
    // and the options from the environment settings.
    virtual void findNext() = 0;
    virtual void findPrev() = 0;
    virtual void replaceNext() = 0;
    virtual void replaceAll() = 0;
    virtual void markAll() = 0;

protected:
    void setSelection(const CodeEditBufferPosition &start, const CodeEditBufferPosition &end);
    void setBlockMode(bool on) { m_blockMode = on; }

private:
    bool isZeroWidthBlock() const;

    CodeEditBufferPosition m_selectionStart = CodeEditBufferPosition::none();
    CodeEditBufferPosition m_selectionEnd = CodeEditBufferPosition::none();
    bool m_blockMode = false;
};
