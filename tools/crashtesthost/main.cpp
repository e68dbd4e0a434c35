// crashtesthost: stands in for the IDE's crash handling in the demo. It does
// what the IDE's crash-test command does (start a CrashThread and keep the
// GUI thread busy until the fault ends the process), with Breakpad's Linux
// exception handler installed: the handler writes a minidump and starts the
// crash reporter, bin/crashreport beside this program, on it.
//
//   crashtesthost [--recursion KIB] [--no-report] [dump folder]
//
// --recursion KIB: the faulting thread recurses without end on a stack of KIB
// KiB until it overflows, as a runaway recursion does (8192 is a main
// thread's usual stack), instead of storing to address 0 after a second.
// --no-report: the dump is written and its path printed on standard output,
// and no reporter is started (the crash reporter's tests make their runaway
// recursion dumps this way).
//
// Demo option: with ZORVAN_DEMO_AUTOSEND set (to the description text), the
// reporter is started with the demo's hook library preloaded, which types
// the description and clicks "Send Error Report" once the dialog shows; with
// no display it also runs on the offscreen platform. The reporter itself has
// no such option.
#include "platform/crashthread.h"

#include "client/linux/handler/exception_handler.h"
#include "client/linux/handler/minidump_descriptor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <csignal>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Everything the dump callback needs is prepared before the crash: the
// callback runs in a signal handler of a broken process and may only fork,
// exec and wait.
struct ReporterLaunch
{
    std::string program;
    std::vector<std::string> environment;
    std::vector<char *> environmentPointers;
};

ReporterLaunch *launch = nullptr;

// The recursion thread's id and the top of its stack, set before it recurses.
pid_t recursionThreadId = 0;
uintptr_t recursionStackTop = 0;

// Breakpad's Linux client keeps only the 32 KiB at each thread's stack
// pointer, where a Windows dump keeps a thread's whole stack, and the
// reporter meets those too: the dump of a runaway recursion gets the
// recursion thread's whole used stack, from the stack pointer's page to the
// stack's top, appended and named in the thread's stack record. Runs in the
// crashed process, with system calls only.
void appendWholeRecursionStack(const char *path)
{
    const int fd = open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    uint32_t header[4] = {};
    uint32_t threadCount = 0;
    // MINIDUMP_HEADER: signature, version, stream count, directory place.
    if (pread(fd, header, sizeof header, 0) == ssize_t(sizeof header)) {
        for (uint32_t stream = 0; stream < header[2] && stream < 64; ++stream) {
            // MINIDUMP_DIRECTORY: type, size, place.
            uint32_t entry[3] = {};
            if (pread(fd, entry, sizeof entry, off_t(header[3]) + off_t(stream) * 12) != ssize_t(sizeof entry)
                || entry[0] != 3 /* thread list */
                || pread(fd, &threadCount, 4, entry[2]) != 4)
                continue;
            for (uint32_t t = 0; t < threadCount && t < 4096; ++t) {
                // MINIDUMP_THREAD (48 bytes): the id first, the stack's
                // start, size and place at 24, 32 and 36.
                unsigned char thread[48];
                const off_t at = off_t(entry[2]) + 4 + off_t(t) * 48;
                if (pread(fd, thread, sizeof thread, at) != ssize_t(sizeof thread))
                    break;
                uint32_t id = 0;
                uint64_t start = 0;
                memcpy(&id, thread, 4);
                memcpy(&start, thread + 24, 8);
                if (pid_t(id) != recursionThreadId || start == 0 || start >= recursionStackTop)
                    continue;
                const off_t end = lseek(fd, 0, SEEK_END);
                const off_t place = (end + 15) & ~off_t(15);
                const uint32_t size = uint32_t(recursionStackTop - start);
                if (end < 0)
                    break;
                // Page by page: the stack pointer of an overflow lies in the
                // guard page below the stack, which cannot be read and is
                // written as zeros, as nothing was stored there.
                static const char zeros[4096] = {};
                bool whole = true;
                for (uint32_t done = 0; whole && done < size; done += 4096) {
                    const uint32_t step = size - done < 4096 ? size - done : 4096;
                    if (pwrite(fd, reinterpret_cast<const void *>(start + done), step, place + done) != ssize_t(step))
                        whole = pwrite(fd, zeros, step, place + done) == ssize_t(step);
                }
                if (!whole)
                    break;
                const uint32_t rva = uint32_t(place);
                [[maybe_unused]] ssize_t n = pwrite(fd, &size, 4, at + 32);
                n = pwrite(fd, &rva, 4, at + 36);
                break;
            }
        }
    }
    close(fd);
}

