/*
 * Turns a numbered preset into gradient stops, border colours and a text colour, and paints with
 * them. setGradient() looks the number up in a constant table and writes the value's fields; the
 * paint methods just read those fields and build a fresh QLinearGradient for the call. An invalid
 * QColor stands for an unset border or text colour, and an empty stop map for no fill. paintText()
 * places a badge in an area of the caller's painter, while textPixmap() returns one as an image.
 */
#include "gui/zorvanlineargradient.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace {

// Lies outside the 24-bit colour range, so it cannot clash with a real colour; white is
// 0x00FFFFFF.
constexpr quint32 NoColor = 0xFFFFFFFFu;

struct PresetStop
{
    float position;
    quint32 rgb;
};

// One built-in scheme. Colours are 0xRRGGBB; NoColor means "not set by this
// preset" (for the text colour: keep whatever the value held before).
struct Preset
{
    std::array<PresetStop, 4> stops;
    // Slots past this count are zero-filled, and reading them would put a black stop at position
    // 0.
    int stopCount;
    quint32 border; // goes to the edges named by the code word
    // Applied after border, so it wins on a shared edge; 0x100 is just the top one.
    int fixedBits; // edges set whatever the code word says
    quint32 fixedBorder;
    quint32 text;
};

// Both the table's length and the highest number setGradient() accepts. A row's place is its
// number less one, so inserting a row would shift the meaning of stored code words.
constexpr int PresetCount = 62;

