// Whole-document editor commands against the same work on a QStringList, on
// documents of 10k, 100k and 1M lines: find from line 0 to the only match on
// the last line; replace all of a word that stands on every tenth line; sort
// ascending; tabify (every line is indented by eight spaces and holds a run
// of two). The peer searches with the same expression and search routine,
// sorts with std::sort and converts white space with the same rule. Then the
// undo of each changing command against the command itself. CPU seconds, min
// and median over interleaved rounds (the side that goes first alternates).
//
//   bench_editorcommands [rounds] [largest size]
#include "bench/peerfigures.h"
#include "editor/codeedit.h"
#include "foundation/textsearch.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QStringList documentLines(int count)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The product is widened first because at a million lines it reaches about 7.9 billion,
        // past the range of int. As 7919 shares no factor with the powers of ten used as sizes,
        // each number from 0 to count - 1 comes up once, in scattered order: with 10000 lines,
        // rows 1 and 2 get 7919 and 5838.
        const QString number = QString::number((qint64(i) * 7919) % count);
        if (i == count - 1)
            lines << QStringLiteral("        needle  = ") + number + QLatin1Char(';');
        else if (i % 10 == 0)
            lines << QStringLiteral("        alpha  = beta + ") + number + QLatin1Char(';');
        else
            lines << QStringLiteral("        gamma  = delta + ") + number + QLatin1Char(';');
    }
    return lines;
}

// Only what runs inside f is counted, so callers leave preparation outside the lambda. Any result
// of f is dropped.
template <typename F>
double timed(F &&f)
{
    const double start = processCpuSeconds();
    f();
    return processCpuSeconds() - start;
}

FindParameters literal(const char *text, const char *replacement = "")
{
    FindParameters p;
    p.findText = QString::fromLatin1(text);
    p.replaceText = QString::fromLatin1(replacement);
    p.flags = FindParameters::MatchCase;
    return p;
}

// The peer's white-space conversion: the editor's rule on a plain string.
int whitespaceWidth(QStringView text, int start, int tabSize)
{
    int sum = 0;
    for (const QChar c : text) {
        // A tab reaches to the next tab stop, so its width depends on the column where it stands.
        // With start 5 and tab size 4, a space followed by a tab gives 1, then 4 - 6 % 4 = 2, in
        // total 3.
        if (c == QLatin1Char('\t'))
            sum += tabSize - (start + sum) % tabSize;
        else if (c.isSpace())
            ++sum;
        else
            break;
    }
    return sum;
}

// Each run of white space is measured at its display column and written anew. The column is kept
// apart from the index i, since a tab is one character but may span several columns. In "
// alpha  = beta" the first run has width 8 at column 0 and the second has width 2 at column 13.
QString tabified(const QString &text, int tabSize)
{
    QString copy;
    copy.reserve(text.size());
    int display = 0;
    const int size = int(text.size());
    for (int i = 0; i < size;) {
        if (!text.at(i).isSpace()) {
            copy += text.at(i++);
            ++display;
            continue;
        }
        int j = i;
        while (j < size && text.at(j).isSpace())
            ++j;
        const int width = whitespaceWidth(QStringView(text).mid(i, j - i), display, tabSize);
        copy += CodeEditCore::makeWhitespace(true, tabSize, width, display);
        display += width;
        i = j;
    }
    return copy;
}

// Each round adds one sample to both vectors. In the undo rows, peer holds the time of the
// editor's own command from the same round, not that of a QStringList.
struct Row
{
    const char *name;
    std::vector<double> ours;
    std::vector<double> peer;
};

void print(const Row &row, int lines, const char *peerName)
{
    const PeerFigures a = peerFigures(row.ours);
    const PeerFigures b = peerFigures(row.peer);
    std::printf("%-18s %8d %11.6f %11.6f %11.6f %11.6f %6.2f  (%s)\n", row.name, lines, a.min,
                a.median, b.min, b.median, peerRatio(a.median, b.median), peerName);
}

} // namespace

