/*
 * Checks the gradient value and what is painted with it: first the state a fill number loads
 * (stops, four border colours, text colour), then copying and comparison, then the pixels left by
 * paintRoundedRect, paintText and textPixmap. A fill number carries a preset in its low byte and
 * border bits above it: 0x100 top, 0x200 bottom, 0x400 left, 0x800 right. Value tests read the
 * gradient's members directly, while paint tests draw off screen and sample pixels or compare
 * images. Parameterised suites keep their cases in tables, so a further preset or position is
 * usually one more row.
 */
#include "gui/gradientwidget.h"
#include "gui/zorvanlineargradient.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Table colours have 24 bits, so a value with the top byte set cannot clash with a real one, not
// even with white, 0xFFFFFF.
constexpr quint32 Unset = 0xFFFFFFFFu;

// Adds the opaque alpha byte that the tables leave out: 0xF2B1B1 becomes 0xFFF2B1B1. Unset becomes
// a default QColor, which is invalid.
QColor rgb(quint32 value)
{
    return value == Unset ? QColor() : QColor::fromRgb(QRgb(0xFF000000u | value));
}

// An invalid QColor also reports the name #000000, so the validity test is what keeps an unset
// colour apart from black; the preset table holds both. Comparing names also makes a failure print
// readable colours.
std::string colorName(const QColor &c)
{
    return c.isValid() ? c.name().toStdString() : std::string("invalid");
}

QImage blankImage(int w, int h, QColor fill = Qt::white)
{
    // A new QImage has undefined contents, so the fill must come before any painting or
    // comparison. The format has alpha, which lets a test start from transparent pixels.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

} // namespace

struct PresetCase
{
    // GoogleTest builds the test name from this, so it must be unique within its table and use
    // just letters, digits and underscores.
    const char *name;
    int before; // preset loaded first into the same value; 0 for a fresh value
    // The value passed to setGradient. For example, 0x501 is preset 1 with the top bit 0x100 and
    // the left bit 0x400. Some presets do not follow the bits: 27 has four borders without them
    // and 46 has none in spite of them.
    int fill;
    // Expected m_kind. It equals fill except for two aliases: 0x33A, preset 58 with two border
    // bits, is recorded as plain 54, and 0xF3B as plain 57.
    int kind;
    // Must be listed by rising position, because the test walks the ordered stop map alongside it.
    // Positions are compared exactly, hence float literals such as 0.41f.
    std::vector<std::pair<float, quint32>> stops;
    quint32 left, right, top, bottom, text;
};

class GradientPresets : public ::testing::TestWithParam<PresetCase>
{
};

