#include "crashreport/minidumpanalysis.h"

#include "crashreport/symbolarchive.h"
#include "crashreport/symbolarchivesymbolsupplier.h"

#include "google_breakpad/processor/basic_source_line_resolver.h"
#include "google_breakpad/processor/minidump.h"
#include "google_breakpad/processor/minidump_processor.h"
#include "google_breakpad/processor/process_state.h"
#include "processor/stackwalk_common.h"

#include <QFile>

#include <cstdio>
#include <iostream>
#include <memory>

#include <fcntl.h>
#include <sys/mman.h>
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

} // namespace

bool runAnalysisCapturingOutput(const QString &dumpPath, SymbolArchive &archive, QString &crashInfo,
                                QString &log, QString &errors, AnalysisOutcome *outcome)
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

        result = analyseMinidump(dumpPath, archive);

        std::cout.flush();
        std::clog.flush();
        std::cerr.flush();
        out << stdoutCapture.finish();
        err << stderrCapture.finish();
    }
    crashInfo += capturedText(out.str());
    log += capturedText(logStream.str());
    errors += capturedText(err.str());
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
    return outcome;
}
