// A code editor's scroll bar: paints its background in the editor's text
// background colour before the style draws the bar, so the bars sit in the
// text's colour scheme.
#pragma once

#include "gui/zorvanscrollbar.h"

class CodeEdit;

class CodeEditScrollBar : public ZorvanScrollBar
{
    Q_OBJECT
public:
    CodeEditScrollBar(Qt::Orientation orientation, CodeEdit *editor);

    CodeEdit *editor() const { return m_editor; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CodeEdit *m_editor;
};
