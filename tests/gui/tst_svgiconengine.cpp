/*
 * Checks that an SVG icon is rendered at the size its rule gives, with the style text in force at
 * that moment, and cached under a key made of serial, size, mode and state. Three things are
 * shared by the whole process: the pixmap cache and svgIconStyle, which the fixture empties, and
 * nextSvgIconSerial, which nothing resets, so tests read it first and compare against that. A
 * cached pixmap hides a later style change, which decides where a test needs a new engine, a new
 * size or a cleared cache.
 */
#include "gui/images/svgiconengine.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A red square on a 100x100 view box; the placeholder may recolour it.
const char square[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
                      "<style/><rect class=\"a\" x=\"0\" y=\"0\" width=\"100\" height=\"100\" "
                      "fill=\"#ff0000\"/></svg>";

// Class a covers the left half and class b the right. Neither has a fill, so both draw in SVG's
// default black until a style rule reaches them; the pixels at x 3 and x 12 sample the two halves.
const char twoPlaceholders[]
    = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"><style/>"
      "<rect class=\"a\" width=\"8\" height=\"16\"/><style/>"
      "<rect class=\"b\" x=\"8\" width=\"8\" height=\"16\"/></svg>";

// Has neither a viewBox nor a width and height to take a size from, for the null pixmap case.
const char noSize[] = "<svg xmlns=\"http://www.w3.org/2000/svg\"><style/></svg>";

// QIcon's stream operator writes the engine's key ahead of the engine's own data, so reading back
// one string is enough.
QString keyOf(const QIcon &icon)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << icon;
    QDataStream in(bytes);
    QString key;
    in >> key;
    return key;
}

// Works the key out independently of the engine: state in the low bits, mode from bit 4, height
// from bit 15, width from bit 26, printed in hex. For 16x16, Normal (0) and Off (1) that is
// 0x40000000 + 0x80000 + 1 = 40080001.
QString expectedKey(int serial, int w, int h, int mode, int state)
{
    // Widened before multiplying: a width of 32 times 2^26 is 2^31, already too large for an int.
    const quint64 packed = quint64(w) * (quint64(1) << 26) + quint64(h) * (quint64(1) << 15)
        + quint64(mode) * 16 + quint64(state);
    return QStringLiteral("SVGIconEngine_%1_%2").arg(serial, 0, 16).arg(packed, 0, 16);
}

class SvgEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QPixmapCache::clear();
        svgIconStyle.clear();
    }
    void TearDown() override { svgIconStyle.clear(); }
};

} // namespace

TEST_F(SvgEngineTest, SerialsCountUpAndKeyIsFixed)
{
    const int first = nextSvgIconSerial;
    const QIcon a = svgIcon(square, false);
    const QIcon b = svgIcon(square, true);
    EXPECT_EQ(nextSvgIconSerial, first + 2);
    EXPECT_EQ(keyOf(a), QStringLiteral("SVGIconEngine"));

    // These requests put the pixmaps into the cache. With no further arguments QIcon asks for
    // Normal and Off, hence mode 0 and state 1 in the keys.
    a.pixmap(QSize(16, 16));
    b.pixmap(QSize(16, 16));
    QPixmap found;
    EXPECT_TRUE(QPixmapCache::find(expectedKey(first, 16, 16, 0, 1), &found))
        << expectedKey(first, 16, 16, 0, 1).toStdString();
    EXPECT_TRUE(QPixmapCache::find(expectedKey(first + 1, 16, 16, 0, 1), &found));
}

TEST_F(SvgEngineTest, FirstEngineKeyMatchesPackedLayout)
{
    // The packed layout of a serial-0 engine, as the first icon of a process
    // would have it.
    SVGIconEngine engine(square, false);
    const QString key = engine.cacheKey(QSize(16, 16), QIcon::Normal, QIcon::Off);
    const quint64 packed = 16ull * (1ull << 26) + 16ull * (1ull << 15) + 1;
    EXPECT_EQ(key,
        QStringLiteral("SVGIconEngine_%1_").arg(engine.serial(), 0, 16)
            + QString::number(packed, 16));
    // Pins the sum to a written-out value, so that a slip in the arithmetic above would show too.
    EXPECT_EQ(QStringLiteral("SVGIconEngine_0_") + QString::number(packed, 16),
        QStringLiteral("SVGIconEngine_0_40080001"));
}

