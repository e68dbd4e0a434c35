// Find in files against GNU grep on generated C-like trees of 1,000, 10,000
// and 50,000 files (about 60 lines each, 100 files a folder, a match in one
// file of 50). Ours runs from FindWindow::findInFiles to its finish with the
// event loop turning and the results in the window's build log; the peer is
// `grep -rn` of the same search as a child process whose output is read
// (grep stops at the first match when it writes to /dev/null). Both run
// under C.UTF-8 with the page cache warm, interleaved, the side that goes
// first alternating. Printed: wall seconds, min / median, and the ratio;
// the longest single step of ours; and the incremental bar's count per
// keystroke at 1M lines against countMatches over a QStringList.
//
// Then the search alone, as a user waits for it without the window:
// the engine driven step by step over trees of 500, 2,000 and 8,000 files of
// 750 lines (15, 61 and 244 MB), against `grep -r -n` (its output to a file),
// CPU seconds of this process and of the child, min / median and ratio, for
// a literal, a case-free literal and an expression.
//
// Then every result kept, as the window keeps them: the literals "char",
// "size_t" and "_t" and the expression `(int|long) [a-z]+_t` over a fixed
// sample of real text, the 2,000 largest of the system's C, C++, kernel and
// Qt headers; and "size_t" on one line in fifteen of generated trees of 500,
// 2,000 and 8,000 files of 750 lines (25,000, 100,000 and 400,000 results).
// Each from FindWindow::findInFiles to its finish with every result a row of
// the window's list, the window hidden and then shown (painted as it
// repaints on the screen), CPU seconds of this process against `grep -r -n`
// (CPU seconds of the child, output to a file), and what each kept result
// costs in time and heap.
//
// And the first search as a user meets it: a fresh process per round
// (this program started again) shows the find window, searches a sample of
// real headers for a literal with every result kept, and stops its clock
// when the finished list is painted; against `grep -r -n` started fresh on
// the same files, output to a file. Three literals give about 10k, 100k
// and 250k results ("size_t", "#" and "("). Printed: wall seconds min / median and ratio, the
// search's minor page faults against grep's whole process's (min / median)
// and the bound of four times grep's plus one a 4 KiB page the results
// hold, what each kept result holds on the heap (the allocator's bytes in
// use after the search less before it, over the results) and the peak
// resident size of each side. With BENCH_FINDINFILES_INSTRUCTIONS=1 each
// side also runs once under callgrind: the search's instructions (from
// FindWindow::findInFiles to the finished paint) against grep's whole
// process, which compare where a loaded machine's times cannot.
//
//   bench_findinfiles [rounds] [largest size] [alone|window|many|manyhidden|manyshown|first]
#include "editor/codeedit.h"
#include "editortools/findinfilesengine.h"
#include "editortools/findwindow.h"
#include "foundation/bulkarena_p.h"
#include "foundation/textsearch.h"
#include "peerfigures.h"
#include "project/buildlog.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_HAVE_CALLGRIND 1
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

constexpr int FilesPerFolder = 100;
constexpr int LinesPerFile = 60;
constexpr int MatchEvery = 50;
const char *const Needle = "zorvanNeedle";

// The generated files' ordinary statement and opening comment.
QByteArray statementLine(int line)
{
    return "\tregister_" + QByteArray::number(line % 7) + " = value * " + QByteArray::number(line)
           + " + offset;\n";
}

QByteArray openingComment(int index)
{
    return "/* generated source " + QByteArray::number(index) + " */\n";
}

// A file of the common-literal trees: a declaration with "size_t" on every
// fifteenth line.
QByteArray manyHitsText(int index, int lines)
{
    QByteArray text = openingComment(index);
    for (int line = 1; line < lines; ++line)
        text += line % 15 == 7
                    ? "\tsize_t length_" + QByteArray::number(line) + " = count * stride;\n"
                    : statementLine(line);
    return text;
}

