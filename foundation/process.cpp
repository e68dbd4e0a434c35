#include "foundation/process.h"

#include "foundation/debugprint.h"
#include "platform/shellopener.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// How long one polling pass may wait for output or the child's end before
// idle() is called again.
constexpr int PollIntervalMs = 10;
// How much one pass reads from a stream before it lets the other stream and
// idle() have their turn, so a child flooding one pipe cannot starve them.
constexpr qsizetype PassReadLimit = 1 << 20;
constexpr qsizetype ReadChunk = 64 * 1024;

int exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A killed child must never look like a success.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

pid_t waitForPid(pid_t pid, int *status, int options)
{
    pid_t result;
    do
        result = ::waitpid(pid, status, options);
    while (result < 0 && errno == EINTR);
    return result;
}

void closeDescriptor(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A descriptor that becomes readable when the child ends, so the waiting loop
// sleeps in poll() instead of asking waitpid() over and over; -1 on kernels
// without it, where the loop falls back to asking.
int openPidDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
        return int(fd);
    }
#else
    Q_UNUSED(pid);
#endif
    return -1;
}

bool isRedirection(const QByteArray &argument)
{
    static const char *const operators[] = { ">", "1>", ">>", "1>>", "2>", "2>>", "&>", "&>>" };
    for (const char *op : operators)
        if (argument == op)
            return true;
    return false;
}

} // namespace

Process::Process() = default;

Process::~Process()
{
    closePipes();
    closeRedirections();
    // A child started without waiting that has already ended is reaped here;
    // one still running is the owner's to collect.
    if (m_child)
        collectChild(false);
}

void Process::idle() { }

void Process::closePipes()
{
    closeDescriptor(m_pipes[0]);
    closeDescriptor(m_pipes[1]);
}

void Process::closeRedirections()
{
    // Both streams may share one file: it is closed once.
    if (m_redirections[1] == m_redirections[0])
        m_redirections[1] = -1;
    closeDescriptor(m_redirections[0]);
    closeDescriptor(m_redirections[1]);
}

bool Process::openRedirections(QList<QByteArray> &arguments, const QByteArray &workingFolder)
{
    const auto first = std::find_if(arguments.begin(), arguments.end(), isRedirection);
    if (first == arguments.end())
        return false;
    const qsizetype firstIndex = first - arguments.begin();

    for (qsizetype i = firstIndex; i + 1 < arguments.size(); i += 2) {
        const QByteArray &op = arguments.at(i);
        const QByteArray &name = arguments.at(i + 1);
        // The name is only ever a path: relative names are taken in the
        // working folder, where the child runs.
        const QByteArray path
            = name.startsWith('/') || workingFolder.isEmpty() ? name : workingFolder + '/' + name;
        auto openFile = [&](bool append) {
            const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
            int fd;
            do
                fd = ::open(path.constData(), flags, 0666);
            while (fd < 0 && errno == EINTR);
            if (fd < 0 && DebugPrint::enabled(DebugPrint::Warnings))
                debugPrintf("Warning", 1, "Process: cannot open '%s' for output: %s",
                    path.constData(), std::strerror(errno));
            return fd;
        };

        if (m_redirections[0] < 0 && (op == ">" || op == "1>" || op == ">>" || op == "1>>")) {
            m_redirections[0] = openFile(op.endsWith(">>"));
        } else if (m_redirections[1] < 0 && (op == "2>" || op == "2>>")) {
            m_redirections[1] = openFile(op == "2>>");
        } else if (m_redirections[0] < 0 && m_redirections[1] < 0 && (op == "&>" || op == "&>>")) {
            m_redirections[0] = m_redirections[1] = openFile(op == "&>>");
        }
    }
    arguments.erase(first, arguments.end());
    return true;
}