TEST_P(GradientPresets, LoadsStopsBordersAndText)
{
    const PresetCase &c = GetParam();
    ZorvanLinearGradient g;
    // Shows what a second load leaves behind. Preset 1 followed by 3 keeps the white text, as 3
    // sets no text colour; 0xF01 followed by 26 keeps borders and text while the stops are
    // emptied.
    if (c.before)
        g.setGradient(c.before);
    g.setGradient(c.fill);

    EXPECT_EQ(g.m_kind, c.kind);
    // Has to be fatal: the loop below advances the iterator once per expected stop without testing
    // for the end, so a shorter map would be read past its last entry.
    ASSERT_EQ(g.m_stops.size(), qsizetype(c.stops.size()));
    auto it = g.m_stops.cbegin();
    for (const auto &[position, color] : c.stops) {
        EXPECT_EQ(it.key(), position);
        EXPECT_EQ(colorName(it.value()), colorName(rgb(color))) << "stop at " << position;
        ++it;
    }
    EXPECT_EQ(colorName(g.m_leftBorder), colorName(rgb(c.left)));
    EXPECT_EQ(colorName(g.m_rightBorder), colorName(rgb(c.right)));
    EXPECT_EQ(colorName(g.m_topBorder), colorName(rgb(c.top)));
    EXPECT_EQ(colorName(g.m_bottomBorder), colorName(rgb(c.bottom)));
    EXPECT_EQ(colorName(g.m_textColor), colorName(rgb(c.text)));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, GradientPresets,
    ::testing::Values(
        PresetCase{"red_plain", 0, 1, 1, {{0, 0xF2B1B1}, {1, 0xE56A6F}}, Unset, Unset, Unset, Unset, 0xFFFFFF},
        PresetCase{"red_top_and_left", 0, 0x501, 0x501, {{0, 0xF2B1B1}, {1, 0xE56A6F}}, 0xA71D23, Unset, 0xA71D23, Unset, 0xFFFFFF},
        PresetCase{"orange_all_borders", 0, 0xF02, 0xF02, {{0, 0xF9CCA7}, {1, 0xF49758}}, 0xAD4D0D, 0xAD4D0D, 0xAD4D0D, 0xAD4D0D, 0x202020},
        PresetCase{"peach_fresh_has_no_text_colour", 0, 3, 3, {{0, 0xFFE9A8}, {1, 0xFFCC53}}, Unset, Unset, Unset, Unset, Unset},
        PresetCase{"peach_keeps_text_of_red", 1, 3, 3, {{0, 0xFFE9A8}, {1, 0xFFCC53}}, Unset, Unset, Unset, Unset, 0xFFFFFF},
        PresetCase{"dark_gray_bottom", 0, 0x20E, 0x20E, {{0, 0x808080}, {1, 0x505050}}, Unset, Unset, Unset, 0x333333, 0xFFFFFF},
        PresetCase{"dark_maroon_right", 0, 0x819, 0x819, {{0, 0xA44F79}, {1, 0x82375F}}, Unset, 0x4D2539, Unset, Unset, 0xFFFFFF},
        PresetCase{"zero_selects_nothing", 0, 0, 0, {}, Unset, Unset, Unset, Unset, Unset},
        PresetCase{"preset_26_sets_nothing", 0, 26, 26, {}, Unset, Unset, Unset, Unset, Unset},
        PresetCase{"preset_63_out_of_range", 0, 63, 63, {}, Unset, Unset, Unset, Unset, Unset},
        PresetCase{"preset_88_with_bottom_bit", 0, 0x258, 0x258, {}, Unset, Unset, Unset, Unset, Unset},
        PresetCase{"empty_preset_keeps_borders_and_text", 0xF01, 26, 26, {}, 0xA71D23, 0xA71D23, 0xA71D23, 0xA71D23, 0xFFFFFF},
        PresetCase{"fixed_borders_of_27", 0, 27, 27, {{0, 0xFAFBFD}, {1, 0xEBF3FD}}, 0xB8D6FB, 0xB8D6FB, 0xB8D6FB, 0xB8D6FB, 0x000000},
        PresetCase{"preset_28_all_borders", 0, 0xF1C, 0xF1C, {{0, 0xDCEBFC}, {1, 0xC1DBFC}}, 0x7DA2CE, 0x7DA2CE, 0x7DA2CE, 0x7DA2CE, 0x082163},
        PresetCase{"one_stop_29_fixed_borders", 0, 29, 29, {{0, 0xFFFFFF}}, 0x7DA2CE, 0x7DA2CE, 0x7DA2CE, 0x7DA2CE, 0x000000},
        PresetCase{"preset_31_left_right", 0, 0xC1F, 0xC1F, {{0, 0xFFFFFF}}, 0xC0C0C0, 0xC0C0C0, Unset, Unset, 0x404040},
        PresetCase{"preset_33_all_borders", 0, 0xF21, 0xF21, {{0, 0xE8E8E8}}, 0xE0E0E0, 0xE0E0E0, 0xE0E0E0, 0xE0E0E0, 0x606060},
        PresetCase{"stop_only_at_end_36", 0, 36, 36, {{1, 0xFFD34A}}, Unset, Unset, Unset, Unset, 0x000000},
        PresetCase{"preset_39_red_on_white", 0, 0x300 | 39, 0x300 | 39, {{0, 0xFFFFFF}}, Unset, Unset, 0xAD0000, 0xAD0000, 0xAD0000},
        PresetCase{"fixed_top_of_40_ignores_bits", 0, 0xE28, 0xE28, {{0, 0xFFF5CC}, {1, 0xFFDA75}}, Unset, Unset, 0xFFDA75, Unset, 0x000000},
        PresetCase{"header_46_ignores_bits", 0, 0xF2E, 0xF2E, {{0, 0x084173}, {1, 0x18799C}}, Unset, Unset, Unset, Unset, 0xFFFFFF},
        PresetCase{"warning_47", 0, 47, 47, {{0, 0xF7B200}, {1, 0xFFD34A}}, Unset, Unset, Unset, Unset, 0x000000},
        PresetCase{"error_48", 0, 48, 48, {{0, 0xAD0000}, {1, 0xEB0200}}, Unset, Unset, Unset, Unset, 0xFFFFFF},
        PresetCase{"menu_title_50_top", 0, 0x132, 0x132, {{0, 0x5D94D5}, {1, 0x1956AD}}, Unset, Unset, 0x4580C8, Unset, 0xFFFFFF},
        PresetCase{"four_stops_52", 0, 52, 52, {{0, 0x8AB0E4}, {0.49f, 0x9CCCEF}, {0.5f, 0x5AAEE6}, {1, 0x82DEF9}}, Unset, Unset, Unset, Unset, Unset},
        PresetCase{"preset_53_top_bottom", 0, 0x335, 0x335, {{0, 0xF9FCFD}, {1, 0xD3DBE9}}, Unset, Unset, 0x9EB6CE, 0x9EB6CE, Unset},
        PresetCase{"alias_58_records_54", 0, 0x33A, 54, {{0, 0xC5FFC2}, {0.4f, 0x8EDC98}, {0.41f, 0x22CF1D}, {1, 0x28C823}}, Unset, Unset, Unset, Unset, 0xFFFFFF},
        PresetCase{"alias_59_records_57", 0, 0xF3B, 57, {{0, 0xF0F0F0}, {0.4f, 0xD1D1D1}, {0.41f, 0xBDB5BD}, {1, 0xE5E5E5}}, Unset, Unset, Unset, Unset, Unset},
        PresetCase{"glossy_red_55", 0, 55, 55, {{0, 0xFFC5C2}, {0.4f, 0xF9A083}, {0.41f, 0xE41707}, {1, 0xF71F0F}}, Unset, Unset, Unset, Unset, Unset},
        PresetCase{"flat_pair_61", 0, 61, 61, {{0, 0xFFE5E5}, {1, 0xFFE5E5}}, Unset, Unset, Unset, Unset, Unset},
        PresetCase{"sky_62", 0, 62, 62, {{0, 0x87CEEB}}, Unset, Unset, Unset, Unset, 0xFFFFFF}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST(ZorvanLinearGradient, DefaultIsEmpty)
{
    ZorvanLinearGradient g;
    EXPECT_EQ(g.m_kind, 0);
    EXPECT_TRUE(g.m_stops.isEmpty());
    EXPECT_FALSE(g.m_leftBorder.isValid());
    EXPECT_FALSE(g.m_textColor.isValid());
}

// The copy differs from the original in m_kind alone, and both operators must still call them
// equal. Code that needs to know which preset was loaded has to read m_kind itself.
TEST(ZorvanLinearGradient, InequalityIgnoresKind)
{
    ZorvanLinearGradient a(54);
    ZorvanLinearGradient b(a);
    b.m_kind = 0x999;
    EXPECT_FALSE(a != b);
    EXPECT_TRUE(a == b);

    EXPECT_TRUE(ZorvanLinearGradient(1) != ZorvanLinearGradient(0x101)); // one border
    EXPECT_TRUE(ZorvanLinearGradient(1) != ZorvanLinearGradient(2)); // stops and text
    ZorvanLinearGradient moved(1);
    // Takes the end colour of preset 1, 0xE56A6F or (229, 106, 111), off position 1 and puts it
    // back at 0.9. The number of stops and their colours stay the same, so a comparison of colours
    // alone would miss the change.
    moved.m_stops.remove(1.0f);
    moved.setColorAt(0.9f, QColor(229, 106, 111)); // same colour, other position
    EXPECT_TRUE(ZorvanLinearGradient(1) != moved);
}

// Preset 1 has stops at 0 and 1. Writing at 1 replaces an entry and writing at 0.5 adds one,
// giving three rather than four, and the stop set last still sorts between the two ends.
TEST(ZorvanLinearGradient, SetColorAtReplacesEqualPosition)
{
    ZorvanLinearGradient g(1);
    g.setColorAt(1.0f, Qt::blue);
    g.setColorAt(0.5f, Qt::green);
    ASSERT_EQ(g.m_stops.size(), 3);
    EXPECT_EQ(g.m_stops.value(1.0f), QColor(Qt::blue));
    EXPECT_EQ(g.m_stops.firstKey(), 0.0f);
    EXPECT_EQ(g.m_stops.lastKey(), 1.0f);
}

TEST(ZorvanLinearGradient, CopiesDetachOnWrite)
{
    const ZorvanLinearGradient original(5);
    ZorvanLinearGradient copy = original;
    // Writes to a position the original also has, so a map still shared by the two would show
    // black in the original.
    copy.setColorAt(0.0f, Qt::black);
    EXPECT_EQ(original.m_stops.value(0.0f), QColor(196, 232, 190));
    EXPECT_TRUE(copy != original);
}

TEST(ZorvanLinearGradient, SetBorderColorsIgnoresOtherBits)
{
    ZorvanLinearGradient g;
    // The argument is 0x5FF: a low byte that must have no effect, plus top 0x100 and left 0x400.
    // Bits 0x200 and 0x800 are clear, so bottom and right stay invalid.
    g.setBorderColors(0x1FF | 0x400, Qt::red);
    EXPECT_EQ(g.m_topBorder, QColor(Qt::red));
    EXPECT_EQ(g.m_leftBorder, QColor(Qt::red));
    EXPECT_FALSE(g.m_bottomBorder.isValid());
    EXPECT_FALSE(g.m_rightBorder.isValid());
}

// With radius 0 the borders are separate lines and an unset one is skipped. The three lines and
// the fill have different colours, so a single pixel tells what covers it.
TEST(ZorvanLinearGradient, SquareEdgesAreDrawnLeftBottomTopRight)
{
    ZorvanLinearGradient g(37); // flat (173,0,0)
    g.m_leftBorder = Qt::green;
    g.m_topBorder = Qt::blue;
    g.m_bottomBorder = Qt::yellow;
    QImage image = blankImage(20, 20);
    QPainter painter(&image);
    // Half-pixel coordinates put the cosmetic lines on whole pixels.
    g.paintRoundedRect(&painter, QRectF(2.5, 2.5, 10, 10), true, 0);
    painter.end();
    EXPECT_EQ(image.pixelColor(2, 7), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(7, 2), QColor(Qt::blue));
    // The corner pixel lies on both the left and the top line, so its colour tells which of them
    // was painted later.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::blue)) << "top is drawn after left";
    EXPECT_EQ(image.pixelColor(7, 12), QColor(Qt::yellow));
    // Column 11 is the last one wholly inside the rectangle, whose right edge is at 12.5, so the
    // fill must show here.
    EXPECT_EQ(image.pixelColor(11, 7), QColor(173, 0, 0)) << "no right border set";
    EXPECT_EQ(image.pixelColor(7, 7), QColor(173, 0, 0));
}

TEST(ZorvanLinearGradient, NoStopsPaintsNoFill)
{
    // 0 and 26 load no stops. 0xF3F is preset 63 with the four border bits set, and those must not
    // produce an outline either.
    for (int fill : { 0, 26, 0xF3F }) {
        const ZorvanLinearGradient g(fill);
        // On a transparent start even white paint would be noticed.
        QImage image = blankImage(20, 20, Qt::transparent);
        QPainter painter(&image);
        g.paintRoundedRect(&painter, QRectF(0, 0, 20, 20), true, 0);
        g.paintRoundedRect(&painter, QRectF(0, 0, 20, 20), true, 5);
        g.paintText(&painter, QString(), QFont(), QRect(0, 0, 20, 20), 0, 1, 1, 3, -1, 10);
        painter.end();
        EXPECT_EQ(image, blankImage(20, 20, Qt::transparent)) << fill;
    }
}

TEST(ZorvanLinearGradient, VerticalAndHorizontalRunTheStops)
{
    ZorvanLinearGradient g;
    g.setColorAt(0, Qt::black);
    g.setColorAt(1, Qt::white);
    QImage image = blankImage(40, 40, Qt::red);
    QPainter painter(&image);
    // The bool picks the direction: true runs the stops from top to bottom, false from left to
    // right.
    g.paintRoundedRect(&painter, QRectF(0, 0, 40, 20), true, 0);
    g.paintRoundedRect(&painter, QRectF(0, 20, 40, 20), false, 0);
    painter.end();
    // Row 1 of 20 is about 7 percent of the way from black to white, a lightness near 19, and row
    // 18 is about 92 percent, near 236. The limits 30 and 220 leave room for rounding. Columns 1
    // and 38 of 40 lie even closer to the ends.
    EXPECT_LT(image.pixelColor(20, 1).lightness(), 30);
    EXPECT_GT(image.pixelColor(20, 18).lightness(), 220);
    EXPECT_LT(image.pixelColor(1, 30).lightness(), 30);
    EXPECT_GT(image.pixelColor(38, 30).lightness(), 220);
}

struct OutlineCase
{
    const char *name;
    int fill;
    bool outlined;
};

class RoundedOutline : public ::testing::TestWithParam<OutlineCase>
{
};

// Draws the same gradient with its borders and with them removed, then compares the images, so no
// exact antialiased pixel has to be known. Rounded corners get an outline when the four borders
// are set; 0x701 has top, bottom and left but no right, and must look as if it had none.
TEST_P(RoundedOutline, OnlyFourEqualBordersStroke)
{
    const OutlineCase &c = GetParam();
    const ZorvanLinearGradient withBorders(c.fill);
    // The copy keeps the stops, so a difference between the images can come from the borders
    // alone.
    ZorvanLinearGradient without = withBorders;
    without.m_leftBorder = without.m_rightBorder = without.m_topBorder = without.m_bottomBorder
        = QColor();
    auto render = [](const ZorvanLinearGradient &g) {
        QImage image = blankImage(24, 24);
        QPainter painter(&image);
        g.paintRoundedRect(&painter, QRectF(2, 2, 20, 20), true, 4);
        return image;
    };
    EXPECT_EQ(render(withBorders) != render(without), c.outlined);
}

INSTANTIATE_TEST_SUITE_P(Table, RoundedOutline,
    ::testing::Values(OutlineCase { "preset_27_fixed_four", 27, true },
        OutlineCase { "preset_1_all_four", 0xF01, true },
        OutlineCase { "preset_1_three_edges", 0x701, false }),
    [](const auto &info) { return std::string(info.param.name); });

struct ProgressCase
{
    const char *name;
    // Fraction of the badge width to fill. 1 and above paint the full width, and so does a
    // negative value, which is why tests without progress pass -1.
    double progress;
    bool rightHalfPainted;
};

class BadgeProgress : public ::testing::TestWithParam<ProgressCase>
{
};

TEST_P(BadgeProgress, ClipsToDoneFraction)
{
    const ProgressCase &c = GetParam();
    const ZorvanLinearGradient g(37); // flat (173,0,0)
    QFont font;
    font.setPixelSize(12);
    QImage image = blankImage(200, 60);
    QPainter painter(&image);
    // The arguments after the alignment are horizontal margin 4, vertical margin 6, radius 0,
    // progress and minimum width. At 0.5 the fill of the 100 pixel badge ends at x 50, so x 10 is
    // red and x 90 stays white.
    const QRect badge = g.paintText(&painter, QStringLiteral(" "), font, QRect(0, 0, 200, 60),
        Qt::AlignLeft | Qt::AlignTop, 4, 6, 0, c.progress, 100);
    painter.end();
    EXPECT_EQ(badge.topLeft(), QPoint(0, 0));
    EXPECT_EQ(badge.width(), 100) << "the minimum width wins over a narrow text";
    const int row = 3; // inside the vertical margin, clear of the text
    EXPECT_EQ(image.pixelColor(10, row), QColor(173, 0, 0));
    EXPECT_EQ(image.pixelColor(90, row) == QColor(173, 0, 0), c.rightHalfPainted);
}

INSTANTIATE_TEST_SUITE_P(Table, BadgeProgress,
    ::testing::Values(ProgressCase { "half", 0.5, false }, ProgressCase { "done", 1.0, true },
        ProgressCase { "over_one", 1.5, true }, ProgressCase { "negative", -1.0, true }),
    [](const auto &info) { return std::string(info.param.name); });

struct PlacementCase
{
    const char *name;
    // Qt alignment bits. With 0 the badge goes to the right and bottom, so left, top and centre
    // have to be asked for.
    int alignment;
    // A y of -1 or -2 is a code, not a coordinate: the badge height depends on the font, so the
    // test works out the bottom and centred positions. The x values are fixed because the badge is
    // 40 wide: centred 10 + (100 - 40) / 2 = 40, right 10 + 100 - 40 = 70.
    QPoint topLeft;
};

class BadgePlacement : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(BadgePlacement, FollowsAlignmentBits)
{
    const PlacementCase &c = GetParam();
    const ZorvanLinearGradient g(46);
    QFont font;
    font.setPixelSize(12);
    // Repeats the height rule of the badge: font height, one extra pixel, and the vertical margin
    // of 2 above and below.
    const qreal h = QFontMetricsF(font).height() + 1 + 2 * 2;
    QImage image = blankImage(200, 100);
    QPainter painter(&image);
    // 40 pixels wide through the minimum width; area (10,20)-(109,79).
    const QRect badge = g.paintText(
        &painter, QString(), font, QRect(10, 20, 100, 60), c.alignment, 0, 2, 3, -1, 40);
    qreal y = c.topLeft.y();
    if (y == -1) // bottom: the badge's lower edge is the area's
        y = 80 - h;
    else if (y == -2) // centred
        y = 20 + (60 - h) * 0.5;
    // Font heights can be fractional, so the expected rectangle is rounded to whole pixels before
    // the comparison.
    EXPECT_EQ(badge, QRectF(c.topLeft.x(), y, 40, h).toRect());
}

INSTANTIATE_TEST_SUITE_P(Table, BadgePlacement,
    ::testing::Values(PlacementCase { "left_top", Qt::AlignLeft | Qt::AlignTop, { 10, 20 } },
        PlacementCase { "centre_top", Qt::AlignHCenter | Qt::AlignTop, { 40, 20 } },
        PlacementCase { "right_top", Qt::AlignRight | Qt::AlignTop, { 70, 20 } },
        PlacementCase { "no_flags_right_bottom", 0, { 70, -1 } },
        PlacementCase { "left_centre", Qt::AlignLeft | Qt::AlignVCenter, { 10, -2 } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ZorvanLinearGradient, UnsetTextColourPaintsBlack)
{
    // Preset 3 has light stops and sets no text colour, so a dark pixel can come from the glyphs
    // alone.
    const ZorvanLinearGradient g(3);
    ASSERT_FALSE(g.m_textColor.isValid());
    QFont font;
    font.setPixelSize(24);
    const QPixmap pixmap = g.textPixmap(QStringLiteral("MW"), font, 3, 2, 0);
    const QFontMetricsF metrics(font);
    // Margins count on both sides: 2 * 3 in width and 2 * 2 in height, plus one extra pixel of
    // height.
    EXPECT_EQ(pixmap.width(), int(metrics.horizontalAdvance(QStringLiteral("MW")) + 6));
    EXPECT_EQ(pixmap.height(), int(metrics.height() + 1 + 4));
    const QImage image = pixmap.toImage();
    // Looks through the whole pixmap, since where the strokes fall depends on the font.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, image.pixelColor(x, y).lightness());
    EXPECT_LT(darkest, 40);
}

TEST(ZorvanLinearGradient, TextPixmapCornersStayTransparent)
{
    const ZorvanLinearGradient g(48);
    QFont font;
    font.setPixelSize(12);
    // Radius 6 cuts the corner away, so (0, 0) stays transparent, while row 1 at the middle of the
    // top edge must be fully covered.
    const QImage image = g.textPixmap(QStringLiteral("Error"), font, 6, 2, 6).toImage();
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(image.width() / 2, 1).alpha(), 255);
}

struct SelectionCase
{
    const char *name;
    bool focus, selected, current;
    int kind;
    // Can differ from the preset's own text colour: 0xF21 loaded directly gives 0x606060, but the
    // shared gradient has 0x303030.
    quint32 text;
};

class SelectionGradients : public ::testing::TestWithParam<SelectionCase>
{
};

// Selected with focus gives 0xF02, whether current or not. Selected without focus, or current with
// focus, gives 0xF1C, and a plain row 0xF21.
TEST_P(SelectionGradients, PicksSharedGradient)
{
    const SelectionCase &c = GetParam();
    const ZorvanLinearGradient g = selectionGradient(c.focus, c.selected, c.current);
    EXPECT_EQ(g.m_kind, c.kind);
    EXPECT_EQ(colorName(g.m_textColor), colorName(rgb(c.text)));
    EXPECT_TRUE(g.m_leftBorder.isValid() && g.m_bottomBorder.isValid());
}

INSTANTIATE_TEST_SUITE_P(Table, SelectionGradients,
    ::testing::Values(SelectionCase { "focused_selected", true, true, false, 0xF02, 0x202020 },
        SelectionCase { "focused_selected_current", true, true, true, 0xF02, 0x202020 },
        SelectionCase { "unfocused_selected_current", false, true, true, 0xF1C, 0x082163 },
        SelectionCase { "unfocused_selected", false, true, false, 0xF1C, 0x082163 },
        SelectionCase { "focused_current_only", true, false, true, 0xF1C, 0x082163 },
        SelectionCase { "focused_plain", true, false, false, 0xF21, 0x303030 },
        SelectionCase { "unfocused_plain", false, false, false, 0xF21, 0x303030 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ZorvanLinearGradient, SelectionGradientsAreCopies)
{
    // Reloads the returned value and then asks for the same gradient again; a change that reached
    // the shared one would show up as kind 1.
    ZorvanLinearGradient g = selectionGradient(true, true, false);
    g.setGradient(1);
    EXPECT_EQ(selectionGradient(true, true, false).m_kind, 0xF02);
}

TEST(GradientWidget, PaintsWholeRectangleWithEdges)
{
    GradientWidget widget(nullptr);
    widget.resize(30, 12);
    widget.m_gradient.setGradient(0x100 | 39); // white with a red top edge
    // grab() renders the widget without showing it, so the gradient has to be set before.
    const QImage image = widget.grab().toImage();
    EXPECT_EQ(image.pixelColor(15, 6), QColor(Qt::white));
    const QColor top = image.pixelColor(15, 0); // the line straddles row 0
    EXPECT_NE(top, QColor(Qt::white));
    // The line covers row 0 in part and its red mixes with the white fill, so the test asks for a
    // clear surplus of red instead of an exact colour.
    EXPECT_GT(top.red(), top.green() + 30);
    EXPECT_EQ(image.pixelColor(15, 11), QColor(Qt::white)) << "no bottom bit";
}
