// Qt Svg draws the SVG pictures. Every host of the widgets level would load
// it before its first paint, which draws none, so the one file that uses it
// is a library of its own (libzorvan_svg.so) that no level links:
// SVGIconEngine loads it beside the levels with the first picture it draws.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

constexpr char SvgLibrary[] = "libzorvan_svg.so";
constexpr char SvgRenderEntry[] = "zorvanRenderSvg";
// Draws the SVG text into *image at its own size scaled to fit size,
// keeping its aspect ratio; a null image when the text gives no size.
using SvgRenderEntryFunction = void (*)(const QByteArray &svg, const QSize &size, QImage *image);