QByteArray fileText(int index, int lines = LinesPerFile)
{
    QByteArray text;
    text.reserve(lines * 41);
    text += openingComment(index) + "#include <stdint.h>\n\n";
    for (int line = 3; line < lines; ++line) {
        if (line % 12 == 3)
            text += "static int function_" + QByteArray::number(line) + "(int value)\n{\n";
        else if (line % 12 == 11)
            text += "}\n";
        else if (index % MatchEvery == 0 && line == 30)
            text += "\tcounter += zorvanNeedle(value); /* the one match */\n";
        else
            text += statementLine(line);
    }
    return text;
}

// Folders of a hundred files, ten folders to a parent folder.
void generateTree(const QString &root, int files, int lines = LinesPerFile,
                  QByteArray (*text)(int, int) = fileText)
{
    for (int i = 0; i < files; ++i) {
        const int folder = i / FilesPerFolder;
        const QString dir = QStringLiteral("%1/g%2/f%3").arg(root).arg(folder / 10).arg(folder);
        if (i % FilesPerFolder == 0)
            QDir().mkpath(dir);
        QFile file(QStringLiteral("%1/s%2.c").arg(dir).arg(i));
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(text(i, lines));
    }
}

double wallSeconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

struct Search
{
    const char *name;
    int flags;
    QString text;
    QString grepOption;
};

int ourMatches = 0;

double oursSeconds(FindWindow &window, const QString &root, const Search &search)
{
    FindParameters p;
    p.lookIn = FindWindow::FolderAndSubfolders;
    p.findText = search.text;
    p.flags = search.flags;
    p.fileTypes = QStringLiteral("*.*");
    p.folder = root;
    bool done = false;
    QObject::connect(&window, &FindWindow::searchFinished, &window, [&done] { done = true; },
                     Qt::SingleShotConnection);
    return wallSeconds([&] {
        window.findInFiles(p);
        while (!done)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ourMatches = window.resultList()->messageCount();
    });
}

int grepLines = 0;

double grepSeconds(const QString &root, const Search &search)
{
    QProcess grep;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    grep.setProcessEnvironment(environment);
    return wallSeconds([&] {
        grep.start(QStringLiteral("grep"), {search.grepOption, search.text, root});
        grep.waitForFinished(-1);
        grepLines = int(grep.readAllStandardOutput().count('\n'));
    });
}

void printRow(const char *what, const std::vector<double> &ours, const std::vector<double> &peer)
{
    const PeerFigures o = peerFigures(ours);
    const PeerFigures p = peerFigures(peer);
    std::printf("  %-34s %8.4f / %8.4f   %8.4f / %8.4f   %5.2f / %5.2f\n", what, o.min, o.median,
                p.min, p.median, peerRatio(o.min, p.min), peerRatio(o.median, p.median));
}

void benchCounting(int rounds)
{
    QStringList lines;
    lines.reserve(1000000);
    for (int i = 0; i < 1000000; ++i)
        lines << (i % 100 == 0 ? QStringLiteral("\tcall zorvanNeedle(%1);").arg(i)
                               : QStringLiteral("\tregister_%1 = value * %2;").arg(i % 7).arg(i));
    CodeEdit edit;
    edit.setText(lines.join(QLatin1Char('\n')));
    const QRegularExpression pattern = buildFindRegExp(QStringLiteral("zorvanneedle"), false,
                                                       false, false);
    edit.setOccurrencePattern(pattern, false);
    std::vector<double> ours, peer;
    int a = 0, b = 0;
    for (int round = 0; round < rounds; ++round) {
        runAlternating(
            round, [&] { ours.push_back(wallSeconds([&] { a = edit.countFindMatches(); })); },
            [&] {
                peer.push_back(wallSeconds([&] {
                    b = 0;
                    for (const QString &line : std::as_const(lines))
                        b += countMatches(pattern, line, 0, true, false);
                }));
            });
    }
    if (a != b)
        std::printf("  count mismatch: %d vs %d\n", a, b);
    std::printf("incremental bar count, 1M lines (%d matches)\n", a);
    printRow("countFindMatches vs QStringList", ours, peer);
}