TEST_F(SvgEngineTest, KeysSeparateSizesModesAndStates)
{
    SVGIconEngine engine(square, false);
    const QString k32 = engine.cacheKey(QSize(32, 32), QIcon::Normal, QIcon::Off);
    EXPECT_NE(k32, engine.cacheKey(QSize(96, 96), QIcon::Normal, QIcon::Off));
    EXPECT_NE(k32, engine.cacheKey(QSize(32, 32), QIcon::Disabled, QIcon::Off));
    EXPECT_NE(k32, engine.cacheKey(QSize(32, 32), QIcon::Normal, QIcon::On));
    // Sizes far beyond 32 bits of packing still get their own key.
    EXPECT_NE(engine.cacheKey(QSize(70000, 1), QIcon::Normal, QIcon::Off),
        engine.cacheKey(QSize(70000 - 65536, 3), QIcon::Normal, QIcon::Off));
}

struct SizeCase
{
    const char *name;
    QSize requested;
    QSize rendered;
};

class SvgSizes : public ::testing::TestWithParam<SizeCase>
{
};

// The view box is square, so the result is a square on the shorter side asked for: 32x16 gives
// 16x16 and 20x48 gives 20x20. A request for 22 is the exception and draws 16.
TEST_P(SvgSizes, FollowsSizeRule)
{
    const SizeCase &c = GetParam();
    // This suite does not use the SvgEngineTest fixture, so it empties the cache itself.
    QPixmapCache::clear();
    SVGIconEngine engine(square, false);
    const QPixmap pm = engine.pixmap(c.requested, QIcon::Normal, QIcon::Off);
    EXPECT_EQ(pm.size(), c.rendered);
    EXPECT_EQ(pm.toImage().pixelColor(pm.width() / 2, pm.height() / 2), QColor(Qt::red));
}

INSTANTIATE_TEST_SUITE_P(Table, SvgSizes,
    ::testing::Values(SizeCase { "s16", { 16, 16 }, { 16, 16 } },
        SizeCase { "s22_draws_16", { 22, 22 }, { 16, 16 } },
        SizeCase { "s32", { 32, 32 }, { 32, 32 } },
        SizeCase { "wide_keeps_aspect", { 32, 16 }, { 16, 16 } },
        SizeCase { "tall_keeps_aspect", { 20, 48 }, { 20, 20 } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SvgEngineTest, SecondRequestComesFromCache)
{
    SVGIconEngine engine(square, false);
    const QPixmap a = engine.pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off);
    const QPixmap b = engine.pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off);
    // Equal QPixmap cache keys mean the same pixmap data, which a second rendering would not have.
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    const QPixmap disabled = engine.pixmap(QSize(24, 24), QIcon::Disabled, QIcon::Off);
    EXPECT_NE(a.cacheKey(), disabled.cacheKey());
    QPixmap found;
    EXPECT_TRUE(
        QPixmapCache::find(engine.cacheKey(QSize(24, 24), QIcon::Disabled, QIcon::Off), &found));
}

TEST_F(SvgEngineTest, NullRenderingIsNotCached)
{
    SVGIconEngine engine(noSize, false);
    EXPECT_TRUE(engine.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).isNull());
    QPixmap found;
    EXPECT_FALSE(
        QPixmapCache::find(engine.cacheKey(QSize(16, 16), QIcon::Normal, QIcon::Off), &found));
    // Text that does not parse and a null text must end in a null pixmap as well, not in a crash.
    SVGIconEngine broken("not svg at all", false);
    EXPECT_TRUE(broken.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).isNull());
    SVGIconEngine none(nullptr, true);
    EXPECT_TRUE(none.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).isNull());
}

