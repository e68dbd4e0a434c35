#include "crashreport/minidumpanalysis.h"

#include "crashreport/symbolarchive.h"
#include "crashreport/symbolarchivesymbolsupplier.h"
#include "foundation/hexception.h"

#include "google_breakpad/processor/basic_source_line_resolver.h"
#include "google_breakpad/processor/minidump.h"
#include "google_breakpad/processor/minidump_processor.h"
#include "google_breakpad/processor/call_stack.h"
#include "google_breakpad/processor/process_state.h"
#include "google_breakpad/processor/stack_frame.h"
#include "google_breakpad/processor/stack_frame_symbolizer.h"
#include "google_breakpad/processor/stackwalker.h"
#include "processor/stackwalk_common.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
QString capturedText(const char *bytes, size_t size)
{
    const void *zero = memchr(bytes, 0, size);
    const size_t length = zero ? size_t(static_cast<const char *>(zero) - bytes) : size;
    return QString::fromUtf8(bytes, qsizetype(length));
}

// Keeps at most limit bytes of text, ending at a line's end, and says how
// many were left out in a last line.
void boundAnalysisText(std::string &text, qsizetype limit, const char *what)
{
    if (qsizetype(text.size()) <= limit)
        return;
    size_t kept = text.rfind('\n', size_t(limit) - 1);
    kept = kept == std::string::npos ? 0 : kept + 1;
    const size_t leftOut = text.size() - kept;
    text.resize(kept);
    text += "<" + std::to_string(leftOut) + " bytes of the " + what + " left out>\n";
}

// The captured texts as the analysis printed them, within their bounds.
struct CapturedAnalysisBytes
{
    std::string crashInfo;
    std::string log;
    std::string errors;
};

AnalysisOutcome captureAnalysisBytes(const std::function<AnalysisOutcome()> &analysis,
                                     CapturedAnalysisBytes &captured);

// What the child sends back through its pipe: the length of a header (four
// bytes, big-endian), the header, then for an analysis the three texts'
// bytes as printed, whose lengths the header gives.
// A child that ran out of memory sends its limit in bytes.
enum class ChildResult : quint8 { Analysed = 1, Threw = 2, OutOfMemory = 3 };

bool writeAllTo(int fd, const char *bytes, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool writeChildHeaderTo(int fd, const QByteArray &header)
{
    const quint32 length = qToBigEndian(quint32(header.size()));
    return writeAllTo(fd, reinterpret_cast<const char *>(&length), sizeof length)
        && writeAllTo(fd, header.constData(), size_t(header.size()));
}

// Gives each regular file that this forked child has open for reading a
// file description of its own at the same offset. A description shared with
// the parent shares its offset: the child's reads of the symbol archive,
// which the parent keeps open, would move the parent's offset, and so that of
// the next analysis's child. A file that does not open again stays shared.
void takeOwnReadOffsets()
{
    DIR *folder = ::opendir("/proc/self/fd");
    if (!folder)
        return;
    const int listing = ::dirfd(folder);
    while (const dirent *entry = ::readdir(folder)) {
        char *end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || number < 0 || number == listing)
            continue;
        const int fd = int(number);
        struct stat info {};
        const int status = ::fcntl(fd, F_GETFL);
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || status < 0 || (status & O_ACCMODE) != O_RDONLY)
            continue;
        const off_t offset = ::lseek(fd, 0, SEEK_CUR);
        const int descriptorFlags = ::fcntl(fd, F_GETFD);
        // The descriptor's own entry opens the same file, also one renamed
        // or removed since, as a new description.
        const std::string own = "/proc/self/fd/" + std::to_string(fd);
        const int fresh = ::open(own.c_str(), O_RDONLY | O_CLOEXEC);
        if (fresh < 0)
            continue;
        if (offset >= 0 && ::lseek(fresh, offset, SEEK_SET) == offset)
            ::dup3(fresh, fd, descriptorFlags >= 0 && (descriptorFlags & FD_CLOEXEC) ? O_CLOEXEC : 0);
        ::close(fresh);
    }
    ::closedir(folder);
}

