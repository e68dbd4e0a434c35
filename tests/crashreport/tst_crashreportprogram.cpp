#include "common/smtpserver.h"
#include "common/testsupport.h"
#include "loopbackserver.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct ProgramRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ProgramRun runCrashReport(const QStringList &arguments, const QProcessEnvironment &environment =
                                                    QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(testsupport::binaryDir() + QStringLiteral("/bin/crashreport"), arguments);
    ProgramRun run;
    if (!process.waitForFinished(60000)) {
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

TEST(CrashReportProgram, NoArgumentExitsAtOnceSilently)
{
    const ProgramRun run = runCrashReport({}, withoutDisplay());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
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

TEST(CrashReportProgram, TestModeReportsARefusedMail)
{
    LoopbackServer refusing(scriptedSmtp({.greeting = "554 go away"}));
    const ProgramRun run = runCrashReport(
        {QStringLiteral("--test"), QString::number(refusing.port()), QStringLiteral("127.0.0.1")});
    refusing.finish();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "FAILED\n");
}

// Port 0 is never listening: the connection attempts run to their ten-second
// limit before "FAILED" (the slowest test here, by design of the time limit).
TEST(CrashReportProgram, TestModeWithAPortWithoutDigitsFails)
{
    const ProgramRun run = runCrashReport(
        {QStringLiteral("--test"), QStringLiteral("none"), QStringLiteral("127.0.0.1")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "FAILED\n");
}

TEST(CrashReportProgram, CapitalTestIsReportModeWhichNeedsADisplay)
{
    const ProgramRun run = runCrashReport({QStringLiteral("--TEST")}, withoutDisplay());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("no display")) << run.err.constData();
}
