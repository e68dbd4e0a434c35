/*
 * Fills the bar with the scheme's text background, or the palette's base colour when that is not
 * valid, and then lets the base class draw over it.
 */
#include "editor/codeeditscrollbar.h"

#include "editor/codeedit.h"
#include "editor/editorcolorscheme.h"

#include <QPainter>

CodeEditScrollBar::CodeEditScrollBar(Qt::Orientation orientation, CodeEdit *editor)
    : ZorvanScrollBar(orientation, editor), m_editor(editor)
{
    setCursor(Qt::ArrowCursor);
    setMinimum(0);
}

void CodeEditScrollBar::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base class paints, as a widget allows one
        // active painter at a time.
        QPainter painter(this);
        const QColor background =
            currentColorScheme().style(EditorColorScheme::TextBackground).foreground;
        painter.fillRect(rect(), background.isValid() ? background : palette().color(QPalette::Base));
    }
    ZorvanScrollBar::paintEvent(event);
}