int Process::run(QList<QByteArray> arguments, bool wait, const QByteArray &workingFolder,
    bool captureStandardOutput, bool captureStandardError)
{
    // One object runs one child at a time.
    if (m_child)
        return -1;
    closePipes();
    closeRedirections();
    m_buffers = {};

    openRedirections(arguments, workingFolder);
    if (arguments.isEmpty()) {
        closeRedirections();
        return -1;
    }

    const bool capture = captureStandardOutput && captureStandardError;
    std::array<std::array<int, 2>, 2> pipes { { { -1, -1 }, { -1, -1 } } };
    auto closeAll = [&] {
        for (auto &ends : pipes) {
            closeDescriptor(ends[0]);
            closeDescriptor(ends[1]);
        }
        closeRedirections();
    };
    if (capture) {
        for (int stream = 0; stream < 2; ++stream) {
            if (m_redirections[stream] >= 0)
                continue; // the child writes into the file itself
            if (::pipe2(pipes[stream].data(), O_CLOEXEC) != 0) {
                closeAll();
                return -1;
            }
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int stream = 0; stream < 2; ++stream) {
        const int target = stream + 1;
        if (m_redirections[stream] >= 0)
            posix_spawn_file_actions_adddup2(&actions, m_redirections[stream], target);
        else if (pipes[stream][1] >= 0)
            posix_spawn_file_actions_adddup2(&actions, pipes[stream][1], target);
    }
    if (!workingFolder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.constData());
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Descriptors that others opened without close-on-exec stay out of it.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif

    // The child starts with default signal handling and nothing blocked,
    // whatever the host ignores (SIGPIPE, typically).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signalSet;
    sigemptyset(&signalSet);
    posix_spawnattr_setsigmask(&attributes, &signalSet);
    sigfillset(&signalSet);
    sigdelset(&signalSet, SIGKILL);
    sigdelset(&signalSet, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes, &signalSet);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char *> argv;
    argv.reserve(size_t(arguments.size()) + 1);
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    // The child holds its own copies of the write ends and of the files.
    closeDescriptor(pipes[0][1]);
    closeDescriptor(pipes[1][1]);
    closeRedirections();
    if (error != 0) {
        if (DebugPrint::enabled(DebugPrint::Errors))
            debugPrintf(
                "Error", 1, "Process: cannot start '%s': %s", argv[0], std::strerror(error));
        closeAll();
        return -1;
    }
    m_pipes = { pipes[0][0], pipes[1][0] };

    if (!wait) {
        m_child = pid;
        return 0;
    }

    int status = 0;
    if (!capture) {
        waitForPid(pid, &status, 0);
        return exitCodeOf(status);
    }

    for (int fd : m_pipes)
        if (fd >= 0)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_child = pid;
    const int exitCode = waitCapturing(openPidDescriptor(pid));
    m_child = 0;
    return exitCode;
}

bool Process::drain(int stream, qsizetype limit)
{
    char chunk[ReadChunk];
    qsizetype taken = 0;
    while (taken < limit) {
        const ssize_t n = ::read(m_pipes[stream], chunk, sizeof chunk);
        if (n > 0) {
            deliver(stream == 0, chunk, n);
            taken += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        closeDescriptor(m_pipes[stream]); // end of data or a broken pipe
        return false;
    }
    return true;
}

int Process::waitCapturing(int pidfd)
{
    int status = 0;
    bool ended = false;
    while (!ended) {
        pollfd fds[3];
        int streamOf[3];
        nfds_t count = 0;
        for (int stream = 0; stream < 2; ++stream) {
            if (m_pipes[stream] < 0)
                continue;
            fds[count] = { m_pipes[stream], POLLIN, 0 };
            streamOf[count++] = stream;
        }
        const nfds_t pidIndex = count;
        if (pidfd >= 0)
            fds[count++] = { pidfd, POLLIN, 0 };

        const int ready = ::poll(fds, count, PollIntervalMs);
        if (ready < 0 && errno != EINTR)
            break;
        for (nfds_t i = 0; i < pidIndex; ++i)
            if (ready > 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                drain(streamOf[i], PassReadLimit);

        if (pidfd >= 0) {
            if (ready > 0 && (fds[pidIndex].revents & POLLIN))
                ended = waitForPid(m_child, &status, 0) == m_child;
        } else {
            ended = waitForPid(m_child, &status, WNOHANG) == m_child;
        }
        if (!ended)
            idle();
    }
    closeDescriptor(pidfd);

    // What the child wrote before it ended is still in the pipes; take only
    // that, since a grandchild may keep them open (and writing) for long.
    for (int stream = 0; stream < 2; ++stream) {
        if (m_pipes[stream] < 0)
            continue;
        int waiting = 0;
        if (::ioctl(m_pipes[stream], FIONREAD, &waiting) == 0 && waiting > 0)
            drain(stream, waiting);
    }
    closePipes();
    flushPendingLines();
    return ended ? exitCodeOf(status) : -1;
}

bool Process::collectChild(bool block, int *exitCode)
{
    if (!m_child)
        return false;
    int status = 0;
    if (waitForPid(m_child, &status, block ? 0 : WNOHANG) != m_child)
        return false;
    m_child = 0;
    if (exitCode)
        *exitCode = exitCodeOf(status);
    return true;
}

void Process::deliver(bool standardOutput, const char *data, qsizetype length)
{
    const int stream = standardOutput ? 0 : 1;
    if (length <= 0)
        return;
    if (m_redirections[stream] >= 0) {
        while (length > 0) {
            const ssize_t n = ::write(m_redirections[stream], data, size_t(length));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            data += n;
            length -= n;
        }
        return;
    }

    LineBuffer &buffer = m_buffers[stream];
    if (buffer.afterCarriageReturn) {
        buffer.afterCarriageReturn = false;
        if (*data == '\n') {
            ++data;
            if (--length == 0)
                return;
        }
    }
    if (buffer.consumed == buffer.bytes.size()) {
        buffer.bytes.resize(0); // keeps the capacity
        buffer.consumed = 0;
    }
    buffer.bytes.append(data, length);

    char *const begin = buffer.bytes.data();
    char *const end = begin + buffer.bytes.size();
    char *start = begin + buffer.consumed;
    // The next "\n" and "\r" at or after start, end when there is none; each
    // search runs once over the data however many lines it holds.
    auto find = [end](char *from, char c) {
        auto *hit = static_cast<char *>(std::memchr(from, c, size_t(end - from)));
        return hit ? hit : end;
    };
    char *lineFeed = find(start, '\n');
    char *carriageReturn = find(start, '\r');
    for (;;) {
        if (lineFeed < start)
            lineFeed = find(start, '\n');
        if (carriageReturn < start)
            carriageReturn = find(start, '\r');
        char *lineEnd = std::min(lineFeed, carriageReturn);
        if (lineEnd == end)
            break;
        const bool isCarriageReturn = *lineEnd == '\r';
        *lineEnd = '\0';
        line(standardOutput, start);
        start = lineEnd + 1;
        // Only the "\n" of a "\r\n" pair is part of the line end; a bare
        // "\r" ends its line and the next character starts the next one.
        if (isCarriageReturn) {
            if (start < end) {
                if (*start == '\n')
                    ++start;
            } else {
                buffer.afterCarriageReturn = true;
            }
        }
    }
    buffer.consumed = start - begin;
    if (buffer.consumed > 0 && buffer.consumed < buffer.bytes.size()) {
        buffer.bytes.remove(0, buffer.consumed);
        buffer.consumed = 0;
    }
}

void Process::flushPendingLines()
{
    for (int stream = 0; stream < 2; ++stream) {
        LineBuffer &buffer = m_buffers[stream];
        if (buffer.consumed < buffer.bytes.size())
            line(stream == 0, buffer.bytes.constData() + buffer.consumed);
        buffer = {};
    }
}

QByteArray Process::commandLine(const QList<QByteArray> &arguments, const QByteArray &workingFolder)
{
    QByteArray text;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QByteArray argument = arguments.at(i);
        if (i == 0 && argument.startsWith("..") && !workingFolder.isEmpty())
            argument = workingFolder + '/' + argument;
        argument.replace("\"", "\\\"");
        if (argument.contains(' '))
            argument = '"' + argument + '"';
        if (i > 0)
            text += ' ';
        text += argument;
    }
    return text;
}

QStringList splitCommandLine(const QString &text)
{
    QStringList arguments;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' && i + 1 < text.size() && text.at(i + 1) == u'"') {
            current += u'"';
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u' ' && !quoted) {
            if (!current.isEmpty())
                arguments.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        arguments.append(current);
    return arguments;
}

bool showInExplorer(const Path &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path.filePath());
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return ShellOpener::instance()->openUrl(QUrl::fromLocalFile(folder));
}
