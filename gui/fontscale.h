// Sizes that a window's design gives in pixels are sizes at the reference
// font (DejaVu Sans at 9 points, 96 dots an inch); a window shown in another
// font or size keeps their proportions by scaling them with the font, so that
// no text is cut where the font's letters are taller or wider.
#pragma once

#include <QSize>

class QFont;
class QWidget;

// How many times the reference font's lines and letters the font's are (the
// larger of the two ratios), never less than 1: a smaller font keeps the
// designed sizes.
double fontScale(const QFont &font);

// A size in pixels at the reference font, for the font (or the widget's).
int scaledToFont(int pixels, const QFont &font);
QSize scaledToFont(const QSize &pixels, const QFont &font);
int scaledToFont(int pixels, const QWidget *widget);
QSize scaledToFont(const QSize &pixels, const QWidget *widget);
