#include "gui/images/picturestore.h"

#include "gui/images/imagecatalogue.h"
#include "gui/images/pngdecoder.h"
#include "gui/images/svgiconengine.h"

#include <QHash>
#include <QIcon>
#include <QPixmap>

bool darkBackground = false;

namespace {

// The slot is set before decoding, and a stream that fails to decode leaves a
// null pixmap there for good: a broken picture is not retried on every call.
// The objects are process-wide and deliberately never freed.
const QPixmap *decodeInto(const QPixmap *&slot, PngStream png)
{
    auto *pixmap = new QPixmap;
    slot = pixmap;
    QImage image = PngDecoder::decode(png.data, png.length);
    if (!image.isNull())
        *pixmap = QPixmap::fromImage(std::move(image), Qt::AutoColor);
    else
        pixmap->loadFromData(png.data, uint(png.length), "PNG", Qt::AutoColor);
    return slot;
}

// The large drawings by the cache key of the small picture they belong to,
// decoded on first use. The catalogue is built on the GUI thread only.
struct LargeDrawing
{
    PngStream png;
    const QPixmap *pixmap = nullptr;
};

QHash<qint64, LargeDrawing> &largeDrawings()
{
    static QHash<qint64, LargeDrawing> drawings;
    return drawings;
}

const QPixmap *decodeWithLarge(const QPixmap *&slot, PngStream png, PngStream large)
{
    decodeInto(slot, png);
    if (large.data && !slot->isNull())
        largeDrawings().insert(slot->cacheKey(), LargeDrawing { large, nullptr });
    return slot;
}

} // namespace

namespace PictureStore {

const QPixmap *plainPixmap(const QPixmap *&slot, PngStream png, PngStream large)
{
    return slot ? slot : decodeWithLarge(slot, png, large);
}

const QPixmap *variantPixmap(const QPixmap *&slot, PngStream normal, PngStream pale,
                             PngStream largeNormal, PngStream largePale)
{
    if (slot)
        return slot;
    return darkBackground ? decodeWithLarge(slot, pale, largePale)
                          : decodeWithLarge(slot, normal, largeNormal);
}

const QPixmap *largeVariant(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return nullptr;
    const auto it = largeDrawings().find(pixmap.cacheKey());
    if (it == largeDrawings().end())
        return nullptr;
    if (!it->pixmap)
        decodeInto(it->pixmap, it->png);
    return it->pixmap->isNull() ? nullptr : it->pixmap;
}

const QIcon *threeSizeIcon(ThreeSizeSlots &store, const PngSet &normal, const PngSet *pale)
{
    const bool usePale = darkBackground && pale;
    const PngSet &set = usePale ? *pale : normal;
    auto &pixmaps = store.pixmaps[usePale ? 1 : 0];
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (!pixmaps[i])
            decodeInto(pixmaps[i], set[i]);
    }
    if (store.icon)
        return store.icon;
    auto *icon = new QIcon;
    store.icon = icon;
    // Smallest first; the sets are stored 32, 22, 16.
    for (std::size_t i = set.size(); i-- > 0;)
        icon->addPixmap(*pixmaps[i], QIcon::Normal, QIcon::Off);
    return icon;
}

const QIcon *svgIconOf(const QIcon *&slot, const char *text)
{
    if (!slot)
        slot = new QIcon(svgIcon(text, false));
    return slot;
}

} // namespace PictureStore
