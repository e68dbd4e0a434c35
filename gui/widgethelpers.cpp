/*
 * Helpers for text, sizes, pixmaps and object trees that keep no state between calls, except that
 * fillIcon() holds its swatches in a static table. That table has no lock and the pixmap functions
 * create QPixmaps, so they belong on the GUI thread once the application object exists. The sizing
 * functions share one ratio lookup and cut their results to whole pixels.
 */
#include "gui/widgethelpers.h"

#include "gui/zorvanlineargradient.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <algorithm>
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

// The near flag wins when both are set. Each half is rounded down separately, so extents 16 and 11
// give 8 - 5 = 3, not 2. The result extent must be at least the overlay's, or the offset could
// turn negative and the caller would write outside the image.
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
    // An empty text leaves here, as its width 0 is within any positive limit. So n is at least 1
    // below, which the clamp to 1..n needs.
    if (metrics.horizontalAdvance(text) <= maxWidth)
        return text;
    // The cut is the longest prefix of at least one character that fits with
    // the dots. A prefix grows no narrower as it gets longer, so the cut is
    // found by search rather than by chopping one character at a time: first
    // a guess from the characters' own advances (cheap, but blind to kerning
    // and shaping), checked with real measurements of it and its neighbour,
    // and only where the guess is off a galloping binary search.
    static const QString dots = QStringLiteral("...");
    const qsizetype n = text.size();
    const auto fits = [&](qsizetype k) { return metrics.horizontalAdvance(text.left(k) + dots) <= maxWidth; };
    qsizetype guess = 0;
    // With dots 9 wide, characters 6 wide and a limit of 30, the sums run 15, 21, 27, 33, so the
    // guess is 3. Measuring 3 and then 4 characters settles the cut without further search.
    for (int width = metrics.horizontalAdvance(dots); guess < n; ++guess) {
        width += metrics.horizontalAdvance(text.at(guess));
        if (width > maxWidth)
            break;
    }
    guess = std::clamp<qsizetype>(guess, 1, n);
    // From here on tooLong is a length known not to fit, or n + 1 as a bound past the end, and the
    // answer lies between the two. The searches below only narrow that gap.
    qsizetype fit = 1, tooLong = n + 1; // fit: 1 when nothing is known to fit
    if (fits(guess)) {
        fit = guess;
        // Steps double from the last length that fitted: starting at 10, the probes are 11, 13, 17
        // and 25. A guess that is nearly right costs few measurements, and a poor one still ends
        // in a small bracket.
        for (qsizetype step = 1; fit < n; step *= 2) {
            const qsizetype probe = std::min(fit + step, n);
            if (!fits(probe)) {
                tooLong = probe;
                break;
            }
            fit = probe;
        }
    } else {
        tooLong = guess;
        for (qsizetype step = 1; tooLong > 1; step *= 2) {
            // The same gallop downwards, stopping at 1 because at least one character is kept.
            const qsizetype probe = std::max<qsizetype>(tooLong - step, 1);
            if (fits(probe)) {
                fit = probe;
                break;
            }
            tooLong = probe;
        }
    }
    while (tooLong - fit > 1) {
        const qsizetype middle = fit + (tooLong - fit) / 2;
        if (fits(middle))
            fit = middle;
        else
            tooLong = middle;
    }
    QString s = text.left(fit) + dots;
    // Needed only when one character with the dots is already too wide. Dots are then dropped from
    // the end, "W..." to "W." at most, so two characters remain however small the limit.
    while (s.size() > 2 && metrics.horizontalAdvance(s) > maxWidth)
        s.chop(1);
    return s;
}

QPixmap overlayPixmap(const QPixmap &overlay, const QPixmap &base, int alignment)
{
    const QImage top = overlay.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage bottom = base.toImage().convertToFormat(QImage::Format_ARGB32);
    // Asked of the pixmap, because the converted image has an alpha format in either case.
    const bool overlayHasAlpha = overlay.hasAlphaChannel();

    const int width = std::max(top.width(), bottom.width());
    const int height = std::max(top.height(), bottom.height());
    QImage result(width, height, QImage::Format_ARGB32);
    // Two empty pixmaps end here with a null pixmap.
    if (result.isNull())
        return QPixmap();
    // A new QImage holds uninitialised memory, and the loops below skip pixels, so it must be
    // cleared first.
    result.fill(0);

    // The base stays at the top left even when the overlay is larger; the alignment moves only the
    // overlay.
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
    // Folded before the lookup, so -1 and 63 share the swatch in slot 0.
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
    // Painting must be finished before the pixmap is handed out. Callers share the pointer and
    // must not delete it.
    painter.end();
    swatches[std::size_t(fill)] = pixmap;
    return pixmap;
}

QSize sizeForAspect(const QFont &font, int characters, AspectRatio aspect)
{
    // For example, 20 characters averaging 7 pixels give a width of 140 and, at 1.333, a height of
    // 105.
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
        // The name is that of the object's own meta-object, so a subclass with its own Q_OBJECT
        // does not match its base's name.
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
    // The origin can be negative when a screen lies left of or above the primary one.
    return screen ? screen->virtualGeometry() : QRect();
}

bool isDescendantOf(const QObject *object, const QObject *ancestor)
{
    // A null ancestor gives false too, since the loop ends before comparing a null pointer.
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
