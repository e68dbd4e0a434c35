// Presenting code completion: a code model answers n candidates (1k, 10k and
// 50k, in no order, every fifth a function) and the editor collates them,
// sorts them, builds its pop-up with one row per suggestion, picks the best
// row and paints the list. The peer is what a Qt developer would write: the
// same labels and kinds sorted (by code unit, case-sensitively: less work
// than the editor's case-free collation), handed to a list model in one
// reset (the icon chosen by kind), a QListView pop-up on it with rows of one
// height, the best row (the first that starts with the typed word, found by
// binary search) made current and the list painted. CPU seconds,
// min and median over interleaved rounds (the side that goes first
// alternates), and the cost per result.
//
//   bench_completion [rounds]
#include "bench/peerfigures.h"
#include "editor/codeedit.h"
#include "editor/codemodel.h"
#include "editor/suggestionpopup.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/zorvanlistbox.h"

#include <QApplication>
#include <QAbstractListModel>
#include <QListView>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Answers at once with the candidates it was given.
class InstantModel : public CodeModel
{
public:
    QList<CompletionResult> candidates;
    bool isBusy() override { return false; }
    void cancelSkippedRanges() override { }
    void requestCompletion(const QString &, int, int, const QList<CodeModelBuffer> &,
                           const QStringList &, const QString &, bool, int,
                           QList<CompletionResult> *result) override
    {
        result->append(candidates);
    }
    bool completionPending() override { return false; }
    void requestCursorReferenced(const QString &, int, int, const QList<CodeModelBuffer> &,
                                 const QStringList &, bool,
                                 std::unique_ptr<ReferencedEntity> *) override { }
    bool cursorReferencedReady() override { return true; }
    void requestSkippedRanges(const QList<CodeModelBuffer> &, const QStringList &, const QString &,
                              int, QList<QPair<int, int>> *, QList<CodeModelListEntry> *,
                              QList<CodeModelListEntry> *) override { }
    bool skippedRangesReady() override { return true; }
    void requestCursorInfo(const QString &, int, int, const QList<CodeModelBuffer> &,
                           const QStringList &, QString *) override { }
    bool cursorInfoReady() override { return true; }
};

QList<CompletionResult> candidates(int count)
{
    QList<CompletionResult> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        CompletionResult r;
        const int scrambled = int((qint64(i) * 7919) % count);
        r.name = QStringLiteral("member_%1").arg(scrambled, 6, 10, QLatin1Char('0'));
        r.kind = i % 5 == 0 ? 8 : 6;
        r.insertText = r.kind == 8 ? r.name + QStringLiteral("(|)") : r.name;
        list << r;
    }
    return list;
}

// The peer's rows: sorted labels with their kinds, handed over in one reset.
class PeerCompletionModel : public QAbstractListModel
{
public:
    PeerCompletionModel() : m_variable(*variablePixmap()), m_function(*functionPixmap()) { }
    void setRows(std::vector<std::pair<QString, int>> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto &row = m_rows[size_t(index.row())];
        if (role == Qt::DisplayRole)
            return row.first;
        if (role == Qt::DecorationRole)
            return row.second == 8 ? m_function : m_variable;
        return {};
    }

private:
    std::vector<std::pair<QString, int>> m_rows;
    QIcon m_variable;
    QIcon m_function;
};

template <typename F>
double timed(F &&f)
{
    const double start = processCpuSeconds();
    f();
    return processCpuSeconds() - start;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(5, atoi(argv[1])) : 5;
    InstantModel model;
    codeModel = &model;
    CodeEditOptions options;
    options.suggestCodeTemplates = false;
    CodeEdit::environmentOptions() = options;
    CodeEdit edit;
    edit.setFileName(QStringLiteral("/tmp/bench_completion.c"));
    edit.settingChanged();
    edit.resize(800, 600);
    edit.show();
    edit.setText(QStringLiteral("x = object.member_0001"));
    edit.setCaret({0, 22});

    std::printf("CPU seconds, min / median of %d interleaved rounds; per result in microseconds\n",
                rounds);
    std::printf("%8s %11s %11s %11s %11s %6s %9s %9s\n", "results", "ours min", "ours med",
                "peer min", "peer med", "ratio", "ours/res", "peer/res");
    for (int count : {1000, 10000, 50000}) {
        model.candidates = candidates(count);
        std::vector<double> ours;
        std::vector<double> peer;
        for (int round = 0; round < rounds; ++round) {
            runAlternating(
                round,
                [&] {
                    ours.push_back(timed([&] {
                        edit.findSuggestions();
                        while (edit.completionPending())
                            edit.pollCodeCompletion();
                        if (SuggestionPopup *popup = CodeEdit::suggestionPopup())
                            popup->suggestionList()->viewport()->repaint();
                    }));
                    if (!CodeEdit::suggestionPopup()
                        || CodeEdit::suggestionPopup()->suggestionList()->count() != count)
                        std::abort();
                    CodeEdit::closeSuggestionPopup();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                },
                [&] {
                    const QList<CompletionResult> results = model.candidates;
                    PeerCompletionModel rows;
                    std::unique_ptr<QListView> list;
                    peer.push_back(timed([&] {
                        std::vector<std::pair<QString, int>> labels;
                        labels.reserve(size_t(results.size()));
                        for (const CompletionResult &r : results)
                            labels.emplace_back(r.name, r.kind);
                        std::sort(labels.begin(), labels.end());
                        const QString typed = QStringLiteral("member_0001");
                        const auto best = std::lower_bound(labels.begin(), labels.end(),
                                                           std::pair<QString, int>(typed, 0));
                        const int bestRow = best != labels.end() && best->first.startsWith(typed)
                                ? int(best - labels.begin())
                                : 0;
                        rows.setRows(std::move(labels));
                        list = std::make_unique<QListView>();
                        list->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
                        list->setUniformItemSizes(true);
                        list->setModel(&rows);
                        list->setCurrentIndex(rows.index(bestRow, 0));
                        list->show();
                        list->viewport()->repaint();
                    }));
                    if (rows.rowCount(QModelIndex()) != count)
                        std::abort();
                    list->hide();
                });
        }
        const PeerFigures a = peerFigures(ours);
        const PeerFigures b = peerFigures(peer);
        std::printf("%8d %11.6f %11.6f %11.6f %11.6f %6.2f %9.3f %9.3f\n", count, a.min, a.median,
                    b.min, b.median, peerRatio(a.median, b.median), a.median * 1e6 / count,
                    b.median * 1e6 / count);
    }
    codeModel = nullptr;
    return 0;
}
