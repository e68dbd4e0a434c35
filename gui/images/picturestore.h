// The build-once-and-keep rules behind every image catalogue getter: the
// generated getters hand their compiled-in PNG streams or SVG text and their
// own slots to these functions.
#pragma once

#include <array>

class QIcon;
class QPixmap;

// One complete PNG file compiled into the library.
struct PngStream
{
    const unsigned char *data = nullptr;
    int length = 0;
};

// The 32, 22 and 16 pixel streams of a three-size icon, in that order.
using PngSet = std::array<PngStream, 3>;

// Slots of a three-size icon: a pixmap per variant (normal, pale) and size.
struct ThreeSizeSlots
{
    std::array<std::array<const QPixmap *, 3>, 2> pixmaps {};
    const QIcon *icon = nullptr;
};

namespace PictureStore {

// A 16-pixel picture comes with a 32-pixel drawing (large), decoded only
// when largeVariant asks for it.
const QPixmap *plainPixmap(const QPixmap *&slot, PngStream png, PngStream large = {});
// The first call fixes the variant for the rest of the process.
const QPixmap *variantPixmap(const QPixmap *&slot, PngStream normal, PngStream pale,
                             PngStream largeNormal = {}, PngStream largePale = {});
// The 32-pixel drawing of a catalogue picture (or of a copy of one), or null
// for a picture that has none.
const QPixmap *largeVariant(const QPixmap &pixmap);
// pale is null for an icon with one set.
const QIcon *threeSizeIcon(ThreeSizeSlots &store, const PngSet &normal, const PngSet *pale);
// The text is borrowed: it is constant data that outlives the icon.
const QIcon *svgIconOf(const QIcon *&slot, const char *text);

} // namespace PictureStore