// The search alone: the engine read to its end by a sink that counts.
class FindInFilesCountingSink : public FindInFilesEngine::Sink
{
public:
    void fileMatched(const QString &) override {}
    void lineMatched(const FindInFilesEngine::Result &) override { ++lines; }
    void fileFinished(const QString &, int) override {}
    int lines = 0;
};

double engineCpuSeconds(const QString &root, const Search &search, int *lines)
{
    FindParameters p;
    p.findText = search.text;
    p.flags = search.flags;
    const double start = processCpuSeconds();
    FindInFilesEngine engine;
    engine.reset(p, QString(), QString());
    engine.addFolder(root, true);
    FindInFilesCountingSink sink;
    while (engine.step(sink)) {
    }
    *lines = sink.lines;
    return processCpuSeconds() - start;
}

// Starts the program the words name (found on the PATH) with its output
// to the file and its errors to nowhere; its process id, or -1.
pid_t spawnToFile(std::vector<QByteArray> words, const QByteArray &outPath)
{
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : -1;
}

// grep as a child writing to a file (grep stops at its first match when it
// writes to /dev/null); its CPU seconds from wait4.
double grepCpuSeconds(const QString &root, const QStringList &options, const QString &text,
                      int *lines)
{
    const QByteArray out = QFile::encodeName(root + QStringLiteral(".grep-out"));
    std::vector<QByteArray> words{"grep"};
    for (const QString &option : options)
        words.push_back(option.toUtf8());
    words.push_back(text.toUtf8());
    words.push_back(QFile::encodeName(root));
    const pid_t pid = spawnToFile(words, out);
    if (pid < 0)
        std::abort();
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        std::abort();
    QFile result(QString::fromLocal8Bit(out));
    if (result.open(QIODevice::ReadOnly))
        *lines = int(result.readAll().count('\n'));
    result.remove();
    return cpuSecondsOf(usage);
}

void benchSearchAlone(int rounds, int largest)
{
    struct AloneSearch
    {
        const char *name;
        int flags;
        QString text;
        QStringList grepOptions;
    };
    const std::vector<AloneSearch> searches{
        {"literal, match case (grep -r -n)", FindParameters::MatchCase, QString::fromLatin1(Needle),
         {QStringLiteral("-r"), QStringLiteral("-n")}},
        {"case-free literal (grep -r -n -i)", 0, QStringLiteral("zorvanneedle"),
         {QStringLiteral("-r"), QStringLiteral("-n"), QStringLiteral("-i")}},
        {"expression (grep -r -n -E)",
         FindParameters::RegularExpression | FindParameters::MatchCase,
         QStringLiteral("zorvan[A-Z][a-z]+dle"),
         {QStringLiteral("-r"), QStringLiteral("-n"), QStringLiteral("-E")}},
    };
    std::printf("search alone: CPU seconds, min / median of %d interleaved rounds; ratio ours / "
                "grep\n", rounds);
    std::printf("  %-34s %19s   %19s   %13s\n", "", "ours", "grep", "ratio");
    for (int size : {500, 2000, 8000}) {
        if (size > largest)
            continue;
        QTemporaryDir dir;
        generateTree(dir.path(), size, 750);
        std::printf("%d files of 750 lines\n", size);
        for (const AloneSearch &search : searches) {
            const Search asSearch{search.name, search.flags, search.text, QString()};
            int ourLines = 0;
            int peerLines = 0;
            // Warm the page cache and both programs once.
            engineCpuSeconds(dir.path(), asSearch, &ourLines);
            grepCpuSeconds(dir.path(), search.grepOptions, search.text, &peerLines);
            std::vector<double> ours, peer;
            for (int round = 0; round < rounds; ++round)
                runAlternating(
                    round,
                    [&] { ours.push_back(engineCpuSeconds(dir.path(), asSearch, &ourLines)); },
                    [&] {
                        peer.push_back(grepCpuSeconds(dir.path(), search.grepOptions,
                                                      search.text, &peerLines));
                    });
            printRow(search.name, ours, peer);
            const PeerFigures o = peerFigures(ours);
            std::printf("  %-34s %d results (grep %d lines), %.1f ns a line\n", "", ourLines,
                        peerLines, o.median / (double(size) * 750) * 1e9);
        }
    }
}

