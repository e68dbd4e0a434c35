#include "gui/widgethelpers.h"

#include "gui/zorvanlineargradient.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <array>
#include <cstring>

namespace {

double aspectValue(AspectRatio aspect)
{
    switch (aspect) {
    case SixteenByNine:
        return 1.778;
    case Golden:
        return 1.618;
    case FourByThree:
        break;
    }
    // Any other value is treated as the first kind rather than dividing by an
    // arbitrary number.
    return 1.333;
}

int overlayOffset(int alignment, int nearFlag, int farFlag, int resultExtent, int overlayExtent)
{
    if (alignment & nearFlag)
        return 0;
    if (alignment & farFlag)
        return resultExtent - overlayExtent;
    return resultExtent / 2 - overlayExtent / 2;
}

} // namespace

QString elideText(const QString &text, const QFontMetrics &metrics, int maxWidth)
{
    if (maxWidth <= 0)
        return QString();
    QString s = text;
    if (metrics.horizontalAdvance(s) <= maxWidth)
        return s;
    // Halve first so that very long texts need only a few measurements.
    while (metrics.horizontalAdvance(s.left(s.size() / 2)) > maxWidth)
        s.truncate(s.size() / 2);
    // The longest prefix of at least one character that fits with the dots:
    // a prefix grows no narrower as it gets longer, so a binary search finds
    // the cut that chopping one character at a time would.
    static const QString dots = QStringLiteral("...");
    qsizetype fits = 1, tooLong = s.size() + 1;
    if (metrics.horizontalAdvance(s + dots) <= maxWidth)
        fits = s.size();
    else
        tooLong = s.size();
    while (tooLong - fits > 1) {
        const qsizetype middle = fits + (tooLong - fits) / 2;
        if (metrics.horizontalAdvance(s.left(middle) + dots) <= maxWidth)
            fits = middle;
        else
            tooLong = middle;
    }
    s.truncate(fits);
    s += dots;
    while (s.size() > 2 && metrics.horizontalAdvance(s) > maxWidth)
        s.chop(1);
    return s;
}

QPixmap overlayPixmap(const QPixmap &overlay, const QPixmap &base, int alignment)
{
    const QImage top = overlay.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage bottom = base.toImage().convertToFormat(QImage::Format_ARGB32);
    const bool overlayHasAlpha = overlay.hasAlphaChannel();

    const int width = std::max(top.width(), bottom.width());
    const int height = std::max(top.height(), bottom.height());
    QImage result(width, height, QImage::Format_ARGB32);
    if (result.isNull())
        return QPixmap();
    result.fill(0);

    for (int y = 0; y < bottom.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(bottom.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < bottom.width(); ++x)
            out[x] = qAlpha(in[x]) == 255 ? in[x] : 0;
    }

    const int dx = overlayOffset(alignment, Qt::AlignLeft, Qt::AlignRight, width, top.width());
    const int dy = overlayOffset(alignment, Qt::AlignTop, Qt::AlignBottom, height, top.height());
    for (int y = 0; y < top.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(top.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(result.scanLine(y + dy));
        for (int x = 0; x < top.width(); ++x) {
            if (!overlayHasAlpha)
                out[x + dx] = in[x] | 0xFF000000u;
            else if (qAlpha(in[x]) == 255)
                out[x + dx] = in[x];
        }
    }
    return QPixmap::fromImage(result);
}

QString removeAmpersands(const QString &text)
{
    QString result = text;
    result.remove(QLatin1Char('&'));
    return result;
}

const QPixmap *fillIcon(int fill)
{
    constexpr int SlotCount = 63;
    static std::array<const QPixmap *, SlotCount> swatches {};
    if (fill < 0 || fill >= SlotCount)
        fill = 0;
    if (const QPixmap *cached = swatches[std::size_t(fill)])
        return cached;

    const ZorvanLinearGradient gradient(fill | ZorvanLinearGradient::AllBorders);
    // Process-wide swatch, deliberately never freed.
    auto *pixmap = new QPixmap(16, 16);
    pixmap->fill(Qt::transparent);
    QPainter painter(pixmap);
    gradient.paintRoundedRect(&painter, QRectF(0, 0, 16, 16), true, 5);
    painter.end();
    swatches[std::size_t(fill)] = pixmap;
    return pixmap;
}

QSize sizeForAspect(const QFont &font, int characters, AspectRatio aspect)
{
    const int width = characters * QFontMetrics(font).averageCharWidth();
    return QSize(width, int(width / aspectValue(aspect)));
}

QSize sizeForAspectFromHeight(int height, AspectRatio aspect)
{
    return QSize(int(height * aspectValue(aspect)), height);
}

QSize sizeForAspectFromWidth(int width, AspectRatio aspect)
{
    return QSize(width, int(width / aspectValue(aspect)));
}

QObject *ancestorByClassName(const QObject *object, const char *className)
{
    if (!object || !className)
        return nullptr;
    for (QObject *p = object->parent(); p; p = p->parent()) {
        if (std::strcmp(p->metaObject()->className(), className) == 0)
            return p;
    }
    return nullptr;
}

int textWidth(const QFontMetrics &metrics, const QString &text)
{
    return metrics.horizontalAdvance(text);
}

int textWidth(const QFontMetrics &metrics, QChar character)
{
    return metrics.horizontalAdvance(character);
}

QRect desktopRect()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->virtualGeometry() : QRect();
}

bool isDescendantOf(const QObject *object, const QObject *ancestor)
{
    for (const QObject *o = object; o; o = o->parent()) {
        if (o == ancestor)
            return true;
    }
    return false;
}

void messageBeep()
{
    QApplication::beep();
}
