// The GUI foundation's hot paths: loading a preset fill, painting a header
// strip and a badge, eliding a long text, and a cached SVG icon request.
#include "gui/images/imagecatalogue.h"
#include "gui/widgethelpers.h"
#include "gui/zorvanlineargradient.h"
#include "offscreenbenchmarkmain.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

void BM_SetGradient(benchmark::State &state)
{
    ZorvanLinearGradient g;
    int n = 0;
    for (auto _ : state) {
        // The remainder is taken before the addition, so the low part runs from 1 to 62: n = 0
        // gives 0xF01, n = 61 gives 0xF3E, and n = 62 starts again at 0xF01. Consecutive
        // iterations therefore never ask for the same fill.
        g.setGradient(0xF00 | (1 + n++ % 62));
        benchmark::DoNotOptimize(g.m_stops.size());
    }
}
BENCHMARK(BM_SetGradient);

void BM_PaintHeader(benchmark::State &state)
{
    const ZorvanLinearGradient g(0xF02);
    QImage image(400, 40, QImage::Format_ARGB32_Premultiplied);
    // Declared after the image so that it is destroyed first; a QPainter must not outlive the
    // device it paints on.
    QPainter painter(&image);
    for (auto _ : state)
        g.paintRoundedRect(&painter, QRectF(0, 0, 400, 40), true, int(state.range(0)));
}
// Each Arg is a separate run, and its value reaches paintRoundedRect as the last argument through
// state.range(0).
BENCHMARK(BM_PaintHeader)->Arg(0)->Arg(5);

void BM_PaintBadge(benchmark::State &state)
{
    const ZorvanLinearGradient g(48);
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const QFont font;
    for (auto _ : state)
        benchmark::DoNotOptimize(g.paintText(&painter, QStringLiteral("Modified"), font,
                                             QRect(0, 0, 200, 40), Qt::AlignRight | Qt::AlignVCenter,
                                             6, 2, 6, -1, 0));
}
BENCHMARK(BM_PaintBadge);

void BM_ElideLongText(benchmark::State &state)
{
    const QString text(int(state.range(0)), QLatin1Char('x'));
    // The braces matter: with parentheses this would declare a function, not an object.
    const QFontMetrics metrics{QFont()};
    for (auto _ : state)
        benchmark::DoNotOptimize(elideText(text, metrics, 200));
}
// The width stays at 200 while the text grows a thousandfold, so comparing the two runs shows how
// the cost depends on length.
BENCHMARK(BM_ElideLongText)->Arg(100)->Arg(100000);

// Qt's own eliding on the same text and width, the yardstick.
void BM_QtElidedText(benchmark::State &state)
{
    const QString text(int(state.range(0)), QLatin1Char('x'));
    const QFontMetrics metrics{QFont()};
    for (auto _ : state)
        benchmark::DoNotOptimize(metrics.elidedText(text, Qt::ElideRight, 200));
}
BENCHMARK(BM_QtElidedText)->Arg(100)->Arg(100000);

void BM_SvgIconCached(benchmark::State &state)
{
    const QIcon *icon = refreshIcon();
    // Requested once before timing, so that a first rendering is not counted in the loop.
    icon->pixmap(QSize(16, 16));
    for (auto _ : state)
        benchmark::DoNotOptimize(icon->pixmap(QSize(16, 16)).cacheKey());
}
BENCHMARK(BM_SvgIconCached);

void BM_CatalogueGetter(benchmark::State &state)
{
    // The first call stays outside the loop to keep any one-time loading out of the figure.
    folderPixmap();
    for (auto _ : state)
        benchmark::DoNotOptimize(folderPixmap());
}
BENCHMARK(BM_CatalogueGetter);

} // namespace