// The `count` largest files (ties by path) below the given folders of
// /usr/include, copied under their paths into root, so that both sides
// search the same fixed sample. Returns the bytes.
qint64 copyLargestHeaders(const QString &root, const QStringList &folders, int count)
{
    const QString base = QStringLiteral("/usr/include/");
    struct Entry
    {
        qint64 size;
        QString path;
    };
    std::vector<Entry> entries;
    for (const QString &folder : folders) {
        QDirIterator it(base + folder, QDir::Files | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            entries.push_back({it.fileInfo().size(), path.mid(base.size())});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.size != b.size ? a.size > b.size : a.path < b.path;
    });
    if (int(entries.size()) > count)
        entries.resize(size_t(count));
    qint64 bytes = 0;
    for (const Entry &entry : entries) {
        const QString target = root + QLatin1Char('/') + entry.path;
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(base + entry.path, target))
            std::abort();
        bytes += entry.size;
    }
    return bytes;
}

// The system's C headers every Debian machine has (the C library's, the
// kernel's user-space ones, the C++ library's and Qt's core, GUI and widget
// modules, all installed with the toolchain and Qt).
qint64 copyHeaderSample(const QString &root, int count)
{
    QStringList folders{QStringLiteral("linux"), QStringLiteral("asm-generic"),
                        QStringLiteral("c++")};
    const QStringList multiarch = QDir(QStringLiteral("/usr/include/"))
                                          .entryList({QStringLiteral("*-linux-gnu")}, QDir::Dirs | QDir::NoSymLinks);
    for (const QString &arch : multiarch) {
        for (const char *sub : {"bits", "sys", "gnu", "asm", "qt6/QtCore", "qt6/QtGui",
                                "qt6/QtWidgets"})
            folders << arch + QLatin1Char('/') + QLatin1String(sub);
    }
    return copyLargestHeaders(root, folders, count);
}

// The first search's sample: the 2,000 largest headers of the C library,
// the kernel, the C++ library and every installed Qt module (the multiarch
// folder whole), as installed by scripts/install-deps.sh.
qint64 copyFirstSearchSample(const QString &root, int count)
{
    QStringList folders{QStringLiteral("linux"), QStringLiteral("asm-generic"),
                        QStringLiteral("c++")};
    folders += QDir(QStringLiteral("/usr/include/"))
                       .entryList({QStringLiteral("*-linux-gnu")}, QDir::Dirs | QDir::NoSymLinks);
    return copyLargestHeaders(root, folders, count);
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The child of one round: the window shown and painted, then the search
// from FindWindow::findInFiles until the finished list is painted. Prints
// "results seconds heldBytes minorFaults textBytes cpuSeconds" and leaves at once (tearing the
// list down is no part of what the user waits for).
int firstSearchChild(const QString &root, const QString &text)
{
    FindWindow window;
    window.resize(900, 700);
    window.show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const Search search{"first", FindParameters::MatchCase, text, QString()};
    // Blocks the allocator maps on their own count too, and the chunks the
    // log maps itself for its found lines.
    const auto heapInUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.uordblks + info.hblkhd + BulkArena::totalMappedBytes();
    };
    const size_t before = heapInUse();
    const long faults = minorFaults();
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = processCpuSeconds();
    // Under callgrind started with --collect-atstart=no, only the search
    // counts; elsewhere these do nothing.
#ifdef BENCH_HAVE_CALLGRIND
    CALLGRIND_TOGGLE_COLLECT;
#endif
    oursSeconds(window, root, search);
    // What the user sees at the end: the finished list painted.
    QApplication::processEvents();
#ifdef BENCH_HAVE_CALLGRIND
    CALLGRIND_TOGGLE_COLLECT;
#endif
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double cpuSeconds = processCpuSeconds() - cpuStart;
    const long faultsAfter = minorFaults();
    const size_t held = heapInUse() - before;
    // The found lines' own text, as UTF-8: what the list must keep of the
    // files at the least.
    const BuildLog *log = window.resultList();
    qint64 textBytes = 0;
    for (int i = 0; i < log->messageCount(); ++i)
        textBytes += log->messageTitle(i).toUtf8().size();
    std::printf("%d %.6f %zu %ld %lld %.6f\n", log->messageCount(), seconds, held,
                faultsAfter - faults, textBytes, cpuSeconds);
    std::fflush(stdout);
    std::_Exit(0);
}

