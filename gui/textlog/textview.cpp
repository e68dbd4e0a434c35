#include "gui/textlog/textview.h"

#include <QScrollBar>

TextView::TextView(QWidget *parent)
    : TextLogWidget(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
    const QColor text = palette().color(QPalette::Text);
    const QColor base = palette().color(QPalette::Base);
    setColour(0, text);
    setColour(8, text);
    setColour(7, base);
    setColour(15, base);
    setCursorStyle(NoCursor);
    setAlwaysShowHorizontalBar(true);
    setCopyAsStored(false);
    setFollowOutput(false);
    // Code 1 marks the differing lines of a plain diff and must read on the
    // base colour: the red of the diff panes. Code 5 is the light grey of a
    // shading, meant for backgrounds; 6 the grey of headings.
    beginUpdate();
    setColour(1, QColor(224, 0, 0));
    setColour(5, QColor(240, 240, 240));
    setColour(6, QColor(160, 160, 164));
    endUpdate(0);
}

QSize TextView::sizeHint() const
{
    int height = 25 * lineSpacing() + 2;
    if (horizontalBar()->isVisibleTo(this))
        height += scrollBarExtent();
    return QSize(contentsSize().width(), height);
}
