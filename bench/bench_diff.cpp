// The diff engine next to GNU diff on the same files, interleaved: each round
// runs the engine once and GNU diff once on every case, and each side's
// minimum and median over the rounds are printed with the ratio. The engine
// is timed as the file comparison window runs it, in this process (CPU
// time): both files read and split into lines, then compared into hunks.
// GNU diff runs as a child process on the same files (its CPU time from
// getrusage, output to /dev/null), spawned so that launching it leaves this
// process's memory as it was, and no process-launching library is in its
// figure. GNU diff's start-up alone is shown on two one-line files. The
// engine's share alone (from ready lists) is printed beside.
//
// The ordinary case (distinct lines, 5% changed), the repeated-line case
// (half the lines blank or a lone brace, 5% changed) and the few-distinct-
// lines case (every line one of eight, 5% changed) run at three sizes; the
// kept-line counts of both tools are printed as well. The character case is
// two 100,000-character texts written one character a line, as GNU diff
// (which has no character mode) must read them: both sides read, split and
// compare those files. The engine's own character comparison of the two
// texts in memory, as the diff display runs it within a changed line, is its
// "engine alone" figure.
//
// Real text beside these: 10k, 40k and 160k lines of the system's C headers
// with 2% of the lines edited, and five distinct lines repeated in turn.
//
// Those rounds run in one process that already compared the files once, so
// its memory is warm. A user's first comparison is not: the second table
// times the first comparison of a fresh process (this program started again
// with --first, every level of the library loaded as a host loads it; its
// CPU seconds and page faults from just before the first file is read to
// the hunks) against GNU diff's whole run, for the three cases at three
// sizes.
//
//   bench_diff [rounds] [first]   (first: the fresh-process table alone)
//   bench_diff --first <left file> <right file>
#include "editortools/diffdocument.h"
#include "editortools/diffengine.h"
#include "peerfigures.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

extern char **environ;