// clang-format off
constexpr std::array<Preset, PresetCount> Presets = {{
    /*  1 Red          */ {{{{0, 0xF2B1B1}, {1, 0xE56A6F}}}, 2, 0xA71D23, 0, NoColor, 0xFFFFFF},
    /*  2 Orange       */ {{{{0, 0xF9CCA7}, {1, 0xF49758}}}, 2, 0xAD4D0D, 0, NoColor, 0x202020},
    /*  3 Peach        */ {{{{0, 0xFFE9A8}, {1, 0xFFCC53}}}, 2, 0xB48002, 0, NoColor, NoColor},
    /*  4 Yellow       */ {{{{0, 0xFFFCB3}, {1, 0xFFF959}}}, 2, 0x9A9519, 0, NoColor, NoColor},
    /*  5 Green        */ {{{{0, 0xC4E8BE}, {1, 0x86D27E}}}, 2, 0x377E2D, 0, NoColor, NoColor},
    /*  6 Teal         */ {{{{0, 0xB9E8DA}, {1, 0x7FD3B7}}}, 2, 0x2C7E65, 0, NoColor, NoColor},
    /*  7 Olive        */ {{{{0, 0xD8E1C6}, {1, 0xB3C38E}}}, 2, 0x64743E, 0, NoColor, NoColor},
    /*  8 Blue         */ {{{{0, 0xB7C9EE}, {1, 0x769DDA}}}, 2, 0x28518E, 0, NoColor, NoColor},
    /*  9 Purple       */ {{{{0, 0xCABBE8}, {1, 0x957BD2}}}, 2, 0x4D318D, 0, NoColor, 0xFFFFFF},
    /* 10 Maroon       */ {{{{0, 0xE3C4D2}, {1, 0xC587A5}}}, 2, 0x813D5F, 0, NoColor, 0xFFFFFF},
    /* 11 Steel        */ {{{{0, 0xEBE9ED}, {1, 0xC7CEDE}}}, 2, 0x455677, 0, NoColor, NoColor},
    /* 12 Dark Steel   */ {{{{0, 0x7C89A4}, {1, 0x4B5978}}}, 2, 0x2F394D, 0, NoColor, NoColor},
    /* 13 Gray         */ {{{{0, 0xD1D1D1}, {1, 0xA8A8A8}}}, 2, 0x4F4F4F, 0, NoColor, 0x000000},
    /* 14 Dark Gray    */ {{{{0, 0x808080}, {1, 0x505050}}}, 2, 0x333333, 0, NoColor, 0xFFFFFF},
    /* 15 Charcoal     */ {{{{0, 0x5B5B5B}, {1, 0x070707}}}, 2, 0x000000, 0, NoColor, 0xFFFFFF},
    /* 16 Dark Red     */ {{{{0, 0xD62430}, {1, 0xAA1D24}}}, 2, 0x661217, 0, NoColor, 0xFFFFFF},
    /* 17 Dark Orange  */ {{{{0, 0xF06D15}, {1, 0xB14F0D}}}, 2, 0x662E08, 0, NoColor, 0xFFFFFF},
    /* 18 Dark Peach   */ {{{{0, 0xD8AA40}, {1, 0xAB7B05}}}, 2, 0x664901, 0, NoColor, NoColor},
    /* 19 Dark Yellow  */ {{{{0, 0xCAC400}, {1, 0x999400}}}, 2, 0x7A7A1D, 0, NoColor, NoColor},
    /* 20 Dark Green   */ {{{{0, 0x44A639}, {1, 0x35792B}}}, 2, 0x2C6625, 0, NoColor, 0xFFFFFF},
    /* 21 Dark Teal    */ {{{{0, 0x3CB08B}, {1, 0x2E7D64}}}, 2, 0x266652, 0, NoColor, NoColor},
    /* 22 Dark Olive   */ {{{{0, 0x869A55}, {1, 0x5F6C3A}}}, 2, 0x434D29, 0, NoColor, NoColor},
    /* 23 Dark Blue    */ {{{{0, 0x3467B8}, {1, 0x2A5191}}}, 2, 0x1F3A66, 0, NoColor, 0xFFFFFF},
    /* 24 Dark Purple  */ {{{{0, 0x694AB3}, {1, 0x50328F}}}, 2, 0x2B1B4D, 0, NoColor, 0xFFFFFF},
    /* 25 Dark Maroon  */ {{{{0, 0xA44F79}, {1, 0x82375F}}}, 2, 0x4D2539, 0, NoColor, 0xFFFFFF},
    /* 26 (nothing)    */ {{}, 0, NoColor, 0, NoColor, NoColor},
    /* 27 */ {{{{0, 0xFAFBFD}, {1, 0xEBF3FD}}}, 2, NoColor, 0xF00, 0xB8D6FB, 0x000000},
    /* 28 */ {{{{0, 0xDCEBFC}, {1, 0xC1DBFC}}}, 2, 0x7DA2CE, 0, NoColor, 0x082163},
    /* 29 */ {{{{0, 0xFFFFFF}}}, 1, NoColor, 0xF00, 0x7DA2CE, 0x000000},
    /* 30 */ {{{{0, 0xEFF3F9}, {1, 0xB9D6FC}}}, 2, 0x7DA2CE, 0, NoColor, 0x000000},
    /* 31 */ {{{{0, 0xFFFFFF}}}, 1, 0xC0C0C0, 0, NoColor, 0x404040},
    /* 32 */ {{{{0, 0xF0F0F0}}}, 1, 0xE0E0E0, 0, NoColor, 0x606060},
    /* 33 */ {{{{0, 0xE8E8E8}}}, 1, 0xE0E0E0, 0, NoColor, 0x606060},
    /* 34 */ {{{{0, 0x505050}}}, 1, 0x585858, 0, NoColor, 0xA0A0A0},
    /* 35 */ {{{{0, 0x6ECA62}}}, 1, NoColor, 0, NoColor, 0xFFFFFF},
    /* 36 */ {{{{1, 0xFFD34A}}}, 1, NoColor, 0, NoColor, 0x000000},
    /* 37 */ {{{{0, 0xAD0000}}}, 1, NoColor, 0, NoColor, 0xFFFFFF},
    /* 38 */ {{{{0, 0x3399FF}}}, 1, NoColor, 0, NoColor, 0xFFFFFF},
    /* 39 */ {{{{0, 0xFFFFFF}}}, 1, 0xAD0000, 0, NoColor, 0xAD0000},
    /* 40 */ {{{{0, 0xFFF5CC}, {1, 0xFFDA75}}}, 2, NoColor, 0x100, 0xFFDA75, 0x000000},
    /* 41 */ {{{{0, 0xE3EDFF}}}, 1, NoColor, 0, NoColor, 0x000000},
    /* 42 */ {{{{0, 0x177715}, {1, 0x40B13C}}}, 2, NoColor, 0, NoColor, 0xFFFFFF},
    /* 43 */ {{{{0, 0xF2B100}, {1, 0xFECD48}}}, 2, NoColor, 0, NoColor, 0x000000},
    /* 44 */ {{{{0, 0xAC0000}, {1, 0xDD0000}}}, 2, NoColor, 0, NoColor, 0xFFFFFF},
    /* 45 */ {{{{0, 0xA8A8A8}, {1, 0xD1D1D1}}}, 2, NoColor, 0, NoColor, 0x000000},
    /* 46 */ {{{{0, 0x084173}, {1, 0x18799C}}}, 2, NoColor, 0, NoColor, 0xFFFFFF},
    /* 47 */ {{{{0, 0xF7B200}, {1, 0xFFD34A}}}, 2, NoColor, 0, NoColor, 0x000000},
    /* 48 */ {{{{0, 0xAD0000}, {1, 0xEB0200}}}, 2, NoColor, 0, NoColor, 0xFFFFFF},
    /* 49 */ {{{{0, 0xE2F6FC}, {1, 0xB8C8D9}}}, 2, 0x6593CF, 0, NoColor, NoColor},
    /* 50 */ {{{{0, 0x5D94D5}, {1, 0x1956AD}}}, 2, 0x4580C8, 0, NoColor, 0xFFFFFF},
    /* 51 */ {{{{0, 0xF5F5F5}, {1, 0xD6D6D6}}}, 2, 0xBDBDBD, 0, NoColor, NoColor},
    /* 52 */ {{{{0, 0x8AB0E4}, {0.49f, 0x9CCCEF}, {0.5f, 0x5AAEE6}, {1, 0x82DEF9}}}, 4, NoColor, 0, NoColor, NoColor},
    /* 53 */ {{{{0, 0xF9FCFD}, {1, 0xD3DBE9}}}, 2, 0x9EB6CE, 0, NoColor, NoColor},
    /* 54 */ {{{{0, 0xC5FFC2}, {0.4f, 0x8EDC98}, {0.41f, 0x22CF1D}, {1, 0x28C823}}}, 4, NoColor, 0, NoColor, 0xFFFFFF},
    /* 55 */ {{{{0, 0xFFC5C2}, {0.4f, 0xF9A083}, {0.41f, 0xE41707}, {1, 0xF71F0F}}}, 4, NoColor, 0, NoColor, NoColor},
    /* 56 */ {{{{0, 0xCEDDF0}, {0.4f, 0x92BCED}, {0.41f, 0x549CE6}, {1, 0xAEDBFA}}}, 4, NoColor, 0, NoColor, NoColor},
    /* 57 */ {{{{0, 0xF0F0F0}, {0.4f, 0xD1D1D1}, {0.41f, 0xBDB5BD}, {1, 0xE5E5E5}}}, 4, NoColor, 0, NoColor, NoColor},
    /* 58 alias of 54 */ {{}, 0, NoColor, 0, NoColor, NoColor},
    /* 59 alias of 57 */ {{}, 0, NoColor, 0, NoColor, NoColor},
    /* 60 */ {{{{0, 0xAFFCA5}, {1, 0xAFFCA5}}}, 2, NoColor, 0, NoColor, 0xFFFFFF},
    /* 61 */ {{{{0, 0xFFE5E5}, {1, 0xFFE5E5}}}, 2, NoColor, 0, NoColor, NoColor},
    /* 62 */ {{{{0, 0x87CEEB}}}, 1, NoColor, 0, NoColor, 0xFFFFFF},
}};
// clang-format on

