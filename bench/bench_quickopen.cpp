// One narrowing keystroke in the quick-open popup over the files of a
// solution of N files, against a QListWidget that filters the same entries
// the same way and shows the same matches, at three sizes, interleaved. The
// cost per entry should stay flat and within 1.5 times the peer's.
#include "editortools/quickopendialog.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/placesources.h"
#include "gui/zorvanlineedit.h"

#include "peerfigures.h"

#include <QApplication>
#include <QListWidget>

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

// What the popup does for a keystroke, with Qt's own list widget.
class PeerList
{
public:
    explicit PeerList(const QList<Match> &entries) : m_entries(entries)
    {
        // Rows of one height, as ours are: the list widget need not measure each.
        m_list.setUniformItemSizes(true);
        m_list.resize(350, 400);
        m_list.show();
    }
    void type(const QString &text)
    {
        const QString filter = text.toLower().simplified();
        m_list.clear();
        int current = -1;
        for (const Match &entry : m_entries) {
            if (entry.text.toLower().indexOf(filter) < 0)
                continue;
            auto *row = new QListWidgetItem(entry.pixmap, entry.text, &m_list);
            row->setToolTip(entry.value);
            if (current < 0 && entry.text.startsWith(filter))
                current = m_list.count() - 1;
        }
        if (m_list.count() > 0)
            m_list.setCurrentRow(current < 0 ? 0 : current);
    }
    int count() const { return m_list.count(); }

private:
    QList<Match> m_entries;
    QListWidget m_list;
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
        std::vector<double> a;
        std::vector<double> b;
        for (int round = 0; round < rounds; ++round) {
            const QString text = round % 2 ? QStringLiteral("sour") : QStringLiteral("sou");
            runAlternating(
                    round, [&] { a.push_back(timed([&] { ours.lineEdit()->setText(text); })); },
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