namespace {

QString randomLine(QRandomGenerator &rng)
{
    return QStringLiteral("    value_%1 = compute(%2, %3);")
        .arg(rng.bounded(1000000)).arg(rng.bounded(1000)).arg(rng.bounded(1000));
}

struct Case
{
    QString name;
    QStringList left, right;
    bool characters = false; // the engine compares one line character by character
    bool first = true; // in the fresh-process table too
};

Case changedFile(int lines, double changedShare, bool halfTrivial)
{
    QRandomGenerator rng(42);
    static const QStringList trivial = {QString(), QStringLiteral("{"), QStringLiteral("}")};
    Case c;
    c.name = QStringLiteral("%1k lines, %2%3% changed")
                 .arg(lines / 1000)
                 .arg(halfTrivial ? QStringLiteral("half blank or braces, ") : QString())
                 .arg(changedShare * 100);
    for (int i = 0; i < lines; ++i)
        c.left << (halfTrivial && i % 2 ? trivial.at(rng.bounded(3)) : randomLine(rng));
    c.right = c.left;
    const int changes = int(lines * changedShare);
    for (int k = 0; k < changes; ++k)
        c.right[int(rng.bounded(c.right.size()))] = randomLine(rng);
    return c;
}

// Every line one of eight short lines, as in generated tables or data
// files; 5% of the lines replaced by another of the eight.
Case fewDistinctLines(int lines)
{
    QRandomGenerator rng(7);
    static const QStringList pool = {QString(), QStringLiteral("{"), QStringLiteral("}"),
                                     QStringLiteral("    return 0;"), QStringLiteral("    break;"),
                                     QStringLiteral("    i++;"), QStringLiteral("else"), QStringLiteral("#endif")};
    Case c;
    c.name = QStringLiteral("%1k lines, 8 distinct, 5% changed").arg(lines / 1000);
    for (int i = 0; i < lines; ++i)
        c.left << pool.at(rng.bounded(pool.size()));
    c.right = c.left;
    for (int k = 0; k < lines / 20; ++k) {
        const int at = int(rng.bounded(c.right.size()));
        c.right[at] = pool.at((pool.indexOf(c.right[at]) + 1 + rng.bounded(pool.size() - 1)) % pool.size());
    }
    return c;
}

// Real source as a user compares it: the system's C headers, read in path
// order until the size is reached, and a copy with 2% of the lines edited
// (a third changed, a third removed, a third new lines taken from elsewhere
// in the headers).
QStringList systemHeaderLines(int lines)
{
    static QStringList all;
    if (all.isEmpty()) {
        QStringList paths;
        QDirIterator it(QStringLiteral("/usr/include"), {QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
        paths.sort();
        for (const QString &path : std::as_const(paths)) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            all += QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
            if (all.size() >= 400000)
                break;
        }
    }
    return all.mid(0, std::min<qsizetype>(lines, all.size()));
}

Case realSource(int lines)
{
    QRandomGenerator rng(11);
    Case c;
    c.name = QStringLiteral("%1k lines of C headers, 2% edited").arg(lines / 1000);
    c.left = systemHeaderLines(lines);
    const QStringList elsewhere = systemHeaderLines(400000);
    c.right = c.left;
    const int edits = int(c.left.size() / 50);
    for (int k = 0; k < edits; ++k) {
        const int at = int(rng.bounded(c.right.size()));
        switch (k % 3) {
        case 0:
            c.right[at] += QStringLiteral(" /* edited */");
            break;
        case 1:
            c.right.removeAt(at);
            break;
        default:
            c.right.insert(at, elsewhere.at(int(rng.bounded(elsewhere.size()))));
            break;
        }
    }
    return c;
}

// Five distinct lines repeated in turn, 2% of them replaced by another of
// the five: the worst shape for an engine that anchors on unique lines.
Case fiveDistinctLines(int lines)
{
    QRandomGenerator rng(5);
    static const QStringList pool = {QStringLiteral("    *p++ = 0;"), QStringLiteral("    *p++ = 1;"),
                                     QStringLiteral("    n--;"), QString(), QStringLiteral("}")};
    Case c;
    c.name = QStringLiteral("%1k lines, 5 distinct repeated").arg(lines / 1000);
    for (int i = 0; i < lines; ++i)
        c.left << pool.at(i % pool.size());
    c.right = c.left;
    for (int k = 0; k < lines / 50; ++k) {
        const int at = int(rng.bounded(c.right.size()));
        c.right[at] = pool.at((pool.indexOf(c.right[at]) + 1 + rng.bounded(pool.size() - 1)) % pool.size());
    }
    return c;
}

Case longLine()
{
    QRandomGenerator rng(9);
    QString a;
    for (int i = 0; i < 100000; ++i)
        a.append(QChar(u'a' + rng.bounded(26)));
    QString b = a;
    for (int i = 0; i < 1000; ++i)
        b[int(rng.bounded(b.size()))] = QChar(u'a' + rng.bounded(26));
    Case c;
    c.name = QStringLiteral("characters: 100k, 1% changed");
    c.characters = true;
    c.first = false;
    // GNU diff has no character mode: both sides compare the texts one
    // character a line.
    c.left = a.split(QString(), Qt::SkipEmptyParts);
    c.right = b.split(QString(), Qt::SkipEmptyParts);
    return c;
}

void writeLines(const QString &path, const QStringList &lines)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}

// GNU diff's CPU time on two files, and the lines it keeps (with --minimal
// when asked, to count the longest common subsequence).
double runGnuDiff(const QString &a, const QString &b, bool minimal, int *kept = nullptr)
{
    int pipeFds[2];
    if (kept && pipe(pipeFds) != 0)
        return -1;
    const QByteArray pa = a.toLocal8Bit(), pb = b.toLocal8Bit();
    // Spawned, not forked: a fork makes every page of this process
    // copy-on-write, and the engine's next run would pay a page fault for
    // each page it writes, a cost of launching the peer that a comparison in
    // the window pays only after the program forked. BENCH_DIFF_FORK=1
    // forks, to show that case.
    pid_t pid = -1;
    if (qEnvironmentVariableIntValue("BENCH_DIFF_FORK") == 1) {
        pid = fork();
        if (pid == 0) {
            const int out = kept ? pipeFds[1] : open("/dev/null", O_WRONLY);
            dup2(out, 1);
            if (minimal)
                execlp("diff", "diff", "--minimal", pa.constData(), pb.constData(), static_cast<char *>(nullptr));
            else
                execlp("diff", "diff", pa.constData(), pb.constData(), static_cast<char *>(nullptr));
            _exit(127);
        }
    } else {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (kept) {
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
            posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
            posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        }
        char *const arguments[] = {const_cast<char *>("diff"), const_cast<char *>("--minimal"),
                                   const_cast<char *>(pa.constData()), const_cast<char *>(pb.constData()), nullptr};
        char *const plainArguments[] = {arguments[0], arguments[2], arguments[3], nullptr};
        if (posix_spawnp(&pid, "diff", &actions, nullptr, minimal ? arguments : plainArguments, environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    int removed = 0;
    if (kept) {
        close(pipeFds[1]);
        // Count the lines that start with "< " as they stream past.
        char buffer[65536];
        bool lineStart = true, sawLess = false;
        ssize_t n;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
            for (ssize_t k = 0; k < n; ++k) {
                const char c = buffer[k];
                if (sawLess) {
                    removed += c == ' ';
                    sawLess = false;
                }
                if (lineStart && c == '<')
                    sawLess = true;
                lineStart = c == '\n';
            }
        }
        close(pipeFds[0]);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return -1;
    if (kept)
        *kept = -removed;
    return cpuSecondsOf(usage);
}

int keptLines(int leftCount, const QList<DiffHunk> &hunks)
{
    int kept = leftCount;
    for (const DiffHunk &h : hunks) {
        if (h.kind != DiffHunk::HunkInsert)
            kept -= h.last0 - h.first0 + 1;
    }
    return kept;
}

// The child of the fresh-process rounds: one comparison, as the window's
// first, printed as "CPU seconds, page faults, kept lines".
int firstComparison(const char *leftPath, const char *rightPath)
{
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    QStringList left, right;
    if (!DiffDocument::readLines(QString::fromLocal8Bit(leftPath), &left)
        || !DiffDocument::readLines(QString::fromLocal8Bit(rightPath), &right))
        return 2;
    DiffEngine engine;
    const QList<DiffHunk> hunks = engine.diffLines(left, right);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    std::printf("%.6f %ld %d\n", cpuSecondsOf(after) - cpuSecondsOf(before),
                after.ru_minflt - before.ru_minflt, keptLines(int(left.size()), hunks));
    return 0;
}

struct FreshRun
{
    double cpu = -1;
    long faults = 0;
    int kept = 0;
};

// This program in a fresh process comparing the files once, or GNU diff
// (its whole run, output to /dev/null).
FreshRun runFresh(const QString &a, const QString &b, bool gnu)
{
    const QByteArray pa = a.toLocal8Bit(), pb = b.toLocal8Bit();
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (gnu) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    }
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    char self[] = "/proc/self/exe";
    char *const gnuArguments[] = {const_cast<char *>("diff"), const_cast<char *>(pa.constData()),
                                  const_cast<char *>(pb.constData()), nullptr};
    char *const ourArguments[] = {const_cast<char *>("bench_diff"), const_cast<char *>("--first"),
                                  const_cast<char *>(pa.constData()),
                                  const_cast<char *>(pb.constData()), nullptr};
    pid_t pid = -1;
    const int spawned = gnu ? posix_spawnp(&pid, "diff", &actions, nullptr, gnuArguments, environ)
                            : posix_spawn(&pid, self, &actions, nullptr, ourArguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    QByteArray output;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)
        || WEXITSTATUS(status) > 1)
        return {};
    FreshRun run;
    if (gnu) {
        run.cpu = cpuSecondsOf(usage);
        run.faults = usage.ru_minflt;
    } else if (std::sscanf(output.constData(), "%lf %ld %d", &run.cpu, &run.faults, &run.kept)
               != 3) {
        return {};
    }
    return run;
}

void benchFirstComparison(int rounds, const std::vector<Case> &cases,
                          const std::vector<std::pair<QString, QString>> &files)
{
    std::printf("\nthe first comparison of a fresh process against GNU diff's whole run, "
                "CPU seconds and page faults, min / median of %d interleaved rounds\n",
                rounds);
    std::printf("%-44s %21s %21s %15s %17s %11s\n", "case", "ours, first", "GNU diff", "ratio",
                "faults: ours / GNU", "us a line");
    for (size_t k = 0; k < cases.size(); ++k) {
        if (!cases[k].first)
            continue;
        std::vector<double> ours, gnu, ourFaults, gnuFaults;
        // One run of each first, so that both files are in the page cache.
        runFresh(files[k].first, files[k].second, false);
        runFresh(files[k].first, files[k].second, true);
        for (int round = 0; round < rounds; ++round) {
            runAlternating(
                round,
                [&] {
                    const FreshRun run = runFresh(files[k].first, files[k].second, false);
                    ours.push_back(run.cpu);
                    ourFaults.push_back(double(run.faults));
                },
                [&] {
                    const FreshRun run = runFresh(files[k].first, files[k].second, true);
                    gnu.push_back(run.cpu);
                    gnuFaults.push_back(double(run.faults));
                });
        }
        const PeerFigures o = peerFigures(ours), g = peerFigures(gnu);
        const double lines = double(cases[k].left.size() + cases[k].right.size());
        std::printf("%-44s %9.4f / %9.4f %9.4f / %9.4f %6.2f / %6.2f %8.0f / %-8.0f %11.3f\n",
                    qPrintable(cases[k].name), o.min, o.median, g.min, g.median,
                    peerRatio(o.min, g.min), peerRatio(o.median, g.median),
                    peerFigures(ourFaults).median, peerFigures(gnuFaults).median,
                    o.median / lines * 1e6);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--first") == 0)
        return firstComparison(argv[2], argv[3]);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    std::vector<Case> cases = {changedFile(10000, 0.01, false), changedFile(10000, 0.20, false),
                               changedFile(10000, 0.05, false), changedFile(40000, 0.05, false),
                               changedFile(160000, 0.05, false),
                               changedFile(10000, 0.05, true),  changedFile(40000, 0.05, true),
                               changedFile(160000, 0.05, true), fewDistinctLines(10000),
                               fewDistinctLines(40000),         fewDistinctLines(160000),
                               realSource(10000),               realSource(40000),
                               realSource(160000),              fiveDistinctLines(10000),
                               fiveDistinctLines(40000),        fiveDistinctLines(160000),
                               longLine()};
    cases[0].first = cases[1].first = false;
    QTemporaryDir dir;
    std::vector<std::pair<QString, QString>> files;
    for (size_t k = 0; k < cases.size(); ++k) {
        const QString a = dir.filePath(QStringLiteral("a%1").arg(k)), b = dir.filePath(QStringLiteral("b%1").arg(k));
        writeLines(a, cases[k].left);
        writeLines(b, cases[k].right);
        files.emplace_back(a, b);
    }
    const QString oneA = dir.filePath(QStringLiteral("one_a")), oneB = dir.filePath(QStringLiteral("one_b"));
    writeLines(oneA, {QStringLiteral("a")});
    writeLines(oneB, {QStringLiteral("b")});

    std::vector<std::vector<double>> ours(cases.size()), gnu(cases.size()), engineOnly(cases.size()),
        readOnly(cases.size());
    std::vector<double> startUp;
    std::vector<int> oursKept(cases.size());
    QString joinedLeft, joinedRight; // the character case's texts
    for (const QString &s : cases.back().left)
        joinedLeft += s;
    for (const QString &s : cases.back().right)
        joinedRight += s;
    if (argc > 2 && std::strcmp(argv[2], "first") == 0) {
        benchFirstComparison(rounds, cases, files);
        return 0;
    }
    for (int round = 0; round < rounds; ++round) {
        startUp.push_back(runGnuDiff(oneA, oneB, false));
        for (size_t k = 0; k < cases.size(); ++k) {
            const Case &c = cases[k];
            const auto timeOurs = [&] {
                double before = processCpuSeconds();
                {
                    QStringList left, right;
                    DiffDocument::readLines(files[k].first, &left);
                    DiffDocument::readLines(files[k].second, &right);
                    readOnly[k].push_back(processCpuSeconds() - before);
                    DiffEngine engine;
                    const QList<DiffHunk> hunks = engine.diffLines(left, right);
                    ours[k].push_back(processCpuSeconds() - before);
                    oursKept[k] = keptLines(int(left.size()), hunks);
                }
                before = processCpuSeconds();
                DiffEngine engine;
                if (c.characters)
                    engine.diffCharacters(joinedLeft, joinedRight);
                else
                    engine.diffLines(c.left, c.right);
                engineOnly[k].push_back(processCpuSeconds() - before);
            };
            // Alternate which side goes first.
            if (round % 2)
                timeOurs();
            gnu[k].push_back(runGnuDiff(files[k].first, files[k].second, false));
            if (round % 2 == 0)
                timeOurs();
        }
    }
    std::printf("CPU seconds, min / median of %d interleaved rounds\n", rounds);
    std::printf("GNU diff start-up (two one-line files): %.4f / %.4f\n", peerFigures(startUp).min,
                peerFigures(startUp).median);
    std::printf("%-44s %21s %21s %15s %21s %21s %17s\n", "case", "read, split, diff", "GNU diff", "ratio",
                "of which read, split", "engine alone", "kept: ours / GNU");
    for (size_t k = 0; k < cases.size(); ++k) {
        const PeerFigures o = peerFigures(ours[k]), g = peerFigures(gnu[k]), e = peerFigures(engineOnly[k]),
                          r = peerFigures(readOnly[k]);
        int gnuKept = 0;
        runGnuDiff(files[k].first, files[k].second, true, &gnuKept);
        // The files end in a line feed, which the window reads as a last
        // empty line: one more kept line on its side.
        gnuKept += int(cases[k].left.size()) + 1;
        std::printf("%-44s %9.4f / %9.4f %9.4f / %9.4f %6.2f / %6.2f %9.4f / %9.4f %9.4f / %9.4f %8d / %d\n",
                    qPrintable(cases[k].name), o.min, o.median, g.min, g.median, peerRatio(o.min, g.min),
                    peerRatio(o.median, g.median), r.min, r.median, e.min, e.median, oursKept[k], gnuKept);
    }
    benchFirstComparison(rounds, cases, files);
    return 0;
}
