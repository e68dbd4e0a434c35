// One pane of the diff display: a text log of numbered, colour-coded rows
// that keeps its selection visible without the focus (both panes show the
// located difference) and offers the difference commands in its menu.
#pragma once

#include "gui/textlog/textlogwidget.h"

class DiffDisplayWidget;

class DiffTextView : public TextLogWidget
{
    Q_OBJECT
public:
    using KeepChangeSlot = void (DiffDisplayWidget::*)();

    // keepChange: what the pane's "&Keep Change" entry runs on the owner
    // (null for the middle pane, whose entry does nothing).
    DiffTextView(DiffDisplayWidget *owner, KeepChangeSlot keepChange);

    // "% *d" at width 4, a space, the colour escape, the text and the reset
    // escape; numbers of five digits or more widen the row.
    // colourCode: a two-digit colour escape number (30 to 47).
    static QString numberedRow(int lineNumber, int colourCode, const QString &text);
    void appendNumberedLine(int lineNumber, int colourCode, const QString &text);

    QColor selectionBackground() const override;
    bool showsSelection() const override;
    void populateContextMenu(Q3PopupMenu *menu) override;

    static constexpr int LineNumberWidth = 4;

private:
    DiffDisplayWidget *m_owner;
    KeepChangeSlot m_keepChange;
    QColor m_selectionColour{224, 224, 224};
};
