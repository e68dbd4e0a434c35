#include "crashreport/commandline.h"
#include "common/smtpserver.h"
#include "common/testsupport.h"
#include "loopbackserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ProgramRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ProgramRun runCrashReport(const QStringList &arguments,
                          const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                          int limitMs = 300000)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(testsupport::binaryDir() + QStringLiteral("/bin/crashreport"), arguments);
    ProgramRun run;
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    return environment;
}

} // namespace

// Started by hand with nothing to report: a usage error, not a silent success.
TEST(CrashReportProgram, NoArgumentPrintsTheUsageAsAUsageError)
{
    const ProgramRun run = runCrashReport({}, withoutDisplay());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.startsWith("Usage: crashreport DUMP\n")) << run.err.constData();
    EXPECT_FALSE(run.err.contains("no display"));
}

TEST(CrashReportProgram, TestModeMailsTheHeaderAndTestLine)
{
    testsupport::SmtpServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.errorString().toStdString();
    const QString port = QString::number(smtp.port());
    // No display: test mode needs none.
    const ProgramRun run = runCrashReport({QStringLiteral("--test"), port, QStringLiteral("127.0.0.1")},
                                   withoutDisplay());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "OK\n");
    const auto mails = smtp.receivedMails();
    ASSERT_EQ(mails.size(), 1);
    const QByteArray &content = mails.first().content;
    EXPECT_TRUE(content.contains("\r\n\r\nProduct: Morvec Halvorin for ARM\r\nVersion: "))
        << content.constData();
    EXPECT_TRUE(content.endsWith("\r\n\r\nTesting port " + port.toLatin1() + " - please ignore\r\n"))
        << content.constData();
    EXPECT_EQ(mails.first().rcptTos.size(), 1);
}

TEST(CrashReportProgram, TestModeReportsARefusedMailAndWhy)
{
    LoopbackServer refusing(scriptedSmtp({.greeting = "554 go away"}));
    const ProgramRun run = runCrashReport(
        {QStringLiteral("--test"), QString::number(refusing.port()), QStringLiteral("127.0.0.1")});
    refusing.finish();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "FAILED\n");
    EXPECT_EQ(run.err, "crashreport: unexpected response: 554 go away\n");
}

// One byte now and then never trips the ten-second wait for a reply; the
// deadline on the whole exchange does. Test mode's own road with a short
// deadline, so that the test need not wait out the program's minute.
TEST(CrashReportProgram, TestModeAgainstATricklingServerFailsAtTheDeadline)
{
    LoopbackServer trickling(scriptedSmtp({.trickleMs = 300}));
    QElapsedTimer timer;
    timer.start();
    QString failure;
    const bool sent = runMailTest(trickling.port(), QStringLiteral("127.0.0.1"), &failure,
                                  std::chrono::seconds(2));
    const qint64 elapsed = timer.elapsed();
    trickling.finish();
    EXPECT_FALSE(sent);
    // The deadline ended it, not the wait for one reply ("read error").
    EXPECT_EQ(failure, QStringLiteral("HSocketLink read time limit passed"));
    EXPECT_GE(elapsed, 1900);
}

struct UsageCase
{
    const char *name;
    const char *argument;
    bool onStandardOutput; // asked for; else refused on the error stream
};

class CrashReportProgramUsage : public ::testing::TestWithParam<UsageCase> {};