QColor rgbColor(quint32 rgb)
{
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

// Positions are fractions of the way from start to end. A single stop gives a flat colour, because
// Qt extends the outermost stops to both ends.
QLinearGradient makeGradient(const QMap<float, QColor> &stops, QPointF start, QPointF end)
{
    QLinearGradient gradient(start, end);
    for (auto it = stops.cbegin(); it != stops.cend(); ++it)
        gradient.setColorAt(double(it.key()), it.value());
    return gradient;
}

} // namespace

ZorvanLinearGradient::ZorvanLinearGradient(Fill fill)
{
    setGradient(fill);
}

bool ZorvanLinearGradient::operator!=(const ZorvanLinearGradient &other) const
{
    // The sizes must match before the loop below, which steps both maps together but tests just
    // the first for its end.
    if (m_textColor != other.m_textColor || m_stops.size() != other.m_stops.size())
        return true;
    for (auto a = m_stops.cbegin(), b = other.m_stops.cbegin(); a != m_stops.cend(); ++a, ++b) {
        if (a.key() != b.key() || a.value() != b.value())
            return true;
    }
    return m_leftBorder != other.m_leftBorder || m_rightBorder != other.m_rightBorder
        || m_topBorder != other.m_topBorder || m_bottomBorder != other.m_bottomBorder;
}