// The bytes of private writable memory this process holds (what its data
// limit counts); 0 when that is not known.
qint64 dataInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmData:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Bounds the memory this forked child may take beyond what it holds now to
// allowance bytes, or to less when the process already runs under a lower
// limit, and returns the bound; -1 when there is none. The data limit counts
// what a process can fill (heap and private writable mappings), not the
// address space it merely reserves. AddressSanitizer reserves terabytes of
// such mappings for its shadow memory, so a build with it is left unbounded.
qint64 boundChildMemory(qint64 allowance)
{
#if defined(__SANITIZE_ADDRESS__)
    Q_UNUSED(allowance);
    return -1;
#else
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    Q_UNUSED(allowance);
    return -1;
#endif
#endif
    if (allowance < 0)
        return -1;
    const qint64 inUse = dataInUse();
    rlimit limit{};
    if (::getrlimit(RLIMIT_DATA, &limit) != 0)
        return -1;
    rlim_t wanted = rlim_t(inUse + allowance);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted)
        wanted = limit.rlim_cur;
    limit.rlim_cur = wanted;
    if (::setrlimit(RLIMIT_DATA, &limit) != 0)
        return -1;
    return std::max<qint64>(qint64(wanted) - inUse, 0);
#endif
}

// The forked child: runs the analysis with its streams captured and its
// memory bounded, sends the result and ends without running any of the
// parent's exit handlers.
[[noreturn]] void runChild(int resultFd, const std::function<AnalysisOutcome()> &analysis, qint64 memoryLimit)
{
    takeOwnReadOffsets();
    const qint64 bound = boundChildMemory(memoryLimit);
    QByteArray header;
    QDataStream stream(&header, QIODevice::WriteOnly);
    CapturedAnalysisBytes captured;
    bool analysed = false;
    try {
        const AnalysisOutcome result = captureAnalysisBytes(analysis, captured);
        stream << quint8(ChildResult::Analysed) << result.processed << qint32(result.threadCount)
               << result.symbolErrors << quint64(captured.crashInfo.size()) << quint64(captured.log.size())
               << quint64(captured.errors.size());
        analysed = true;
    } catch (const std::bad_alloc &) {
        // What the analysis held is given back by now, so the message fits.
        stream << quint8(ChildResult::OutOfMemory) << quint64(std::max<qint64>(bound, 0));
    } catch (const HException &e) {
        stream << quint8(ChildResult::Threw) << e.text();
    } catch (const std::exception &e) {
        stream << quint8(ChildResult::Threw) << QString::fromLocal8Bit(e.what());
    }
    bool sent = writeChildHeaderTo(resultFd, header);
    if (analysed) {
        for (const std::string *text : {&captured.crashInfo, &captured.log, &captured.errors})
            sent = sent && writeAllTo(resultFd, text->data(), text->size());
    }
    _exit(sent ? 0 : 1);
}

// How reading the child's message ended.
enum class ChildRead { Complete, TimedOut, TooLarge, CalledOff };

// The longest wait between two looks at the cancel flag: "Don't Send" must
// end the analysis without a delay a user notices.
constexpr int AnalysisCancelPollMs = 25;

