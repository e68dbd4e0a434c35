// The helpindex program's command line: its options are never read as help
// files, and a usage error says so with status 2.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct HelpIndexRun
{
    // Stays -1 when the program does not start or finish in time; a crash gives -2. Neither
    // matches an exit code the tests expect, so both show up as failures.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

HelpIndexRun runHelpIndex(const QStringList &arguments, const QString &workingDirectory)
{
    QProcess tool;
    // Must be set before the start. Relative file names then resolve in the test's temporary
    // folder, and a stray file would land where the test looks for it.
    tool.setWorkingDirectory(workingDirectory);
    tool.start(QStringLiteral(ZORVAN_HELPINDEX), arguments);
    HelpIndexRun run;
    // Waits up to five minutes. On a timeout the output stays empty, and destroying the QProcess
    // kills the program.
    if (!tool.waitForFinished(300000))
        return run;
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -2;
    run.out = tool.readAllStandardOutput();
    run.err = tool.readAllStandardError();
    return run;
}

struct HelpIndexUsageCase
{
    const char *name;
    QStringList arguments;
    int exitCode;
    bool usageOnStandardOutput; // else on the error stream
    const char *errorStart;     // what the error stream begins with
};

class HelpIndexProgramUsage : public ::testing::TestWithParam<HelpIndexUsageCase> {};

// No argument that looks like an option becomes a file: nothing is written
// into the working folder.
TEST_P(HelpIndexProgramUsage, PrintsTheUsageAndWritesNoCache)
{
    QTemporaryDir dir;
    const HelpIndexUsageCase &c = GetParam();
    const HelpIndexRun run = runHelpIndex(c.arguments, dir.path());
    EXPECT_EQ(run.exitCode, c.exitCode);
    // The usage text is expected on one stream, and the checks below require the other to be
    // empty, so text sent to both fails.
    const QByteArray &usage = c.usageOnStandardOutput ? run.out : run.err;
    EXPECT_TRUE(usage.contains("usage: helpindex HELPFILE...\n")) << usage.constData();
    // For an unknown option the message comes first and the usage follows on the same stream:
    // "helpindex: unknown option -x", then the usage line.
    EXPECT_TRUE(run.err.startsWith(c.errorStart)) << run.err.constData();
    if (c.usageOnStandardOutput)
        EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
    else
        EXPECT_TRUE(run.out.isEmpty()) << run.out.constData();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// The file named after --help or -x is never created, so these rows also show that the option
// settles the outcome before a missing file could. The first field becomes part of the test name,
// so it must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
        Table, HelpIndexProgramUsage,
        ::testing::Values(
                HelpIndexUsageCase{"help", {QStringLiteral("--help")}, 0, true, ""},
                HelpIndexUsageCase{"h", {QStringLiteral("-h")}, 0, true, ""},
                HelpIndexUsageCase{"help_before_a_file", {QStringLiteral("--help"), QStringLiteral("a.html")}, 0, true, ""},
                HelpIndexUsageCase{"unknown_long", {QStringLiteral("--verbose")}, 2, false,
                                   "helpindex: unknown option --verbose\n"},
                HelpIndexUsageCase{"unknown_short", {QStringLiteral("-x"), QStringLiteral("a.html")}, 2, false,
                                   "helpindex: unknown option -x\n"},
                HelpIndexUsageCase{"nothing", {}, 2, false, "usage: helpindex"},
                HelpIndexUsageCase{"only_the_end_of_options", {QStringLiteral("--")}, 2, false, "usage: helpindex"}),
        [](const auto &info) { return std::string(info.param.name); });

// After "--" a name that begins with "-" is a help file like any other.
TEST(HelpIndexProgram, AfterTheEndOfOptionsADashNameIsAFile)
{
    QTemporaryDir dir;
    QFile help(dir.filePath(QStringLiteral("-manual.html")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    // The page links to itself, so it is both the help file and an entry in its own list, yet the
    // program is expected to report one page.
    help.write("<html><body><ul><li><a href=\"-manual.html\">Manual</a></li></ul></body></html>");
    // Closing flushes the bytes before the separate process opens the file.
    help.close();
    const HelpIndexRun run = runHelpIndex({QStringLiteral("--"), QStringLiteral("-manual.html")}, dir.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.out.contains("-manual.bin: 1 pages")) << run.out.constData();
    // The cache lies beside the help file under the same base name, with the leading dash kept.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("-manual.bin"))));
}

} // namespace
