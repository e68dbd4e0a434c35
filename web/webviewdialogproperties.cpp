/*
 * Turns a text such as "width:50%;alignment:top" into a dialog's rectangle and flags. The
 * constructor splits the text into named values and parseValue gives them their units;
 * computeDialogGeometry then reads them by name. Its steps depend on their order: the sides are
 * worked out, the aspect ratio fills a missing one, the available area caps both, a remembered
 * size or position may replace them, and the alignment, which needs the final size, comes last.
 */
#include "web/webviewdialogproperties.h"

#include <QStringList>

#include <algorithm>

namespace {

// The text between a leading quote and its partner, when the value is quoted.
bool unquote(const QString &value, QChar quote, QString *text)
{
    if (!value.startsWith(quote))
        return false;
    // The search starts after the opening quote, so a lone quote has no partner and the value is
    // then read as unquoted. Text behind the partner is dropped: 'a'b gives a.
    const qsizetype end = value.indexOf(quote, 1);
    if (end < 0)
        return false;
    *text = value.mid(1, end - 1);
    return true;
}

DialogProperty parseValue(const QString &raw)
{
    DialogProperty property;
    // Quotes are tried first, so a quoted value keeps its case and an ending such as "px" in it
    // stays text.
    if (unquote(raw, QLatin1Char('\''), &property.value)
        || unquote(raw, QLatin1Char('"'), &property.value)) {
        property.unit = DialogPropertyUnit::Text;
        return property;
    }
    // Lower case lets "50PX" and "Auto" be recognised, and unquoted keywords match the lower-case
    // names they are compared with later.
    QString value = raw.toLower();
    if (value.endsWith(QLatin1String("em"))) {
        value.chop(2);
        property.unit = DialogPropertyUnit::Ems;
    } else if (value.endsWith(QLatin1String("px"))) {
        value.chop(2);
        property.unit = DialogPropertyUnit::Pixels;
    } else if (value.endsWith(QLatin1Char('%'))) {
        value.chop(1);
        property.unit = DialogPropertyUnit::Percent;
    } else if (value == QLatin1String("auto")) {
        property.unit = DialogPropertyUnit::Auto;
    }
    property.value = value;
    return property;
}

// A side worked out in floating point, as a whole number of pixels within
// the available side: a page's negative, huge or not-a-number size gives no
// side (0, which the aspect ratio then fills) or the whole one.
int dialogSideWithin(double length, int available)
{
    // Written as a negation because not-a-number fails every comparison: "length <= 0" would let
    // it through.
    if (!(length > 0))
        return 0;
    // The limit is applied before the conversion, since turning a double beyond the range of int
    // into one is undefined. A negative available side counts as 0.
    return int(std::min(length, double(std::max(available, 0))));
}

// One side: the unit decides what the number counts.
int sideLength(const DialogProperty &property, int available, int unitSize, int contents)
{
    // With 800 pixels available and a unit of 7, "50%" gives 400 and "40em" gives 280. The
    // products are formed in floating point, so a huge number is capped instead of overflowing.
    switch (property.unit) {
    case DialogPropertyUnit::Percent:
        return dialogSideWithin(property.value.toDouble() / 100 * available, available);
    case DialogPropertyUnit::Ems:
        return dialogSideWithin(double(property.value.toLongLong()) * unitSize, available);
    case DialogPropertyUnit::Auto:
        // Not capped here; computeDialogGeometry cuts it to the available area afterwards.
        return contents;
    case DialogPropertyUnit::Pixels:
    case DialogPropertyUnit::Text:
        break;
    }
    // Quoted text is read as a pixel count too, and text that is no number gives 0, the same as a
    // side not set.
    return dialogSideWithin(double(property.value.toLongLong()), available);
}

enum class Alignment { None, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight, Centre };

Alignment alignmentOf(const QString &value)
{
    static const QMap<QString, Alignment> names = {
        { QStringLiteral("none"), Alignment::None },
        { QStringLiteral("top"), Alignment::Top },
        { QStringLiteral("bottom"), Alignment::Bottom },
        { QStringLiteral("left"), Alignment::Left },
        { QStringLiteral("right"), Alignment::Right },
        { QStringLiteral("top-left"), Alignment::TopLeft },
        { QStringLiteral("top-right"), Alignment::TopRight },
        { QStringLiteral("bottom-left"), Alignment::BottomLeft },
        { QStringLiteral("bottom-right"), Alignment::BottomRight },
    };
    // An unknown or misspelt name centres the dialog, whereas "none" puts it at the origin.
    return names.value(value, Alignment::Centre);
}

// Edges and corners are measured from the desktop origin; only the centred
// coordinates start at the available area's corner.
QPoint alignedCorner(Alignment alignment, const QRect &a, int w, int h)
{
    // For an area of 800 by 600 at (100, 50) and a dialog of 400 by 300, the centre gives (300,
    // 200), while the bottom right corner gives (400, 300), without the area's offset.
    const int centreX = a.x() + a.width() / 2 - w / 2;
    const int centreY = a.y() + a.height() / 2 - h / 2;
    switch (alignment) {
    case Alignment::None: return { 0, 0 };
    case Alignment::Top: return { centreX, 0 };
    case Alignment::Bottom: return { centreX, a.height() - h };
    case Alignment::Left: return { 0, centreY };
    case Alignment::Right: return { a.width() - w, centreY };
    case Alignment::TopLeft: return { 0, 0 };
    case Alignment::TopRight: return { a.width() - w, 0 };
    case Alignment::BottomLeft: return { 0, a.height() - h };
    case Alignment::BottomRight: return { a.width() - w, a.height() - h };
    case Alignment::Centre: break;
    }
    return { centreX, centreY };
}

} // namespace

