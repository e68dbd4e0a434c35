// The list box with many rows: filling it and painting the first screen,
// paging through it, and hit-testing; each should cost what the rows on
// screen cost, not what the whole list costs.
#include "gui/qt3/q3listbox.h"
#include "offscreenbenchmarkmain.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

// A text row that is taller every seventh time, so rows are not uniform.
class BenchItem : public Q3ListBoxText
{
public:
    BenchItem(Q3ListBox *box, const QString &text, int extra)
        : Q3ListBoxText(box, text)
        , m_extra(extra)
    { }
    int height(const Q3ListBox *box) const override { return Q3ListBoxText::height(box) + m_extra; }

private:
    int m_extra;
};

// Rows 0, 7, 14 and so on get 6 extra pixels, so 143 of 1,000 rows are taller and a position can't
// be found by multiplying one row height.
void fill(Q3ListBox &box, int rows)
{
    for (int i = 0; i < rows; ++i)
        new BenchItem(
            &box, QStringLiteral("message %1 of the build log").arg(i), i % 7 == 0 ? 6 : 0);
}

void paintScreen(Q3ListBox &box, QImage &image)
{
    box.viewport()->render(&image);
}

void BM_FillAndPaintFirstScreen(benchmark::State &state)
{
    const int rows = int(state.range(0));
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    // The box is built, filled, painted and destroyed inside the loop, so its teardown is timed
    // too; only the image is reused.
    for (auto _ : state) {
        Q3ListBox box;
        box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box.resize(400, 300);
        box.show();
        fill(box, rows);
        paintScreen(box, image);
        benchmark::DoNotOptimize(box.numItemsVisible());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_FillAndPaintFirstScreen)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_PageDownAndPaint(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Q3ListBox box;
    box.resize(400, 300);
    box.show();
    fill(box, rows);
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    // Painting once before the loop keeps the cost of the first screen out of the page timings.
    paintScreen(box, image);
    box.setCurrentItem(0);
    int pages = 0;
    for (auto _ : state) {
        if (box.currentItem() >= rows - 1)
            box.setCurrentItem(0);
        // The step is capped at the last row: with 1,000 rows, 20 visible and row 990 current, it
        // goes to 999, and the next pass starts again from row 0.
        const int next = std::min(rows - 1, box.currentItem() + box.numItemsVisible());
        box.setCurrentItem(next);
        box.ensureCurrentVisible();
        paintScreen(box, image);
        ++pages;
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PageDownAndPaint)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ItemAt(benchmark::State &state)
{
    const int rows = int(state.range(0));
    Q3ListBox box;
    box.resize(400, 300);
    box.show();
    fill(box, rows);
    // Starting from the middle means that a search walking from row 0 would show up as a higher
    // time at 100,000 rows than at 1,000.
    box.setTopItem(rows / 2);
    int y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(box.itemAt(QPoint(10, y)));
        // 7 and 300 share no factor, so y goes 0, 7, ... 294, 1, 8 and reaches each of the 300
        // offsets before repeating.
        y = (y + 7) % 300;
    }
}
BENCHMARK(BM_ItemAt)->Arg(1000)->Arg(100000);

} // namespace
