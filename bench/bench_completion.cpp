// Presenting code completion: a code model answers n candidates (1k, 10k and
// 50k, in no order, every fifth a function) and the editor collates them,
// sorts them, builds its pop-up with one row per suggestion and picks the
// best row. The peer fills a QListWidget with the same labels, sorted the
// same way, with the same icons, and makes the best row current. CPU seconds,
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
#include <QListWidget>

#include <cstdio>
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
                    }));
                    if (!CodeEdit::suggestionPopup()
                        || CodeEdit::suggestionPopup()->suggestionList()->count() != count)
                        std::abort();
                    CodeEdit::closeSuggestionPopup();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                },
                [&] {
                    const QList<CompletionResult> results = model.candidates;
                    std::unique_ptr<QListWidget> list;
                    peer.push_back(timed([&] {
                        QStringList labels;
                        labels.reserve(results.size());
                        for (const CompletionResult &r : results)
                            labels << r.name;
                        std::sort(labels.begin(), labels.end());
                        list = std::make_unique<QListWidget>();
                        list->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
                        const QIcon variable(*variablePixmap());
                        const QIcon function(*functionPixmap());
                        int best = -1;
                        for (int i = 0; i < labels.size(); ++i) {
                            const QString &label = labels.at(i);
                            new QListWidgetItem(label.endsWith(QLatin1Char('0')) ? function : variable,
                                                QStringLiteral("  ") + label, list.get());
                            if (best < 0 && label.contains(QLatin1String("member_0001")))
                                best = i;
                        }
                        list->setCurrentRow(best);
                        list->show();
                    }));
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
