// Small geometry and text helpers that widgets of every subsystem share. List
// cells, link buttons, dialogs and tree decorations rely on their exact rules,
// so each stays here once rather than being re-derived per widget.
#pragma once

#include <QFontMetrics>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

class QFont;
class QObject;

// Width-to-height kinds of the sizing functions, with the ratios used as
// written (1.333, 1.778, 1.618) rather than as exact fractions.
enum AspectRatio { FourByThree = 0, SixteenByNine = 1, Golden = 2 };

// The text, shortened and ending in "..." when it is wider than maxWidth;
// a null string when maxWidth is 0 or less.
QString elideText(const QString &text, const QFontMetrics &metrics, int maxWidth);

// The base with the overlay placed by Qt alignment flags (left, right, top,
// bottom; centred on an axis that has neither). Semi-transparent base pixels
// become transparent; semi-transparent overlay pixels are ignored.
QPixmap overlayPixmap(const QPixmap &overlay, const QPixmap &base, int alignment);

// Removes every "&", doubled ones included.
QString removeAmpersands(const QString &text);

// Shared 16x16 rounded swatch of a gradient fill number 0 to 62, made once.
// Numbers outside that range get the swatch of 0 (an empty fill).
const QPixmap *fillIcon(int fill);

QSize sizeForAspect(const QFont &font, int characters, AspectRatio aspect);
QSize sizeForAspectFromHeight(int height, AspectRatio aspect);
QSize sizeForAspectFromWidth(int width, AspectRatio aspect);

// The nearest ancestor (never the object itself) whose class name matches
// exactly; null when none does.
QObject *ancestorByClassName(const QObject *object, const char *className);

int textWidth(const QFontMetrics &metrics, const QString &text);
int textWidth(const QFontMetrics &metrics, QChar character);

// The whole desktop, all screens, not just the available area.
QRect desktopRect();

// True for the ancestor itself and anything below it; false for null.
bool isDescendantOf(const QObject *object, const QObject *ancestor);

// The information sound.
void messageBeep();
