// Start-up as a user waits for it, whole processes against their baselines,
// interleaved (the side that goes first alternates), QT_QPA_PLATFORM=offscreen:
// - loading the library: the empty dialog program linked with the lowest
//   three, six and all nine levels (startup_levels3, _levels6, _levels)
//   against the same program linked with Qt Widgets alone
//   (startup_emptyguiapp); every level loads as an installed host loads it;
// - the IDE window to its first paint (startup_idewindow) against an empty
//   dialog of the same size to its first paint (startup_firstpaintdialog),
//   at 800x600, 1200x800 and 1920x1200; and against the same dialog with a
//   line of text, which loads the fonts (the font database's set-up is a
//   quarter of the IDE window's start, and the empty dialog never needs it);
// - the example hosts (examples/minimalhost and examples/makehost, with
//   --first-paint) to their window's first paint at the size they open at,
//   1280x800, against the dialog with a line of text at that size.
// Prints the min / median of each side's wall and CPU (user + system)
// seconds and the ratios of the medians. `bench_startup [rounds]` (default 11).
#include "peerfigures.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct StartupRun
{
    double wall = 0;
    double cpu = 0;
    bool ok = false;
};

StartupRun startupRun(const std::vector<std::string> &command)
{
    StartupRun run;
    rusage usage {};
    const auto start = std::chrono::steady_clock::now();
    run.ok = runChildProcess(command, usage);
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = cpuSecondsOf(usage);
    return run;
}

void startupCompare(const char *label, const std::vector<std::string> &ours, const std::vector<std::string> &peer,
                    int rounds)
{
    std::vector<double> wall[2], cpu[2];
    bool ok = true;
    // One unmeasured run of each, so that both start from the page cache.
    startupRun(ours);
    startupRun(peer);
    for (int round = 0; round < rounds; ++round) {
        auto side = [&](int which) {
            const StartupRun run = startupRun(which == 0 ? ours : peer);
            ok = ok && run.ok;
            wall[which].push_back(run.wall);
            cpu[which].push_back(run.cpu);
        };
        runAlternating(round, [&] { side(0); }, [&] { side(1); });
    }
    const PeerFigures w[2] = { peerFigures(wall[0]), peerFigures(wall[1]) };
    const PeerFigures c[2] = { peerFigures(cpu[0]), peerFigures(cpu[1]) };
    std::printf("%-26s wall %6.3f / %6.3f against %6.3f / %6.3f  %5.2fx   CPU %6.3f / %6.3f against %6.3f / %6.3f  "
                "%5.2fx%s\n",
                label, w[0].min, w[0].median, w[1].min, w[1].median, peerRatio(w[0].median, w[1].median), c[0].min,
                c[0].median, c[1].min, c[1].median, peerRatio(c[0].median, c[1].median),
                ok ? "" : "  (a run failed)");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    std::printf("seconds, min / median of %d interleaved rounds (ours against the baseline); ratios of the medians\n",
                rounds);
    const std::string empty = ZORVAN_STARTUP_EMPTYGUIAPP;
    startupCompare("3 levels loaded", { ZORVAN_STARTUP_LEVELS3 }, { empty }, rounds);
    startupCompare("6 levels loaded", { ZORVAN_STARTUP_LEVELS6 }, { empty }, rounds);
    startupCompare("9 levels loaded", { ZORVAN_STARTUP_LEVELS }, { empty }, rounds);
    for (const char *size : { "800x600", "1200x800", "1920x1200" })
        startupCompare((std::string("IDE window ") + size).c_str(), { ZORVAN_STARTUP_IDEWINDOW, size },
                       { ZORVAN_STARTUP_FIRSTPAINTDIALOG, size }, rounds);
    for (const char *size : { "800x600", "1200x800", "1920x1200" })
        startupCompare((std::string("  against text ") + size).c_str(), { ZORVAN_STARTUP_IDEWINDOW, size },
                       { ZORVAN_STARTUP_FIRSTPAINTDIALOG, size, "text" }, rounds);
#ifdef ZORVAN_STARTUP_MINIMALHOST
    startupCompare("minimalhost 1280x800", { ZORVAN_STARTUP_MINIMALHOST, "--first-paint" },
                   { ZORVAN_STARTUP_FIRSTPAINTDIALOG, "1280x800", "text" }, rounds);
    startupCompare("makehost 1280x800", { ZORVAN_STARTUP_MAKEHOST, "--first-paint" },
                   { ZORVAN_STARTUP_FIRSTPAINTDIALOG, "1280x800", "text" }, rounds);
#endif
    return 0;
}
