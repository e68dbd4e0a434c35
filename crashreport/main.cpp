// The crashreport program: started by the IDE with the path of the minidump it
// wrote, it shows the crash-report dialog; started by hand as
// "crashreport --test [port] [host]" it mails a test report and prints OK or
// FAILED (and the reason of a failure on the error stream). Given several
// dumps it reports the first and says that it keeps the others. The exit code is
// 0 in every case but no argument at all, an option it does not know or a
// test port that is no port: those are usage errors (2), with the usage on
// the error stream.
#include "crashreport/commandline.h"
#include "crashreport/crashreporter.h"
#include "foundation/directories.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

// A GUI application object aborts the process when no display can be
// reached; say why instead. An explicitly chosen platform (offscreen, say)
// is trusted.
bool displayAvailable()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")
        || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool dumpExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace

int main(int argc, char **argv)
{
    const CommandLine line = CommandLine::parse(argc, argv);
    switch (line.mode) {
    case CommandLine::Nothing:
        // Started by hand without a dump: say how to use it rather than
        // exit silently, as if something had been done.
        std::fputs(usageText().toLocal8Bit().constData(), stderr);
        return 2;

    case CommandLine::Usage:
        std::fputs(usageText().toLocal8Bit().constData(), stdout);
        return 0;

    case CommandLine::UnknownOption:
        std::fprintf(stderr, "crashreport: unknown option %s\n%s", line.option.toLocal8Bit().constData(),
                     usageText().toLocal8Bit().constData());
        return 2;

    case CommandLine::BadPort:
        std::fprintf(stderr, "crashreport: invalid port %s (a number from 1 to 65535)\n%s",
                     line.option.toLocal8Bit().constData(), usageText().toLocal8Bit().constData());
        return 2;

    case CommandLine::Test: {
        // Test mode needs no window, so it runs on machines without a display.
        QCoreApplication app(argc, argv);
        setInstallationDirectories(executablePath(), 1);
        QString failure;
        const bool ok = runMailTest(line.port, line.host, &failure);
        std::fputs(ok ? "OK\n" : "FAILED\n", stdout);
        std::fflush(stdout);
        // The reason goes to the error stream, so that standard output stays
        // exactly one word for scripts.
        if (!ok)
            std::fprintf(stderr, "crashreport: %s\n", failure.toLocal8Bit().constData());
        return 0;
    }

    case CommandLine::Report: {
        // One dump a run: say which, and that the others stay where they
        // are (or are not there), instead of dropping them without a word.
        std::fputs(furtherDumpsText(line).toLocal8Bit().constData(), stderr);
        // A dump that is not there still gets its report (what the program
        // knows without it), and the user hears why it has no analysis.
        if (!dumpExists(line.dumpPath))
            std::fprintf(stderr, "crashreport: the crash dump %s does not exist; the report is sent "
                                 "without it\n",
                         line.dumpPath.toLocal8Bit().constData());
        if (!displayAvailable()) {
            std::fputs("crashreport: no display to show the crash report on "
                       "(DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are not set)\n",
                       stderr);
            return 0;
        }
        QApplication app(argc, argv);
        setInstallationDirectories(executablePath(), 1);
        auto reporter = std::make_unique<CrashReporter>(line.dumpPath);
        reporter->exec(); // the result is not looked at: every choice ends the program
        return 0;
    }
    }
    return 0;
}