struct ChildRun
{
    double wall = 0;
    double cpu = 0; // its own and its children's
    long peakKilobytes = 0;
    long minorFaults = 0; // the program's own, from GNU time
    QByteArray output;
};

// Starts a program with its output to a file and waits for it: wall
// seconds from the start to its end and its peak resident size. Both sides
// run under GNU time, which reports the size: a child's own rusage would
// count this process's pages, shared with it until it runs the program.
ChildRun runFresh(const std::vector<QByteArray> &words, const QByteArray &outPath)
{
    const QByteArray sizePath = outPath + ".size";
    std::vector<QByteArray> copy{"/usr/bin/time", "-f", "%M %R", "-o", sizePath};
    copy.insert(copy.end(), words.begin(), words.end());
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = spawnToFile(copy, outPath);
    if (pid < 0)
        std::abort();
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        std::abort();
    ChildRun run;
    run.wall = double(timer.nsecsElapsed()) / 1e9;
    run.cpu = cpuSecondsOf(usage);
    QFile out(QString::fromLocal8Bit(outPath));
    if (out.open(QIODevice::ReadOnly))
        run.output = out.readAll();
    out.remove();
    QFile size(QString::fromLocal8Bit(sizePath));
    if (size.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> figures = size.readAll().trimmed().split('\n').last().split(' ');
        run.peakKilobytes = figures.value(0).toLong();
        run.minorFaults = figures.value(1).toLong();
    }
    size.remove();
    return run;
}

// The instructions callgrind counts in a program's run (totals of its
// profile; with --collect-atstart=no, what the program toggled on); -1 when
// it failed.
double instructionsOf(const std::vector<QByteArray> &words, const QByteArray &outPath)
{
    const QByteArray profile = outPath + ".callgrind";
    std::vector<QByteArray> copy{"/usr/bin/valgrind", "--tool=callgrind", "--collect-atstart=no",
                                 "--callgrind-out-file=" + profile};
    // grep counts whole: it toggles nothing.
    if (words.front() == "grep")
        copy[2] = "--collect-atstart=yes";
    copy.insert(copy.end(), words.begin(), words.end());
    // Output to a file: grep writing to /dev/null stops at its first match.
    const QByteArray output = outPath + ".cg";
    const pid_t pid = spawnToFile(copy, output);
    int status = 0;
    const bool finished = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)
                          && WEXITSTATUS(status) <= 1;
    QFile::remove(QString::fromLocal8Bit(output));
    if (!finished)
        return -1;
    QFile in(QString::fromLocal8Bit(profile));
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    double total = -1;
    while (!in.atEnd()) {
        const QByteArray line = in.readLine();
        if (line.startsWith("summary:") || line.startsWith("totals:"))
            total = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble();
    }
    in.remove();
    return total;
}