bool dumpWritten(const google_breakpad::MinidumpDescriptor &descriptor, void *, bool succeeded)
{
    if (!succeeded)
        return false;
    if (recursionThreadId != 0)
        appendWholeRecursionStack(descriptor.path());
    if (launch->program.empty()) {
        // --no-report: only the path, written as a signal handler may.
        const char *path = descriptor.path();
        size_t length = 0;
        while (path[length])
            ++length;
        [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, path, length);
        n = write(STDOUT_FILENO, "\n", 1);
        return true;
    }
    const pid_t child = fork();
    if (child == 0) {
        char *const argv[] = {const_cast<char *>(launch->program.c_str()),
                              const_cast<char *>(descriptor.path()), nullptr};
        execve(argv[0], argv, launch->environmentPointers.data());
        _exit(127);
    }
    if (child > 0) {
        // The demo shows the mail once this process has ended, so the
        // reporter's work is awaited here.
        int status = 0;
        while (waitpid(child, &status, 0) < 0) {
        }
    }
    return true;
}

void prepareLaunch(const QString &binDir, bool report)
{
    static ReporterLaunch prepared;
    launch = &prepared;
    if (!report)
        return;
    prepared.program = QFile::encodeName(binDir + QStringLiteral("/crashreport")).toStdString();
    for (char **entry = environ; *entry; ++entry)
        prepared.environment.emplace_back(*entry);
    if (qEnvironmentVariableIsSet("ZORVAN_DEMO_AUTOSEND")) {
        const std::string hook = QFile::encodeName(binDir + QStringLiteral("/libcrashtestautosend.so")).toStdString();
        const QByteArray preload = qgetenv("LD_PRELOAD");
        prepared.environment.push_back("LD_PRELOAD=" + hook + (preload.isEmpty() ? "" : ":" + preload.toStdString()));
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
            && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            prepared.environment.emplace_back("QT_QPA_PLATFORM=offscreen");
    }
    for (std::string &entry : prepared.environment)
        prepared.environmentPointers.push_back(entry.data());
    prepared.environmentPointers.push_back(nullptr);
}

// Read by every call of the recursion, so that the compiler can see neither
// an end nor a way to turn the calls into a loop.
volatile bool recursionGoesOn = true;

[[gnu::noinline]] int recurse(int depth)
{
    volatile int kept = depth;
    if (!recursionGoesOn)
        return kept;
    return recurse(depth + 1) + kept;
}

// The thread of a runaway recursion. Breakpad's handler runs on an
// alternate signal stack, which each thread needs its own of: the thread's
// own stack is used up when the fault comes.
class RecursionThread : public QThread
{
protected:
    void run() override
    {
        static std::vector<char> alternate(256 * 1024);
        stack_t stack{};
        stack.ss_sp = alternate.data();
        stack.ss_size = alternate.size();
        sigaltstack(&stack, nullptr);
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            void *low = nullptr;
            size_t size = 0;
            pthread_attr_getstack(&attributes, &low, &size);
            pthread_attr_destroy(&attributes);
            recursionStackTop = reinterpret_cast<uintptr_t>(low) + size;
            recursionThreadId = pid_t(syscall(SYS_gettid));
        }
        recurse(0);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    bool report = true;
    uint recursionKiB = 0;
    while (!arguments.isEmpty() && arguments.first().startsWith(QStringLiteral("--"))) {
        const QString option = arguments.takeFirst();
        bool ok = true;
        if (option == QStringLiteral("--no-report"))
            report = false;
        else if (option == QStringLiteral("--recursion") && !arguments.isEmpty())
            recursionKiB = arguments.takeFirst().toUInt(&ok);
        else
            ok = false;
        if (!ok || (option == QStringLiteral("--recursion") && (recursionKiB < 64 || recursionKiB > 1048576))) {
            fprintf(stderr, "usage: crashtesthost [--recursion KIB (64 to 1048576)] [--no-report] [dump folder]\n");
            return 2;
        }
    }
    const QString dumpDir = !arguments.isEmpty() ? arguments.first() : QDir::tempPath();
    if (!QDir().mkpath(dumpDir)) {
        fprintf(stderr, "crashtesthost: cannot make %s\n", qPrintable(dumpDir));
        return 1;
    }
    prepareLaunch(QCoreApplication::applicationDirPath(), report);

    google_breakpad::MinidumpDescriptor descriptor(QFile::encodeName(dumpDir).toStdString());
    google_breakpad::ExceptionHandler handler(descriptor, nullptr, dumpWritten, nullptr, true, -1);

    QThread *thread = nullptr;
    if (recursionKiB > 0) {
        thread = new RecursionThread;
        thread->setObjectName(QStringLiteral("RecursionThread"));
        thread->setStackSize(recursionKiB * 1024);
    } else {
        if (report) {
            printf("crashtesthost: starting CrashThread; it faults in one second\n");
            fflush(stdout);
        }
        // As the IDE's crash-test command does: a parentless thread, named,
        // with the starting thread's priority, and this thread busy until the end.
        thread = new CrashThread;
        thread->setObjectName(QStringLiteral("CrashThread"));
    }
    thread->start(QThread::InheritPriority);
    volatile bool busy = true;
    while (busy) {
    }
    return 0;
}
