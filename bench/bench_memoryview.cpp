// The memory view: painting one 1280 x 800 screen of 32-bit hexadecimal
// cells with text, at the top, middle and end of 4 KB, 256 KB and 16 MB
// held, against a QPlainTextEdit painting the same visible lines; and Page
// Down with a paint per page. The paint should follow the visible lines, not
// the elements held.
#include "debugviews/memorywindowview.h"

#include "offscreenbenchmarkmain.h"
#include "peerfigures.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <vector>

namespace {

constexpr int Width = 1280;
constexpr int Height = 800;
constexpr int PaintsPerRound = 20;
constexpr int Rounds = 7;

std::vector<MemoryElement> elements(qint64 bytes)
{
    std::vector<MemoryElement> held(size_t(bytes / 4));
    for (size_t i = 0; i < held.size(); ++i)
        held[i] = { quint64(i * 0x01030507u) & 0xffffffffu, MemoryElement::Readable };
    return held;
}

void setUp(MemoryWindowView &view, qint64 bytes)
{
    view.resize(Width, Height);
    view.setRadix(16, false);
    view.setMode(MemoryWindowView::DataAndText);
    view.setColumns(0);
    view.setElements(0x20000000, 4, elements(bytes));
}

// The widget's own painting, without its scroll bars: the peer's text fits
// the screen and draws none.
double secondsPerPaint(QWidget *widget, QImage &image)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < PaintsPerRound; ++i)
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return double(clock.nsecsElapsed()) / 1e9 / PaintsPerRound;
}

// Painting one screen at the top (0), middle (1) or end (2) of the bytes held.
void BM_MemoryViewPaint(benchmark::State &state)
{
    const qint64 bytes = state.range(0);
    MemoryWindowView view;
    QElapsedTimer setClock;
    setClock.start();
    setUp(view, bytes);
    const double setSeconds = double(setClock.nsecsElapsed()) / 1e9;
    const int where = int(state.range(1));
    const int lastFirst = std::max(0, view.totalRows() - view.visibleRows());
    view.vScrollBarValueChanged(where == 0 ? 0 : where == 1 ? lastFirst / 2 : lastFirst);

    QPlainTextEdit peer;
    peer.resize(Width, Height);
    peer.setFont(view.font());
    peer.setLineWrapMode(QPlainTextEdit::NoWrap);
    QStringList shown;
    for (int row = view.firstRow(); row < std::min(view.totalRows(), view.firstRow() + view.visibleRows() + 1); ++row)
        shown.append(view.lineText(row));
    peer.setPlainText(shown.join(QLatin1Char('\n')));

    QImage ourImage(view.size(), QImage::Format_ARGB32_Premultiplied);
    QImage peerImage(peer.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round)
            runAlternating(
                round, [&] { ours.push_back(secondsPerPaint(&view, ourImage)); },
                [&] { theirs.push_back(secondsPerPaint(peer.viewport(), peerImage)); });
        benchmark::ClobberMemory();
    }
    const PeerFigures o = peerFigures(ours);
    const PeerFigures p = peerFigures(theirs);
    state.counters["us_per_paint_min"] = o.min * 1e6;
    state.counters["us_per_paint_median"] = o.median * 1e6;
    state.counters["peer_us_per_paint_min"] = p.min * 1e6;
    state.counters["peer_us_per_paint_median"] = p.median * 1e6;
    state.counters["ratio_median"] = peerRatio(o.median, p.median);
    state.counters["rows"] = view.visibleRows();
    state.counters["columns"] = view.columns();
    state.counters["set_ms"] = setSeconds * 1e3;
}
BENCHMARK(BM_MemoryViewPaint)
    ->ArgsProduct({ { 4 << 10, 256 << 10, 16 << 20 }, { 0, 1, 2 } })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Page Down and one paint per page, 100 pages, going back to the top at the end.
void BM_MemoryViewPageDown(benchmark::State &state)
{
    MemoryWindowView view;
    setUp(view, state.range(0));
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (int page = 0; page < 100; ++page) {
            if (view.firstRow() + view.visibleRows() >= view.totalRows())
                view.vScrollBarValueChanged(0);
            else
                view.pageDown(false);
            view.render(&image);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_MemoryViewPageDown)->Arg(4 << 10)->Arg(256 << 10)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

} // namespace
