/*
 * Both constructors hand parent and predecessor to the base row, keep the line and turn on the
 * hyperlink look.
 */
#include "editortools/outlinelistviewitem.h"

OutlineListViewItem::OutlineListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after, int line)
    : ZorvanListViewItem(parent, after)
    , line(line)
{
    setRenderStyle(HyperlinkRow);
}

OutlineListViewItem::OutlineListViewItem(Q3ListView *parent, Q3ListViewItem *after, int line)
    : ZorvanListViewItem(parent, after)
    , line(line)
{
    setRenderStyle(HyperlinkRow);
}
