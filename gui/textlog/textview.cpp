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
    beginUpdate();
    setColour(6, QColor(160, 160, 164));
    endUpdate(0);
    beginUpdate();
    setColour(1, QColor(240, 240, 240));
    endUpdate(0);
}

QSize TextView::sizeHint() const
{
    int height = 25 * lineSpacing() + 2;
    if (horizontalBar()->isVisibleTo(this))
        height += scrollBarExtent();
    return QSize(contentsSize().width(), height);
}
