// The code editor widget against QPlainTextEdit with a QSyntaxHighlighter,
// both 1000 x 800 offscreen in DejaVu Sans Mono 10 pt, on generated C files
// of 10k, 100k and 1M lines coloured by the same C-like parser (both sides
// coloured in full before timing). Cases: one screen painted at the top, the
// middle and the end; 100 page-downs, each painted; 1,000 random jumps, each
// painted; 20 characters typed mid-screen, each through its repaint. Then
// loading a 1M-line file, colouring all of it and painting its end, both
// sides doing the same work: ours sweeps every line's parser state and
// colours every line (as the peer's highlighter does on loading), the peer
// loads and highlights every block. Ours as the editor runs it (line states
// swept, only the shown lines coloured) is printed beside, without a ratio:
// it does less. CPU seconds, min and median over interleaved rounds (the side
// that goes first alternates).
//
//   bench_codeedit [rounds] [largest size]
#include "bench/generatedsource.h"
#include "bench/peerfigures.h"
#include "editor/codeedit.h"
#include "tests/editor/testparsers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <functional>
#include <memory>

namespace {

QString fileText(int lines)
{
    QString text;
    text.reserve(qsizetype(lines) * 36);
    for (int i = 0; i < lines; ++i) {
        if (i > 0)
            text += QLatin1Char('\n');
        text += generatedCLine(i);
    }
    return text;
}

QFont benchFont()
{
    return QFont(QStringLiteral("DejaVu Sans Mono"), 10);
}

// The peer's highlighter: the same parser, its runs turned into formats.
class ParserHighlighter : public QSyntaxHighlighter
{
public:
    explicit ParserHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
    {
        m_comment.setForeground(QColor(QStringLiteral("#c00000")));
    }

protected:
    void highlightBlock(const QString &text) override
    {
        m_parser.state = std::max(previousBlockState(), 0);
        m_out.clear();
        int delta = 0;
        m_parser.colourLine(text, m_out, delta);
        int column = 0;
        int style = 0;
        int runStart = 0;
        for (qsizetype i = 0; i < m_out.size(); ++i) {
            if (m_out.at(i).unicode() == CodeEditParser::switchChar && i + 1 < m_out.size()) {
                if (style == 1 && column > runStart)
                    setFormat(runStart, column - runStart, m_comment);
                style = m_out.at(i + 1).unicode();
                runStart = column;
                ++i;
                continue;
            }
            ++column;
        }
        if (style == 1 && column > runStart)
            setFormat(runStart, column - runStart, m_comment);
        setCurrentBlockState(m_parser.state);
    }

private:
    CLikeTestParser m_parser;
    QString m_out;
    QTextCharFormat m_comment;
};

// One side: a widget and the operations each case runs on it.
struct Side
{
    QWidget *widget = nullptr;
    std::function<void(int)> showLine;
    std::function<void(int)> jump;
    std::function<int()> visibleLines;
    // Repaints the text view at once (not the scroll bars).
    std::function<void()> paint;
};

void key(QWidget *w, int k, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

struct Ours
{
    std::unique_ptr<CodeEdit> edit;
    CLikeTestParser parser;
    Side side;

    explicit Ours(const QString &text, bool colour = true)
    {
        CodeEdit::environmentOptions().editorFont = benchFont().toString();
        CodeEdit::environmentOptions().editorFontPitch = QStringLiteral("Auto");
        CodeEdit::environmentOptions().showMargin = true;
        CodeEdit::environmentOptions().lineNumbering = 2;
        edit = std::make_unique<CodeEdit>();
        edit->resize(1000, 800);
        edit->settingChanged();
        edit->setText(text);
        edit->buffer().setParser(&parser);
        if (colour)
            edit->buffer().sweep();
        edit->show();
        QApplication::processEvents();
        side.widget = edit.get();
        side.showLine = [this](int line) { edit->setTopLine(line); };
        side.jump = [this](int line) {
            CodeEditCore &core = edit->core();
            core.beginTransaction(CodeEditCore::CentreCaret | CodeEditCore::Deselect,
                                  CodeEditCore::KindMacro);
            core.setCaret({line, 0});
            core.endTransaction();
        };
        side.visibleLines = [this] { return edit->visibleLines(); };
        side.paint = [this] { edit->repaint(edit->viewRect()); };
    }
};

struct Peer
{
    std::unique_ptr<QPlainTextEdit> edit;
    ParserHighlighter *highlighter = nullptr;
    Side side;

    explicit Peer(const QString &text)
    {
        edit = std::make_unique<QPlainTextEdit>();
        edit->setFont(benchFont());
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->resize(1000, 800);
        edit->setPlainText(text);
        highlighter = new ParserHighlighter(edit->document());
        highlighter->rehighlight();
        edit->show();
        QApplication::processEvents();
        side.widget = edit.get();
        side.showLine = [this](int line) { edit->verticalScrollBar()->setValue(line); };
        side.jump = [this](int line) {
            QTextCursor cursor(edit->document()->findBlockByNumber(line));
            edit->setTextCursor(cursor);
            edit->centerCursor();
        };
        side.visibleLines = [this] {
            return edit->viewport()->height() / QFontMetrics(edit->font()).lineSpacing();
        };
        side.paint = [this] { edit->viewport()->repaint(); };
    }
};

double timed(const std::function<void()> &f)
{
    const double start = processCpuSeconds();
    f();
    return processCpuSeconds() - start;
}

using Case = std::function<void(Side &, int lines, QRandomGenerator &)>;

void paintAt(Side &s, int line)
{
    s.showLine(line);
    s.paint();
}

const std::vector<std::pair<const char *, Case>> &cases()
{
    static const std::vector<std::pair<const char *, Case>> list = {
        {"screen at top", [](Side &s, int, QRandomGenerator &) { paintAt(s, 0); }},
        {"screen at middle", [](Side &s, int lines, QRandomGenerator &) { paintAt(s, lines / 2); }},
        {"screen at end", [](Side &s, int lines, QRandomGenerator &) {
             paintAt(s, lines - s.visibleLines());
         }},
        {"100 page-downs", [](Side &s, int, QRandomGenerator &) {
             for (int i = 0; i < 100; ++i) {
                 key(s.widget, Qt::Key_PageDown);
                 s.paint();
             }
         }},
        {"1000 random jumps", [](Side &s, int lines, QRandomGenerator &random) {
             for (int i = 0; i < 1000; ++i) {
                 s.jump(int(random.bounded(quint32(lines))));
                 s.paint();
             }
         }},
        {"20 typed characters", [](Side &s, int, QRandomGenerator &) {
             for (int i = 0; i < 20; ++i) {
                 key(s.widget, Qt::Key_X, QStringLiteral("x"));
                 s.paint();
             }
         }},
    };
    return list;
}

// Puts a side where a case starts: the page-downs from the top, the typing
// mid-screen on a line of code.
void prepare(Side &s, const char *name, int lines)
{
    const QByteArray n(name);
    if (n.startsWith("100 page"))
        s.jump(0);
    if (n.startsWith("20 typed"))
        s.jump(lines / 2 + 10);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    // A second argument limits the sizes (for a quick look under a profiler).
    const int largest = argc > 2 ? atoi(argv[2]) : 1000000;
    std::printf("CPU seconds, min / median of %d interleaved rounds\n", rounds);
    std::printf("%-22s %9s %12s %12s %12s %12s %7s\n", "case", "lines", "ours min", "ours med",
                "peer min", "peer med", "ratio");
    std::map<int, double> perLine;
    for (int lines : {10000, 100000, 1000000}) {
        if (lines > largest)
            break;
        const QString text = fileText(lines);
        Ours ours(text);
        Peer peer(text);
        for (const auto &benchCase : cases()) {
            const auto &name = benchCase.first;
            const auto &run = benchCase.second;
            std::vector<double> a;
            std::vector<double> b;
            for (int round = 0; round < rounds; ++round) {
                QRandomGenerator ra(quint32(round + 1));
                QRandomGenerator rb(quint32(round + 1));
                prepare(ours.side, name, lines);
                prepare(peer.side, name, lines);
                auto runOurs = [&] { a.push_back(timed([&] { run(ours.side, lines, ra); })); };
                auto runPeer = [&] { b.push_back(timed([&] { run(peer.side, lines, rb); })); };
                runAlternating(round, runOurs, runPeer);
            }
            const PeerFigures fa = peerFigures(a);
            const PeerFigures fb = peerFigures(b);
            std::printf("%-22s %9d %12.6f %12.6f %12.6f %12.6f %7.2f\n", name, lines, fa.min,
                        fa.median, fb.min, fb.median, peerRatio(fa.median, fb.median));
            if (QByteArray(name) == "screen at middle")
                perLine[lines] = fa.median / std::max(ours.edit->visibleLines(), 1);
        }
    }
    std::printf("paint per visible line: 10k %.2f us, 1M %.2f us, ratio %.2f\n",
                perLine[10000] * 1e6, perLine[1000000] * 1e6,
                peerRatio(perLine[1000000], perLine[10000]));

    if (largest < 1000000)
        return 0;
    // Load, colour everything, paint the end, on both sides.
    const QString big = fileText(1000000);
    std::vector<double> a;
    std::vector<double> b;
    std::vector<double> lazy;
    for (int round = 0; round < rounds; ++round) {
        runAlternating(
            round,
            [&] {
                a.push_back(timed([&] {
                    Ours ours(big, true);
                    CodeEditBuffer &buffer = ours.edit->buffer();
                    const int tabSize = ours.edit->tabSize();
                    for (int line = 0, count = buffer.lineCount(); line < count; ++line)
                        buffer.colouredLine(line, tabSize, false);
                    ours.edit->documentEnd();
                    ours.side.paint();
                }));
            },
            [&] {
                b.push_back(timed([&] {
                    Peer peer(big);
                    peer.edit->moveCursor(QTextCursor::End);
                    peer.side.paint();
                }));
            });
        lazy.push_back(timed([&] {
            Ours ours(big, false);
            ours.edit->documentEnd();
            ours.side.paint();
        }));
    }
    const PeerFigures fa = peerFigures(a);
    const PeerFigures fb = peerFigures(b);
    const PeerFigures fl = peerFigures(lazy);
    std::printf("%-22s %9d %12.6f %12.6f %12.6f %12.6f %7.2f\n", "load, colour all, end",
                1000000, fa.min, fa.median, fb.min, fb.median, peerRatio(fa.median, fb.median));
    std::printf("%-22s %9d %12.6f %12.6f  (as the editor runs: states swept, shown lines coloured)\n",
                "load, paint end", 1000000, fl.min, fl.median);
    return 0;
}