// The first search in a fresh process against grep started fresh, three
// literals on the header sample, interleaved rounds after one warm-up of
// each side (the page cache warm for both).
void benchFirstSearch(int rounds, const char *self)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/time")).isExecutable()) {
        std::printf("first search: /usr/bin/time (GNU time) is needed, see "
                    "scripts/install-deps.sh\n");
        return;
    }
    QTemporaryDir dir;
    const qint64 bytes = copyFirstSearchSample(dir.path(), 2000);
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray out = root + ".out";
    std::printf("first search in a fresh process, window shown, every result kept; the 2,000 "
                "largest system headers (%.1f MB)\n", double(bytes) / 1e6);
    std::printf("wall seconds, then CPU seconds (ours the search's, grep the whole process's), "
                "min / median of %d interleaved rounds; ratio ours / grep -r -n\n", rounds);
    std::printf("  %-34s %19s   %19s   %13s\n", "", "ours (search)", "grep (process)", "ratio");
    for (const char *text : {"size_t", "#", "("}) {
        const std::vector<QByteArray> ours{self, "0", "0", "firstchild", root, text};
        const std::vector<QByteArray> grep{"grep", "-r", "-n", text, root};
        std::vector<double> oursTimes, oursProcess, peerTimes, oursCpu, peerCpu;
        std::vector<double> heldPerResult, oursFaults, peerFaults;
        double textPerResult = 0;
        long oursPeak = 0, peerPeak = 0;
        int results = 0, lines = 0;
        auto runOurs = [&] {
            const ChildRun run = runFresh(ours, out);
            double seconds = 0;
            size_t held = 0;
            long searchFaults = 0;
            long long text = 0;
            double cpu = 0;
            if (std::sscanf(run.output.constData(), "%d %lf %zu %ld %lld %lf", &results, &seconds,
                            &held, &searchFaults, &text, &cpu) != 6)
                std::abort();
            oursCpu.push_back(cpu);
            textPerResult = double(text) / std::max(results, 1);
            oursTimes.push_back(seconds);
            oursProcess.push_back(run.wall);
            heldPerResult.push_back(double(held) / std::max(results, 1));
            oursPeak = std::max(oursPeak, run.peakKilobytes);
            oursFaults.push_back(double(searchFaults));
        };
        auto runGrep = [&] {
            const ChildRun run = runFresh(grep, out);
            peerTimes.push_back(run.wall);
            peerCpu.push_back(run.cpu);
            peerPeak = std::max(peerPeak, run.peakKilobytes);
            peerFaults.push_back(double(run.minorFaults));
            lines = int(run.output.count('\n'));
        };
        runOurs();
        runGrep();
        oursTimes.clear();
        oursProcess.clear();
        peerTimes.clear();
        oursCpu.clear();
        peerCpu.clear();
        heldPerResult.clear();
        oursFaults.clear();
        peerFaults.clear();
        for (int round = 0; round < rounds; ++round)
            runAlternating(round, runOurs, runGrep);
        const QByteArray name = "\"" + QByteArray(text) + "\"";
        printRow(name.constData(), oursTimes, peerTimes);
        printRow("  CPU seconds", oursCpu, peerCpu);
        const PeerFigures o = peerFigures(oursTimes);
        const PeerFigures op = peerFigures(oursProcess);
        const PeerFigures h = peerFigures(heldPerResult);
        std::printf("  %-34s %d results (grep %d lines), %.2f us a result\n", "", results, lines,
                    o.min / std::max(results, 1) * 1e6);
        const PeerFigures of = peerFigures(oursFaults);
        const PeerFigures pf = peerFigures(peerFaults);
        // Four times grep's faults, and one for each 4 KiB page the results hold.
        const double faultBound = 4 * pf.median + h.median * results / 4096;
        std::printf("  %-34s page faults %.0f / %.0f in the search, grep %.0f / %.0f in its "
                    "process (bound %.0f: 4x grep's + one a 4 KiB kept)\n",
                    "", of.min, of.median, pf.min, pf.median, faultBound);
        std::printf("  %-34s heap held %.0f bytes a result: its line's text %.0f, the rest %.0f\n",
                    "", h.median, textPerResult, h.median - textPerResult);
        if (qEnvironmentVariableIntValue("BENCH_FINDINFILES_INSTRUCTIONS") == 1) {
            const double mine = instructionsOf(ours, out);
            const double peer = instructionsOf(grep, out);
            std::printf("  %-34s instructions (callgrind): the search %.1f M, grep %.1f M, "
                        "ratio %.2f; %.0f a result\n",
                        "", mine / 1e6, peer / 1e6, peerRatio(mine, peer),
                        mine / std::max(results, 1));
        }
        std::printf("  %-34s whole process %.3f / %.3f s; peak resident %.1f MB against %.1f MB\n",
                    "", op.min, op.median, double(oursPeak) / 1024, double(peerPeak) / 1024);
    }
}