TEST_F(SvgEngineTest, StyleReplacesEveryPlaceholder)
{
    SVGIconEngine plain(twoPlaceholders, false);
    QImage image = plain.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).toImage();
    EXPECT_EQ(image.pixelColor(3, 8), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(12, 8), QColor(Qt::black));

    svgIconStyle = QStringLiteral("<style>.a { fill: #0000ff; }</style>");
    // A new engine brings a new serial and so a new key; the plain engine would return its black
    // 16x16 pixmap from the cache. Only .a has a rule here, so the right half stays black.
    SVGIconEngine styled(twoPlaceholders, false);
    image = styled.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).toImage();
    EXPECT_EQ(image.pixelColor(3, 8), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(12, 8), QColor(Qt::black));

    // Two style elements each carrying a rule: both placeholders are filled.
    QPixmapCache::clear();
    // The same engine is asked for the same size again, and the key holds nothing of the style, so
    // this only works because the cache was cleared.
    svgIconStyle = QStringLiteral("<style>.a { fill: #00ff00; } .b { fill: #00ff00; }</style>");
    image = styled.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).toImage();
    EXPECT_EQ(image.pixelColor(3, 8), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(12, 8), QColor(Qt::green));
}

TEST_F(SvgEngineTest, CachedPixmapsIgnoreLaterStyle)
{
    SVGIconEngine engine(twoPlaceholders, false);
    engine.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off);
    svgIconStyle = QStringLiteral("<style>.a { fill: #0000ff; }</style>");
    QImage image = engine.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).toImage();
    EXPECT_EQ(image.pixelColor(3, 8), QColor(Qt::black));
    // 17x17 has no cache entry yet, so it is rendered now and picks up the blue rule.
    image = engine.pixmap(QSize(17, 17), QIcon::Normal, QIcon::Off).toImage();
    EXPECT_EQ(image.pixelColor(3, 8), QColor(Qt::blue)) << "a new size renders with the style";
}

TEST_F(SvgEngineTest, PaintScalesPixmapIntoRectangle)
{
    SVGIconEngine engine(square, false);
    QImage target(30, 30, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    QPainter painter(&target);
    // By the size rule a 22x22 request yields a 16x16 pixmap, so paint has to stretch it. The
    // rectangle covers pixels 4 to 25: 5 and 24 lie inside, 2 and 27 outside.
    engine.paint(&painter, QRect(4, 4, 22, 22), QIcon::Normal, QIcon::Off);
    painter.end();
    EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(24, 24), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(27, 27), QColor(Qt::white));
}

TEST_F(SvgEngineTest, ClonesShareSerialAndOwnTheirText)
{
    const int before = nextSvgIconSerial;
    auto owner = std::make_unique<SVGIconEngine>(square, true);
    std::unique_ptr<QIconEngine> copy(owner->clone());
    // Only the constructor takes a serial; the clone shares its source's, and with it the cached
    // pixmaps.
    EXPECT_EQ(nextSvgIconSerial, before + 1);
    EXPECT_EQ(static_cast<SVGIconEngine *>(copy.get())->serial(), owner->serial());
    owner.reset(); // the clone outlives the engine it came from
    EXPECT_FALSE(copy->pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).isNull());

    auto second = std::make_unique<SVGIconEngine>(square, true);
    std::unique_ptr<QIconEngine> secondCopy(second->clone());
    secondCopy.reset(); // and the other way round
    EXPECT_FALSE(second->pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off).isNull());

    // A borrowed text stays untouched when its engine goes.
    std::string text(square);
    {
        SVGIconEngine borrowing(text.c_str(), false);
    }
    EXPECT_EQ(text, std::string(square));
}

TEST_F(SvgEngineTest, DetachedIconKeepsSerial)
{
    const QIcon icon = svgIcon(square, false);
    // svgIcon() has just used up one serial, so the icon's own is the one before the next.
    const int serial = nextSvgIconSerial - 1;
    QIcon copy = icon;
    copy.addPixmap(QPixmap(1, 1)); // detaches through clone(); the engine ignores it
    copy.pixmap(QSize(20, 20));
    QPixmap found;
    EXPECT_TRUE(QPixmapCache::find(expectedKey(serial, 20, 20, 0, 1), &found));
    EXPECT_EQ(nextSvgIconSerial, serial + 1);
}
