/*
 * Checks helpers for text fitting, pixmap overlay, icons, aspect sizes, object ancestry, text
 * width and desktop geometry by calling them directly and comparing the results. Cases that differ
 * only in their data sit in structs, which gtest hands to a TEST_P body through GetParam(). Where
 * a bound depends on the platform's font, it is taken from the font's metrics at run time. Pixmap
 * results are converted to a QImage and probed at single pixels. A QGuiApplication must exist
 * before the tests run, because fonts, pixmaps and screens depend on it.
 */
#include "gui/widgethelpers.h"

#include <QFont>
#include <QGuiApplication>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QFont testFont()
{
    QFont font;
    font.setPixelSize(13);
    return font;
}

QPixmap solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return QPixmap::fromImage(image);
}

// Index of the first pixel (in reading order) that has the given colour.
QPoint firstPixelOf(const QImage &image, QColor color)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color)
                return QPoint(x, y);
    return QPoint(-1, -1);
}

} // namespace

TEST(ElideText, NonPositiveWidthGivesNullString)
{
    const QFontMetrics metrics(testFont());
    // The check is isNull(), not isEmpty(): without any width the result is a null string, while
    // empty text given a positive width must come back empty but not null.
    EXPECT_TRUE(elideText(QStringLiteral("abc"), metrics, 0).isNull());
    EXPECT_TRUE(elideText(QStringLiteral("abc"), metrics, -5).isNull());
}

TEST(ElideText, FittingTextIsUnchanged)
{
    const QFontMetrics metrics(testFont());
    const QString empty = elideText(QStringLiteral(""), metrics, 10);
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(elideText(QStringLiteral("fits"), metrics, 1000), QStringLiteral("fits"));
}

TEST(ElideText, SingleWideCharacterKeepsOneDot)
{
    const QFontMetrics metrics(testFont());
    // At one pixel nothing fits, yet the first character and one dot remain. The result is longer
    // than the input, so a caller cannot count on it fitting the limit.
    EXPECT_EQ(elideText(QStringLiteral("W"), metrics, 1), QStringLiteral("W."));
}

struct ElideCase
{
    const char *name;
    int length;
    int maxWidth;
};

class ElideWidths : public ::testing::TestWithParam<ElideCase>
{
};