// Every result kept in the window's list: CPU seconds from
// FindWindow::findInFiles to its finish, the window hidden or shown (then
// painted as it repaints on the screen, the last paint of the finished list
// included), against `grep -r -n` (the child's CPU seconds, output to a
// file), and what each kept result costs in time and heap.
void benchKeptResults(int rounds, const QString &root, const Search &search,
                      const QStringList &grepOptions, bool shown)
{
    FindWindow window;
    if (shown) {
        window.resize(900, 700);
        window.show();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    int peerLines = 0;
    size_t heldBytes = 0;
    const auto ours = [&] {
        window.resultList()->clear();
        QApplication::processEvents();
        const size_t before = mallinfo2().uordblks + BulkArena::totalMappedBytes();
        const double start = processCpuSeconds();
        oursSeconds(window, root, search);
        // What the user sees at the end: the finished list painted.
        QApplication::processEvents();
        const double seconds = processCpuSeconds() - start;
        heldBytes = mallinfo2().uordblks + BulkArena::totalMappedBytes() - before;
        return seconds;
    };
    ours();
    grepCpuSeconds(root, grepOptions, search.text, &peerLines);
    std::vector<double> oursTimes, peerTimes;
    for (int round = 0; round < rounds; ++round)
        runAlternating(
            round, [&] { oursTimes.push_back(ours()); },
            [&] { peerTimes.push_back(grepCpuSeconds(root, grepOptions, search.text, &peerLines)); });
    const QByteArray name = QByteArray(search.name) + (shown ? ", shown" : ", hidden");
    printRow(name.constData(), oursTimes, peerTimes);
    const PeerFigures o = peerFigures(oursTimes);
    std::printf("  %-34s %d results (grep %d lines), %.2f us and %.0f bytes a result\n", "",
                ourMatches, peerLines, o.min / std::max(ourMatches, 1) * 1e6,
                double(heldBytes) / std::max(ourMatches, 1));
}

// Common literals and an expression with every result kept in the window,
// on real headers and on generated trees, the window hidden and shown.
void benchManyHits(int rounds, int largest, const QByteArray &only)
{
    std::printf("results kept in the window: CPU seconds, min / median of %d interleaved rounds; "
                "ratio ours / grep -r -n\n", rounds);
    std::printf("  %-34s %19s   %19s   %13s\n", "", "ours", "grep", "ratio");
    const QStringList options{QStringLiteral("-r"), QStringLiteral("-n")};
    const QStringList expressionOptions{QStringLiteral("-r"), QStringLiteral("-n"),
                                        QStringLiteral("-E")};
    const std::vector<bool> modes = only == "hidden" ? std::vector<bool>{false}
                                    : only == "shown" ? std::vector<bool>{true}
                                                      : std::vector<bool>{false, true};
    {
        QTemporaryDir dir;
        const qint64 bytes = copyHeaderSample(dir.path(), 2000);
        std::printf("the 2,000 largest system headers (%.1f MB)\n", double(bytes) / 1e6);
        const std::vector<Search> literals{
            {"char", FindParameters::MatchCase, QStringLiteral("char"), QString()},
            {"size_t", FindParameters::MatchCase, QStringLiteral("size_t"), QString()},
            {"_t", FindParameters::MatchCase, QStringLiteral("_t"), QString()},
        };
        for (bool shown : modes) {
            for (const Search &search : literals)
                benchKeptResults(rounds, dir.path(), search, options, shown);
            benchKeptResults(rounds, dir.path(),
                             {"(int|long) [a-z]+_t (-E)",
                              FindParameters::RegularExpression | FindParameters::MatchCase,
                              QStringLiteral("(int|long) [a-z]+_t"), QString()},
                             expressionOptions, shown);
        }
    }
    const Search search{"size_t, match case", FindParameters::MatchCase,
                        QStringLiteral("size_t"), QString()};
    for (int size : {500, 2000, 8000}) {
        if (size > largest)
            continue;
        QTemporaryDir dir;
        generateTree(dir.path(), size, 750, manyHitsText);
        std::printf("%d generated files of 750 lines\n", size);
        for (bool shown : modes)
            benchKeptResults(rounds, dir.path(), search, options, shown);
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("LC_ALL", "C.UTF-8");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 5 && std::strcmp(argv[3], "firstchild") == 0)
        return firstSearchChild(QFile::decodeName(argv[4]), QString::fromUtf8(argv[5]));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int largest = argc > 2 ? std::max(100, std::atoi(argv[2])) : 50000;
    const QByteArray part = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    if (part == "first") {
        benchFirstSearch(rounds, argv[0]);
        return 0;
    }
    if (part.startsWith("many")) {
        benchManyHits(rounds, largest, part.mid(4));
        return 0;
    }
    if (part != "window")
        benchSearchAlone(rounds, largest);
    if (part == "alone")
        return 0;
    const std::vector<Search> searches {
        {"literal, match case (grep -rnF)", FindParameters::MatchCase, QString::fromLatin1(Needle),
         QStringLiteral("-rnF")},
        {"literal, any case (grep -rniF)", 0, QStringLiteral("zorvanneedle"),
         QStringLiteral("-rniF")},
        {"expression (grep -rnE)", FindParameters::RegularExpression | FindParameters::MatchCase,
         QStringLiteral("zorvan[A-Z][a-z]+dle"), QStringLiteral("-rnE")},
    };
    std::printf("wall seconds, min / median of %d interleaved rounds; ratio ours / grep\n", rounds);
    std::printf("  %-34s %19s   %19s   %13s\n", "", "ours", "grep", "ratio");
    for (int size : {1000, 10000, 50000}) {
        if (size > largest)
            continue;
        QTemporaryDir dir;
        generateTree(dir.path(), size);
        FindWindow window;
        std::printf("%d files\n", size);
        for (const Search &search : searches) {
            // Warm the page cache and both programs once.
            oursSeconds(window, dir.path(), search);
            grepSeconds(dir.path(), search);
            window.resetLongestStep();
            std::vector<double> ours, peer;
            for (int round = 0; round < rounds; ++round)
                runAlternating(
                    round, [&] { ours.push_back(oursSeconds(window, dir.path(), search)); },
                    [&] { peer.push_back(grepSeconds(dir.path(), search)); });
            printRow(search.name, ours, peer);
            std::printf("  %-34s %d results (grep %d lines), longest step %.2f ms\n", "",
                        ourMatches, grepLines, double(window.longestStep()) / 1e6);
        }
    }
    benchCounting(rounds);
    if (part.isEmpty())
        benchManyHits(rounds, largest, QByteArray());
    return 0;
}
