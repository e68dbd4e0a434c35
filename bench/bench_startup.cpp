// Start-up as a user waits for it, whole processes against their baselines,
// interleaved (the side that goes first alternates), QT_QPA_PLATFORM=offscreen:
// - loading the library: the empty dialog program linked with the library
//   (startup_levels) against the same program linked with Qt Widgets alone
//   (startup_emptyguiapp); the library loads as an installed host loads it;
// - the IDE window to its first paint (startup_idewindow) against an empty
//   dialog of the same size to its first paint (startup_firstpaintdialog),
//   at 800x600, 1200x800 and 1920x1200; and against the same dialog with a
//   line of text, which loads the fonts (the font database's set-up is a
//   quarter of the IDE window's start, and the empty dialog never needs it);
// - the example hosts (examples/minimalhost and examples/makehost, with
//   --first-paint) to their window's first paint at the size they open at,
//   1280x800, against the dialog with a line of text at that size.
// Prints the min / median of each side's wall and CPU (user + system)
// seconds and the ratios of the medians. The first-paint rows give a second
// line, "to the paint": both sides run with the paint hook preloaded
// (startup/painthook.cpp), which reports the process's CPU seconds and the
// clock when its window has first painted, so the figures stop there and
// leave out what ending the program costs. `bench_startup [rounds]`
// (default 11).
#include "peerfigures.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>

namespace {

struct StartupRun
{
    double wall = 0;
    double cpu = 0;
    // From the paint hook: the clock and CPU seconds at the first paint.
    double paintWall = 0;
    double paintCpu = 0;
    bool ok = false;
};

double monotonicSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs the command to its end; with toPaint, with the paint hook preloaded,
// reading its report from a pipe (a run without one fails).
StartupRun startupRun(const std::vector<std::string> &command, bool toPaint)
{
    StartupRun run;
    if (!toPaint) {
        rusage usage {};
        const double start = monotonicSeconds();
        run.ok = runChildProcess(command, usage);
        run.wall = monotonicSeconds() - start;
        run.cpu = cpuSecondsOf(usage);
        return run;
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return run;
    std::vector<char *> argv;
    for (const std::string &a : command)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const double start = monotonicSeconds();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = dup(report[1]); // without close-on-exec
        setenv("ZORVAN_FIRST_PAINT_FD", std::to_string(fd).c_str(), 1);
        setenv("LD_PRELOAD", ZORVAN_STARTUP_PAINTHOOK, 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(report[1]);
    std::string text;
    char buffer[128];
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            text.append(buffer, size_t(got));
        else if (errno != EINTR)
            break;
    }
    close(report[0]);
    int status = 0;
    rusage usage {};
    const bool ended = pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)
                       && WEXITSTATUS(status) == 0;
    run.wall = monotonicSeconds() - start;
    run.cpu = cpuSecondsOf(usage);
    double paintCpu = 0, paintClock = 0;
    run.ok = ended && std::sscanf(text.c_str(), "%lf %lf", &paintCpu, &paintClock) == 2;
    run.paintCpu = paintCpu;
    run.paintWall = paintClock - start;
    return run;
}

void printFigures(const char *label, const std::vector<double> (&wall)[2], const std::vector<double> (&cpu)[2],
                  bool ok)
{
    const PeerFigures w[2] = { peerFigures(wall[0]), peerFigures(wall[1]) };
    const PeerFigures c[2] = { peerFigures(cpu[0]), peerFigures(cpu[1]) };
    std::printf("%-26s wall %6.3f / %6.3f against %6.3f / %6.3f  %5.2fx   CPU %6.3f / %6.3f against %6.3f / %6.3f  "
                "%5.2fx%s\n",
                label, w[0].min, w[0].median, w[1].min, w[1].median, peerRatio(w[0].median, w[1].median), c[0].min,
                c[0].median, c[1].min, c[1].median, peerRatio(c[0].median, c[1].median),
                ok ? "" : "  (a run failed)");
    std::fflush(stdout);
}

void startupCompare(const char *label, const std::vector<std::string> &ours, const std::vector<std::string> &peer,
                    int rounds, bool toPaint = false)
{
    std::vector<double> wall[2], cpu[2], paintWall[2], paintCpu[2];
    bool ok = true;
    // One unmeasured run of each, so that both start from the page cache.
    startupRun(ours, toPaint);
    startupRun(peer, toPaint);
    for (int round = 0; round < rounds; ++round) {
        auto side = [&](int which) {
            const StartupRun run = startupRun(which == 0 ? ours : peer, toPaint);
            ok = ok && run.ok;
            wall[which].push_back(run.wall);
            cpu[which].push_back(run.cpu);
            paintWall[which].push_back(run.paintWall);
            paintCpu[which].push_back(run.paintCpu);
        };
        runAlternating(round, [&] { side(0); }, [&] { side(1); });
    }
    printFigures(label, wall, cpu, ok);
    if (toPaint)
        printFigures("  to the paint", paintWall, paintCpu, ok);
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    std::printf("seconds, min / median of %d interleaved rounds (ours against the baseline); ratios of the medians\n",
                rounds);
    const std::string empty = ZORVAN_STARTUP_EMPTYGUIAPP;
    startupCompare("library loaded", { ZORVAN_STARTUP_LEVELS }, { empty }, rounds);
    for (const char *size : { "800x600", "1200x800", "1920x1200" })
        startupCompare((std::string("IDE window ") + size).c_str(), { ZORVAN_STARTUP_IDEWINDOW, size },
                       { ZORVAN_STARTUP_FIRSTPAINTDIALOG, size }, rounds, true);
    for (const char *size : { "800x600", "1200x800", "1920x1200" })
        startupCompare((std::string("  against text ") + size).c_str(), { ZORVAN_STARTUP_IDEWINDOW, size },
                       { ZORVAN_STARTUP_FIRSTPAINTDIALOG, size, "text" }, rounds, true);
#ifdef ZORVAN_STARTUP_MINIMALHOST
    startupCompare("minimalhost 1280x800", { ZORVAN_STARTUP_MINIMALHOST, "--first-paint" },
                   { ZORVAN_STARTUP_FIRSTPAINTDIALOG, "1280x800", "text" }, rounds, true);
    startupCompare("makehost 1280x800", { ZORVAN_STARTUP_MAKEHOST, "--first-paint" },
                   { ZORVAN_STARTUP_FIRSTPAINTDIALOG, "1280x800", "text" }, rounds, true);
#endif
    return 0;
}
