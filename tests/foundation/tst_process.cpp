/*
 * Runs small real programs, such as printf and /bin/sh scripts, and compares the lines, exit codes
 * and files that come back with what the case expects. Collector is the usual receiver: run() or
 * deliver() cuts the bytes into lines, its line() override sorts them into out and err, and the
 * test then reads those lists. Line splitting, exit codes, quoting and the splitting of command
 * lines are driven by tables whose rows name the tests. The last tests go through QTxProcess,
 * which decodes the lines into string lists, and through showInExplorer with a recorder in place.
 */
#include "common/shellopenerrecorder.h"
#include "foundation/process.h"
#include "foundation/qtxprocess.h"
#include "platform/shellopener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>
#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace {

// Collects every line with its stream and counts the idle passes.
class Collector : public Process
{
public:
    // Order is kept within each stream only; how lines of out and err interleaved is lost, so no
    // test may rely on it.
    QStringList out;
    QStringList err;
    // Depends on timing, so it can be compared with a lower bound but not with an exact count.
    int idleCalls = 0;

    using Process::deliver;

protected:
    // The text is read up to its terminating null and taken as UTF-8, so a test with other bytes
    // needs a different receiver.
    void line(bool standardOutput, const char *text) override
    {
        (standardOutput ? out : err).append(QString::fromUtf8(text));
    }
    void idle() override { ++idleCalls; }
};

// The script stays one argument of its own. Tests append redirection operators to the returned
// list, where Process sees them as separate arguments and the script's text does not contain them.
QList<QByteArray> shell(const QByteArray &script)
{
    // Running a shell script is what these children are for.
    return { "/bin/sh", "-c", script };
}

// The marker keeps a file that was not created apart from one that was created but stayed empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// Output of real children through printf: how line ends split the lines.
struct OutputCase
{
    // Becomes the last part of the test's name, so it has to be unique in its table and made of
    // letters, digits and underscores.
    const char *name;
    // Backslashes are doubled in the table: the printf program, not the compiler, turns them into
    // the control characters.
    const char *printfFormat;
    QStringList lines;
};

class ProcessLines : public ::testing::TestWithParam<OutputCase> {};

TEST_P(ProcessLines, SplitsAtLineEnds)
{
    Collector process;
    // The format goes to printf directly, with no shell in between that could treat its
    // backslashes first.
    EXPECT_EQ(process.run({ "printf", GetParam().printfFormat }, true), 0);
    EXPECT_EQ(process.out, GetParam().lines);
    EXPECT_TRUE(process.err.isEmpty());
}