TEST_P(ElideWidths, EndsInDotsAndFitsWhenPossible)
{
    const ElideCase &c = GetParam();
    const QFontMetrics metrics(testFont());
    QString text;
    for (int i = 0; i < c.length; ++i)
        text += QChar(u'a' + i % 26);
    const QString result = elideText(text, metrics, c.maxWidth);
    EXPECT_LE(result.size(), text.size() + 3);
    ASSERT_FALSE(result.isEmpty());
    EXPECT_EQ(result.front(), text.front());
    if (metrics.horizontalAdvance(text) > c.maxWidth) {
        // Dots are required only when one letter and all three of them fit. A limit such as 4
        // pixels may be too small for that, and then just the checks above apply.
        if (metrics.horizontalAdvance(QStringLiteral("a...")) <= c.maxWidth) {
            EXPECT_TRUE(result.endsWith(QStringLiteral("...")));
            EXPECT_LE(metrics.horizontalAdvance(result), c.maxWidth);
            // The cut is the longest that fits: one more character does not.
            const qsizetype kept = result.size() - 3;
            // For a result of "abc..." the size is 6 and kept is 3, so "abcd..." must be wider
            // than the limit.
            EXPECT_GT(metrics.horizontalAdvance(text.left(kept + 1) + QStringLiteral("...")), c.maxWidth);
        }
    } else {
        EXPECT_EQ(result, text);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ElideWidths,
    ::testing::Values(ElideCase { "short_fits", 5, 400 }, ElideCase { "long_narrow", 400, 60 },
        ElideCase { "huge_text", 100000, 200 }, ElideCase { "barely_too_wide", 30, 150 },
        ElideCase { "tiny_width", 50, 4 }),
    [](const auto &info) { return std::string(info.param.name); });

struct OverlayCase
{
    const char *name;
    int overlaySize;
    int alignment;
    QPoint topLeft;
};

class OverlayPlacement : public ::testing::TestWithParam<OverlayCase>
{
};

TEST_P(OverlayPlacement, PutsOverlayAtOffset)
{
    const OverlayCase &c = GetParam();
    const QPixmap base = solid(16, 16, Qt::white);
    const QPixmap mark = solid(c.overlaySize, c.overlaySize, Qt::red);
    const QImage result = overlayPixmap(mark, base, c.alignment).toImage();
    EXPECT_EQ(result.size(), QSize(16, 16));
    EXPECT_EQ(firstPixelOf(result, Qt::red), c.topLeft);
    // The far corner lies size - 1 pixels from the near one. For "left_bottom" that is (0, 9) +
    // (6, 6) = (6, 15), in the lowest row of the base.
    const QPoint last = c.topLeft + QPoint(c.overlaySize - 1, c.overlaySize - 1);
    EXPECT_EQ(result.pixelColor(last), QColor(Qt::red));
}

// Offsets in the 16 pixel base: bottom is 16 - 7 = 9 and right is 16 - 9 = 7. The centred 5 equals
// 16 / 2 - 7 / 2 in whole numbers, where (16 - 7) / 2 would give 4. When opposite flags are both
// set, left beats right and top beats bottom.
INSTANTIATE_TEST_SUITE_P(Table, OverlayPlacement,
    ::testing::Values(OverlayCase { "left_bottom", 7, Qt::AlignLeft | Qt::AlignBottom, { 0, 9 } },
        OverlayCase { "right_bottom", 9, Qt::AlignRight | Qt::AlignBottom, { 7, 7 } },
        OverlayCase { "centred", 7, 0, { 5, 5 } },
        OverlayCase {
            "left_wins_over_right", 7, Qt::AlignLeft | Qt::AlignRight | Qt::AlignTop, { 0, 0 } },
        OverlayCase {
            "top_wins_over_bottom", 9, Qt::AlignRight | Qt::AlignTop | Qt::AlignBottom, { 7, 0 } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(OverlayPixmap, ResultCoversTheLargerOfBoth)
{
    const QImage result = overlayPixmap(
        solid(20, 4, Qt::red), solid(8, 10, Qt::white), Qt::AlignLeft | Qt::AlignTop)
                              .toImage();
    // The width comes from the overlay and the height from the base. Pixel (19, 9) is covered by
    // neither, while (3, 8) lies below the overlay's four rows.
    EXPECT_EQ(result.size(), QSize(20, 10));
    EXPECT_EQ(result.pixelColor(19, 9).alpha(), 0);
    EXPECT_EQ(result.pixelColor(3, 8), QColor(Qt::white));
}

TEST(OverlayPixmap, SemiTransparentPixelsAreDropped)
{
    QImage base(4, 4, QImage::Format_ARGB32);
    base.fill(QColor(0, 0, 255, 255));
    base.setPixelColor(0, 0, QColor(0, 0, 255, 128));
    QImage mark(4, 4, QImage::Format_ARGB32);
    mark.fill(QColor(255, 0, 0, 128)); // all semi-transparent but one
    mark.setPixelColor(3, 3, QColor(255, 0, 0, 255));
    const QImage result
        = overlayPixmap(QPixmap::fromImage(mark), QPixmap::fromImage(base), 0).toImage();
    // Opacity is all or nothing here. At (0, 0) both layers have alpha 128 and nothing is drawn,
    // at (1, 1) the opaque base shows without any red blended in, and at (3, 3) the opaque overlay
    // replaces the base.
    EXPECT_EQ(result.pixelColor(0, 0).alpha(), 0) << "semi-transparent base pixel";
    EXPECT_EQ(result.pixelColor(1, 1), QColor(0, 0, 255)) << "overlay pixel ignored";
    EXPECT_EQ(result.pixelColor(3, 3), QColor(255, 0, 0));
}

TEST(OverlayPixmap, OpaqueOverlayIsWrittenWhole)
{
    QImage mark(3, 3, QImage::Format_RGB32);
    mark.fill(QColor(10, 20, 30));
    QImage base(5, 5, QImage::Format_ARGB32);
    base.fill(Qt::transparent);
    const QImage result = overlayPixmap(
        QPixmap::fromImage(mark), QPixmap::fromImage(base), Qt::AlignLeft | Qt::AlignTop)
                              .toImage();
    EXPECT_EQ(result.pixelColor(2, 2), QColor(10, 20, 30));
    EXPECT_EQ(result.pixelColor(3, 3).alpha(), 0);
}

TEST(RemoveAmpersands, RemovesEveryAmpersand)
{
    // A doubled ampersand is not kept as an escaped one: both go, which leaves two spaces side by
    // side.
    EXPECT_EQ(removeAmpersands(QStringLiteral("&Build && Run")), QStringLiteral("Build  Run"));
    EXPECT_EQ(removeAmpersands(QStringLiteral("plain")), QStringLiteral("plain"));
}

TEST(FillIcon, SharedRoundedSwatch)
{
    const QPixmap *first = fillIcon(46);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, fillIcon(46));
    EXPECT_NE(first, fillIcon(47));
    EXPECT_EQ(first->size(), QSize(16, 16));
    const QImage image = first->toImage();
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(image.pixelColor(15, 15).alpha(), 0);
    EXPECT_EQ(image.pixelColor(8, 8).alpha(), 255);
}

TEST(FillIcon, OutOfRangeUsesEmptySwatch)
{
    EXPECT_EQ(fillIcon(63), fillIcon(0));
    EXPECT_EQ(fillIcon(-1), fillIcon(0));
    EXPECT_EQ(fillIcon(0)->toImage().pixelColor(8, 8).alpha(), 0);
}

struct AspectCase
{
    const char *name;
    bool fromHeight;
    int value;
    AspectRatio aspect;
    QSize expected;
};

class AspectSizes : public ::testing::TestWithParam<AspectCase>
{
};

TEST_P(AspectSizes, TruncatesTowardZero)
{
    const AspectCase &c = GetParam();
    const QSize size = c.fromHeight ? sizeForAspectFromHeight(c.value, c.aspect)
                                    : sizeForAspectFromWidth(c.value, c.aspect);
    EXPECT_EQ(size, c.expected);
}

// Fractions are cut off: 600 * 1.618 is 970.8 and gives 970. The other ratios act like two-decimal
// numbers, not exact fractions: 400 / 1.78 is 224.7 and gives 224, where 16:9 would give 225, and
// 300 * 1.33 is 399, where 4:3 would give 400.
INSTANTIATE_TEST_SUITE_P(Table, AspectSizes,
    ::testing::Values(AspectCase { "golden_from_height", true, 600, Golden, { 970, 600 } },
        AspectCase { "wide_from_width", false, 400, SixteenByNine, { 400, 224 } },
        AspectCase { "four_three_from_height", true, 300, FourByThree, { 399, 300 } },
        AspectCase { "four_three_from_width", false, 400, FourByThree, { 400, 300 } },
        AspectCase { "golden_from_width", false, 1000, Golden, { 1000, 618 } },
        AspectCase { "wide_from_height", true, 9, SixteenByNine, { 16, 9 } },
        AspectCase { "zero", true, 0, Golden, { 0, 0 } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SizeForAspect, UsesAverageCharacterWidth)
{
    const QFont font = testFont();
    const int average = QFontMetrics(font).averageCharWidth();
    const QSize size = sizeForAspect(font, 90, Golden);
    EXPECT_EQ(size.width(), 90 * average);
    EXPECT_EQ(size.height(), int(90 * average / 1.618));
    // With an average of 7 the width is 90 * 7 = 630, and 630 / 1.618 = 389.4 is cut to 389.
    if (average == 7)
        EXPECT_EQ(size, QSize(630, 389));
}

// Q_OBJECT gives the class a name of its own in its meta-object; without it className() would
// report "QObject" and the lookups by name would miss it. Being declared in a .cpp file, it needs
// the generated .moc file included at the end.
class NamedObject : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

TEST(ObjectTree, AncestorByClassNameSkipsTheObjectItself)
{
    NamedObject lone;
    EXPECT_EQ(ancestorByClassName(&lone, "NamedObject"), nullptr);
    EXPECT_EQ(ancestorByClassName(nullptr, "QObject"), nullptr);

    // Parents are declared before their children, so the children are destroyed first and detach
    // themselves. The other way round a parent would delete objects that live on the stack.
    QObject root;
    NamedObject middle(&root);
    QObject leaf(&middle);
    EXPECT_EQ(ancestorByClassName(&leaf, "NamedObject"), &middle);
    // Names are matched exactly, not by inheritance: middle is also a QObject, yet the search
    // passes it and stops at root.
    EXPECT_EQ(ancestorByClassName(&leaf, "QObject"), &root);
    EXPECT_EQ(ancestorByClassName(&leaf, "namedobject"), nullptr);
    EXPECT_EQ(ancestorByClassName(&middle, "NamedObject"), nullptr);
}

TEST(ObjectTree, IsDescendantOf)
{
    QObject root;
    QObject child(&root);
    QObject grandChild(&child);
    QObject stranger;
    // An object counts as its own descendant, but two nulls give false although they are equal.
    EXPECT_TRUE(isDescendantOf(&root, &root));
    EXPECT_TRUE(isDescendantOf(&grandChild, &root));
    EXPECT_FALSE(isDescendantOf(&root, &grandChild));
    EXPECT_FALSE(isDescendantOf(&stranger, &root));
    EXPECT_FALSE(isDescendantOf(nullptr, &root));
    EXPECT_FALSE(isDescendantOf(nullptr, nullptr));
}

// Where drawn text's ink ends: one past its rightmost non-white column.
int textWidthInkEnd(const QFont &font, const QString &text)
{
    QImage image(400, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block destroys the painter, and so ends the drawing, before any pixel is read.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(0, 30), text);
    }
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) != QColor(Qt::white))
                return x + 1;
    return 0;
}

TEST(TextWidth, IsWhereDrawnTextEnds)
{
    QFont proportional(QStringLiteral("DejaVu Sans"));
    proportional.setPixelSize(13);
    const QFontMetrics metrics(proportional);
    EXPECT_EQ(textWidth(metrics, QString()), 0);
    const QString word = QStringLiteral("width");
    const int width = textWidth(metrics, word);
    // The ink stays within the width (one column of smoothing aside) and
    // reaches into its last letter's cell.
    const int ink = textWidthInkEnd(proportional, word);
    EXPECT_LE(ink, width + 1);
    EXPECT_GT(ink, width - textWidth(metrics, QChar(u'h')));
    EXPECT_LT(textWidth(metrics, QStringLiteral("wid")), width);
    // Narrow and wide letters differ in a proportional font.
    EXPECT_LT(textWidth(metrics, QChar(u'i')), textWidth(metrics, QChar(u'W')));

    QFont fixed(QStringLiteral("DejaVu Sans Mono"));
    fixed.setPixelSize(13);
    const QFontMetrics fixedMetrics(fixed);
    const int cell = textWidth(fixedMetrics, QChar(u'M'));
    EXPECT_GT(cell, 0);
    EXPECT_EQ(textWidth(fixedMetrics, QChar(u'i')), cell);
    // Every letter takes one cell: twice the letters, twice the width (a
    // cell's fraction of a pixel rounded once).
    const int four = textWidth(fixedMetrics, QStringLiteral("MiMi"));
    // Rounding explains the slack: if a cell were 7.8 pixels, one letter would give 8 and four
    // would give 31, not 32.
    EXPECT_NEAR(four, 4 * cell, 2);
    EXPECT_NEAR(textWidth(fixedMetrics, QStringLiteral("iMiMiMiM")), 2 * four, 1);
}

TEST(DesktopRect, CoversEveryScreen)
{
    // United with another rectangle, a null one adds nothing, so the first screen sets the value
    // even if it lies away from the origin.
    QRect all;
    for (const QScreen *screen : QGuiApplication::screens())
        all |= screen->geometry();
    EXPECT_EQ(desktopRect(), all);
    EXPECT_FALSE(desktopRect().isEmpty());
}

TEST(MessageBeep, NeitherNeedsNorMakesAWindow)
{
    const QWindowList before = QGuiApplication::topLevelWindows();
    QWidget *const active = QApplication::activeWindow();
    messageBeep();
    messageBeep();
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::topLevelWindows(), before);
    EXPECT_EQ(QApplication::activeWindow(), active);
}

#include "tst_widgethelpers.moc"
