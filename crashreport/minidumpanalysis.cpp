#include "crashreport/minidumpanalysis.h"

#include "crashreport/symbolarchive.h"
#include "crashreport/symbolarchivesymbolsupplier.h"
#include "foundation/hexception.h"

#include "google_breakpad/processor/basic_source_line_resolver.h"
#include "google_breakpad/processor/minidump.h"
#include "google_breakpad/processor/minidump_processor.h"
#include "google_breakpad/processor/process_state.h"
#include "processor/stackwalk_common.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

std::ostringstream &initCoutCaptureStream()
{
    static std::ostringstream stream;
    return stream;
}

std::ostringstream &initClogCaptureStream()
{
    static std::ostringstream stream;
    return stream;
}

std::ostringstream &initCerrCaptureStream()
{
    static std::ostringstream stream;
    return stream;
}

namespace {

// Made before main, as the program's other process-wide objects are.
[[maybe_unused]] const bool captureStreamsMade = (initCoutCaptureStream(), initClogCaptureStream(),
                                                  initCerrCaptureStream(), true);

// Points one file descriptor at an anonymous in-memory file for as long as
// it lives, and gives the descriptor its old target back when it dies, also
// during unwinding. A pipe would block once the printer wrote more than the
// pipe holds, so the capture is a file.
class DescriptorCapture
{
public:
    DescriptorCapture(int fd, FILE *stream)
        : m_fd(fd), m_stream(stream)
    {
        fflush(m_stream);
        m_capture = memfd_create("zorvan-capture", MFD_CLOEXEC);
        if (m_capture < 0) {
            FILE *temporary = tmpfile();
            if (temporary) {
                m_capture = fcntl(fileno(temporary), F_DUPFD_CLOEXEC, 0);
                fclose(temporary);
            }
        }
        if (m_capture < 0)
            return; // nothing to capture into: the text goes where it went before
        // A descriptor that was closed before is closed again afterwards.
        m_saved = fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
        m_wasOpen = m_saved >= 0;
        if (dup2(m_capture, m_fd) < 0) {
            close(m_capture);
            m_capture = -1;
            if (m_wasOpen)
                close(m_saved);
        }
    }

    ~DescriptorCapture() { restore(); }

    DescriptorCapture(const DescriptorCapture &) = delete;
    DescriptorCapture &operator=(const DescriptorCapture &) = delete;

    // Gives the descriptor back and returns everything written meanwhile.
    std::string finish()
    {
        std::string text;
        if (m_capture < 0)
            return text;
        fflush(m_stream);
        const off_t size = lseek(m_capture, 0, SEEK_END);
        if (size > 0) {
            text.resize(size_t(size));
            size_t done = 0;
            while (done < text.size()) {
                const ssize_t n = pread(m_capture, text.data() + done, text.size() - done, off_t(done));
                if (n <= 0)
                    break;
                done += size_t(n);
            }
            text.resize(done);
        }
        restore();
        return text;
    }

private:
    void restore()
    {
        if (m_capture < 0)
            return;
        fflush(m_stream);
        if (m_wasOpen) {
            dup2(m_saved, m_fd);
            close(m_saved);
        } else {
            close(m_fd);
        }
        close(m_capture);
        m_capture = -1;
    }