// Reads the child's whole message within the time limit, looking at the
// cancel flag between short waits; the bytes go straight into the message.
ChildRead readChildMessage(int fd, QDeadlineTimer deadline, const std::atomic<bool> *cancel,
                           qsizetype limit, QByteArray &message)
{
    constexpr qsizetype Step = 1 << 20;
    qsizetype filled = 0;
    for (;;) {
        if (cancel && cancel->load())
            return ChildRead::CalledOff;
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return ChildRead::TimedOut;
        const qint64 slice = cancel ? AnalysisCancelPollMs : 60000;
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, int(qMin<qint64>(left < 0 ? slice : left, slice)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            continue; // the loop checks the flag and the deadline
        if (message.size() - filled < Step / 4)
            message.resize(filled + Step);
        const ssize_t n = ::read(fd, message.data() + filled, size_t(message.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            message.resize(filled);
            return ChildRead::Complete; // the child closed its end
        }
        filled += n;
        if (filled > limit)
            return ChildRead::TooLarge;
    }
}

QString analysisByteSizeText(qsizetype bytes)
{
    if (bytes % (1024 * 1024) == 0)
        return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MiB");
    return QString::number(bytes) + QStringLiteral(" bytes");
}

// Opens the path without waiting (a FIFO's open would wait for a writer)
// and looks at what it is: only a regular file goes on to Breakpad, which
// opens it again. A path that cannot be opened is left to Breakpad, which
// says why in its own words.
void refuseWhatIsNoRegularFile(const QString &dumpPath, const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!regular)
        throw HException(QStringLiteral("The dump '") + dumpPath + QStringLiteral("' is not a regular file: it was not read"));
}

// Breakpad's symbolizer, which also bounds the walk. Breakpad walks the
// threads one after another and gives no hook between them, but every walk
// starts by symbolizing the frame of the thread's context: there the bound
// of that walk is set, from what the walks before it left of the budget.
// Until the crashed thread's walk (known by its place among the walks) has
// begun, the others leave its share of the budget alone.
class BoundedWalkSymbolizer : public google_breakpad::StackFrameSymbolizer
{
public:
    BoundedWalkSymbolizer(google_breakpad::SymbolSupplier *supplier,
                          google_breakpad::SourceLineResolverInterface *resolver,
                          std::optional<size_t> crashedWalk)
        : StackFrameSymbolizer(supplier, resolver), m_crashedWalk(crashedWalk),
          m_savedMaxFrames(google_breakpad::Stackwalker::max_frames())
    {
    }

    ~BoundedWalkSymbolizer() override { google_breakpad::Stackwalker::set_max_frames(m_savedMaxFrames); }

    BoundedWalkSymbolizer(const BoundedWalkSymbolizer &) = delete;
    BoundedWalkSymbolizer &operator=(const BoundedWalkSymbolizer &) = delete;

    SymbolizerResult FillSourceLineInfo(const google_breakpad::CodeModules *modules,
                                        const google_breakpad::CodeModules *unloadedModules,
                                        const google_breakpad::SystemInfo *systemInfo,
                                        google_breakpad::StackFrame *frame,
                                        std::deque<std::unique_ptr<google_breakpad::StackFrame>> *inlinedFrames) override
    {
        if (frame->trust == google_breakpad::StackFrame::FRAME_TRUST_CONTEXT)
            beginWalk();
        ++m_walked;
        return StackFrameSymbolizer::FillSourceLineInfo(modules, unloadedModules, systemInfo, frame,
                                                        inlinedFrames);
    }

    // The frame count past which each walk ended, in the order of the walks
    // (the order of the threads that have frames).
    const std::vector<size_t> &walkBounds() const { return m_bounds; }

private:
    void beginWalk()
    {
        const size_t walk = m_bounds.size();
        const bool crashed = m_crashedWalk && walk == *m_crashedWalk;
        const size_t reserved = m_crashedWalk && walk < *m_crashedWalk ? AnalysisFramesPerThread : 0;
        const size_t left = AnalysisWalkFramesInAll - std::min<size_t>(m_walked, AnalysisWalkFramesInAll);
        size_t bound = std::clamp<size_t>(left - std::min(left, reserved), 1, AnalysisWalkFramesPerThread);
        if (crashed)
            bound = std::max<size_t>(bound, AnalysisFramesPerThread);
        m_bounds.push_back(bound);
        google_breakpad::Stackwalker::set_max_frames(uint32_t(bound));
    }

    std::optional<size_t> m_crashedWalk;
    uint32_t m_savedMaxFrames;
    size_t m_walked = 0;
    std::vector<size_t> m_bounds;
};

// The place of the crashed (or requesting) thread's walk among the walks,
// worked out as Breakpad's processor goes: the threads in the dump's order,
// the one that wrote the dump passed over, and one without a context not
// walked. Nothing when the dump names no such thread.
std::optional<size_t> crashedWalk(google_breakpad::Minidump &dump)
{
    uint32_t requesting = 0;
    bool hasRequesting = false;
    uint32_t dumpThread = 0;
    bool hasDumpThread = false;
    if (google_breakpad::MinidumpBreakpadInfo *info = dump.GetBreakpadInfo()) {
        hasDumpThread = info->GetDumpThreadID(&dumpThread);
        hasRequesting = info->GetRequestingThreadID(&requesting);
    }
    if (google_breakpad::MinidumpException *exception = dump.GetException())
        hasRequesting = exception->GetThreadID(&requesting);
    google_breakpad::MinidumpThreadList *threads = dump.GetThreadList();
    if (!hasRequesting || !threads)
        return std::nullopt;
    size_t walk = 0;
    for (unsigned int index = 0; index < threads->thread_count(); ++index) {
        google_breakpad::MinidumpThread *thread = threads->GetThreadAtIndex(index);
        uint32_t id = 0;
        if (!thread || !thread->GetThreadID(&id))
            return std::nullopt;
        if (hasDumpThread && id == dumpThread)
            continue;
        if (id == requesting)
            return walk;
        if (thread->GetContext())
            ++walk;
    }
    return std::nullopt;
}

// One thread whose frames past the bounds were left out before printing;
// when its walk was ended by the walk's bound, the count is a lower bound.
struct LeftOutFrames
{
    int thread;
    size_t count;
    bool walkEnded = false;
};

std::string leftOutLine(const LeftOutFrames &frames)
{
    return std::string(frames.walkEnded ? " <at least " : " <") + std::to_string(frames.count)
        + " more frames left out>\n";
}

// The threads in the order Breakpad's printer prints them: the requesting
// thread first, then the others by index.
std::vector<int> threadPrintOrder(const google_breakpad::ProcessState &state)
{
    const int threadCount = int(state.threads()->size());
    const int requesting = state.requesting_thread();
    std::vector<int> order;
    order.reserve(size_t(threadCount));
    if (requesting >= 0 && requesting < threadCount)
        order.push_back(requesting);
    for (int index = 0; index < threadCount; ++index) {
        if (index != requesting)
            order.push_back(index);
    }
    return order;
}

// Deletes each thread's frames past the bounds, in print order, and returns
// how many each thread lost. walkBounds holds the bound of each walk, in the
// order of the threads that have frames.
std::vector<LeftOutFrames> boundThreadFrames(google_breakpad::ProcessState &state,
                                             const std::vector<size_t> &walkBounds)
{
    const int threadCount = int(state.threads()->size());
    // A walk that ended at its bound found one frame past it and looked no
    // further: that frame is left out with the rest, so that the line of
    // every cut thread counts at least one frame.
    std::vector<bool> walkEnded(size_t(threadCount), false);
    std::vector<size_t> walkBound(size_t(threadCount), 0);
    size_t walk = 0;
    for (int index = 0; index < threadCount && walk < walkBounds.size(); ++index) {
        const size_t frames = state.threads()->at(size_t(index))->frames()->size();
        if (frames == 0)
            continue;
        walkBound[size_t(index)] = walkBounds[walk++];
        walkEnded[size_t(index)] = frames > walkBound[size_t(index)];
    }
    std::vector<LeftOutFrames> leftOut;
    size_t budget = AnalysisFramesInAll;
    for (const int index : threadPrintOrder(state)) {
        // The state gives its stacks only as constant; this state is ours
        // and not constant, and the frames are the stack's own, so they may
        // be removed before the state is printed.
        auto *frames = const_cast<std::vector<google_breakpad::StackFrame *> *>(
            state.threads()->at(size_t(index))->frames());
        size_t kept = std::min({frames->size(), size_t(AnalysisFramesPerThread), std::max<size_t>(budget, 1)});
        if (walkEnded[size_t(index)])
            kept = std::min(kept, walkBound[size_t(index)]);
        budget -= std::min(budget, kept);
        if (kept == frames->size())
            continue;
        for (size_t f = kept; f < frames->size(); ++f)
            delete (*frames)[f];
        leftOut.push_back({index, frames->size() - kept, walkEnded[size_t(index)]});
        frames->resize(kept);
    }
    return leftOut;
}

// The printed state with a line " <N more frames left out>" at the end of
// each bounded thread's frames: before the blank line that leads to the next
// thread, or to the module list after the last one. Should a name in the
// dump fake such a heading, the line lands early, never lost: one whose place
// is not found goes at the end.
std::string withLeftOutLines(const std::string &printed, const google_breakpad::ProcessState &state,
                             const std::vector<LeftOutFrames> &leftOut)
{
    if (leftOut.empty())
        return printed;
    const std::vector<int> order = threadPrintOrder(state);
    const auto heading = [&state](int index) {
        if (index == state.requesting_thread()) {
            return "\n\nThread " + std::to_string(index)
                + (state.crashed() ? " (crashed)\n" : " (requested dump, did not crash)\n");
        }
        return "\n\nThread " + std::to_string(index) + "\n";
    };
    std::string result;
    result.reserve(printed.size() + leftOut.size() * 40);
    size_t copied = 0;
    size_t searchFrom = 0;
    std::string unplaced;
    auto next = leftOut.begin();
    for (size_t position = 0; position < order.size() && next != leftOut.end(); ++position) {
        const size_t at = printed.find(heading(order[position]), searchFrom);
        if (at == std::string::npos)
            break;
        searchFrom = at + 1;
        if (order[position] != next->thread)
            continue;
        const std::string following = position + 1 < order.size() ? heading(order[position + 1])
                                                                   : std::string("\n\nLoaded modules:\n");
        const size_t end = printed.find(following, searchFrom);
        const std::string line = leftOutLine(*next);
        ++next;
        if (end == std::string::npos) {
            unplaced += line;
            continue;
        }
        result.append(printed, copied, end + 1 - copied);
        result += line;
        copied = end + 1;
    }
    for (; next != leftOut.end(); ++next)
        unplaced += leftOutLine(*next);
    result.append(printed, copied, std::string::npos);
    result += unplaced;
    return result;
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

namespace {

AnalysisOutcome captureAnalysisBytes(const std::function<AnalysisOutcome()> &analysis,
                                     CapturedAnalysisBytes &captured)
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
        // What the C++ streams received comes first, as before; Breakpad's
        // printer writes to the descriptors, so that is usually nothing.
        captured.crashInfo = out.str();
        captured.crashInfo += stdoutCapture.finish();
        captured.errors = err.str();
        captured.errors += stderrCapture.finish();
    }
    captured.log = logStream.str();
    out.str({});
    logStream.str({});
    err.str({});
    boundAnalysisText(captured.crashInfo, AnalysisCrashInfoByteLimit, "analysis");
    boundAnalysisText(captured.log, AnalysisLogByteLimit, "log");
    boundAnalysisText(captured.errors, AnalysisLogByteLimit, "error text");
    return result;
}

} // namespace