void ZorvanLinearGradient::setColorAt(float position, const QColor &color)
{
    m_stops.insert(position, color);
}

// Each bit is tested on its own, so several edges can be set at once and the others keep their
// colour. An invalid colour clears the named edges.
void ZorvanLinearGradient::setBorderColors(int bits, const QColor &color)
{
    if (bits & TopBorder)
        m_topBorder = color;
    if (bits & BottomBorder)
        m_bottomBorder = color;
    if (bits & LeftBorder)
        m_leftBorder = color;
    if (bits & RightBorder)
        m_rightBorder = color;
}

// Rebuilds the stops from scratch but lays the other colours over what is there: going from preset
// 1 to 3 leaves the text white, as 3 names no text colour.
void ZorvanLinearGradient::setGradient(Fill fill)
{
    // Borders and the text colour survive on purpose: presets that do not
    // name them keep what the caller had (a fresh value keeps them invalid).
    m_kind = fill;
    m_stops.clear();

    // 0xF1C splits into preset 0x1C, which is 28, and border bits 0xF00, all four edges.
    const int number = fill & 0xFF;
    const int borderBits = fill & ~0xFF;
    // Number 0, numbers past the table and the empty preset 26 end here, with m_kind recorded and
    // no stops left to fill with.
    if (number < 1 || number > PresetCount || number == 26)
        return;
    // An alias restarts with the plain target number, so 58 ends with m_kind 54 and without border
    // bits. That costs nothing while rows 54 and 57 name no border colour.
    if (number == 58) {
        setGradient(54);
        return;
    }
    if (number == 59) {
        setGradient(57);
        return;
    }

    const Preset &preset = Presets[std::size_t(number - 1)];
    for (int i = 0; i < preset.stopCount; ++i)
        setColorAt(
            preset.stops[std::size_t(i)].position, rgbColor(preset.stops[std::size_t(i)].rgb));
    // Without border bits in the code word this sets no edge, even though the preset has a border
    // colour.
    if (preset.border != NoColor)
        setBorderColors(borderBits, rgbColor(preset.border));
    if (preset.fixedBits)
        setBorderColors(preset.fixedBits, rgbColor(preset.fixedBorder));
    if (preset.text != NoColor)
        m_textColor = rgbColor(preset.text);
}

// False when no border is set at all, so callers can use the left colour for the whole outline
// without checking it.
bool ZorvanLinearGradient::hasUniformBorder() const
{
    return m_leftBorder.isValid() && m_leftBorder == m_rightBorder && m_leftBorder == m_topBorder
        && m_leftBorder == m_bottomBorder;
}

QColor ZorvanLinearGradient::effectiveTextColor() const
{
    // An unset text colour paints black, whatever the painter would make of
    // an invalid colour.
    return m_textColor.isValid() ? m_textColor : QColor(Qt::black);
}