    int m_fd;
    FILE *m_stream;
    int m_capture = -1;
    int m_saved = -1;
    bool m_wasOpen = false;
};

// Points a C++ standard stream at a capture stream's buffer for as long as it
// lives.
class StreamRedirect
{
public:
    StreamRedirect(std::ostream &stream, std::ostringstream &capture)
        : m_stream(stream), m_capture(capture), m_saved(stream.rdbuf(capture.rdbuf()))
    {
    }
    ~StreamRedirect()
    {
        m_stream.rdbuf(m_saved);
        m_capture.clear();
    }
    StreamRedirect(const StreamRedirect &) = delete;
    StreamRedirect &operator=(const StreamRedirect &) = delete;

private:
    std::ostream &m_stream;
    std::ostringstream &m_capture;
    std::streambuf *m_saved;
};

// Breakpad prints module names and paths as the dump and the file system
// hold them, in UTF-8; the text ends at the first zero byte.
QString capturedText(const std::string &bytes)
{
    const size_t end = bytes.find('\0');
    const size_t length = end == std::string::npos ? bytes.size() : end;
    return QString::fromUtf8(bytes.data(), qsizetype(length));
}

// What the child sends back through its pipe, in this order.
enum class ChildResult : quint8 { Analysed = 1, Threw = 2 };

bool writeAllTo(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The forked child: runs the analysis with its streams captured, sends the
// result and ends without running any of the parent's exit handlers.
[[noreturn]] void runChild(int resultFd, const std::function<AnalysisOutcome()> &analysis)
{
    QByteArray message;
    {
        QDataStream stream(&message, QIODevice::WriteOnly);
        QString crashInfo;
        QString log;
        QString errors;
        try {
            const AnalysisOutcome result = captureAnalysisOutput(analysis, crashInfo, log, errors);
            stream << quint8(ChildResult::Analysed) << crashInfo << log << errors << result.processed
                   << qint32(result.threadCount) << result.symbolErrors;
        } catch (const HException &e) {
            stream << quint8(ChildResult::Threw) << e.text();
        } catch (const std::exception &e) {
            stream << quint8(ChildResult::Threw) << QString::fromLocal8Bit(e.what());
        }
    }
    _exit(writeAllTo(resultFd, message) ? 0 : 1);
}

// Reads the child's whole message within the time limit; false when the
// limit passed or the message grew past any real analysis.
bool readChildMessage(int fd, QDeadlineTimer deadline, QByteArray &message)
{
    constexpr qsizetype MaxMessage = 256 * 1024 * 1024;
    char buffer[65536];
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, int(qMin<qint64>(left < 0 ? 60000 : left, 60000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            continue; // the loop checks the deadline
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true; // the child closed its end
        message.append(buffer, n);
        if (message.size() > MaxMessage)
            return false;
    }
}

QString childEndText(int status)
{
    if (WIFSIGNALED(status)) {
        return QStringLiteral("it ended on signal %1 (%2)")
            .arg(WTERMSIG(status))
            .arg(QString::fromLocal8Bit(strsignal(WTERMSIG(status))));
    }
    return QStringLiteral("it ended with exit status %1").arg(WEXITSTATUS(status));
}

} // namespace

AnalysisOutcome captureAnalysisOutput(const std::function<AnalysisOutcome()> &analysis,
                                      QString &crashInfo, QString &log, QString &errors)
{
    std::ostringstream &out = initCoutCaptureStream();
    std::ostringstream &logStream = initClogCaptureStream();
    std::ostringstream &err = initCerrCaptureStream();
    // Each analysis reports only what it wrote itself, also when a process
    // (such as a test run) analyses more than one dump.
    out.str({});
    logStream.str({});
    err.str({});

    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    AnalysisOutcome result;
    {
        // Members are given back in reverse order, the descriptors last.
        DescriptorCapture stdoutCapture(STDOUT_FILENO, stdout);
        DescriptorCapture stderrCapture(STDERR_FILENO, stderr);
        StreamRedirect coutRedirect(std::cout, out);
        StreamRedirect clogRedirect(std::clog, logStream);
        StreamRedirect cerrRedirect(std::cerr, err);

        result = analysis();

        std::cout.flush();
        std::clog.flush();
        std::cerr.flush();
        out << stdoutCapture.finish();
        err << stderrCapture.finish();
    }
    crashInfo += capturedText(out.str());
    log += capturedText(logStream.str());
    errors += capturedText(err.str());
    return result;
}

AnalysisOutcome runCapturedInChild(const std::function<AnalysisOutcome()> &analysis, int timeLimitMs,
                                   QString &crashInfo, QString &log, QString &errors)
{
    // Anything still buffered would otherwise be written by both processes.
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    fflush(stdout);
    fflush(stderr);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw HException("The dump analysis could not start: no pipe");
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw HException("The dump analysis could not start: no process");
    }
    if (child == 0) {
        ::close(fds[0]);
        runChild(fds[1], analysis);
    }
    ::close(fds[1]);
    QByteArray message;
    const bool complete = readChildMessage(fds[0], QDeadlineTimer(timeLimitMs), message);
    ::close(fds[0]);
    if (!complete)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!complete) {
        throw HException(QStringLiteral("The dump analysis failed: it ran past its time limit of %1 s")
                             .arg(timeLimitMs / 1000.0));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw HException(QStringLiteral("The dump analysis failed: ") + childEndText(status));

    QDataStream stream(message);
    quint8 kind = 0;
    stream >> kind;
    if (kind == quint8(ChildResult::Threw)) {
        QString text;
        stream >> text;
        throw HException(text);
    }
    AnalysisOutcome result;
    QString childCrashInfo;
    QString childLog;
    QString childErrors;
    qint32 threadCount = 0;
    stream >> childCrashInfo >> childLog >> childErrors >> result.processed >> threadCount
        >> result.symbolErrors;
    if (kind != quint8(ChildResult::Analysed) || stream.status() != QDataStream::Ok)
        throw HException("The dump analysis failed: it gave no result");
    result.threadCount = threadCount;
    crashInfo += childCrashInfo;
    log += childLog;
    errors += childErrors;
    return result;
}

bool runAnalysisCapturingOutput(const QString &dumpPath, SymbolArchive &archive, QString &crashInfo,
                                QString &log, QString &errors, AnalysisOutcome *outcome)
{
    AnalysisOutcome result = runCapturedInChild(
        [&dumpPath, &archive] { return analyseMinidump(dumpPath, archive); }, AnalysisTimeLimitMs,
        crashInfo, log, errors);
    const bool processed = result.processed;
    if (outcome)
        *outcome = std::move(result);
    return processed;
}

AnalysisOutcome analyseMinidump(const QString &dumpPath, SymbolArchive &archive)
{
    AnalysisOutcome outcome;
    // Everything is owned here, so that an exception that passes through
    // Breakpad's frames leaves nothing behind.
    auto supplier = std::make_unique<SymbolArchiveSymbolSupplier>(&archive);
    auto resolver = std::make_unique<google_breakpad::BasicSourceLineResolver>();
    auto processor = std::make_unique<google_breakpad::MinidumpProcessor>(supplier.get(), resolver.get(),
                                                                          false);
    const QByteArray path = QFile::encodeName(dumpPath);
    auto dump = std::make_unique<google_breakpad::Minidump>(std::string(path.constData(), size_t(path.size())));
    const bool read = dump->Read();
    google_breakpad::ProcessState state;
    if (read && processor->Process(dump.get(), &state) == google_breakpad::PROCESS_OK) {
        google_breakpad::PrintProcessState(state, false, false, resolver.get());
        fflush(stdout);
        outcome.processed = true;
        outcome.threadCount = int(state.threads()->size());
    }
    for (const std::string &error : supplier->readErrors())
        outcome.symbolErrors.append(QString::fromUtf8(error.data(), qsizetype(error.size())));
    // The symbols were still found, but each member cost the decoding of
    // every member before it; the report says why.
    if (!archive.restartTableError().isEmpty())
        outcome.symbolErrors.append(archive.restartTableError());
    return outcome;
}