qint64 analysisMemoryLimit()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return AnalysisMemoryLimitFallback;
    return qint64(pages) * pageSize / 4;
}

AnalysisOutcome captureAnalysisOutput(const std::function<AnalysisOutcome()> &analysis,
                                      QString &crashInfo, QString &log, QString &errors)
{
    CapturedAnalysisBytes captured;
    const AnalysisOutcome result = captureAnalysisBytes(analysis, captured);
    crashInfo += capturedText(captured.crashInfo.data(), captured.crashInfo.size());
    log += capturedText(captured.log.data(), captured.log.size());
    errors += capturedText(captured.errors.data(), captured.errors.size());
    return result;
}

AnalysisOutcome runCapturedInChild(const std::function<AnalysisOutcome()> &analysis, int timeLimitMs,
                                   QString &crashInfo, QString &log, QString &errors,
                                   const std::atomic<bool> *cancel, qsizetype messageLimit,
                                   qint64 memoryLimit)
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
        runChild(fds[1], analysis, memoryLimit);
    }
    ::close(fds[1]);
    QByteArray message;
    const ChildRead read = readChildMessage(fds[0], QDeadlineTimer(timeLimitMs), cancel, messageLimit, message);
    ::close(fds[0]);
    if (read != ChildRead::Complete)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    switch (read) {
    case ChildRead::Complete:
        break;
    case ChildRead::CalledOff:
        throw HException("The dump analysis was called off");
    case ChildRead::TimedOut:
        throw HException(QStringLiteral("The dump analysis failed: it ran past its time limit of %1 s")
                             .arg(timeLimitMs / 1000.0));
    case ChildRead::TooLarge:
        throw HException(QStringLiteral("The dump analysis failed: its result ran past the size limit of ")
                         + analysisByteSizeText(messageLimit));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw HException(QStringLiteral("The dump analysis failed: ") + childEndText(status));

    const auto noResult = [] { return HException("The dump analysis failed: it gave no result"); };
    if (message.size() < 4)
        throw noResult();
    const quint32 headerSize = qFromBigEndian<quint32>(message.constData());
    if (headerSize > quint64(message.size() - 4))
        throw noResult();
    QDataStream stream(QByteArray::fromRawData(message.constData() + 4, qsizetype(headerSize)));
    quint8 kind = 0;
    stream >> kind;
    if (kind == quint8(ChildResult::OutOfMemory)) {
        quint64 limit = 0;
        stream >> limit;
        throw HException(QStringLiteral("The dump analysis failed: it ran out of memory (its limit is %1)")
                             .arg(analysisByteSizeText(qsizetype(limit / (1024 * 1024) * (1024 * 1024)))));
    }
    if (kind == quint8(ChildResult::Threw)) {
        QString text;
        stream >> text;
        throw HException(text);
    }
    AnalysisOutcome result;
    qint32 threadCount = 0;
    quint64 sizes[3] = {};
    stream >> result.processed >> threadCount >> result.symbolErrors >> sizes[0] >> sizes[1] >> sizes[2];
    if (kind != quint8(ChildResult::Analysed) || stream.status() != QDataStream::Ok)
        throw noResult();
    const quint64 textBytes = quint64(message.size()) - 4 - headerSize;
    if (sizes[0] > textBytes || sizes[1] > textBytes - sizes[0] || sizes[2] != textBytes - sizes[0] - sizes[1])
        throw noResult();
    result.threadCount = threadCount;
    // The one conversion of the texts: from the bytes the child printed.
    const char *text = message.constData() + 4 + headerSize;
    crashInfo += capturedText(text, size_t(sizes[0]));
    log += capturedText(text + sizes[0], size_t(sizes[1]));
    errors += capturedText(text + sizes[0] + sizes[1], size_t(sizes[2]));
    return result;
}

