// Runs a write in a child process of its own: to give it what cannot be undone
// within the test process (another user, a system call made to fail), or to
// kill it with SIGKILL at random moments and check that the file it was
// writing holds the old bytes or the new, whole, and never nothing.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <limits>
#include <thread>
#include <typeinfo>

#include <csignal>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// What body returned in the child, or why there is nothing (the child died).
struct ChildResult
{
    bool finished = false; // the child ran body to its end
    QByteArray output;     // body's return value
    bool endedEarly = false; // killed when endEarly said so
    QString why;           // empty when finished: else why not, in words
};

// In a forked child: runs body and says how it ended, as "+" and what it
// returned or "!" and why it did not (an exception it threw). Nothing
// escapes: an exception left to unwind would run the rest of the test
// program in the child.
inline QByteArray childOutcome(const std::function<QByteArray()> &body) noexcept
{
    try {
        try {
            return "+" + body();
        } catch (const std::exception &error) {
            return QByteArray("!the child threw ") + typeid(error).name() + ": " + error.what();
        } catch (...) {
            return QByteArray("!the child threw something other than a std::exception");
        }
    } catch (...) {
        // Memory ran out while the reason was put into words.
        return QByteArray();
    }
}

// Forks; the child runs body, passes its result back through a pipe and
// leaves with _exit whatever body did (returned or threw), so nothing of the
// test process's state is torn down twice and no more of the test program
// runs there. While it runs, endEarly (when given) is asked every twentieth
// of a second whether the child is past a bound (written too much, say):
// then it is killed, and the result says so.
inline ChildResult runInChild(const std::function<QByteArray()> &body,
                              const std::function<bool()> &endEarly = {})
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return { .why = QStringLiteral("no pipe to the child: %1").arg(QString::fromLocal8Bit(std::strerror(errno))) };
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        const QByteArray result = childOutcome(body);
        if (!result.startsWith('+'))
            std::fprintf(stderr, "runInChild: %s\n", result.isEmpty() ? "out of memory" : result.constData() + 1);
        for (qsizetype done = 0; done < result.size();) {
            const ssize_t n = ::write(pipeEnds[1], result.constData() + done, size_t(result.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(result.startsWith('+') ? 0 : 1);
    }
    if (child < 0) {
        const int error = errno;
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return { .why = QStringLiteral("no child: %1").arg(QString::fromLocal8Bit(std::strerror(error))) };
    }
    ::close(pipeEnds[1]);
    ChildResult result;
    QByteArray bytes;
    char block[4096];
    for (;;) {
        if (endEarly) {
            pollfd ready{pipeEnds[0], POLLIN, 0};
            const int polled = ::poll(&ready, 1, 50);
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled == 0) {
                if (!endEarly())
                    continue;
                result.endedEarly = true;
                ::kill(child, SIGKILL);
                break;
            }
        }
        const ssize_t n = ::read(pipeEnds[0], block, sizeof block);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        bytes.append(block, n);
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.finished = !result.endedEarly && WIFEXITED(status) && WEXITSTATUS(status) == 0 && bytes.startsWith('+');
    result.output = bytes.mid(1);
    if (result.finished)
        return result;
    if (result.endedEarly)
        result.why = QStringLiteral("the child was killed when it was past its bound");
    else if (bytes.startsWith('!'))
        result.why = QString::fromUtf8(bytes.mid(1));
    else if (WIFSIGNALED(status))
        result.why = QStringLiteral("the child was ended by signal %1 (%2)")
                         .arg(WTERMSIG(status))
                         .arg(QString::fromLocal8Bit(::strsignal(WTERMSIG(status))));
    else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        result.why = QStringLiteral("the child exited with status %1 and no word why").arg(WEXITSTATUS(status));
    else
        result.why = QStringLiteral("the child ended without passing its result back");
    result.output.clear();
    return result;
}

// In a child: becomes nobody for good, with extraGroup (when not -1) as a
// supplementary group. Empty when done, else why not.
inline QString becomeNobody(gid_t extraGroup = gid_t(-1))
{
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        return QStringLiteral("no user nobody");
    const gid_t groups[] = { extraGroup };
    if (::setgroups(extraGroup == gid_t(-1) ? 0 : 1, groups) != 0 || ::setgid(nobody->pw_gid) != 0
        || ::setuid(nobody->pw_uid) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

// In a child: makes every later fsync and fdatasync fail with an I/O error,
// as a disk that fails under the write would. Empty when done.
inline QString failEverySync()
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fdatasync, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
    };
    sock_fprog program { static_cast<unsigned short>(std::size(filter)), filter };
    if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Empty when path holds exactly the old or the new bytes, else what it holds.
inline QString oldOrNew(const QString &path, const QByteArray &oldBytes, const QByteArray &newBytes)
{
    if (!QFile::exists(path))
        return QStringLiteral("%1 is gone").arg(path);
    const QByteArray bytes = fileBytes(path);
    if (bytes == oldBytes || bytes == newBytes)
        return QString();
    return QStringLiteral("%1 holds %2 bytes, neither the old %3 nor the new %4")
        .arg(path)
        .arg(bytes.size())
        .arg(oldBytes.size())
        .arg(newBytes.size());
}

// The outcome of a kill test: how many rounds the kill came before the save
// finished, how many after, and every round whose check failed.
struct KillRounds
{
    int killedMidway = 0;
    int finished = 0;
    QStringList failures;
};

// Runs rounds rounds of: prepare() in this process (puts the old bytes in
// place), save() in a child killed with SIGKILL at a random moment of the
// time one whole save takes (the shortest of three, in a child too), then
// check() in this process (empty when the files are as they must be). The
// moments come from seed, so a failing round can be run again.
// A loaded machine makes the timed saves slow and the later ones quick, or
// the other way round, so that most kills could land after the save ended:
// every save that ends before its kill shrinks the window to three quarters,
// and rounds go on past rounds (up to ten times as many) until wantMidway
// kills have landed during a save.
inline KillRounds killAtRandomMoments(int rounds, const std::function<void()> &prepare,
                                      const std::function<void()> &save,
                                      const std::function<QString(int round)> &check, int wantMidway = 0,
                                      quint32 seed = 112)
{
    KillRounds outcome;
    const auto startChild = [&save] {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            const QByteArray outcome = childOutcome([&save] {
                save();
                return QByteArray();
            });
            if (!outcome.startsWith('+'))
                std::fprintf(stderr, "killAtRandomMoments: %s\n", outcome.isEmpty() ? "out of memory" : outcome.constData() + 1);
            ::_exit(outcome.startsWith('+') ? 0 : 1);
        }
        return child;
    };
    // The shortest of three whole saves: one timed while the machine was
    // briefly busy would spread the kills past the end of most saves after.
    int status = 0;
    qint64 wholeSave = std::numeric_limits<qint64>::max();
    for (int timing = 0; timing < 3; ++timing) {
        prepare();
        QElapsedTimer clock;
        clock.start();
        const pid_t timed = startChild();
        ::waitpid(timed, &status, 0);
        wholeSave = std::min(wholeSave, std::max<qint64>(clock.nsecsElapsed() / 1000, 1000));
    }
    QRandomGenerator random(seed);
    for (int round = 0; round < rounds || (outcome.killedMidway < wantMidway && round < 10 * rounds);
         ++round) {
        prepare();
        const pid_t child = startChild();
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(wholeSave)));
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            ++outcome.killedMidway;
        } else {
            ++outcome.finished;
            wholeSave = std::max<qint64>(wholeSave * 3 / 4, 1000);
        }
        const QString problem = check(round);
        if (!problem.isEmpty())
            outcome.failures << QStringLiteral("round %1: %2").arg(round).arg(problem);
    }
    return outcome;
}

// Watches a folder and tells which names in it were ever renamed away or
// removed: each is a moment when a reader found no file at that path.
class NameWatch
{
public:
    explicit NameWatch(const QString &folder)
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_FROM | IN_DELETE);
    }
    ~NameWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    NameWatch(const NameWatch &) = delete;
    NameWatch &operator=(const NameWatch &) = delete;

    bool watching() const { return m_fd >= 0; }
    QStringList namesThatLeft()
    {
        alignas(inotify_event) char buffer[65536];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if (event->len > 0)
                    m_left << QFile::decodeName(QByteArray(event->name));
                at += sizeof(inotify_event) + event->len;
            }
        }
        return m_left;
    }

private:
    int m_fd = -1;
    QStringList m_left;
};

} // namespace testsupport