// Never the dialog: an option it does not know is no dump path.
TEST_P(CrashReportProgramUsage, PrintsTheUsageWithoutADisplay)
{
    const ProgramRun run = runCrashReport({QString::fromLatin1(GetParam().argument)}, withoutDisplay());
    // Asked for, the usage is an answer; refused, a usage error, as with no
    // argument at all.
    EXPECT_EQ(run.exitCode, GetParam().onStandardOutput ? 0 : 2);
    const QByteArray &usage = GetParam().onStandardOutput ? run.out : run.err;
    EXPECT_TRUE(usage.contains("Usage: crashreport DUMP\n")) << usage.constData();
    EXPECT_FALSE(run.err.contains("no display"));
    if (GetParam().onStandardOutput) {
        EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
    } else {
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith("crashreport: unknown option " + QByteArray(GetParam().argument) + "\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CrashReportProgramUsage,
                         ::testing::Values(UsageCase{"help", "--help", true}, UsageCase{"h", "-h", true},
                                           UsageCase{"capital_test", "--TEST", false},
                                           UsageCase{"unknown", "--verbose", false},
                                           // As packsymbols names it.
                                           UsageCase{"single_dash", "-x", false}),
                         [](const auto &info) { return std::string(info.param.name); });

struct BadPortCase
{
    const char *name;
    const char *port; // null: the running server's port plus 65536
};

class CrashReportProgramBadPort : public ::testing::TestWithParam<BadPortCase> {};

// A port that is no port is a usage error: nothing is sent, not even to a
// port read loosely from it (a port above 65535 once wrapped round to the
// server's own).
TEST_P(CrashReportProgramBadPort, IsAUsageErrorAndSendsNothing)
{
    testsupport::SmtpServer smtp;
    ASSERT_TRUE(smtp.start()) << smtp.errorString().toStdString();
    const QByteArray port = GetParam().port ? QByteArray(GetParam().port)
                                            : QByteArray::number(smtp.port() + 65536);
    const ProgramRun run = runCrashReport(
        {QStringLiteral("--test"), QString::fromLatin1(port), QStringLiteral("127.0.0.1")},
        withoutDisplay(), 20000);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.constData();
    EXPECT_TRUE(run.err.startsWith("crashreport: invalid port " + port + " (a number from 1 to 65535)\n"))
        << run.err.constData();
    EXPECT_TRUE(run.err.contains("Usage: crashreport DUMP\n"));
    EXPECT_TRUE(smtp.receivedMails().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, CrashReportProgramBadPort,
                         ::testing::Values(BadPortCase{"letters", "abc"}, BadPortCase{"zero", "0"},
                                           BadPortCase{"negative", "-25"},
                                           BadPortCase{"trailing_letters", "25x"},
                                           BadPortCase{"empty", ""},
                                           BadPortCase{"server_port_plus_65536", nullptr}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CrashReportProgram, ReportModeNeedsADisplay)
{
    const ProgramRun run = runCrashReport({QStringLiteral("TEST.dmp")}, withoutDisplay());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("no display")) << run.err.constData();
}

// Given two dumps, it reports the first and says that it keeps the second,
// which stays as it was.
TEST(CrashReportProgram, TwoDumpsReportTheFirstAndKeepTheSecond)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.dmp"));
    const QString second = dir.filePath(QStringLiteral("second.dmp"));
    for (const QString &path : {first, second}) {
        QFile dump(path);
        ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
        dump.write("MDMP");
    }
    const ProgramRun run = runCrashReport({first, second}, withoutDisplay());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.constData();
    EXPECT_TRUE(run.err.startsWith("crashreport: one dump at a time: reporting " + first.toLocal8Bit() + "; "
                                   + second.toLocal8Bit() + " stays where it is for a later report\n"))
        << run.err.constData();
    QFile kept(second);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("MDMP"));
}

// Further arguments are named for what they are: a dump that is not there
// does not "stay", and an option after the dump is an unknown option, a
// usage error, as packsymbols has it, not a dump kept for later.
TEST(CrashReportProgram, FurtherArgumentsAreNamedForWhatTheyAre)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.dmp"));
    const QString second = dir.filePath(QStringLiteral("second.dmp"));
    const QString gone = dir.filePath(QStringLiteral("gone.dmp"));
    for (const QString &path : {first, second}) {
        QFile dump(path);
        ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
        dump.write("MDMP");
    }
    ProgramRun run = runCrashReport({first, second, gone}, withoutDisplay());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.startsWith("crashreport: one dump at a time: reporting " + first.toLocal8Bit() + "; "
                                   + second.toLocal8Bit() + " stays where it is for a later report; "
                                   + gone.toLocal8Bit() + " does not exist\n"))
        << run.err.constData();

    run = runCrashReport({first, QStringLiteral("--bogus")}, withoutDisplay());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.startsWith("crashreport: unknown option --bogus\n")) << run.err.constData();
    EXPECT_FALSE(run.err.contains("later report")) << run.err.constData();
}

// A dump that is not there: the program says so on the error stream and
// goes on to the report (here it stops for want of a display).
TEST(CrashReportProgram, AMissingDumpIsSaidAndTheReportStillRuns)
{
    QTemporaryDir dir;
    const QString gone = dir.filePath(QStringLiteral("gone.dmp"));
    const ProgramRun run = runCrashReport({gone}, withoutDisplay());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.err.startsWith("crashreport: the crash dump " + gone.toLocal8Bit()
                                   + " does not exist; the report is sent without it\n"))
        << run.err.constData();
    EXPECT_TRUE(run.err.contains("no display")) << run.err.constData();
}
