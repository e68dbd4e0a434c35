// The code editor's load and save of files of 10k, 100k and 1M lines, in
// UTF-8 and in ISO-8859-1, against a peer that reads the bytes, decodes them
// and splits at line feeds (load), or joins, encodes and writes once (save).
// Also the status text's cost per update after Select All at each size.
// Rounds alternate which side goes first; each side's minimum and median
// and the ratio are printed. Argument: the number of rounds (5 when none).
#include "editor/codeedit.h"
#include "foundation/fileoperations.h"

#include "peerfigures.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>

#include <cstdio>
#include <vector>

namespace {

QStringList sampleLines(int count)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("    value%1 = compute(value%2, %3); // r\u00e9sum\u00e9")
                     .arg(i).arg(i / 3).arg(i % 97);
    return lines;
}

void writeSample(const QString &path, const QStringList &lines, QTextCodec *codec)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(codec->fromUnicode(lines.join(QLatin1Char('\n'))));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    // The save's backup rotation is a rename; the peer has none to do.
    setBackupCount(0);
    QTemporaryDir dir;
    CodeEditOptions options;
    options.defaultLineEnding = 1;
    CodeEdit::environmentOptions() = options;
    const int sizes[] = {10000, 100000, 1000000};
    const char *encodings[] = {"UTF-8", "ISO-8859-1"};
    std::printf("%-10s %-11s %-5s %12s %12s %12s %12s %8s\n", "lines", "encoding", "op",
                "ours min", "ours med", "peer min", "peer med", "ratio");
    std::vector<double> statusPerUpdate;
    for (const int size : sizes) {
        const QStringList lines = sampleLines(size);
        for (const char *encoding : encodings) {
            QTextCodec *codec = QTextCodec::codecForName(encoding);
            const QString ours = dir.filePath(QStringLiteral("ours.txt"));
            const QString peer = dir.filePath(QStringLiteral("peer.txt"));
            writeSample(ours, lines, codec);
            writeSample(peer, lines, codec);
            std::vector<double> ourLoads, peerLoads, ourSaves, peerSaves;
            for (int round = 0; round < rounds; ++round) {
                CodeEdit edit;
                edit.settingChanged();
                QStringList peerLines;
                const auto loadOurs = [&] {
                    const double before = processCpuSeconds();
                    edit.load(Path(ours), QString::fromLatin1(encoding));
                    ourLoads.push_back(processCpuSeconds() - before);
                };
                const auto loadPeer = [&] {
                    const double before = processCpuSeconds();
                    QFile f(peer);
                    f.open(QIODevice::ReadOnly);
                    peerLines = codec->toUnicode(f.readAll()).split(QLatin1Char('\n'));
                    peerLoads.push_back(processCpuSeconds() - before);
                };
                runAlternating(round, loadOurs, loadPeer);
                const auto saveOurs = [&] {
                    const double before = processCpuSeconds();
                    edit.save();
                    ourSaves.push_back(processCpuSeconds() - before);
                };
                const auto savePeer = [&] {
                    const double before = processCpuSeconds();
                    QFile f(peer);
                    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
                    f.write(codec->fromUnicode(peerLines.join(QLatin1Char('\n'))));
                    f.close();
                    peerSaves.push_back(processCpuSeconds() - before);
                };
                runAlternating(round, saveOurs, savePeer);
            }
            const auto print = [&](const char *op, const std::vector<double> &a,
                                   const std::vector<double> &b) {
                const PeerFigures x = peerFigures(a);
                const PeerFigures y = peerFigures(b);
                std::printf("%-10d %-11s %-5s %11.4fs %11.4fs %11.4fs %11.4fs %8.2f\n", size,
                            encoding, op, x.min, x.median, y.min, y.median,
                            peerRatio(x.median, y.median));
            };
            print("load", ourLoads, peerLoads);
            print("save", ourSaves, peerSaves);
        }
        // The status bar asks for the text at every update; after Select
        // All the selection's count is made once, then kept.
        CodeEdit edit;
        edit.settingChanged();
        edit.setText(lines);
        edit.selectAll();
        edit.statusText();
        std::vector<double> perUpdate;
        for (int round = 0; round < rounds; ++round) {
            constexpr int updates = 1000;
            const double before = processCpuSeconds();
            for (int i = 0; i < updates; ++i)
                edit.statusText();
            perUpdate.push_back((processCpuSeconds() - before) / updates);
        }
        const PeerFigures s = peerFigures(perUpdate);
        std::printf("%-10d status text per update after Select All: min %.3f us, median %.3f us\n",
                    size, s.min * 1e6, s.median * 1e6);
        statusPerUpdate.push_back(s.median);
    }
    std::printf("status text 1M / 10k: %.2f\n", peerRatio(statusPerUpdate.back(), statusPerUpdate.front()));
    return 0;
}