int main(int argc, char **argv)
{
    // The platform is read when QApplication is constructed, so the variable must be set before
    // that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Fewer than five rounds, or text that is not a number, gives five.
    const int rounds = argc > 1 ? std::max(5, atoi(argv[1])) : 5;
    const int largest = argc > 2 ? atoi(argv[2]) : 1000000;
    constexpr int tabSize = 4;
    std::printf("CPU seconds, min / median of %d interleaved rounds\n", rounds);
    std::printf("%-18s %8s %11s %11s %11s %11s %6s\n", "case", "lines", "ours min", "ours med",
                "other min", "other med", "ratio");
    for (int count : {10000, 100000, 1000000}) {
        // Leaving the loop is enough because the sizes ascend: a limit of 50000 runs only the
        // 10000 case.
        if (count > largest)
            break;
        const QStringList start = documentLines(count);
        CodeEdit edit;
        edit.resize(800, 600);
        edit.setText(start.join(QLatin1Char('\n')));
        edit.setTabSize(tabSize);
        CodeEditCore &core = edit.core();
        QStringList peerLines = start;

        Row find {"find", {}, {}};
        Row replace {"replace all", {}, {}};
        Row sort {"sort", {}, {}};
        Row tabify {"tabify", {}, {}};
        Row replaceUndo {"undo replace all", {}, {}};
        Row sortUndo {"undo sort", {}, {}};
        Row tabifyUndo {"undo tabify", {}, {}};
        // All rounds share one editor, so each block that changes the document must undo its
        // change before the next block starts.
        for (int round = 0; round < rounds; ++round) {
            // Find: the only match is on the last line.
            runAlternating(
                round,
                [&] {
                    // The sort block selects the whole document, so the selection is cleared
                    // before the search, outside the timed part.
                    core.deselect();
                    const FindParameters p = literal("needle");
                    find.ours.push_back(timed([&] { edit.find({0, 0}, p.findText, p); }));
                },
                [&] {
                    const FindParameters p = literal("needle");
                    int found = -1;
                    find.peer.push_back(timed([&] {
                        // Building the expression is part of the peer's measured time.
                        const QRegularExpression pattern = regExpFromFindParameters(p);
                        for (int i = 0; i < peerLines.size() && found < 0; ++i) {
                            if (searchRegExp(pattern, peerLines.at(i), 0, true, false) >= 0)
                                found = i;
                        }
                    }));
                });
            // Replace all, then its undo.
            runAlternating(
                round,
                [&] {
                    core.deselect();
                    replace.ours.push_back(timed([&] { edit.replaceAll(literal("alpha", "omega")); }));
                    replaceUndo.ours.push_back(timed([&] { edit.undo(); }));
                    replaceUndo.peer.push_back(replace.ours.back());
                },
                [&] {
                    // This copy still shares its data with peerLines. The list detaches at the
                    // first non-const access, inside the timer, so the peer pays for that copy
                    // while peerLines stays unchanged for later rounds.
                    QStringList copy = peerLines;
                    replace.peer.push_back(timed([&] {
                        const QRegularExpression pattern =
                            regExpFromFindParameters(literal("alpha", "omega"));
                        for (QString &line : copy) {
                            QString matched;
                            int from = 0;
                            int at;
                            while ((at = searchRegExp(pattern, line, from, true, false, &matched))
                                   >= 0) {
                                line.replace(at, matched.size(), QStringLiteral("omega"));
                                // The search resumes after the five letters of "omega", so
                                // replaced text is not searched again. A match at 8 continues from
                                // 13.
                                from = at + 5;
                            }
                        }
                    }));
                });
            // Sort ascending, then its undo.
            runAlternating(
                round,
                [&] {
                    core.selectAll();
                    sort.ours.push_back(timed([&] { core.sortAscending(); }));
                    sortUndo.ours.push_back(timed([&] { core.undo(); }));
                    sortUndo.peer.push_back(sort.ours.back());
                },
                [&] {
                    QStringList copy = peerLines;
                    // QString compares by character code, so numbers sort as text: "10;" comes
                    // before "1;" because '0' is less than ';'.
                    sort.peer.push_back(timed([&] { std::sort(copy.begin(), copy.end()); }));
                });
            // Tabify, then its undo.
            runAlternating(
                round,
                [&] {
                    core.deselect();
                    // The last line is passed as an inclusive index, count - 1.
                    tabify.ours.push_back(timed([&] { core.tabify(0, count - 1); }));
                    tabifyUndo.ours.push_back(timed([&] { core.undo(); }));
                    tabifyUndo.peer.push_back(tabify.ours.back());
                },
                [&] {
                    QStringList copy = peerLines;
                    tabify.peer.push_back(timed([&] {
                        for (QString &line : copy)
                            line = tabified(line, tabSize);
                    }));
                });
        }
        // The comparison runs once per size, after all rounds and outside the timings. A mismatch
        // prints a message, but the figures still follow and the exit code stays 0.
        if (edit.text() != start.join(QLatin1Char('\n')))
            std::printf("the undos did not restore the document\n");
        print(find, count, "QStringList");
        print(replace, count, "QStringList");
        print(sort, count, "QStringList");
        print(tabify, count, "QStringList");
        print(replaceUndo, count, "its command");
        print(sortUndo, count, "its command");
        print(tabifyUndo, count, "its command");
    }
    return 0;
}
