// crashtesthost: stands in for the IDE's crash handling in the demo. It does
// what the IDE's crash-test command does (start a CrashThread and keep the
// GUI thread busy until the fault ends the process), with Breakpad's Linux
// exception handler installed: the handler writes a minidump and starts the
// crash reporter, bin/crashreport beside this program, on it.
//
//   crashtesthost [dump folder]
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

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

bool dumpWritten(const google_breakpad::MinidumpDescriptor &descriptor, void *, bool succeeded)
{
    if (!succeeded)
        return false;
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

void prepareLaunch(const QString &binDir)
{
    static ReporterLaunch prepared;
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
    launch = &prepared;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString dumpDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    if (!QDir().mkpath(dumpDir)) {
        fprintf(stderr, "crashtesthost: cannot make %s\n", qPrintable(dumpDir));
        return 1;
    }
    prepareLaunch(QCoreApplication::applicationDirPath());

    google_breakpad::MinidumpDescriptor descriptor(QFile::encodeName(dumpDir).toStdString());
    google_breakpad::ExceptionHandler handler(descriptor, nullptr, dumpWritten, nullptr, true, -1);

    printf("crashtesthost: starting CrashThread; it faults in one second\n");
    fflush(stdout);
    // As the IDE's crash-test command does: a parentless thread, named, with
    // the starting thread's priority, and this thread busy until the end.
    auto *thread = new CrashThread;
    thread->setObjectName(QStringLiteral("CrashThread"));
    thread->start(QThread::InheritPriority);
    volatile bool busy = true;
    while (busy) {
    }
    return 0;
}
