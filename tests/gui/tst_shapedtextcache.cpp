// The shaped texts a list keeps for its rows: drawn glyph for glyph as the
// painter's drawText draws them (and measured as the font metrics measure
// them), for the texts it shapes itself and for those it hands to the
// painter; bounded, and shaped again when text or font differ.
#include "gui/lists/shapedtextcache.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Fixes family and pixel size, so that glyph widths depend neither on the system's default font
// nor on the screen's resolution.
QFont pinnedFont(int pixelSize, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

struct DrawCase
{
    // Also becomes the last part of the generated test's name, so it must be unique in the table
    // and may hold only letters, digits and underscores.
    const char *name;
    QString text;
    int flags;
    QRect rect;
    int pixelSize;
    bool bold;
    bool underline;
    Qt::LayoutDirection direction;
};

// GoogleTest finds this through the argument's namespace and uses it to print a case by name
// instead of dumping its bytes.
void PrintTo(const DrawCase &c, std::ostream *os)
{
    *os << c.name;
}

class ShapedTextDraw : public ::testing::TestWithParam<DrawCase>
{
};

// Filled with opaque white, so that images can be compared pixel by pixel; a new QImage has
// undefined contents until it is filled.
QImage blank()
{
    QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Gives both painters the same font, pen and direction, so that a difference between the images
// can only come from the way the text is drawn.
void prepare(QPainter &painter, const DrawCase &c)
{
    QFont font = pinnedFont(c.pixelSize, c.bold);
    font.setUnderline(c.underline);
    painter.setFont(font);
    painter.setPen(QColor(20, 40, 60));
    painter.setLayoutDirection(c.direction);
}

TEST_P(ShapedTextDraw, DrawsMeasuresAndBoundsAsThePainterDoes)
{
    const DrawCase &c = GetParam();
    // QFontInfo tells which font was really found, while QFont keeps the name asked for. Without
    // this check a substitute font would be compared with itself, and the cases would no longer
    // test the intended glyphs.
    ASSERT_EQ(QFontInfo(pinnedFont(12)).family(), QStringLiteral("DejaVu Sans"))
        << "the DejaVu families are missing (scripts/install-deps.sh installs fonts-dejavu-core)";
    ShapedTextCache cache;
    QImage expected = blank();
    QRect expectedBounds;
    {
        // The painter lives in a block of its own because it must finish with the image before the
        // image is compared.
        QPainter painter(&expected);
        prepare(painter, c);
        painter.drawText(c.rect, c.flags, c.text);
        // Taken from the painter's own metrics, after the font was set, so the bounds belong to
        // the same font and device as the drawing.
        expectedBounds = painter.fontMetrics().boundingRect(c.rect, c.flags, c.text);
    }
    // Twice: the first draw shapes, the second draws what was kept.
    for (int round = 0; round < 2; ++round) {
        // Each round starts on a fresh image. Drawing over the first result would darken the
        // antialiased edges and hide what the second draw does.
        QImage drawn = blank();
        QRect bounds;
        {
            QPainter painter(&drawn);
            prepare(painter, c);
            cache.draw(&painter, c.rect, c.flags, c.text);
            bounds = cache.boundingRect(&painter, c.rect, c.flags, c.text);
        }
        EXPECT_EQ(drawn, expected) << "round " << round;
        EXPECT_EQ(bounds, expectedBounds) << "round " << round;
    }
    // Built without the underline that prepare adds, as advance takes a font directly and the
    // width is compared for that same font.
    const QFont font = pinnedFont(c.pixelSize, c.bold);
    EXPECT_EQ(cache.advance(font, c.text), QFontMetrics(font).horizontalAdvance(c.text));
}

constexpr int leftCentred = Qt::AlignLeft | Qt::AlignVCenter;

// The cases before the comment about the painter cover plain left-to-right text with its offsets,
// clipping and alignment; those after it cover control characters, other flags, scripts,
// directions and the empty text. All must match the painter exactly, so a new case needs no
// expected value of its own.
INSTANTIATE_TEST_SUITE_P(Table, ShapedTextDraw,
    ::testing::Values(
        DrawCase { "plain_row", QStringLiteral("board.c"), leftCentred, { 4, 0, 150, 18 }, 12,
            false, false, Qt::LeftToRight },
        DrawCase { "bold_project", QStringLiteral("Project \u2018Blinky\u2019"), leftCentred,
            { 23, 3, 120, 17 }, 12, true, false, Qt::LeftToRight },
        DrawCase { "kerning_and_ligatures", QStringLiteral("AVATAR office To Ty ffi"),
            leftCentred, { 1, 0, 158, 20 }, 13, false, false, Qt::LeftToRight },
        DrawCase { "trailing_spaces", QStringLiteral("spaces after   "), leftCentred,
            { 0, 0, 160, 19 }, 12, false, false, Qt::LeftToRight },
        DrawCase { "accents_and_combining", QStringLiteral("Ca\u0301fe\u0301 na\u00efve \u00e9t\u00e9"),
            leftCentred, { 3, 2, 150, 21 }, 12, false, false, Qt::LeftToRight },
        DrawCase { "clipped_at_the_right", QStringLiteral("a text much wider than its cell"),
            leftCentred, { 5, 0, 60, 18 }, 12, false, false, Qt::LeftToRight },
        DrawCase { "clipped_in_height", QStringLiteral("low cell"), leftCentred, { 5, 4, 100, 8 },
            12, false, false, Qt::LeftToRight },
        DrawCase { "top_single_line_small", QStringLiteral("Completed"),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, { 40, 18, 110, 17 }, 11, false,
            false, Qt::LeftToRight },
        DrawCase { "bottom", QStringLiteral("Mapping project information"),
            Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, { 40, 0, 118, 18 }, 12, false,
            false, Qt::LeftToRight },
        DrawCase { "odd_height_centred", QStringLiteral("2 projects in 0.0s"), leftCentred,
            { 10, 1, 140, 13 }, 11, false, false, Qt::LeftToRight },
        DrawCase { "unclipped", QStringLiteral("runs past its cell"),
            leftCentred | Qt::TextDontClip, { 5, 0, 30, 18 }, 12, false, false, Qt::LeftToRight },
        // Handed to the painter: what the painter rewrites or lays out
        // itself.
        DrawCase { "tab_to_painter", QStringLiteral("a\tb"), leftCentred, { 0, 0, 160, 18 }, 12,
            false, false, Qt::LeftToRight },
        DrawCase { "mnemonic_to_painter", QStringLiteral("&File"),
            leftCentred | Qt::TextShowMnemonic, { 0, 0, 160, 18 }, 12, false, false,
            Qt::LeftToRight },
        DrawCase { "newline_to_painter", QStringLiteral("two\nlines"), leftCentred,
            { 0, 0, 160, 40 }, 12, false, false, Qt::LeftToRight },
        DrawCase { "right_aligned_to_painter", QStringLiteral("12 KB"),
            Qt::AlignRight | Qt::AlignVCenter, { 0, 0, 150, 18 }, 12, false, false,
            Qt::LeftToRight },
        DrawCase { "hebrew_to_painter", QStringLiteral("\u05e9\u05dc\u05d5\u05dd main.c"),
            leftCentred, { 0, 0, 160, 18 }, 12, false, false, Qt::LeftToRight },
        DrawCase { "underlined_to_painter", QStringLiteral("link"), leftCentred,
            { 0, 0, 160, 18 }, 12, false, true, Qt::LeftToRight },
        DrawCase { "right_to_left_painter", QStringLiteral("main.c"), leftCentred,
            { 0, 0, 160, 18 }, 12, false, false, Qt::RightToLeft },
        DrawCase { "direction_from_the_text", QStringLiteral("main.c"), leftCentred,
            { 0, 0, 160, 18 }, 12, false, false, Qt::LayoutDirectionAuto },
        DrawCase { "empty", QString(), leftCentred, { 0, 0, 160, 18 }, 12, false, false,
            Qt::LeftToRight }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ShapedTextCache, ShapesATextOnceForMeasuringAndDrawingAndAgainOnlyWhenTextOrFontDiffer)
{
    ShapedTextCache cache;
    const QFont regular = pinnedFont(12);
    QImage image = blank();
    // Declared after the image and so destroyed before it, as a painter must not outlive the
    // device it paints on.
    QPainter painter(&image);
    painter.setFont(regular);
    EXPECT_EQ(cache.advance(regular, QStringLiteral("clock.c")),
        QFontMetrics(regular).horizontalAdvance(QStringLiteral("clock.c")));
    // Measuring alone already stores the text, so the draws that follow find it and the count
    // stays at 1.
    EXPECT_EQ(cache.count(), 1);
    for (int i = 0; i < 3; ++i)
        cache.draw(&painter, QRect(0, 0, 150, 18), leftCentred, QStringLiteral("clock.c"));
    cache.boundingRect(&painter, QRect(0, 0, 150, 18), leftCentred, QStringLiteral("clock.c"));
    EXPECT_EQ(cache.count(), 1) << "measuring, drawing and bounding share one shaping";

    cache.draw(&painter, QRect(0, 0, 150, 18), leftCentred, QStringLiteral("clock2.c"));
    EXPECT_EQ(cache.count(), 2) << "a renamed text is shaped anew";
    const QFont bold = pinnedFont(12, true);
    // The font is part of what identifies an entry: the text is the same as the first, but the
    // bold one needs its own glyphs and width.
    EXPECT_EQ(cache.advance(bold, QStringLiteral("clock.c")),
        QFontMetrics(bold).horizontalAdvance(QStringLiteral("clock.c")));
    EXPECT_EQ(cache.count(), 3) << "so is the same text in another font";
    // Both entries are read back after the other was stored, and their different widths show that
    // the two fonts are not mixed up.
    EXPECT_NE(cache.advance(bold, QStringLiteral("clock.c")),
        cache.advance(regular, QStringLiteral("clock.c")));

    cache.clear();
    EXPECT_EQ(cache.count(), 0);
}

TEST(ShapedTextCache, KeepsNoMoreThanItsCapacityAndStaysRightPastIt)
{
    // The capacity is small on purpose, so that the 50 texts below do not all fit and entries have
    // to be dropped.
    ShapedTextCache cache(300);
    EXPECT_EQ(cache.capacity(), 300);
    const QFont font = pinnedFont(12);
    const QFontMetrics metrics(font);
    // The second round asks again for texts that were dropped meanwhile, so they must be shaped
    // again with the same width.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 50; ++i) {
            // The multiplied number makes each text different, and 0 to 12 trailing x vary the
            // length. For i = 14 this gives "file110866.cx".
            const QString text = QStringLiteral("file%1.c").arg(i * 7919) + QString(i % 13, u'x');
            ASSERT_EQ(cache.advance(font, text), metrics.horizontalAdvance(text)) << i;
            // Checked after each insertion, so that even a brief excess over the limit is noticed.
            ASSERT_LE(cache.held(), cache.capacity());
        }
    EXPECT_GT(cache.count(), 4);
    // The text in this line is as long as the longest from the loop. Less than its cost may be
    // free, which shows that entries are dropped to make room and the cache is not simply emptied.
    EXPECT_GT(cache.held(), 300 - ShapedTextCache::cost(QStringLiteral("file388031.cxxxxxxxxxxxx")));

    // A text longer than the whole cache is measured and drawn as the
    // painter does, and not kept.
    const QString huge = QString(400, u'm');
    EXPECT_EQ(cache.advance(font, huge), metrics.horizontalAdvance(huge));
    QImage expected(2000, 30, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::white);
    // Copies the white image before anything is painted on it. QImage detaches on painting, so the
    // two do not affect each other.
    QImage drawn = expected;
    {
        QPainter painter(&expected);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, 2000, 30), leftCentred, huge);
    }
    {
        QPainter painter(&drawn);
        painter.setFont(font);
        cache.draw(&painter, QRect(0, 0, 2000, 30), leftCentred, huge);
    }
    EXPECT_EQ(drawn, expected);
    // Neither measuring nor drawing the long text may have pushed the held amount above the limit.
    EXPECT_LE(cache.held(), cache.capacity());
}

} // namespace
