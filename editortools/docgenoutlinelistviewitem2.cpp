/*
 * Picks an outline row's picture from its kind, for column 0 only; kind is a plain int, and values
 * outside the enumeration get none.
 */
#include "editortools/docgenoutlinelistviewitem2.h"

#include "gui/images/imagecatalogue.h"

const QPixmap *DocGenOutlineListViewItem2::pixmap(int column) const
{
    if (column != 0)
        return nullptr;
    switch (kind) {
    case Task: return listItemPixmap();
    case Heading:
    case Section:
    case Split: return docOutlineSquarePixmap();
    case Subsection: return docOutlineTrianglePixmap();
    case Alert: return alertPixmap();
    default: return nullptr;
    }
}