// CR directly followed by LF is one line end; CR or LF alone is one too. So "a\r\nb\nc" gives
// three lines, the last without a line end, while "a\n\rb" has the pair the wrong way round and
// gives "a", "" and "b".
INSTANTIATE_TEST_SUITE_P(
    Table, ProcessLines,
    ::testing::Values(
        OutputCase{"crlf_lf_and_no_final_end", "a\\r\\nb\\nc", {"a", "b", "c"}},
        OutputCase{"bare_carriage_return_keeps_next_character", "a\\rb\\n", {"a", "b"}},
        OutputCase{"two_carriage_returns_make_an_empty_line", "a\\r\\rb", {"a", "", "b"}},
        OutputCase{"carriage_return_at_the_very_end", "a\\r", {"a"}},
        OutputCase{"only_a_word_without_line_end", "done", {"done"}},
        OutputCase{"empty_lines_are_kept", "\\n\\nx\\n", {"", "", "x"}},
        OutputCase{"lf_cr_is_two_line_ends", "a\\n\\rb", {"a", "", "b"}},
        OutputCase{"nothing", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Data arriving in pieces, as reads from a pipe cut it.
struct PiecesCase
{
    const char *name;
    // Each element stands for one read. The bytes are delivered as they are, so the escapes here
    // are single.
    QList<QByteArray> pieces;
    QStringList lines;
};

class ProcessLinePieces : public ::testing::TestWithParam<PiecesCase> {};

TEST_P(ProcessLinePieces, SplitsTheSameWhereverTheReadsEnd)
{
    Collector process;
    for (const QByteArray &piece : GetParam().pieces)
        process.deliver(true, piece.constData(), piece.size());
    // Rows such as "a\r", "\n", "b" end without a line end; the last "b" can come out only once
    // the splitter is told that no more data follows.
    process.flushPendingLines();
    EXPECT_EQ(process.out, GetParam().lines);
}

// The splitter has to remember a CR across reads: in "a\r", "\nb\n" the LF belongs to the CR
// before it and adds no empty line. That memory lasts for one LF: in "a\r", "\n", "\n" the first
// LF is swallowed and the second ends an empty line.
INSTANTIATE_TEST_SUITE_P(
    Table, ProcessLinePieces,
    ::testing::Values(
        PiecesCase{"cr_then_lf_in_next_read", {"a\r", "\nb\n"}, {"a", "b"}},
        PiecesCase{"cr_then_text_in_next_read", {"a\r", "b\n"}, {"a", "b"}},
        PiecesCase{"cr_then_lone_lf_read", {"a\r", "\n", "b"}, {"a", "b"}},
        PiecesCase{"cr_then_cr_in_next_read", {"a\r", "\rb"}, {"a", "", "b"}},
        PiecesCase{"line_cut_in_the_middle", {"ab", "c\nd", "e\n"}, {"abc", "de"}},
        PiecesCase{"lf_remembered_only_once", {"a\r", "\n", "\n"}, {"a", ""}}),
    [](const auto &info) { return std::string(info.param.name); });

// Should both writes still arrive in one read, the expected lines are the same, so a slow machine
// cannot make this test fail.
TEST(Process, CarriageReturnSplitAcrossTwoWritesOfARealChild)
{
    Collector process;
    // The pause makes the "\r" and the "\n" arrive in two reads.
    EXPECT_EQ(process.run(shell("printf 'a\\r'; sleep 0.05; printf '\\nb\\n'"), true), 0);
    EXPECT_EQ(process.out, QStringList({ "a", "b" }));
}

TEST(Process, BothStreamsComeBackSeparately)
{
    Collector process;
    EXPECT_EQ(process.run(shell("echo out; echo err >&2; printf tail"), true), 0);
    EXPECT_EQ(process.out, QStringList({ "out", "tail" }));
    EXPECT_EQ(process.err, QStringList({ "err" }));
}

// The numbers 1 to 50000 take 288894 bytes per stream, more than a pipe holds by default on Linux.
// The shell keeps standard output open while the second seq writes, so a reader that drained one
// stream to its end before the other would wait forever.
TEST(Process, LargeOutputOnBothStreamsDoesNotDeadlock)
{
    Collector process;
    EXPECT_EQ(process.run(shell("seq 1 50000; seq 1 50000 >&2"), true), 0);
    // Asserted, not just expected, because last() and first() below need lists that are not empty.
    ASSERT_EQ(process.out.size(), 50000);
    ASSERT_EQ(process.err.size(), 50000);
    EXPECT_EQ(process.out.last(), "50000");
    EXPECT_EQ(process.err.first(), "1");
}

TEST(Process, ArgumentsReachTheProgramVerbatim)
{
    Collector process;
    // printf repeats its format for each argument, so each one is followed by a bar and the empty
    // last one shows as "||". A shell in between would have expanded $(id) and the star.
    EXPECT_EQ(process.run({ "printf", "%s|", "a b", "x\"y", "$(id)", "*", ";", "" }, true), 0);
    EXPECT_EQ(process.out, QStringList({ "a b|x\"y|$(id)|*|;||" }));
}

struct ExitCase
{
    const char *name;
    const char *script;
    // For a child ended by a signal this is 128 plus the signal's number, as shells report it:
    // SIGTERM is 15, which gives 143. In those scripts $$ is the shell itself, so it is the direct
    // child that dies.
    int exitCode;
};

class ProcessExitCode : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ProcessExitCode, IsReported)
{
    Collector capturing;
    EXPECT_EQ(capturing.run(shell(GetParam().script), true), GetParam().exitCode);
    Collector plain;
    // The same script runs again with the last two flags off, since the exit code must not depend
    // on them.
    EXPECT_EQ(plain.run(shell(GetParam().script), true, {}, false, false), GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProcessExitCode,
    ::testing::Values(ExitCase{"success", "exit 0", 0}, ExitCase{"failure", "exit 3", 3},
                      ExitCase{"killed_by_term", "kill -TERM $$", 128 + SIGTERM},
                      ExitCase{"killed_by_kill", "kill -KILL $$", 128 + SIGKILL},
                      ExitCase{"killed_by_segv", "kill -SEGV $$", 128 + SIGSEGV}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Process, FailuresToStartAnswerMinusOne)
{
    // A child's own exit code lies between 0 and 255, so -1 cannot be mistaken for one. The calls
    // cover an empty list, a missing path, a name that is nowhere in the search path, and an
    // existing program with a missing folder.
    Collector process;
    EXPECT_EQ(process.run({}, true), -1);
    EXPECT_EQ(process.run({ "/nonexistent/tool" }, true), -1);
    EXPECT_EQ(process.run({ "no-such-program-anywhere-zorvan" }, true), -1);
    EXPECT_EQ(process.run({ "/bin/true" }, true, "/nonexistent/folder"), -1);
    // Only redirections leave nothing to run.
    QTemporaryDir dir;
    EXPECT_EQ(process.run({ ">", "x.txt" }, true, dir.path().toLocal8Bit()), -1);
}

TEST(Process, RunsInTheWorkingFolder)
{
    QTemporaryDir dir;
    Collector process;
    EXPECT_EQ(process.run({ "pwd" }, true, QFile::encodeName(dir.path())), 0);
    // pwd may print the folder with symbolic links resolved, so the expected path is resolved as
    // well.
    EXPECT_EQ(process.out, QStringList({ QFileInfo(dir.path()).canonicalFilePath() }));
}

// The child runs until an idle pass has let it go (two minutes at most, a
// hang guard): however long this process is held off the CPU, it cannot
// miss the child's run.
TEST(Process, IdleIsCalledWhileTheChildRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Creates the file the child is waiting for. Without an idle pass the loop would run until
    // timeout ends it with exit code 124, so the expected 0 already depends on idle().
    class Releasing : public Collector
    {
    public:
        QString flag;

    protected:
        void idle() override
        {
            Collector::idle();
            QFile made(flag);
            // Opening for writing is enough to create the file; later passes merely open it again.
            made.open(QIODevice::WriteOnly);
        }
    } process;
    process.flag = dir.filePath(QStringLiteral("go"));
    // The flag's path is appended to the script's text and becomes $0 of the inner sh, whose loop
    // tests for it.
    EXPECT_EQ(process.run(shell("timeout 120 sh -c 'until [ -e \"$0\" ]; do sleep 0.01; done' "
                                + QFile::encodeName(process.flag)),
                          true),
              0);
    EXPECT_GE(process.idleCalls, 1);
}

TEST(Process, ChildStartedWithoutWaitingLeavesItsPipesToTheOwner)
{
    Collector process;
    // Without waiting, 0 means that the child was started; its exit code 5 is known only after
    // collectChild().
    ASSERT_EQ(process.run(shell("echo hello; exit 5"), false), 0);
    ASSERT_GT(process.childProcess(), 0);
    ASSERT_GE(process.standardOutputPipe(), 0);
    QByteArray output;
    char buffer[256];
    for (;;) {
        pollfd fd { process.standardOutputPipe(), POLLIN, 0 };
        ::poll(&fd, 1, 5000);
        const ssize_t n = ::read(process.standardOutputPipe(), buffer, sizeof buffer);
        // read() gives 0 once the child's end of the pipe is closed and the buffered bytes are
        // used up.
        if (n <= 0)
            break;
        output.append(buffer, n);
    }
    EXPECT_EQ(output, "hello\n");
    int exitCode = -1;
    EXPECT_TRUE(process.collectChild(true, &exitCode));
    EXPECT_EQ(exitCode, 5);
    // Once collected, the process id is back to 0, so the owner no longer holds a child.
    EXPECT_EQ(process.childProcess(), 0);
}

// Redirections at the end of the arguments.
TEST(ProcessRedirection, StreamsGoToTheirFilesInTheWorkingFolder)
{
    QTemporaryDir dir;
    Collector process;
    // The file names are relative and must be resolved in the working folder given to run(), not
    // in that of the test program.
    EXPECT_EQ(process.run(shell("echo out; echo err >&2") + QList<QByteArray> { ">", "log.txt", "2>", "err.txt" },
                          true, QFile::encodeName(dir.path())),
              0);
    EXPECT_TRUE(process.out.isEmpty());
    EXPECT_TRUE(process.err.isEmpty());
    EXPECT_EQ(readFile(dir.filePath("log.txt")), "out\n");
    EXPECT_EQ(readFile(dir.filePath("err.txt")), "err\n");
}

TEST(ProcessRedirection, BothStreamsAppendToOneFile)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("both.log");
    {
        // The inner block closes the file, so "before" is on disk before the child appends to it.
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("before\n");
    }
    Collector process;
    EXPECT_EQ(process.run(shell("echo out; echo err >&2; echo again") + QList<QByteArray> { "&>>", QFile::encodeName(log) }, true),
              0);
    // Three writes through two streams have to land one after another. If each stream kept a
    // position of its own, "err" would overwrite earlier text.
    EXPECT_EQ(readFile(log), "before\nout\nerr\nagain\n");
    EXPECT_TRUE(process.out.isEmpty());
}

TEST(ProcessRedirection, OneStreamRedirectedTheOtherCaptured)
{
    QTemporaryDir dir;
    Collector process;
    EXPECT_EQ(process.run(shell("echo out; echo err >&2") + QList<QByteArray> { "2>>", "err.txt" },
                          true, QFile::encodeName(dir.path())),
              0);
    EXPECT_EQ(process.out, QStringList({ "out" }));
    EXPECT_TRUE(process.err.isEmpty());
    EXPECT_EQ(readFile(dir.filePath("err.txt")), "err\n");
}

TEST(ProcessRedirection, FilesReceiveTheOutputAlsoWithoutCapture)
{
    QTemporaryDir dir;
    Collector process;
    EXPECT_EQ(process.run(shell("echo out") + QList<QByteArray> { "1>", "out.txt" }, true,
                          QFile::encodeName(dir.path()), false, false),
              0);
    EXPECT_EQ(readFile(dir.filePath("out.txt")), "out\n");
}

TEST(ProcessRedirection, TargetsAreOnlyEverFileNames)
{
    QTemporaryDir dir;
    Collector process;
    const QByteArray hostile = "out.txt; touch pwned";
    // The first target holds a blank and a semicolon. It has to become one file of exactly that
    // name, and the touch inside it must not run.
    EXPECT_EQ(process.run({ "printf", "x", ">", hostile, ">", "second.txt" }, true,
                          QFile::encodeName(dir.path())),
              0);
    EXPECT_EQ(readFile(dir.filePath(QString::fromUtf8(hostile))), "x");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("pwned")));
    // A second ">" once standard output is redirected is ignored.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("second.txt")));
}

TEST(ProcessRedirection, AnOperatorWithoutFileIsDroppedAndOutputCaptured)
{
    Collector process;
    EXPECT_EQ(process.run({ "printf", "x", ">" }, true), 0);
    EXPECT_EQ(process.out, QStringList({ "x" }));
}

struct CommandLineCase
{
    const char *name;
    QList<QByteArray> arguments;
    // Matters for a program given relative to the parent folder: it is put in front of
    // "../bin/tool" as it stands, without resolving the "..".
    QByteArray workingFolder;
    QByteArray commandLine;
};

class ProcessCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ProcessCommandLine, QuotesAsAShellUserWould)
{
    EXPECT_EQ(Process::commandLine(GetParam().arguments, GetParam().workingFolder),
              GetParam().commandLine);
}

