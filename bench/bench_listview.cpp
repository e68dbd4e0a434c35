// The list view with long lists: appending N items and painting one screen
// (linear in N, not quadratic), paging through 100,000 rows (each page costs
// what one screen costs), and the first paint of a sorted list.
#include "gui/lists/listviewtextexporter.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "offscreenbenchmarkmain.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Passing 0 sorts by the first column, while -1 turns sorting off, so the rows stay in the order
// in which they were inserted.
std::unique_ptr<ZorvanListView> makeView(bool sorted)
{
    auto view = std::make_unique<ZorvanListView>();
    view->addColumn("Message", 400);
    view->addColumn("Status", 180);
    view->addColumn("Time", 80);
    view->setSorting(sorted ? 0 : -1);
    view->setAllColumnsShowFocus(true);
    view->setListOptions(ZorvanListView::AlternateRows | ZorvanListView::RowGrid);
    view->resize(700, 500);
    view->show();
    return view;
}

// Each new row is placed after the previous one, so an append need not search for the end of the
// list. The view owns the items and deletes them with itself. Row 1234 reads
// "src/module70/file1234.cpp:234: warning: unused variable", as 1234 % 97 is 70 and 1234 % 1000 is
// 234.
void fill(ZorvanListView &view, int count)
{
    Q3ListViewItem *last = nullptr;
    for (int i = 0; i < count; ++i) {
        last = new ZorvanListViewItem(&view, last,
            QStringLiteral("src/module%1/file%2.cpp:%3: warning: unused variable")
                .arg(i % 97)
                .arg(i)
                .arg(i % 1000),
            QStringLiteral("Completed"), QStringLiteral("0.2 s"));
    }
}

// Only the viewport is rendered, so the scroll bars are not part of the cost. The painter ends
// when the function returns, which leaves the image free for the next call.
void paintScreen(ZorvanListView &view, QImage &image)
{
    QPainter painter(&image);
    view.viewport()->render(&painter);
}

void BM_InsertAndPaintOneScreen(benchmark::State &state)
{
    const int count = int(state.range(0));
    QImage image(700, 500, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto view = makeView(false);
        fill(*view, count);
        paintScreen(*view, image);
        // Deleting the view takes all its rows with it. Without this explicit reset under a
        // stopped clock, the unique_ptr would do so at the end of the body, on the timed side.
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_InsertAndPaintOneScreen)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// The same steps as BM_InsertAndPaintOneScreen without the paint, so the gap between the two at
// equal counts is what the first paint adds.
void BM_InsertOnly(benchmark::State &state)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        auto view = makeView(false);
        fill(*view, count);
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_InsertOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ScrollByPages(benchmark::State &state)
{
    auto view = makeView(false);
    fill(*view, 100000);
    QImage image(700, 500, QImage::Format_ARGB32_Premultiplied);
    // One paint before the loop keeps work that is done only for the first paint out of the page
    // figures.
    paintScreen(*view, image);
    QScrollBar *bar = view->verticalScrollBar();
    for (auto _ : state) {
        int next = bar->value() + bar->pageStep();
        // Without the wrap the bar would stop at its maximum and later rounds would repaint
        // without scrolling. With a page step of 480 and a maximum of 1000 the positions are 0,
        // 480, 960 and then 0 again.
        if (next > bar->maximum())
            next = 0;
        bar->setValue(next);
        paintScreen(*view, image);
    }
    state.SetLabel("one page of 100,000 rows");
}
BENCHMARK(BM_ScrollByPages)->Unit(benchmark::kMicrosecond);

void BM_PaintOneScreen(benchmark::State &state)
{
    auto view = makeView(false);
    fill(*view, int(state.range(0)));
    QImage image(700, 500, QImage::Format_ARGB32_Premultiplied);
    paintScreen(*view, image);
    // Halfway down, a paint that walked the rows from the top would cost more with 100,000 rows
    // than with 1,000. The scroll is done once, so the loop repaints the same place.
    view->setContentsPos(0, view->contentsHeight() / 2);
    for (auto _ : state)
        paintScreen(*view, image);
}
BENCHMARK(BM_PaintOneScreen)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The rows do not arrive in sorted order: the module number starts again at 0 after 96, so row 97
// belongs before row 96 and the sort has real work to do.
void BM_SortedFirstPaint(benchmark::State &state)
{
    const int count = int(state.range(0));
    QImage image(700, 500, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto view = makeView(true);
        fill(*view, count);
        paintScreen(*view, image);
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SortedFirstPaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A build log that grows while it is shown: a paint after every 100 appended
// messages. Each paint rebuilds only the rows appended since the last one.
void BM_AppendWhilePainting(benchmark::State &state)
{
    QImage image(700, 500, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        auto view = makeView(false);
        Q3ListViewItem *last = nullptr;
        for (int i = 0; i < 100000; ++i) {
            last = new ZorvanListViewItem(view.get(), last, QStringLiteral("message %1").arg(i));
            // Paints after rows 99, 199 and so on up to 99999, which makes 1000 paints per
            // iteration. Scrolling to the newest row first puts fresh rows on the screen each
            // time.
            if (i % 100 == 99) {
                view->ensureItemVisible(last);
                paintScreen(*view, image);
            }
        }
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppendWhilePainting)->Unit(benchmark::kMillisecond);

// Exporting rows of four columns as text, a tenth of them nested one level:
// the cost per row stays flat from 2,000 to 200,000 rows.
void BM_ExportAsText(benchmark::State &state)
{
    const int count = int(state.range(0));
    auto view = makeView(false);
    // makeView sets up three columns, and the rows below carry four texts.
    view->addColumn("Size", 60);
    Q3ListViewItem *last = nullptr;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("variable%1").arg(i);
        const QString value = QStringLiteral("0x%1").arg(i, 8, 16, QChar(u'0'));
        // A nested row does not become last, so the next top-level row still follows its parent:
        // row 9 goes under row 8, and row 10 comes after row 8.
        if (i % 10 == 9 && last)
            new ZorvanListViewItem(last, nullptr, name, value, QStringLiteral("int"),
                                   QStringLiteral("4"));
        else
            last = new ZorvanListViewItem(view.get(), last, name, value, QStringLiteral("int"),
                                          QStringLiteral("4"));
    }
    ListViewTextExporter exporter(view.get());
    // The rows are built once outside the loop, so only the making and discarding of the exported
    // lines is timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(exporter.lines());
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ExportAsText)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace
