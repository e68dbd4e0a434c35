// What the peer comparisons print: the minimum and median of each side's
// times over interleaved rounds, and CPU clocks to take them with.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

struct PeerFigures
{
    double min = 0;
    double median = 0;
};

inline PeerFigures peerFigures(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times.empty() ? PeerFigures{} : PeerFigures{times.front(), times[times.size() / 2]};
}

// a / b, or 0 when b has no figure.
// Runs the two sides of one round, the side that goes first alternating from
// round to round (ours first in even rounds), so that neither always meets a
// cache the other warmed.
template <typename Ours, typename Peer>
void runAlternating(int round, Ours &&ours, Peer &&peer)
{
    if (round % 2 == 0) {
        ours();
        peer();
    } else {
        peer();
        ours();
    }
}

inline double peerRatio(double a, double b)
{
    return b > 0 ? a / b : 0.0;
}

// CPU seconds this process has used so far.
inline double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// User plus system seconds of a finished child's rusage.
inline double cpuSecondsOf(const rusage &usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs a program (a path, or a name looked up on PATH) to its end and takes
// its rusage; true when it exited with 0.
inline bool runChildProcess(const std::vector<std::string> &arguments, rusage &usage)
{
    std::vector<char *> argv;
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    return pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
