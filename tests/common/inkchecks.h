// Checks on a grabbed picture of a widget: where something is drawn (the
// "ink", pixels that differ from the background) inside an area, whether a
// text was drawn whole or cut at an area's edge, and where pictures go.
#pragma once

#include "common/testsupport.h"

#include <QColor>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace inkchecks {

// Where a screenshot test saves its picture: build/artifacts/name.
inline QString artifactFile(const QString &name)
{
    const QString dir = testsupport::binaryDir() + QStringLiteral("/artifacts");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// Whether the pixel differs from the background by more than the tolerance
// in any channel.
inline bool isInk(const QColor &pixel, const QColor &background, int tolerance = 40)
{
    return std::abs(pixel.red() - background.red()) > tolerance
        || std::abs(pixel.green() - background.green()) > tolerance
        || std::abs(pixel.blue() - background.blue()) > tolerance;
}

// The bounding box of the ink inside the area (clipped to the image); an
// empty rectangle when there is none.
inline QRect inkBounds(const QImage &image, const QRect &area, const QColor &background,
                       int tolerance = 40)
{
    const QRect clipped = area & image.rect();
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (isInk(image.pixelColor(x, y), background, tolerance)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return left == INT_MAX ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// How many pixels of the area are ink.
inline int inkCount(const QImage &image, const QRect &area, const QColor &background,
                    int tolerance = 40)
{
    const QRect clipped = area & image.rect();
    int count = 0;
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            count += isInk(image.pixelColor(x, y), background, tolerance) ? 1 : 0;
    return count;
}

// What a text drawn in a cell looks like: the text was drawn whole (its ink
// is about as wide as the font says the text is, so neither cut off nor
// shortened with an ellipsis) and stays clear of the cell's right edge.
struct TextInCell
{
    bool whole = false;
    bool clearOfRightEdge = false;
    int inkWidth = 0;
    int textWidth = 0;
};

// The cell is in the picture's coordinates; the background is read at its
// top-left corner pixel unless given.
inline TextInCell textInCell(const QImage &image, const QRect &cell, const QString &text,
                             const QFontMetrics &metrics, QColor background = QColor())
{
    if (!background.isValid())
        background = image.pixelColor(cell.topLeft());
    TextInCell result;
    const QRect ink = inkBounds(image, cell, background);
    result.inkWidth = ink.isEmpty() ? 0 : ink.width();
    // The glyphs' ink is narrower than their advance by the side bearings.
    result.textWidth = metrics.horizontalAdvance(text);
    result.whole = result.inkWidth >= result.textWidth - metrics.averageCharWidth();
    result.clearOfRightEdge = !ink.isEmpty() && ink.right() < cell.right() - 1;
    return result;
}

// How far the colour runs through the point, across the picture in the
// orientation given (0 when the point is not of that colour).
inline int colourRunThrough(const QImage &image, QPoint through, const QColor &colour,
                            Qt::Orientation orientation)
{
    if (!image.rect().contains(through) || image.pixelColor(through) != colour)
        return 0;
    const QPoint step = orientation == Qt::Horizontal ? QPoint(1, 0) : QPoint(0, 1);
    QPoint low = through;
    while (image.rect().contains(low - step) && image.pixelColor(low - step) == colour)
        low -= step;
    QPoint high = through;
    while (image.rect().contains(high + step) && image.pixelColor(high + step) == colour)
        high += step;
    return orientation == Qt::Horizontal ? high.x() - low.x() + 1 : high.y() - low.y() + 1;
}

// The widget's rectangle in the coordinates of the picture of top.
inline QRect rectIn(const QWidget *widget, const QWidget *top)
{
    return QRect(widget->mapTo(top, QPoint(0, 0)), widget->size());
}

} // namespace inkchecks