bool runAnalysisCapturingOutput(const QString &dumpPath, SymbolArchive &archive, QString &crashInfo,
                                QString &log, QString &errors, AnalysisOutcome *outcome,
                                const std::atomic<bool> *cancel)
{
    AnalysisOutcome result = runCapturedInChild(
        [&dumpPath, &archive] { return analyseMinidump(dumpPath, archive); }, AnalysisTimeLimitMs,
        crashInfo, log, errors, cancel);
    const bool processed = result.processed;
    if (outcome)
        *outcome = std::move(result);
    return processed;
}

AnalysisOutcome analyseMinidump(const QString &dumpPath, SymbolArchive &archive)
{
    const QByteArray path = QFile::encodeName(dumpPath);
    refuseWhatIsNoRegularFile(dumpPath, path);
    AnalysisOutcome outcome;
    // Everything is owned here, so that an exception that passes through
    // Breakpad's frames leaves nothing behind.
    auto supplier = std::make_unique<SymbolArchiveSymbolSupplier>(&archive);
    auto resolver = std::make_unique<google_breakpad::BasicSourceLineResolver>();
    auto dump = std::make_unique<google_breakpad::Minidump>(std::string(path.constData(), size_t(path.size())));
    const bool read = dump->Read();
    auto symbolizer = std::make_unique<BoundedWalkSymbolizer>(supplier.get(), resolver.get(),
                                                              read ? crashedWalk(*dump) : std::nullopt);
    auto processor = std::make_unique<google_breakpad::MinidumpProcessor>(symbolizer.get(), false);
    google_breakpad::ProcessState state;
    if (read && processor->Process(dump.get(), &state) == google_breakpad::PROCESS_OK) {
        const std::vector<LeftOutFrames> leftOut = boundThreadFrames(state, symbolizer->walkBounds());
        std::string printed;
        {
            // Printed apart first, so that each bounded thread's line goes
            // where its frames end.
            DescriptorCapture print(STDOUT_FILENO, stdout);
            google_breakpad::PrintProcessState(state, false, false, resolver.get());
            fflush(stdout);
            printed = print.finish();
        }
        printed = withLeftOutLines(printed, state, leftOut);
        fwrite(printed.data(), 1, printed.size(), stdout);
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