// The gradient runs top to bottom when vertical is true and left to right otherwise. A non-zero
// radius gets an outline only if all four edges share a colour; at radius 0 the edges may differ
// or be absent.
void ZorvanLinearGradient::paintRoundedRect(
    QPainter *painter, const QRectF &rect, bool vertical, int radius) const
{
    const qreal x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // A fill without stops ("no colour") paints nothing; Qt would otherwise
    // substitute a black-to-white gradient.
    const QBrush brush(
        makeGradient(m_stops, QPointF(x, y), vertical ? QPointF(x, y + h) : QPointF(x + w, y)));
    if (radius != 0) {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
        if (!m_stops.isEmpty())
            painter->fillPath(path, brush);
        // Unequal borders cannot follow a rounded outline, so none is drawn.
        if (hasUniformBorder())
            painter->strokePath(
                path, QPen(m_leftBorder, 0.25, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    } else {
        if (!m_stops.isEmpty())
            painter->fillRect(rect, brush);
        auto edge = [painter](const QColor &color, QPointF from, QPointF to) {
            if (!color.isValid())
                return;
            // Width 0 and cosmetic keep the line one device pixel wide whatever scale the painter
            // has.
            QPen pen(color, 0);
            pen.setCosmetic(true);
            painter->setPen(pen);
            painter->drawLine(from, to);
        };
        // The order decides the corners: a later line covers an earlier one where they meet, so
        // the right edge wins at both of its corners.
        edge(m_leftBorder, QPointF(x, y), QPointF(x, y + h));
        edge(m_bottomBorder, QPointF(x, y + h), QPointF(x + w, y + h));
        edge(m_topBorder, QPointF(x, y), QPointF(x + w, y));
        edge(m_rightBorder, QPointF(x + w, y), QPointF(x + w, y + h));
    }
    painter->restore();
}

// Sizes the badge from the text, not from area, so a long text makes it reach past the area.
QRect ZorvanLinearGradient::paintText(QPainter *painter, const QString &text, const QFont &font,
    const QRect &area, int alignment, int hMargin, int vMargin, int radius, double progress,
    int minimumWidth) const
{
    const QFontMetricsF metrics(font);
    // With text 30 wide and hMargin 5 this gives 40; a minimumWidth of 60 makes it 60, and the
    // text is then centred in the spare room.
    const qreal w = std::max(metrics.horizontalAdvance(text) + 2 * hMargin, qreal(minimumWidth));
    const qreal h = metrics.height() + 1 + 2 * vMargin;

    qreal x;
    // An alignment without a left or centre flag counts as right. QRect::right() is the last pixel
    // inside, hence the 1 added back: for left 0 and width 100 it is 99, and a badge 40 wide
    // starts at 60.
    if (alignment & Qt::AlignLeft)
        x = area.left();
    else if (alignment & Qt::AlignHCenter)
        x = area.left() + (area.width() - w) * 0.5;
    else
        x = area.right() + 1 - w;

    qreal y;
    if (alignment & Qt::AlignTop)
        y = area.top();
    else if (alignment & Qt::AlignVCenter)
        y = area.top() + (area.height() - h) * 0.5;
    else
        y = area.bottom() + 1 - h;

    const QRectF badge(x, y, w, h);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // A progress of 0.25 shows the left 10 pixels of a badge 40 wide; values outside 0 to 1, such
    // as -1, draw all of it. ReplaceClip sets aside the caller's own clip until restore().
    if (progress >= 0 && progress <= 1)
        painter->setClipRect(QRect(int(x), int(y), int(w * progress), int(h)), Qt::ReplaceClip);

    QPainterPath path;
    path.addRoundedRect(badge, radius, radius, Qt::AbsoluteSize);
    if (!m_stops.isEmpty())
        painter->fillPath(path, QBrush(makeGradient(m_stops, QPointF(x, y), QPointF(x, y + h))));
    if (hasUniformBorder())
        painter->strokePath(
            path, QPen(m_leftBorder, 0.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));

    painter->setFont(font);
    painter->setPen(effectiveTextColor());
    painter->drawText(badge, Qt::AlignCenter, text);
    painter->restore();
    // Rounded to whole pixels and not cut down by progress, so it covers the full badge.
    return badge.toRect();
}

QPixmap ZorvanLinearGradient::textPixmap(
    const QString &text, const QFont &font, int hMargin, int vMargin, int radius) const
{
    const QFontMetricsF metrics(font);
    const qreal w = metrics.horizontalAdvance(text) + 2 * hMargin;
    const qreal h = metrics.height() + 1 + 2 * vMargin;

    QPixmap pixmap { int(w), int(h) };
    pixmap.fill(Qt::transparent);
    // A zero width or height, as with empty text and no hMargin, gives a null pixmap, which a
    // QPainter cannot paint on.
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    paintRoundedRect(&painter, QRectF(0, 0, w, h), true, radius);
    painter.setFont(font);
    painter.setPen(effectiveTextColor());
    // Given a point, drawText() puts the baseline there, so the y value is built from the ascent:
    // 12 with a vMargin of 2 gives 13.
    painter.drawText(QPointF(hMargin, int(metrics.ascent() - 1 + vMargin)), text);
    painter.end();
    return pixmap;
}

// A selected item in an unfocused list and a current item that is not selected share one look. The
// result is a copy, so changing its fields does not alter the shared gradients.
ZorvanLinearGradient selectionGradient(bool listHasFocus, bool selected, bool current)
{
    struct Shared
    {
        // The three code words are presets 33, 2 and 28, each with all four border bits.
        ZorvanLinearGradient plain { 0xF21 };
        ZorvanLinearGradient focused { 0xF02 };
        ZorvanLinearGradient unfocused { 0xF1C };
        Shared() { plain.m_textColor = QColor(48, 48, 48); }
    };
    static const Shared shared;

    if (selected && listHasFocus)
        return shared.focused;
    if (selected || current)
        return shared.unfocused;
    return shared.plain;
}
