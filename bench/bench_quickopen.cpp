// One narrowing keystroke in the quick-open popup over the files of a
// solution of N files, to the repainted list, against a QListView on a
// QSortFilterProxyModel over a model filled once with the same entries
// (picture, text, tip), narrowed by the same case-insensitive text and
// repainted the same way, at three sizes, interleaved. Both sides filter
// every entry, list the same matches, choose the same current row and paint
// one screen. The cost per entry should stay flat and within 1.5 times the
// peer's.
#include "editortools/quickopendialog.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/placesources.h"
#include "gui/zorvanlineedit.h"

#include "peerfigures.h"

#include <QApplication>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <cstdio>
#include <map>

namespace {

// A solution of N files in folders of 50.
class GeneratedSolution : public PlaceSources
{
public:
    explicit GeneratedSolution(int count)
    {
        for (int i = 0; i < count; ++i)
            m_files << QStringLiteral("/work/board/module_%1/source_%2_%3.c").arg(i / 50).arg(i % 7).arg(i);
    }
    bool solutionLoaded() const override { return true; }
    QStringList solutionFileNames(const QString &) const override { return m_files; }

private:
    QStringList m_files;
};

// What a Qt developer would write for the popup: the entries in a model
// filled once (picture, text and tip), a filter proxy that each keystroke
// narrows, and a list view with rows of one height, as ours are.
class PeerList
{
public:
    explicit PeerList(const QList<Match> &entries)
    {
        QList<QStandardItem *> rows;
        rows.reserve(entries.size());
        for (const Match &entry : entries) {
            auto *row = new QStandardItem(QIcon(entry.pixmap), entry.text);
            row->setToolTip(entry.value);
            row->setEditable(false);
            rows.append(row);
        }
        m_model.appendColumn(rows);
        m_proxy.setSourceModel(&m_model);
        m_proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
        m_view.setUniformItemSizes(true);
        m_view.setModel(&m_proxy);
        m_view.resize(350, 400);
        m_view.show();
    }
    // The keystroke to the repainted list: narrow, make the first entry that
    // starts with the text current (else the first), paint.
    void type(const QString &text)
    {
        const QString filter = text.simplified();
        m_proxy.setFilterFixedString(filter);
        if (m_proxy.rowCount() > 0) {
            const QModelIndexList starting = m_proxy.match(m_proxy.index(0, 0), Qt::DisplayRole, filter, 1,
                                                           Qt::MatchStartsWith);
            m_view.setCurrentIndex(starting.isEmpty() ? m_proxy.index(0, 0) : starting.first());
        }
        m_view.viewport()->repaint();
    }
    int count() const { return m_proxy.rowCount(); }

private:
    QStandardItemModel m_model;
    QSortFilterProxyModel m_proxy;
    QListView m_view;
};

template<typename Run>
double timed(Run &&run)
{
    const double start = processCpuSeconds();
    run();
    return processCpuSeconds() - start;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(5, atoi(argv[1])) : 7;
    std::printf("CPU seconds per keystroke, min / median of %d interleaved rounds\n", rounds);
    std::printf("%8s %12s %12s %12s %12s %7s %12s\n", "files", "ours min", "ours med", "peer min", "peer med",
                "ratio", "ns/entry");
    for (int files : { 1000, 10000, 50000 }) {
        GeneratedSolution solution(files);
        PlaceSources::setInstance(&solution);
        QuickOpenDialog ours{ WellKnownLocation(WellKnownLocation::SolutionFiles) };
        ours.setFixedWidth(350);
        ours.show();
        PeerList peer(ours.store().entries());
        // "sou" matches every file, "sour" too: each keystroke refills the
        // whole list on both sides.
        // One untimed keystroke each: the first paint lays out and loads
        // what every later one reuses.
        ours.lineEdit()->setText(QStringLiteral("so"));
        ours.listBox()->viewport()->repaint();
        peer.type(QStringLiteral("so"));
        std::vector<double> a;
        std::vector<double> b;
        for (int round = 0; round < rounds; ++round) {
            const QString text = round % 2 ? QStringLiteral("sour") : QStringLiteral("sou");
            runAlternating(
                    round,
                    [&] {
                        a.push_back(timed([&] {
                            ours.lineEdit()->setText(text);
                            ours.listBox()->viewport()->repaint();
                        }));
                    },
                    [&] { b.push_back(timed([&] { peer.type(text); })); });
        }
        if (ours.listBox()->count() != files || peer.count() != files) {
            std::fprintf(stderr, "the lists do not hold every file\n");
            return 1;
        }
        const PeerFigures o = peerFigures(a);
        const PeerFigures p = peerFigures(b);
        std::printf("%8d %12.5f %12.5f %12.5f %12.5f %7.2f %12.0f\n", files, o.min, o.median, p.min, p.median,
                    peerRatio(o.median, p.median), o.median / files * 1e9);
        PlaceSources::setInstance(nullptr);
    }
    return 0;
}