// A blank puts the argument in quotes; a quote inside gets a backslash whether or not the argument
// is quoted. So say"hi" stays unquoted, while a "b" gets both.
INSTANTIATE_TEST_SUITE_P(
    Table, ProcessCommandLine,
    ::testing::Values(
        CommandLineCase{"blank_quoted", {"cc", "-o", "out file", "main.c"}, {}, "cc -o \"out file\" main.c"},
        CommandLineCase{"inner_quotes_escaped", {"echo", "say\"hi\""}, {}, "echo say\\\"hi\\\""},
        CommandLineCase{"quotes_and_blank", {"echo", "a \"b\""}, {}, "echo \"a \\\"b\\\"\""},
        CommandLineCase{"parent_relative_program", {"../bin/tool", "-v"}, "/work/sub", "/work/sub/../bin/tool -v"},
        CommandLineCase{"parent_relative_without_folder", {"../bin/tool"}, {}, "../bin/tool"}),
    [](const auto &info) { return std::string(info.param.name); });

struct SplitCase
{
    const char *name;
    QString text;
    QStringList arguments;
};

class SplitCommandLine : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLine, SplitsAtBlanksOutsideQuotes)
{
    EXPECT_EQ(splitCommandLine(GetParam().text), GetParam().arguments);
}

// Quotes group text but do not end a word, so pre"fix suf"fix is one argument. An escaped quote is
// kept as a character, and an empty pair of quotes yields no argument.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitCommandLine,
    ::testing::Values(
        SplitCase{"quoted_blank_and_escaped_quotes", "copy \"my file\" \\\"x\\\"",
                  {"copy", "my file", "\"x\""}},
        SplitCase{"runs_of_blanks", "  a   b  ", {"a", "b"}},
        SplitCase{"tab_is_no_separator", "a\tb c", {"a\tb", "c"}},
        SplitCase{"empty_quotes_dropped", "a \"\" b", {"a", "b"}},
        SplitCase{"quote_inside_word", "pre\"fix suf\"fix", {"prefix suffix"}},
        SplitCase{"empty_text", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(QTxProcess, CollectsDecodedLinesOfEachStream)
{
    QTxProcess process;
    QStringList out;
    QStringList err;
    // The octal escapes 303 and 274 are the two UTF-8 bytes of "ü", decoded here without a codec
    // being named.
    EXPECT_EQ(process.execute({ "/bin/sh", "-c", "printf 'gr\\303\\274n\\n'; echo e >&2" }, true, {},
                              &out, &err),
              0);
    EXPECT_EQ(out, QStringList({ QString::fromUtf8("grün") }));
    EXPECT_EQ(err, QStringList({ "e" }));

    out.clear();
    QTextCodec *latin1 = QTextCodec::codecForName("ISO-8859-1");
    ASSERT_NE(latin1, nullptr);
    // Octal 374 is 0xFC, which is "ü" in Latin-1 but not valid UTF-8 by itself, so the result
    // shows that the given codec was used.
    EXPECT_EQ(process.execute({ "printf", "\\374" }, true, {}, &out, nullptr, latin1), 0);
    EXPECT_EQ(out, QStringList({ QString(QChar(0xFC)) }));
}

TEST(QTxProcess, NonAsciiArgumentsAndFolderArePassedIntact)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QString::fromUtf8("Ordner ä"));
    // The folder must exist before the child starts in it. Its name has both a blank and a
    // non-ASCII letter.
    ASSERT_TRUE(QDir().mkpath(folder));
    QTxProcess process;
    QStringList out;
    EXPECT_EQ(process.execute({ "printf", "%s", QString::fromUtf8("ü") }, true, folder, &out), 0);
    EXPECT_EQ(out, QStringList({ QString::fromUtf8("ü") }));
}

namespace {

} // namespace

TEST(ShowInExplorer, OpensTheFolderOfAFileOrTheFolderItself)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a file.txt");
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    ShellOpenerRecorder opener;
    EXPECT_TRUE(showInExplorer(Path(file)));
    EXPECT_TRUE(showInExplorer(Path(dir.path())));
    EXPECT_FALSE(showInExplorer(Path()));
    // Three calls but two entries: the empty path is refused before anything is opened. Asserted
    // because at() below needs both.
    ASSERT_EQ(opener.opened.size(), 2);
    EXPECT_EQ(opener.opened.at(0), QUrl::fromLocalFile(QFileInfo(dir.path()).absoluteFilePath()));
    EXPECT_EQ(opener.opened.at(1), QUrl::fromLocalFile(QFileInfo(dir.path()).absoluteFilePath()));
}
