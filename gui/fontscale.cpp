/*
 * Turns a font into one scale factor, and the pixel sizes of a design into sizes for that font by
 * multiplying and rounding.
 */
#include "gui/fontscale.h"

#include <QFont>
#include <QFontMetrics>
#include <QLatin1StringView>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The reference font's measures: its line height and the width of the
// alphabet in both cases.
constexpr int referenceHeight = 14;
constexpr int referenceAlphabetWidth = 385;

} // namespace

double fontScale(const QFont &font)
{
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
            QLatin1StringView("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // A line height of 21 gives 1.5 and an alphabet of 462 pixels gives 1.2, so the result is 1.5.
    return std::max({ 1.0, double(metrics.height()) / referenceHeight,
                      double(alphabet) / referenceAlphabetWidth });
}

int scaledToFont(int pixels, const QFont &font)
{
    return int(std::lround(pixels * fontScale(font)));
}

QSize scaledToFont(const QSize &pixels, const QFont &font)
{
    const double scale = fontScale(font);
    // A negative side marks an unset QSize dimension and passes through unscaled: at scale 1.5,
    // (-1, 20) becomes (-1, 30).
    return QSize(pixels.width() < 0 ? pixels.width() : int(std::lround(pixels.width() * scale)),
                 pixels.height() < 0 ? pixels.height() : int(std::lround(pixels.height() * scale)));
}

int scaledToFont(int pixels, const QWidget *widget)
{
    // The widget must not be null; its font is read afresh on each call.
    return scaledToFont(pixels, widget->font());
}

QSize scaledToFont(const QSize &pixels, const QWidget *widget)
{
    return scaledToFont(pixels, widget->font());
}
