// The page a print lays out, from a printer's page layout at a resolution:
// the whole page's size and the text area inside its margins.
#pragma once

#include "editor/printinterface.h"

#include <QPageLayout>
#include <QRect>

inline PrintPageLayout printPageLayout(const QPageLayout &layout, int resolution)
{
    const QRect full = layout.fullRectPixels(resolution);
    const QRect text = layout.paintRectPixels(resolution);
    PrintPageLayout page;
    page.pageWidth = full.width();
    page.pageHeight = full.height();
    page.left = text.left();
    page.top = text.top();
    page.right = text.right();
    page.bottom = text.bottom();
    return page;
}