WebViewDialogProperties::WebViewDialogProperties(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QStringList pieces = part.split(QLatin1Char(':'));
        const QString name = pieces.value(0).trimmed();
        // A part without a colon has no second piece, so it is stored under its name with an empty
        // value.
        insert(name, parseValue(pieces.value(1).trimmed()));
    }
}

DialogGeometry computeDialogGeometry(const WebViewDialogProperties &properties,
                                     const DialogGeometryInput &input)
{
    DialogGeometry geometry;
    const QRect &a = input.available;
    int width = 0;
    int height = 0;
    double ratio = 1.618;
    Alignment alignment = Alignment::Centre;

    // The branches write separate variables, so the order in which the properties come does not
    // matter.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const QString &name = it.key();
        const QString &value = it->value;
        if (name == QLatin1String("width")) {
            width = sideLength(*it, a.width(), input.averageCharWidth, input.contentsSize.width());
        } else if (name == QLatin1String("height")) {
            height = sideLength(*it, a.height(), input.lineHeight, input.contentsSize.height());
        } else if (name == QLatin1String("aspect-ratio")) {
            if (value == QLatin1String("golden"))
                ratio = 1.618;
            else if (value == QLatin1String("four-by-three"))
                ratio = 1.333;
            else if (value == QLatin1String("sixteen-by-nine"))
                ratio = 1.778;
        } else if (name == QLatin1String("alignment")) {
            alignment = alignmentOf(value);
        } else if (name == QLatin1String("resize")) {
            // Anything but "disabled" leaves the dialog resizable, "saved" included.
            geometry.resizable = value != QLatin1String("disabled");
            geometry.resizeSaved = value == QLatin1String("saved");
        } else if (name == QLatin1String("position")) {
            geometry.positionSaved = value == QLatin1String("saved");
        } else if (name == QLatin1String("opacity")) {
            geometry.hasOpacity = true;
            geometry.opacity = value.toDouble();
        } else if (name == QLatin1String("debug")) {
            geometry.debugEnabled = value == QLatin1String("enabled");
        }
    }

    // The ratio is width over height and is used only when exactly one side is missing: a width of
    // 800 at 1.618 gives a height of 494. With both sides 0 the rectangle stays empty.
    if (width != 0 && height == 0)
        height = int(width / ratio);
    else if (width == 0 && height != 0)
        width = int(height * ratio);
    // The cap follows the ratio because a filled side can exceed the area: a height of 600 gives a
    // width of 970, cut to 800, and the height is not worked out again.
    width = qMin(width, a.width());
    height = qMin(height, a.height());
    QRect rect(0, 0, width, height);

    bool aligned = false;
    if (geometry.remembers(input.hasName) && !input.remembered.isNull()
        && (input.remembered.width() != 0 || input.remembered.height() != 0)) {
        // Starts from the computed rectangle, so whichever of size and position is not saved keeps
        // its computed value.
        QRect candidate = rect;
        if (geometry.resizeSaved)
            candidate.setSize(input.remembered.size());
        if (geometry.positionSaved)
            candidate.moveTopLeft(input.remembered.topLeft());
        // A remembered place can lie on a screen that is gone. When nothing of the candidate is on
        // the desktop, all of it is dropped, the saved size included.
        if (candidate.intersects(input.desktop)) {
            rect = candidate;
            aligned = geometry.positionSaved;
        }
    }
    // A restored size without a saved position is still aligned, using the restored width and
    // height.
    if (!aligned)
        rect.moveTopLeft(alignedCorner(alignment, a, rect.width(), rect.height()));
    geometry.rect = rect;
    return geometry;
}
