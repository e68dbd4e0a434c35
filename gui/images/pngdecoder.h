// Reads the PNG streams compiled into the library (8-bit RGB or RGBA, not
// interlaced, as the image catalogue's generator writes them) straight into
// an image. Qt's image reader scans every installed image-format plug-in on
// its first use, which costs a start-up more than all its pictures.
#pragma once

#include <QImage>

namespace PngDecoder {

// The picture as Qt's own reader gives it (ARGB32 for RGBA, RGB32 for RGB),
// or a null image for a stream this reader leaves to Qt's: another depth,
// colour type or interlacing, a palette or a transparent colour, colour
// space chunks, or a broken stream.
QImage decode(const unsigned char *data, qsizetype length);

} // namespace PngDecoder
