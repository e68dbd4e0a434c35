/*
 * Checks how CMakeListsSection reads, edits and writes the part of a CMakeLists.txt between two
 * marker lines, largely with tables of rows fed to parameterised tests. A typical test writes a
 * file into a temporary directory, reads the section, changes its public lists, writes it back and
 * compares the bytes on disk. The rewriting tests also run the cmake program on the result,
 * through scripts that replace the target commands with functions printing their arguments, so
 * cmake must be on the path. Lists hold file bytes as Latin-1 characters, while runCMake decodes
 * output as UTF-8, so expected values for the two are built differently.
 */
#include "projectwindow/cmakelistssection.h"

#include "common/keptfile.h"
#include "common/scratchfilesystem.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Opens without text mode, so CR, LF, NUL and non-ASCII bytes land on disk exactly as the row
// spells them. WriteOnly truncates, and the QFile closes as it goes out of scope, so the file is
// complete once the caller has the path. A second call with the same directory replaces the first
// file.
QString writeFile(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("CMakeLists.txt"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

// Returns raw bytes with no line end translation, so comparisons are byte for byte. A path that
// does not exist gives an empty array, which is what the refusal row without a file compares
// against its empty text.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The hash is part of the marker, so CMake takes the marker line as a comment and runs the marked
// file without knowing about sections. The class gets both markers as parameters of read(); one
// test further down passes a different end marker.
const QString Start = QStringLiteral("# BEGIN");
const QString End = QStringLiteral("# END");

// One section body with the lists it must produce. The lists hold argument values, not source
// text: quotes, brackets and escapes are gone, while variable references and generator expressions
// stay unevaluated.
struct SectionRow
{
    const char *name;
    // Goes between the marker lines without a line end of its own; the test adds one on either
    // side.
    QByteArray section;
    QStringList sources;
    QStringList definitions;
    QStringList includes;
    QStringList options;
};

// Adds nothing to the gtest base; a suite name of its own lets the rows be instantiated apart from
// those of the other tables.
class SectionReading : public ::testing::TestWithParam<SectionRow>
{
};

// Wraps the row's text in a small project with a line before the start marker and a command after
// the end marker. rest() is not a command CMake knows, which does not matter here, since the
// section only has to parse and CMake is not run.
TEST_P(SectionReading, FillsTheListsOfTheTargetApp)
{
    QTemporaryDir dir;
    const SectionRow &row = GetParam();
    CMakeListsSection section;
    ASSERT_TRUE(section.read(writeFile(dir, "project(x)\n# BEGIN\n" + row.section + "\n# END\nrest()\n"),
                             Start, End))
        << section.problem().toStdString();
    // All four lists are compared for each row, so a value that lands in the wrong list fails
    // twice: once where it is missing and once where it is extra.
    EXPECT_EQ(section.sources, row.sources);
    EXPECT_EQ(section.definitions, row.definitions);
    EXPECT_EQ(section.includeDirectories, row.includes);
    EXPECT_EQ(section.options, row.options);
    // The split is exact: head runs through the marker line but stops before its line end, and
    // tail begins with the end marker. The line ends around the body belong to the middle part, so
    // head, middle and tail join up to the whole file.
    EXPECT_EQ(section.head, QStringLiteral("project(x)\n# BEGIN"));
    EXPECT_EQ(section.tail, QStringLiteral("# END\nrest()\n"));
}

// Row text is escaped twice, once for C++ and once for CMake: "a\\\"b" here is "a\"b" in the file
// and a"b as a value. For the line end row, a backslash before CR LF inside quotes vanishes with
// the line end, giving lm, while a lone CR is kept. In the last row the PUBLIC keyword drops the
// whole first command, so even its private a.c is missing and only c.c is listed.
INSTANTIATE_TEST_SUITE_P(
    Sections, SectionReading,
    ::testing::Values(
        SectionRow { "SourcesAndOptions",
                     "target_sources(app PRIVATE x.c y.c)\ntarget_compile_options(app PRIVATE -O2)",
                     { "x.c", "y.c" }, {}, {}, { "-O2" } },
        SectionRow { "EveryList",
                     "target_compile_definitions(app PRIVATE A=1 B)\n"
                     "target_include_directories(app PRIVATE inc ${X}/inc)",
                     {}, { "A=1", "B" }, { "inc", "${X}/inc" }, {} },
        SectionRow { "AnotherTargetIsPassedOver",
                     "target_sources(app PRIVATE a.c)\ntarget_sources(lib PRIVATE z.c)\n"
                     "target_compile_options(app PRIVATE -O2)",
                     { "a.c" }, {}, {}, { "-O2" } },
        SectionRow { "CommentsAreNotArguments",
                     "# keep\ntarget_sources(app PRIVATE m.c # one\n n.c #[[ two ]] o.c)",
                     { "m.c", "n.c", "o.c" }, {}, {}, {} },
        SectionRow { "QuotedArgumentIsOneValue",
                     "target_sources(app PRIVATE \"src/my file.c\" \"a\\\"b\")", { "src/my file.c", "a\"b" },
                     {}, {}, {} },
        SectionRow { "GeneratorExpressionIsOneValue",
                     "target_sources(app PRIVATE $<$<CONFIG:Debug>:src/dbg.c> x.c)",
                     { "$<$<CONFIG:Debug>:src/dbg.c>", "x.c" }, {}, {}, {} },
        SectionRow { "Utf8NameIsOneValue", "target_sources(app PRIVATE src/caf\xC3\xA9.c)",
                     { QString::fromLatin1("src/caf\xC3\xA9.c") }, {}, {}, {} },
        SectionRow { "BracketArgument", "target_sources(app PRIVATE [==[odd ]] name.c]==] [[\nx.c]])",
                     { "odd ]] name.c", "x.c" }, {}, {}, {} },
        SectionRow { "QuotesInsideAnUnquotedArgument",
                     "target_compile_definitions(app PRIVATE NAME=\"x y\" B\\ C)", {},
                     { "NAME=\"x y\"", "B C" }, {}, {} },
        SectionRow { "CommandNamesIgnoreCase", "TARGET_SOURCES (app PRIVATE a.c)", { "a.c" }, {}, {}, {} },
        SectionRow { "BracketOpeningThatOpensNothingIsTwoArguments", "target_sources(app PRIVATE [= b.c [== [=c)",
                     { "[", "=", "b.c", "[", "==", "[=c" }, {}, {}, {} },
        SectionRow { "AQuotedPartWithAParenthesisOrHashStartsAnArgument",
                     "target_compile_definitions(app PRIVATE a\"(x)\" b\"#y\" c\"x y\"d)", {},
                     { "a", "(x)", "b", "#y", "c\"x y\"d" }, {}, {} },
        SectionRow { "CrLfInBracketAndQuotedArgumentsIsLf",
                     "target_sources(app PRIVATE [[x\r\ny]] \"p\r\nq\" \"l\\\r\nm\" \"lone\rcr\")",
                     { "x\ny", "p\nq", "lm", "lone\rcr" }, {}, {}, {} },
        SectionRow { "AnotherScopeKeepsTheCommandOut",
                     "target_sources(app PRIVATE a.c PUBLIC b.c)\ntarget_sources(app PRIVATE c.c)",
                     { "c.c" }, {}, {}, {} }),
    [](const auto &info) { return std::string(info.param.name); });

// A file that read() must turn down, with the reason it must give. The two trailing fields after
// the text are matched loosely and optionally: said is searched for within the message, and
// cmakeRefuses may be left out.
struct RefusalRow
{
    const char *name;
    QByteArray text; // empty: no file
    // A fragment of the message, so a row can pin just the part that matters, such as the line
    // number or the name of the unclosed command.
    const char *said;
    // Whether real CMake refuses the file too; where it reads it, it reads
    // it otherwise than the section could say.
    bool cmakeRefuses = false;
};

// Declared early because the refusal test needs it, while its body relies on runCMake, which is
// defined with the rewriting tests.
QString cmakeRefusalOf(const QByteArray &text);

// The whole literal, NUL bytes in it included.
template<qsizetype N>
QByteArray withNul(const char (&text)[N])
{
    // N counts the terminating NUL of the literal, so N - 1 keeps the text alone: "a\0b" has N = 4
    // and gives three bytes. Building a QByteArray from the bare pointer would stop at the first
    // NUL and lose the rest of the file.
    return QByteArray(text, N - 1);
}

// Keeps the refusal rows in a suite of their own, separate from the files that read well.
class SectionRefusal : public ::testing::TestWithParam<RefusalRow>
{
};

// Follows a refusal through all its effects: read() fails, the section is not writable, a later
// write() fails as well and hands out the reason, and the file keeps its bytes. The write is tried
// although the read failed, because a caller might do the same.
TEST_P(SectionRefusal, WritesNothingAndSaysWhy)
{
    QTemporaryDir dir;
    const RefusalRow &row = GetParam();
    // With empty text only the path is formed and nothing is created, so read() meets a missing
    // file instead of an empty one.
    const QString path = row.text.isEmpty() ? dir.filePath(QStringLiteral("CMakeLists.txt"))
                                            : writeFile(dir, row.text);
    CMakeListsSection section;
    EXPECT_FALSE(section.read(path, Start, End));
    EXPECT_FALSE(section.writable());
    // The reason is taken from write(), not from problem(), which proves that the failure of the
    // earlier read is carried through to whoever tries to save.
    QString error;
    EXPECT_FALSE(section.write(path, &error));
    EXPECT_TRUE(error.contains(QLatin1String(row.said))) << error.toStdString();
    // For the row without a file both sides are empty; for the others this shows that the refused
    // write did not truncate or touch the file.
    EXPECT_EQ(readFile(path), row.text);
    // Only flagged rows start a cmake process. Rows without the flag make no claim here about what
    // CMake does with the text.
    if (row.cmakeRefuses)
        EXPECT_FALSE(cmakeRefusalOf(row.text).isEmpty()) << "CMake reads the file";
}

INSTANTIATE_TEST_SUITE_P(
    Files, SectionRefusal,
    ::testing::Values(
        RefusalRow { "NoEndMarker", "# BEGIN\ntarget_sources(app PRIVATE a.c)\nmore text\n", "no end marker" },
        RefusalRow { "EndBeforeStart", "# END\n# BEGIN\ntarget_sources(app PRIVATE a.c)\n", "no end marker" },
        RefusalRow { "NoStartMarker", "target_sources(app PRIVATE a.c)\n# END\n", "no start marker" },
        RefusalRow { "NoFile", "", "could not be read" },
        RefusalRow { "QuoteNotClosed", "# BEGIN\ntarget_sources(app PRIVATE \"a.c)\n# END\n",
                     "line 2: a quoted argument is not closed" },
        RefusalRow { "NoClosingParenthesis", "# BEGIN\nset(X 1)\ntarget_sources(app PRIVATE a.c b.c\n# END\n",
                     "line 3: 'target_sources' has no closing ')'" },
        RefusalRow { "BracketNotClosed", "# BEGIN\ntarget_sources(app PRIVATE [=[a.c]])\n# END\n",
                     "a bracket argument is not closed" },
        RefusalRow { "TextThatIsNoCommand", "# BEGIN\n\"a.c\"\n# END\n", "a command name was expected" },
        RefusalRow { "TwoCommandsOnALine", "# BEGIN\nset(A 1) set(B 2)\n# END\n",
                     "a new line was expected after 'set(...)'" },
        RefusalRow { "BackslashBeforeACrLf", "# BEGIN\r\ntarget_sources(app PRIVATE a\\\r\n b.c)\r\n# END\r\n",
                     "line 2: a backslash ends an argument" },
        RefusalRow { "BackslashBeforeALoneCr", "# BEGIN\ntarget_sources(app PRIVATE a\\\rb.c)\n# END\n",
                     "a backslash before a lone CR is no escape CMake reads" },
        RefusalRow { "EscapeOfALetter", "# BEGIN\ntarget_sources(app PRIVATE \"a\\d.c\")\n# END\n",
                     "'\\d' is no escape CMake reads" },
        RefusalRow { "StartMarkerInsideAQuotedArgument",
                     "set(X \"\n# BEGIN\n\")\ntarget_sources(app PRIVATE a.c)\n# END\n", "cannot be read as CMake" },
        // A marker CMake reads as no comment of its own bounds nothing.
        RefusalRow { "StartMarkerInsideACommandsArguments",
                     "set(X a\n# BEGIN\ntarget_sources(app PRIVATE a.c)\n# END\n)\n",
                     "before its start marker '# BEGIN' cannot be read as CMake (line 1: 'set' has no closing ')')" },
        RefusalRow { "StartMarkerInsideABracketComment",
                     "#[[\n# BEGIN\ntarget_sources(app PRIVATE a.c)\n# END\n]]\n",
                     "cannot be read as CMake (line 1: a bracket comment is not closed)" },
        // An end marker CMake reads as part of an argument or comment ends
        // nothing; the file is one CMake reads.
        RefusalRow { "EndMarkerInsideABracketArgument", "# BEGIN\nset(X [[\n# END\n]])\n",
                     "cannot be read as CMake up to its end marker '# END' (line 2: a bracket argument "
                     "is not closed)" },
        RefusalRow { "EndMarkerInsideAQuotedArgument", "# BEGIN\nset(X \"\n# END\n\")\n",
                     "cannot be read as CMake up to its end marker '# END' (line 2: a quoted argument "
                     "is not closed)" },
        RefusalRow { "EndMarkerInsideABracketComment", "# BEGIN\n#[=[\n# END\n]=]\n# END\n",
                     "cannot be read as CMake up to its end marker '# END' (line 2: a bracket comment "
                     "is not closed)" },
        // A file CMake refuses after its section is refused as a whole.
        RefusalRow { "TextAfterTheEndMarkerNotClosed", "project(p C)\n# BEGIN\n# END\nset(X\n",
                     "from its end marker '# END' on cannot be read as CMake (line 4: 'set' has no closing ')')",
                     true },
        RefusalRow { "TextAfterTheEndMarkerThatIsNoCommand", "# BEGIN\n# END\nset(X 1)\nrest\n",
                     "from its end marker '# END' on cannot be read as CMake (line 4: '(' was expected after 'rest')",
                     true },
        // What CMake refuses or reads otherwise, as the section would have
        // written it back.
        RefusalRow { "AnArgumentTouchingABracketArgument", "# BEGIN\ntarget_sources(app PRIVATE [[a]]b)\n# END\n",
                     "line 2: an argument touches a bracket argument or comment", true },
        RefusalRow { "AnArgumentTouchingABracketComment", "# BEGIN\ntarget_sources(app PRIVATE #[[c]]b)\n# END\n",
                     "line 2: an argument touches a bracket argument or comment", true },
        RefusalRow { "ABracketArgumentTouchingAQuotedOne",
                     "# BEGIN\ntarget_sources(app PRIVATE \"a\"[[b]])\n# END\n",
                     "an argument touches a bracket argument or comment", true },
        RefusalRow { "AQuotedArgumentTouchingABracketOne",
                     "# BEGIN\ntarget_sources(app PRIVATE [=[a]=]\"b\")\n# END\n",
                     "an argument touches a bracket argument or comment", true },
        RefusalRow { "ACommandAfterABracketCommentOnItsLine",
                     "# BEGIN\n#[[ note ]] target_sources(app PRIVATE a.c)\n# END\n",
                     "line 2: a new line was expected before 'target_sources'", true },
        RefusalRow { "ACommandAfterACommandAndALoneCr", "# BEGIN\nset(A 1)\rset(B 2)\n# END\n",
                     "a new line was expected before 'set'", true },
        RefusalRow { "ANulInAnUnquotedArgument", withNul("# BEGIN\ntarget_sources(app PRIVATE a\0b)\n# END\n"),
                     "line 2: a NUL byte is no character CMake reads in an argument", true },
        // CMake reads "ab".
        RefusalRow { "ANulInAQuotedArgument", withNul("# BEGIN\ntarget_sources(app PRIVATE \"a\0b\")\n# END\n"),
                     "a NUL byte is no character CMake reads in an argument" },
        RefusalRow { "ANulInABracketArgument",
                     withNul("# BEGIN\ntarget_sources(app PRIVATE [[a\0b]])\n# END\n"),
                     "a NUL byte is no character CMake reads in an argument" },
        RefusalRow { "AnUnclosedVariableReference",
                     "# BEGIN\ntarget_compile_definitions(app PRIVATE ${ A=1)\n# END\n",
                     "line 2: a variable reference is not closed", true },
        RefusalRow { "ABlankInAVariableReference",
                     "# BEGIN\ntarget_compile_definitions(app PRIVATE \"${A B}\")\n# END\n",
                     "line 2: a variable reference holds ' ', which CMake does not take in a name", true },
        RefusalRow { "AnUnknownKindOfReference",
                     "# BEGIN\ntarget_compile_definitions(app PRIVATE \"$ENR{X}\")\n# END\n",
                     "line 2: '$ENR{' is no variable reference CMake reads", true },
        RefusalRow { "AnUnclosedEnvironmentReference",
                     "# BEGIN\ntarget_compile_definitions(app PRIVATE \"$ENV{X\")\n# END\n",
                     "a variable reference is not closed", true }),
    [](const auto &info) { return std::string(info.param.name); });

// The same text as the NoStartMarker row, for which read() returns false. The result is therefore
// not asserted: the point is that the lists are filled from the top of the file even when the read
// is a refusal.
TEST(CMakeListsSection, WithoutAStartMarkerTheTopIsRead)
{
    QTemporaryDir dir;
    CMakeListsSection section;
    section.read(writeFile(dir, "target_sources(app PRIVATE a.c)\n# END\n"), Start, End);
    EXPECT_EQ(section.sources, QStringList { QStringLiteral("a.c") });
}

// ---- rewriting, checked by CMake itself ----

// Runs "cmake -P" over a script that stands in for the target commands (and
// set_property) with functions printing their arguments as CMake read them,
// one "name|argument|..." line per call, then includes the file.
struct CMakeRun
{
    // Stays false when cmake could not be started or ran out of time, which tells a broken
    // environment apart from a file that CMake rejects.
    bool finished = false;
    // True only for a normal exit with code 0; a crash counts as a failure even if some calls were
    // printed before it.
    bool ok = false;
    // In the order CMake ran them, with the "CALL " prefix cut off and the command name in lower
    // case, whatever case the file used.
    QStringList calls;
    // Standard output and standard error together, for the failure messages of the tests.
    QString output;
};

// Writes the printing script, runs it over the file and collects the printed lines. Arguments
// arrive already evaluated, so with X set to 1 the text ${X}/inc shows up as 1/inc. Commands
// outside the script's list, such as set, run as usual and leave no line.
CMakeRun runCMake(const QTemporaryDir &dir, const QString &file)
{
    // Lies beside the file under test and is written anew on each call, so running twice in one
    // directory, before and after a rewrite, is fine.
    const QString script = dir.filePath(QStringLiteral("print.cmake"));
    QFile out(script);
    out.open(QIODevice::WriteOnly);
    // The function bodies are built inside a quoted string that is evaluated once per name. There
    // ${name} is filled in at once, while \${...} survives until the function is called. The ARGC
    // check keeps a call without arguments from looping up to -1. RANGE includes its last number,
    // hence ARGC - 1: three arguments run over 0, 1 and 2.
    out.write(R"cmake(foreach(name IN ITEMS target_sources target_compile_definitions
    target_include_directories target_compile_options target_link_libraries set_property)
  cmake_language(EVAL CODE "
function(${name})
  set(line ${name})
  if(ARGC GREATER 0)
    math(EXPR last \"\${ARGC} - 1\")
    foreach(i RANGE \${last})
      string(APPEND line \"|\${ARGV\${i}}\")
    endforeach()
  endif()
  message(\"CALL \${line}\")
endfunction()")
endforeach()
include("${FILE}")
)cmake");
    // Flushes the script to disk before another process opens it; the QFile object itself lives on
    // until the function returns.
    out.close();
    QProcess cmake;
    // message() without a mode prints to standard error, so without merging the channels readAll()
    // would return none of the CALL lines.
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    // The -D definition has to stand before -P, or the script would run without FILE. Arguments go
    // as a list and not through a shell, so a path with blanks needs no quoting.
    cmake.start(QStringLiteral("cmake"),
                { QStringLiteral("-DFILE=") + file, QStringLiteral("-P"), script });
    CMakeRun run;
    // Waits up to 300000 ms, which is five minutes. A cmake that cannot be started ends up here
    // too, and the default run, neither finished nor ok, is returned.
    if (!cmake.waitForFinished(300000))
        return run;
    run.finished = true;
    // Decoding as UTF-8 makes the two bytes of an accented letter one character. Expected calls
    // must be built the same way, unlike values in the section's lists.
    run.output = QString::fromUtf8(cmake.readAll());
    run.ok = cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0;
    // Works line by line, so warnings and other output are skipped. An argument with a line break
    // in it would be cut at the break; values like that are tested with printDefinitions, which
    // prints lengths.
    for (const QString &line : run.output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("CALL ")))
            run.calls.append(line.mid(5));
    return run;
}

// Why CMake refuses the text as a project's CMakeLists.txt (one that asks
// for today's rules) when it runs it; empty when it reads it.
QString cmakeRefusalOf(const QByteArray &text)
{
    QTemporaryDir dir;
    // The version line goes in front of the text, so line numbers in CMake's own message are one
    // higher than those the section reports for the same text.
    const CMakeRun run = runCMake(dir, writeFile(dir, "cmake_minimum_required(VERSION 3.16)\n" + text));
    // A run that did not finish says nothing about the file. It is recorded as a failure of its
    // own, because the empty string returned next would otherwise pass for CMake having read the
    // text.
    if (!run.finished) {
        ADD_FAILURE() << "cmake did not finish";
        return QString();
    }
    // The prefix keeps the answer non-empty even if CMake failed without printing anything, as
    // callers only test for emptiness.
    return run.ok ? QString() : QStringLiteral("refused: ") + run.output;
}

// One edit of a section that CMake can run, with the calls it must lead to and, where the layout
// matters, the exact text.
struct RewriteRow
{
    const char *name;
    QByteArray section;
    // Changes the public lists in place, as a caller of the class would; nothing reaches the file
    // until write() compares them with what was read.
    std::function<void(CMakeListsSection &)> edit;
    QStringList calls; // as CMake reads the rewritten file
    QByteArray rewritten; // the whole section as written; empty: not checked
};

// Separate suite for rows that start cmake twice each, once before and once after the edit.
class SectionRewrite : public ::testing::TestWithParam<RewriteRow>
{
};

// The original parses, the rewritten file parses and gives CMake the edited
// lists, and every command that was not edited is written back byte for byte.
TEST_P(SectionRewrite, CMakeReadsTheEditedLists)
{
    const RewriteRow &row = GetParam();
    QTemporaryDir dir;
    // set_property stands after the end marker as a witness: its printed call shows that CMake got
    // past the section and that the tail still works. The version line before the start marker
    // sits in the head in the same way.
    const QByteArray before = "cmake_minimum_required(VERSION 3.16)\n# BEGIN\n" + row.section
        + "\n# END\nset_property(GLOBAL PROPERTY done 1)\n";
    const QString path = writeFile(dir, before);
    // The unedited file must run first. If it did not, a failure after the rewrite could come from
    // the row itself and would say nothing about write().
    const CMakeRun original = runCMake(dir, path);
    ASSERT_TRUE(original.ok) << original.output.toStdString();

    CMakeListsSection section;
    ASSERT_TRUE(section.read(path, Start, End)) << section.problem().toStdString();
    // The edit runs between read() and write() on the same object, since the section needs the
    // commands it parsed to place the changes.
    row.edit(section);
    QString error;
    ASSERT_TRUE(section.write(path, &error)) << error.toStdString();
    const QByteArray after = readFile(path);
    const CMakeRun rewritten = runCMake(dir, path);
    ASSERT_TRUE(rewritten.ok) << rewritten.output.toStdString() << "\n" << after.toStdString();
    // Rows list only the calls of their section; the witness call from the tail is added here for
    // all of them and must come last.
    QStringList expected = row.calls;
    expected.append(QStringLiteral("set_property|GLOBAL|PROPERTY|done|1"));
    EXPECT_EQ(rewritten.calls, expected) << after.toStdString();
    EXPECT_TRUE(after.startsWith("cmake_minimum_required(VERSION 3.16)\n# BEGIN\n"));
    EXPECT_TRUE(after.endsWith("\n# END\nset_property(GLOBAL PROPERTY done 1)\n"));
    // The whole file is compared, so a stray blank or a changed line end anywhere fails, even
    // where CMake would read the same arguments.
    if (!row.rewritten.isEmpty())
        EXPECT_EQ(after, "cmake_minimum_required(VERSION 3.16)\n# BEGIN\n" + row.rewritten
                      + "\n# END\nset_property(GLOBAL PROPERTY done 1)\n");

    // What was not edited reads back the same, and a second write with no
    // edit changes nothing.
    CMakeListsSection again;
    // A fresh object parses the file from disk, so this checks what was written and not what the
    // first object remembers.
    ASSERT_TRUE(again.read(path, Start, End)) << again.problem().toStdString();
    EXPECT_EQ(again.sources, section.sources);
    EXPECT_EQ(again.definitions, section.definitions);
    EXPECT_EQ(again.includeDirectories, section.includeDirectories);
    EXPECT_EQ(again.options, section.options);
    // text() is what a write without edits would put on disk, so equality here stands for the
    // second write.
    EXPECT_EQ(again.text(), after);
}

// Holds a quoted name with a blank, a generator expression and a non-ASCII name in one command,
// followed by a command that no list covers. Several rows edit it, and the byte for byte test
// reuses it unedited.
const QByteArray issueSection = "target_sources(app PRIVATE \"src/my file.c\" $<$<CONFIG:Debug>:src/dbg.c> "
                                "src/caf\xC3\xA9.c)\ntarget_link_libraries(app PRIVATE m)";
// Built with fromUtf8 to match the output of runCMake, where the accented letter is one character.
// Compared with a list of the section it would not match, as there the same letter takes two.
const QString cafe = QString::fromUtf8("src/caf\xC3\xA9.c");

// A name as the section holds it: its UTF-8 bytes.
QString bytesOf(const char *utf8)
{
    // Each byte becomes the Latin-1 character of the same number, so the bytes C3 AF turn into two
    // characters and go back to the same two bytes on writing.
    return QString::fromLatin1(QByteArray(utf8));
}

// Expected text fixes the layout as well as the values. A name added to a list with one file a
// line gets its own line with the same indentation. When the last file after a comment is removed,
// the closing parenthesis stays on the following line, because on the comment's line it would
// become part of the comment. An argument that survives the edit keeps its spelling, quoted or
// not, and only new values are spelled afresh.
INSTANTIATE_TEST_SUITE_P(
    Sections, SectionRewrite,
    ::testing::Values(
        RewriteRow { "AddingAFileKeepsQuotesGeneratorExpressionsAndUtf8", issueSection,
                     [](CMakeListsSection &s) { s.sources.append(QStringLiteral("src/new.c")); },
                     { "target_sources|app|PRIVATE|src/my file.c|$<$<CONFIG:Debug>:src/dbg.c>|" + cafe
                           + "|src/new.c",
                       "target_link_libraries|app|PRIVATE|m" },
                     "target_sources(app PRIVATE \"src/my file.c\" $<$<CONFIG:Debug>:src/dbg.c> "
                     "src/caf\xC3\xA9.c src/new.c)\ntarget_link_libraries(app PRIVATE m)" },
        RewriteRow { "AddingANameWithABlankQuotesIt", issueSection,
                     [](CMakeListsSection &s) { s.sources.append(bytesOf("src/na\xC3\xAFve (2).c")); },
                     { "target_sources|app|PRIVATE|src/my file.c|$<$<CONFIG:Debug>:src/dbg.c>|" + cafe
                           + "|" + QString::fromUtf8("src/na\xC3\xAFve (2).c"),
                       "target_link_libraries|app|PRIVATE|m" },
                     {} },
        RewriteRow { "RemovingTheQuotedFile", issueSection,
                     [](CMakeListsSection &s) { s.sources.removeFirst(); },
                     { "target_sources|app|PRIVATE|$<$<CONFIG:Debug>:src/dbg.c>|" + cafe,
                       "target_link_libraries|app|PRIVATE|m" },
                     "target_sources(app PRIVATE $<$<CONFIG:Debug>:src/dbg.c> "
                     "src/caf\xC3\xA9.c)\ntarget_link_libraries(app PRIVATE m)" },
        RewriteRow { "AListOfLinesGetsALine",
                     "target_sources(app PRIVATE\n    a.c # first\n    b.c\n)",
                     [](CMakeListsSection &s) { s.sources.append(QStringLiteral("c.c")); },
                     { "target_sources|app|PRIVATE|a.c|b.c|c.c" },
                     "target_sources(app PRIVATE\n    a.c # first\n    b.c\n    c.c\n)" },
        RewriteRow { "RemovingALineTakesTheLine",
                     "target_sources(app PRIVATE\n    a.c # first\n    b.c\n    c.c\n)",
                     [](CMakeListsSection &s) { s.sources.removeAt(1); },
                     { "target_sources|app|PRIVATE|a.c|c.c" },
                     "target_sources(app PRIVATE\n    a.c # first\n    c.c\n)" },
        RewriteRow { "RemovingTheLastAfterACommentKeepsTheParenthesisOutOfIt",
                     "target_sources(app PRIVATE a.c # keep\n  b.c)",
                     [](CMakeListsSection &s) { s.sources.removeLast(); },
                     { "target_sources|app|PRIVATE|a.c" }, "target_sources(app PRIVATE a.c # keep\n  )" },
        RewriteRow { "BracketArgumentsStay",
                     "target_sources(app PRIVATE [==[odd ]] name.c]==] x.c)",
                     [](CMakeListsSection &s) { s.sources.append(QStringLiteral("y.c")); },
                     { "target_sources|app|PRIVATE|odd ]] name.c|x.c|y.c" },
                     "target_sources(app PRIVATE [==[odd ]] name.c]==] x.c y.c)" },
        RewriteRow { "DefinitionsFromTheDialog",
                     "target_compile_definitions(app PRIVATE NAME=\"x y\" \"QUOTED=1\")",
                     [](CMakeListsSection &s) {
                         // The first two values equal what was read, so their arguments stay as
                         // written, one bare and one quoted. Only the third is new, and its blank
                         // and quotes make it a quoted argument with escaped quotes.
                         s.definitions = { QStringLiteral("NAME=\"x y\""), QStringLiteral("QUOTED=1"),
                                           QStringLiteral("NEW=\"a b\"") };
                     },
                     { "target_compile_definitions|app|PRIVATE|NAME=\"x y\"|QUOTED=1|NEW=\"a b\"" },
                     "target_compile_definitions(app PRIVATE NAME=\"x y\" \"QUOTED=1\" \"NEW=\\\"a b\\\"\")" },
        RewriteRow { "ANewListGetsACommandAfterTheLast",
                     "set(X 1) # x\n\n# trailing words",
                     [](CMakeListsSection &s) {
                         // No command for include directories or options exists yet, so two are
                         // made. They go after set(X 1) and the comment on its line, ahead of the
                         // blank line and the trailing words, and after the set so that ${X} has
                         // its value.
                         s.includeDirectories = { QStringLiteral("inc dir"), QStringLiteral("${X}/inc") };
                         // The blank inside the generator expression would split it into two
                         // arguments, so it must be written in quotes. The ${X}/inc above has no
                         // such character and stays bare.
                         s.options = { QStringLiteral("$<$<CONFIG:Debug>:-O0 -g3>") };
                     },
                     { "target_include_directories|app|PRIVATE|inc dir|1/inc",
                       "target_compile_options|app|PRIVATE|$<$<CONFIG:Debug>:-O0 -g3>" },
                     "set(X 1) # x\ntarget_include_directories(app PRIVATE \"inc dir\" ${X}/inc)\n"
                     "target_compile_options(app PRIVATE \"$<$<CONFIG:Debug>:-O0 -g3>\")\n\n# trailing words" },
        RewriteRow { "ForeignCommandsAreKeptAsWritten",
                     "target_sources(lib PRIVATE z.c)\n"
                     "target_link_libraries(app PRIVATE m -Wl,--gc-sections \"$<$<CONFIG:Release>:-s>\")\n"
                     "set_property(TARGET app APPEND PROPERTY X \"a b\" [[c]])\n"
                     "target_sources(app PRIVATE a.c)",
                     [](CMakeListsSection &s) { s.sources = { QStringLiteral("b.c") }; },
                     { "target_sources|lib|PRIVATE|z.c",
                       "target_link_libraries|app|PRIVATE|m|-Wl,--gc-sections|$<$<CONFIG:Release>:-s>",
                       "set_property|TARGET|app|APPEND|PROPERTY|X|a b|c", "target_sources|app|PRIVATE|b.c" },
                     "target_sources(lib PRIVATE z.c)\n"
                     "target_link_libraries(app PRIVATE m -Wl,--gc-sections \"$<$<CONFIG:Release>:-s>\")\n"
                     "set_property(TARGET app APPEND PROPERTY X \"a b\" [[c]])\n"
                     "target_sources(app PRIVATE b.c)" },
        RewriteRow { "UpperCaseNamesAndWindowsLineEnds",
                     "TARGET_SOURCES(app PRIVATE\r\n  a.c\r\n  b.c)\r\nset(Y 2)\r",
                     [](CMakeListsSection &s) {
                         // One edit that both removes a.c and adds c.c. The row's trailing CR
                         // joins the LF the test puts after the section, so its last line ends in
                         // CR LF like the others.
                         s.sources = { QStringLiteral("b.c"), QStringLiteral("c.c") };
                     },
                     { "target_sources|app|PRIVATE|b.c|c.c" }, {} },
        RewriteRow { "ClearingTheSourcesKeepsAnEmptyCommand", "target_sources(app PRIVATE a.c b.c)",
                     [](CMakeListsSection &s) { s.sources.clear(); },
                     { "target_sources|app|PRIVATE" }, "target_sources(app PRIVATE)" },
        RewriteRow { "EscapesStayAsWritten",
                     "target_compile_options(app PRIVATE \"-DMSG=\\\"hi there\\\"\" -DB\\ C \"long\\\n line\")",
                     [](CMakeListsSection &s) { s.options.append(QStringLiteral("-O2")); },
                     { "target_compile_options|app|PRIVATE|-DMSG=\"hi there\"|-DB C|long line|-O2" },
                     "target_compile_options(app PRIVATE \"-DMSG=\\\"hi there\\\"\" -DB\\ C \"long\\\n line\" -O2)" },
        RewriteRow { "TwoCommandsOfOneListReadAsOne",
                     "target_sources(app PRIVATE a.c)\ntarget_sources(app PRIVATE b.c)",
                     [](CMakeListsSection &s) {
                         // The list joins the values of both commands without showing where one
                         // ends. The new value between a.c and b.c goes to the end of the first
                         // command, and b.c stays in the second.
                         s.sources = { QStringLiteral("a.c"), QStringLiteral("x.c"), QStringLiteral("b.c") };
                     },
                     { "target_sources|app|PRIVATE|a.c|x.c", "target_sources|app|PRIVATE|b.c" },
                     "target_sources(app PRIVATE a.c x.c)\ntarget_sources(app PRIVATE b.c)" },
        RewriteRow { "ANewLineGoesAfterATrailingComment",
                     "target_sources(app PRIVATE\n    src/one.c\n    src/two.c # second) tricky (\n)",
                     [](CMakeListsSection &s) { s.sources.append(QStringLiteral("src/added.c")); },
                     { "target_sources|app|PRIVATE|src/one.c|src/two.c|src/added.c" },
                     "target_sources(app PRIVATE\n    src/one.c\n    src/two.c # second) tricky (\n"
                     "    src/added.c\n)" },
        RewriteRow { "AfterACommentOnTheCommandLineANewArgumentGetsALine",
                     "  target_sources(app PRIVATE a.c b.c # last\n  )",
                     [](CMakeListsSection &s) { s.sources.append(QStringLiteral("c.c")); },
                     { "target_sources|app|PRIVATE|a.c|b.c|c.c" },
                     "  target_sources(app PRIVATE a.c b.c # last\n      c.c\n  )" },
        RewriteRow { "ACommentAfterTheKeywordStaysOnItsLine",
                     "target_sources(app PRIVATE # files\n  a.c)",
                     [](CMakeListsSection &s) { s.sources.prepend(QStringLiteral("x.c")); },
                     { "target_sources|app|PRIVATE|x.c|a.c" },
                     "target_sources(app PRIVATE # files\n  x.c\n  a.c)" },
        RewriteRow { "WindowsLineEndsForEveryAddedLine",
                     "target_sources(app PRIVATE\r\n    a.c # first\r\n)\r\nset(Y 2) #[[ x\r\n ]]",
                     [](CMakeListsSection &s) {
                         // The new line is added after the comment behind a.c, with that line's
                         // indentation and the CR LF of its neighbours instead of a bare LF.
                         s.sources.append(QStringLiteral("b.c"));
                         // There is no definitions command, so one is made after the last command.
                         // The bracket comment that starts behind set(Y 2) spans two lines, and
                         // the new command must wait until it has closed.
                         s.definitions.append(QStringLiteral("D"));
                     },
                     { "target_sources|app|PRIVATE|a.c|b.c", "target_compile_definitions|app|PRIVATE|D" },
                     "target_sources(app PRIVATE\r\n    a.c # first\r\n    b.c\r\n)\r\nset(Y 2) #[[ x\r\n ]]"
                     "\r\ntarget_compile_definitions(app PRIVATE D)" },
        RewriteRow { "RemovingAnArgumentKeepsItsNeighboursApart",
                     "target_include_directories(app PRIVATE a \"x\"\"y\")",
                     [](CMakeListsSection &s) { s.includeDirectories.removeAt(1); },
                     { "target_include_directories|app|PRIVATE|a|y" },
                     "target_include_directories(app PRIVATE a \"y\")" },
        RewriteRow { "AddingBetweenArgumentsThatTouchKeepsThemApart",
                     "target_include_directories(app PRIVATE \"x\"\"y\")",
                     [](CMakeListsSection &s) { s.includeDirectories.insert(1, QStringLiteral("n")); },
                     { "target_include_directories|app|PRIVATE|x|n|y" },
                     "target_include_directories(app PRIVATE \"x\" n \"y\")" },
        RewriteRow { "RemovingAfterAnEscapedBlankKeepsTheBlank",
                     "target_compile_definitions(app PRIVATE A\\  B)",
                     [](CMakeListsSection &s) { s.definitions.removeLast(); },
                     { "target_compile_definitions|app|PRIVATE|A " },
                     "target_compile_definitions(app PRIVATE A\\ )" },
        RewriteRow { "RemovingAfterAnEscapedTabKeepsTheTab",
                     "target_compile_definitions(app PRIVATE A\\\t B)",
                     [](CMakeListsSection &s) { s.definitions.removeLast(); },
                     { "target_compile_definitions|app|PRIVATE|A\t" },
                     "target_compile_definitions(app PRIVATE A\\\t)" },
        RewriteRow { "RemovingAfterALoneCrAfterACommentKeepsTheCommentsEnd",
                     "target_sources(app PRIVATE a.c # c\n\rb.c)",
                     [](CMakeListsSection &s) { s.sources.removeLast(); },
                     { "target_sources|app|PRIVATE|a.c" }, "target_sources(app PRIVATE a.c # c\n)" },
        RewriteRow { "ABracketOpeningThatOpensNothingIsQuoted",
                     "target_sources(app PRIVATE a.c)",
                     [](CMakeListsSection &s) { s.sources << QStringLiteral("[=") << QStringLiteral("[==") << QStringLiteral("[=x"); },
                     { "target_sources|app|PRIVATE|a.c|[=|[==|[=x" },
                     "target_sources(app PRIVATE a.c \"[=\" \"[==\" [=x)" },
        RewriteRow { "AQuotedParenthesisIsAValue",
                     "target_sources(app PRIVATE a.c)",
                     [](CMakeListsSection &s) { s.sources.append(QStringLiteral(")")); },
                     { "target_sources|app|PRIVATE|a.c|)" },
                     "target_sources(app PRIVATE a.c \")\")" }),
    [](const auto &info) { return std::string(info.param.name); });

// An edit that write() must turn down, with part of the message it must give.
struct UnholdableRow
{
    const char *name;
    std::function<void(CMakeListsSection &)> edit;
    // Names the value and the command it was meant for, so a user who filled in several lists can
    // find the entry at fault.
    const char *said;
};

class UnholdableValue : public ::testing::TestWithParam<UnholdableRow>
{
};

// A value that would read back otherwise (taking its command out of the
// lists, or ending the section inside it) is refused, and the file stays.
TEST_P(UnholdableValue, IsRefusedAndTheFileStays)
{
    // Reading succeeds here, unlike in the refusal table; the refusal comes from the edited values
    // alone.
    const UnholdableRow &row = GetParam();
    QTemporaryDir dir;
    const QByteArray before = "project(p)\n# BEGIN\ntarget_compile_definitions(app PRIVATE A)\n# END\n";
    const QString path = writeFile(dir, before);
    CMakeListsSection section;
    ASSERT_TRUE(section.read(path, Start, End)) << section.problem().toStdString();
    row.edit(section);
    QString error;
    EXPECT_FALSE(section.write(path, &error));
    EXPECT_TRUE(error.contains(QLatin1String(row.said))) << error.toStdString();
    // Equality with the starting text shows that the values are checked before the file is opened
    // for writing or replaced.
    EXPECT_EQ(readFile(path), before);
}

// Appending PUBLIC would turn it into a scope keyword, and on the next read the whole command,
// with A in it, would drop out of the list. The second value contains "# END", where the next read
// would end the section in the middle of an argument. The message names target_compile_options
// although the file has no such command, because that is the one the value would have gone into.
INSTANTIATE_TEST_SUITE_P(
    Values, UnholdableValue,
    ::testing::Values(
        UnholdableRow { "AScopeKeyword",
                        [](CMakeListsSection &s) { s.definitions.append(QStringLiteral("PUBLIC")); },
                        "cannot hold 'PUBLIC' as an argument of target_compile_definitions(app PRIVATE ...)" },
        UnholdableRow { "TheEndMarker",
                        [](CMakeListsSection &s) { s.options.append(QStringLiteral("-DM=\"# END\"")); },
                        "cannot hold '-DM=\"# END\"' as an argument of target_compile_options(app PRIVATE ...)" },
        UnholdableRow { "AFileSetInTheSources",
                        [](CMakeListsSection &s) { s.sources = { QStringLiteral("FILE_SET"), QStringLiteral("a.c") }; },
                        "cannot hold 'FILE_SET'" }),
    [](const auto &info) { return std::string(info.param.name); });

// A line holding the start marker, with the sources the section must report before the test adds
// one.
struct MarkerLineRow
{
    const char *name;
    // The complete line without its line end. It may have text before the marker as well as after
    // it, as in "set(A 1) # see # BEGIN (x".
    QByteArray markerLine;
    QStringList sources;
};

// Own suite, because these rows vary the marker's line while the section below it stays the same.
class MarkerLine : public ::testing::TestWithParam<MarkerLineRow>
{
};

// What follows the start marker on its line is part of its comment, as CMake
// reads it: never a command of the section, and a file added goes where
// CMake sees it.
TEST_P(MarkerLine, IsACommentAsCMakeReadsIt)
{
    const MarkerLineRow &row = GetParam();
    QTemporaryDir dir;
    // Below the marker line there is one command for another list and none for sources, so a
    // source reported by read() could only have come from the marker line itself.
    const QByteArray before = "cmake_minimum_required(VERSION 3.16)\n" + row.markerLine
        + "\ntarget_compile_options(app PRIVATE -O2)\n# END\n";
    const QString path = writeFile(dir, before);
    CMakeListsSection section;
    ASSERT_TRUE(section.read(path, Start, End)) << section.problem().toStdString();
    EXPECT_EQ(section.sources, row.sources);
    // Head takes in the whole line and not just the part up to the marker, so the words after it
    // are kept and are not parsed.
    EXPECT_EQ(section.head, QStringLiteral("cmake_minimum_required(VERSION 3.16)\n") + QString::fromLatin1(row.markerLine));
    // With no target_sources in the section, this makes a new command, which goes behind the
    // options command; the expected calls further down have that order.
    section.sources.append(QStringLiteral("new.c"));
    QString error;
    ASSERT_TRUE(section.write(path, &error)) << error.toStdString();
    const QByteArray after = readFile(path);
    // The line end directly after the row's text proves that nothing was joined to the marker
    // line, where CMake would have taken it as comment.
    EXPECT_TRUE(after.startsWith("cmake_minimum_required(VERSION 3.16)\n" + row.markerLine + "\n")) << after.toStdString();
    const CMakeRun run = runCMake(dir, path);
    ASSERT_TRUE(run.ok) << run.output.toStdString() << "\n" << after.toStdString();
    // The sources are joined from the section after the edit, so for a row that starts with none
    // the call reads target_sources|app|PRIVATE|new.c. The set in one of the marker lines prints
    // nothing, as the script does not replace it.
    EXPECT_EQ(run.calls, (QStringList { QStringLiteral("target_compile_options|app|PRIVATE|-O2"),
                                        QStringLiteral("target_sources|app|PRIVATE|") + section.sources.join(QLatin1Char('|')) }))
        << after.toStdString();
}

// The a.c in the WithACommand row is comment text, so its list is empty too. In the last row the
// bracket opening stands inside a line comment and opens nothing; taken as a bracket comment, it
// would swallow the rest of the file.
INSTANTIATE_TEST_SUITE_P(
    Markers, MarkerLine,
    ::testing::Values(MarkerLineRow { "Alone", "# BEGIN", {} },
                      MarkerLineRow { "WithWords", "# BEGIN managed section", {} },
                      MarkerLineRow { "WithACommand", "# BEGIN target_sources(app PRIVATE a.c)", {} },
                      MarkerLineRow { "InACommentAfterACommand", "set(A 1) # see # BEGIN (x", {} },
                      MarkerLineRow { "BeforeABracketComment", "# BEGIN #[[ x", {} }),
    [](const auto &info) { return std::string(info.param.name); });

// An end marker may stand in a comment begun before it on its line, as the
// start marker may: CMake reads the rest of that line as the comment, and
// the section is read and written.
TEST(CMakeListsSection, AnEndMarkerInsideAComment)
{
    QTemporaryDir dir;
    const QByteArray before = "cmake_minimum_required(VERSION 3.16)\n# BEGIN\ntarget_sources(app PRIVATE a.c)\n"
                              "# -- END of the section (x\nset(Y 2)\n";
    const QString path = writeFile(dir, before);
    CMakeListsSection section;
    // The end marker here has no hash, so it is found in the middle of its line. The characters
    // before it, "# -- ", then fall inside the section and must be understood as the start of a
    // comment that the marker line completes.
    ASSERT_TRUE(section.read(path, Start, QStringLiteral("END"))) << section.problem().toStdString();
    EXPECT_EQ(section.sources, QStringList { "a.c" });
    section.sources.append(QStringLiteral("b.c"));
    QString error;
    ASSERT_TRUE(section.write(path, &error)) << error.toStdString();
    const CMakeRun run = runCMake(dir, path);
    ASSERT_TRUE(run.ok) << run.output.toStdString();
    // b.c joins the existing command, and the set(Y 2) after the marker line still runs but is not
    // printed. An open parenthesis in the comment must not upset either reading.
    EXPECT_EQ(run.calls, (QStringList { QStringLiteral("target_sources|app|PRIVATE|a.c|b.c") }));
}

// An edit that would make the file larger than a read takes is refused
// before anything is written: the file stays, and stays readable.
TEST(CMakeListsSection, AnEditPastTheSizeAReadTakesIsRefused)
{
    QTemporaryDir dir;
    const QByteArray before = "project(p)\n# BEGIN\ntarget_compile_definitions(app PRIVATE A)\n# END\n";
    const QString path = writeFile(dir, before);
    CMakeListsSection section;
    ASSERT_TRUE(section.read(path, Start, End)) << section.problem().toStdString();
    // The run of x alone is as long as the limit, so the value goes past it by its BIG= prefix
    // even before the rest of the file is counted.
    section.definitions.append(QStringLiteral("BIG=") + QString(CMakeListsSection::MaxFileSize, QLatin1Char('x')));
    QString error;
    EXPECT_FALSE(section.write(path, &error));
    // The limit is taken from the class, so the test still holds if the constant changes. On a
    // failure just the first 300 characters of the message are printed, in case it carries the
    // huge value.
    EXPECT_TRUE(error.contains(QStringLiteral("more than the %1 bytes it may hold to be read again")
                                   .arg(CMakeListsSection::MaxFileSize)))
        << error.left(300).toStdString();
    EXPECT_EQ(readFile(path), before);
    // A new object is used, since the first one still holds the oversized definition in its list.
    CMakeListsSection again;
    EXPECT_TRUE(again.read(path, Start, End)) << again.problem().toStdString();
    EXPECT_EQ(again.definitions, QStringList { "A" });
}

TEST(CMakeListsSection, AnUntouchedSectionIsWrittenBackByteForByte)
{
    QTemporaryDir dir;
    // The bytes E9 outside the section are not valid UTF-8. They would be lost if the file were
    // decoded as UTF-8 and encoded again, so this only passes when bytes are carried through one
    // by one. The bracket argument holds "]]", which does not close a bracket opened with an
    // equals sign.
    const QByteArray text = "set(N caf\xE9 first)\n# BEGIN\n" + issueSection
        + "\n  #[[ a\n comment ]]\n  set(X [=[ ]] ]=]) #[[ c ]]\n# END\nset(r\xE9sum\xE9)\n";
    const QString path = writeFile(dir, text);
    CMakeListsSection section;
    ASSERT_TRUE(section.read(path, Start, End)) << section.problem().toStdString();
    EXPECT_EQ(section.text(), text);
    // No error string is asked for; write() takes a null pointer for callers that only need the
    // result.
    ASSERT_TRUE(section.write(path, nullptr));
    EXPECT_EQ(readFile(path), text);
}

// A value together with the one spelling argumentText must choose for it.
struct ArgumentTextRow
{
    const char *name;
    QString value;
    // Bare when the value can stand unquoted, otherwise in quotes with the needed escapes.
    QString text;
};

// Needs no file and no cmake: these rows test the two static functions directly.
class ArgumentText : public ::testing::TestWithParam<ArgumentTextRow>
{
};

// Goes round in a circle: the value is spelled as text, the text is put into a call and parsed,
// and the parsed value must equal the first one.
TEST_P(ArgumentText, ReadsBackAsTheValue)
{
    const ArgumentTextRow &row = GetParam();
    EXPECT_EQ(CMakeListsSection::argumentText(row.value), row.text);
    // f stands for a command of any name, as parsing does not depend on it. The closing
    // parenthesis right after the text shows that the spelling ends its argument by itself.
    const QString command = QStringLiteral("f(") + row.text + QLatin1Char(')');
    QList<CMakeListsSection::Command> commands;
    QString error;
    // The two numbers bound the stretch of text to parse, here the whole of it. The commands found
    // are put into the list passed in.
    ASSERT_TRUE(CMakeListsSection::parse(command, 0, command.size(), commands, &error)) << error.toStdString();
    ASSERT_EQ(commands.size(), 1);
    // A single argument is the point of quoting: my file.c without quotes would come back as two,
    // and a#b would lose its end to a comment.
    ASSERT_EQ(commands.first().arguments.size(), 1);
    EXPECT_EQ(commands.first().arguments.first().value, row.value);
}

// The expected texts pass through C++ escaping first: "\"a\\rb\"" is a quoted a\rb with a
// backslash and the letter r, so a raw CR in a value is stored as an escape. Non-ASCII bytes and
// generator expressions without blanks need no quotes.
INSTANTIATE_TEST_SUITE_P(
    Values, ArgumentText,
    ::testing::Values(ArgumentTextRow { "Plain", "src/a.c", "src/a.c" },
                      ArgumentTextRow { "GeneratorExpression", "$<$<CONFIG:Debug>:x.c>", "$<$<CONFIG:Debug>:x.c>" },
                      ArgumentTextRow { "Blank", "my file.c", "\"my file.c\"" },
                      ArgumentTextRow { "Empty", "", "\"\"" },
                      ArgumentTextRow { "Quote", "A=\"b\"", "\"A=\\\"b\\\"\"" },
                      ArgumentTextRow { "Parenthesis", "f(x).c", "\"f(x).c\"" },
                      ArgumentTextRow { "Hash", "a#b", "\"a#b\"" },
                      ArgumentTextRow { "BracketOpening", "[[x]]", "\"[[x]]\"" },
                      ArgumentTextRow { "BracketOpeningThatOpensNothing", "[=", "\"[=\"" },
                      ArgumentTextRow { "LongerBracketOpeningThatOpensNothing", "[==", "\"[==\"" },
                      ArgumentTextRow { "CarriageReturn", "a\rb", "\"a\\rb\"" },
                      ArgumentTextRow { "Bytes", QString::fromLatin1("caf\xC3\xA9.c"),
                                        QString::fromLatin1("caf\xC3\xA9.c") }),
    [](const auto &info) { return std::string(info.param.name); });

// ---- values a user types, as real CMake gets them ----

// The arguments of every target_compile_definitions call as CMake passes
// them, each printed with its length so that any byte survives; V is "v".
struct PrintedCall
{
    // False after a timeout or a failed start, in which case the other fields keep their defaults.
    bool finished = false;
    bool ok = false;
    // One list per call, without the command name, so app is the first entry. Bytes are held as
    // Latin-1 characters, the same way the section holds its values.
    QList<QStringList> calls;
    QString output;
};

// Replaces just target_compile_definitions and prints each argument as length, colon and bytes.
// Unlike the line-based output of runCMake, this can carry line breaks and bars inside a value.
PrintedCall printDefinitions(const QTemporaryDir &dir, const QString &file)
{
    const QString script = dir.filePath(QStringLiteral("lengths.cmake"));
    QFile out(script);
    out.open(QIODevice::WriteOnly);
    // V exists both as a variable and in the environment, so ${V} and $ENV{V} both give v. The
    // arguments are quoted where they are measured and appended, which keeps semicolons and empty
    // list items. The length counts bytes, in step with the byte positions used when the output is
    // taken apart.
    out.write(R"cmake(set(V v)
set(ENV{V} v)
function(target_compile_definitions)
  string(CONCAT line "CALL")
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE ${last})
    string(LENGTH "${ARGV${i}}" n)
    string(APPEND line "|${n}:${ARGV${i}}")
  endforeach()
  message("${line}")
endfunction()
include("${FILE}")
)cmake");
    out.close();
    QProcess cmake;
    // The channels stay apart here: message() writes to standard error, which is the only one
    // parsed below.
    cmake.start(QStringLiteral("cmake"), { QStringLiteral("-DFILE=") + file, QStringLiteral("-P"), script });
    PrintedCall printed;
    if (!cmake.waitForFinished(300000))
        return printed;
    printed.finished = true;
    const QByteArray output = cmake.readAllStandardError();
    printed.output = QString::fromLatin1(output);
    printed.ok = cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0;
    // For CALL|3:app|7:PRIVATE the search gives p = 0, and adding 4 puts p on the first bar. The
    // colon is at 6 and the length is 3, so the value is taken from 7 and p moves to 10, the next
    // bar. The loop ends at the line break after the last value.
    for (qsizetype p = output.indexOf("CALL|"); p >= 0; p = output.indexOf("CALL|", p)) {
        QStringList arguments;
        p += 4;
        while (p < output.size() && output.at(p) == '|') {
            const qsizetype colon = output.indexOf(':', p);
            const qsizetype length = output.mid(p + 1, colon - p - 1).toLongLong();
            // Copies by count and not up to a separator, so a value may contain a bar, a line
            // break or even CALL| without being cut. The outer search then resumes behind all
            // values of this call.
            arguments.append(QString::fromLatin1(output.mid(colon + 1, length)));
            p = colon + 1 + length;
        }
        printed.calls.append(arguments);
    }
    return printed;
}

// A value as typed by a user, with what CMake must receive for it under given policy settings.
struct HostileValueRow
{
    const char *name;
    // Given as the characters of the value itself, with no CMake quoting; finding a spelling for
    // it is the section's job.
    QString value;
    // The argument CMake gets (V standing for "v"); null: the write is
    // refused with the message in said.
    QString reaches;
    const char *said = "";
    // A line before the section: the file's own rules.
    QByteArray rules = "cmake_minimum_required(VERSION 3.16)";
};

// Own suite for values that are hard to spell in CMake, each checked by a real run unless the
// write is refused.
class HostileValue : public ::testing::TestWithParam<HostileValueRow>
{
};

// A definition added with the value reaches real CMake as the user typed
// it (a variable reference CMake reads stays one), or the write is refused
// and the file stays. The section reads back what it wrote.
TEST_P(HostileValue, ReachesCMakeAsTypedOrIsRefused)
{
    const HostileValueRow &row = GetParam();
    QTemporaryDir dir;
    // The definition A is there from the start, so the value joins an existing command and the
    // test also sees whether its neighbour survives.
    const QByteArray before = row.rules + "\n# BEGIN\ntarget_compile_definitions(app PRIVATE A)\n# END\n";
    const QString path = writeFile(dir, before);
    CMakeListsSection section;
    ASSERT_TRUE(section.read(path, Start, End)) << section.problem().toStdString();
    section.definitions.append(row.value);
    QString error;
    // The result is stored instead of asserted, because the row decides below whether success or
    // refusal is right.
    const bool written = section.write(path, &error);
    const QByteArray after = readFile(path);
    // Tests for null and not for empty, since an empty definition is a value that can be written
    // and must reach CMake as an empty argument.
    if (row.reaches.isNull()) {
        EXPECT_FALSE(written);
        EXPECT_TRUE(error.contains(QLatin1String(row.said))) << error.toStdString();
        EXPECT_EQ(after, before);
        return;
    }
    ASSERT_TRUE(written) << error.toStdString();
    const PrintedCall printed = printDefinitions(dir, path);
    ASSERT_TRUE(printed.finished);
    ASSERT_TRUE(printed.ok) << printed.output.toStdString() << "\n" << after.toStdString();
    // One call only: the value must not have closed the command early or started another one.
    ASSERT_EQ(printed.calls.size(), 1) << printed.output.toStdString();
    // Comparing the full list catches a value that was split in two or merged with A, not just one
    // that was altered.
    EXPECT_EQ(printed.calls.first(), (QStringList { QStringLiteral("app"), QStringLiteral("PRIVATE"),
                                                    QStringLiteral("A"), row.reaches }))
        << after.toStdString();
    CMakeListsSection again;
    ASSERT_TRUE(again.read(path, Start, End)) << again.problem().toStdString();
    // After the run by CMake the section must agree with itself: what it spelled for the value
    // reads back as the same value, references included.
    EXPECT_EQ(again.definitions, section.definitions);
    EXPECT_EQ(again.text(), after);
}

// With CMP0053 set to OLD, CMake also replaces @V@ in arguments, so a value with at signs needs a
// different spelling. The policy line has to follow cmake_minimum_required, which sets policies
// itself and would undo an earlier choice.
const QByteArray oldRules = "cmake_minimum_required(VERSION 3.16)\ncmake_policy(SET CMP0053 OLD)";

// In the second column a complete reference is replaced and a broken one is kept as characters:
// ${V}/inc arrives as v/inc, and ${a${V} as ${av, because just the inner one is closed. The Empty
// row builds its strings from a literal so that they are empty but not null. The NUL row passes
// the length 3, as the string would otherwise end after a.
INSTANTIATE_TEST_SUITE_P(
    Values, HostileValue,
    ::testing::Values(
        HostileValueRow { "AnUnclosedReference", QStringLiteral("${ A=1"), QStringLiteral("${ A=1") },
        HostileValueRow { "AReferenceOpeningAlone", QStringLiteral("${"), QStringLiteral("${") },
        HostileValueRow { "ABlankInAReference", QStringLiteral("${a b}"), QStringLiteral("${a b}") },
        HostileValueRow { "AColonInAReference", QStringLiteral("${a:b}"), QStringLiteral("${a:b}") },
        HostileValueRow { "AnUnclosedEnvironmentReference", QStringLiteral("$ENV{"), QStringLiteral("$ENV{") },
        HostileValueRow { "AnUnclosedCacheReference", QStringLiteral("$CACHE{V"), QStringLiteral("$CACHE{V") },
        HostileValueRow { "AReferenceStaysOne", QStringLiteral("${V}/inc"), QStringLiteral("v/inc") },
        HostileValueRow { "AnEnvironmentReferenceStaysOne", QStringLiteral("-I$ENV{V}"), QStringLiteral("-Iv") },
        HostileValueRow { "AReferenceInsideAnUnclosedOne", QStringLiteral("${a${V}"), QStringLiteral("${av") },
        HostileValueRow { "AReferenceAfterAnUnclosedOne", QStringLiteral("${a ${V}"), QStringLiteral("${a v") },
        HostileValueRow { "AnUnknownKindOfReference", QStringLiteral("$ENR{x} $.{"), QStringLiteral("$ENR{x} $.{") },
        HostileValueRow { "ReferencesSideBySide", QStringLiteral("${V}${V}"), QStringLiteral("vv") },
        HostileValueRow { "ADollarAlone", QStringLiteral("$ x$"), QStringLiteral("$ x$") },
        HostileValueRow { "AMakeVariable", QStringLiteral("$(X)"), QStringLiteral("$(X)") },
        HostileValueRow { "AtSignsUnderTodaysRules", QStringLiteral("@V@"), QStringLiteral("@V@") },
        HostileValueRow { "AtSignsUnderTheOldRules", QStringLiteral("@V@"), QStringLiteral("@V@"), "", oldRules },
        HostileValueRow { "AnUnclosedReferenceUnderTheOldRules", QStringLiteral("${ A=1 @V@ ${a${V}"),
                          QStringLiteral("${ A=1 @V@ ${av"), "", oldRules },
        HostileValueRow { "AnAddressUnderTheOldRules", QStringLiteral("-Wl,@V.rsp"), QStringLiteral("-Wl,@V.rsp"),
                          "", oldRules },
        HostileValueRow { "EmptyListItems", QStringLiteral("a;;b"), QStringLiteral("a;;b") },
        HostileValueRow { "ASemicolonAlone", QStringLiteral(";"), QStringLiteral(";") },
        HostileValueRow { "AnEscapedSemicolon", QStringLiteral("a\\;b"), QStringLiteral("a\\;b") },
        HostileValueRow { "Backslashes", QStringLiteral("C:\\dir\\"), QStringLiteral("C:\\dir\\") },
        HostileValueRow { "ABackslashBeforeAReference", QStringLiteral("\\${V}"), QStringLiteral("\\v") },
        HostileValueRow { "ABackslashBeforeALetter", QStringLiteral("\\d"), QStringLiteral("\\d") },
        HostileValueRow { "Quotes", QStringLiteral("M=\"a b\""), QStringLiteral("M=\"a b\"") },
        HostileValueRow { "AHash", QStringLiteral("#x"), QStringLiteral("#x") },
        HostileValueRow { "ABracketArgument", QStringLiteral("[[x]]"), QStringLiteral("[[x]]") },
        HostileValueRow { "ABracketClosing", QStringLiteral("]=]"), QStringLiteral("]=]") },
        HostileValueRow { "ABracketCommentOpening", QStringLiteral("#[["), QStringLiteral("#[[") },
        HostileValueRow { "Parentheses", QStringLiteral("f(x)"), QStringLiteral("f(x)") },
        HostileValueRow { "LineEnds", QStringLiteral("a\r\nb\rc\n"), QStringLiteral("a\r\nb\rc\n") },
        HostileValueRow { "ATab", QStringLiteral("a\tb"), QStringLiteral("a\tb") },
        HostileValueRow { "AGeneratorExpression", QStringLiteral("$<$<CONFIG:Debug>:A B>"),
                          QStringLiteral("$<$<CONFIG:Debug>:A B>") },
        HostileValueRow { "Empty", QString(QLatin1String("")), QString(QLatin1String("")) },
        HostileValueRow { "ANulByte", QString::fromLatin1("a\0b", 3), QString(),
                          "cannot hold 'a\\0b' as an argument of target_compile_definitions(app PRIVATE ...): "
                          "CMake reads no NUL byte in an argument" }),
    [](const auto &info) { return std::string(info.param.name); });

// A start marker's line that ends CR CR LF: a file added at the top of the
// section leaves the split where it was, and a second write changes nothing.
TEST(CMakeListsSection, AMarkerLineEndingCrCrLfKeepsItsSplit)
{
    QTemporaryDir dir;
    // The first CR belongs to no ordinary line end, so it is open whether it counts to the marker
    // line or to the section. The blank lines after it give the new command a place where a
    // shifted split would show.
    const QString path = writeFile(dir, "cmake_minimum_required(VERSION 3.16)\n# BEGIN\r\r\n\n\n# END\n");
    CMakeListsSection section;
    ASSERT_TRUE(section.read(path, Start, End)) << section.problem().toStdString();
    section.sources.append(QStringLiteral("a.c"));
    ASSERT_TRUE(section.write(path, nullptr));
    const QByteArray once = readFile(path);
    CMakeListsSection again;
    ASSERT_TRUE(again.read(path, Start, End)) << again.problem().toStdString();
    // If the write had moved the extra CR across the border, the second read would give a
    // different head, and repeated saving could keep changing the file.
    EXPECT_EQ(again.head, section.head);
    EXPECT_EQ(again.sources, section.sources);
    // Writes with no edit in between, on the object that has just read the file, and must
    // reproduce it.
    ASSERT_TRUE(again.write(path, nullptr));
    EXPECT_EQ(readFile(path), once);
    const CMakeRun run = runCMake(dir, path);
    ASSERT_TRUE(run.ok) << run.output.toStdString();
    EXPECT_EQ(run.calls, QStringList { QStringLiteral("target_sources|app|PRIVATE|a.c") });
}

} // namespace

namespace {

// The section written into a CMakeLists.txt the user keeps behind a link,
// with its own mode and group, then onto a full disk: the link, mode and
// group stay, and the full disk leaves the old file whole and says
// "Cannot write <path>: <reason>.".
TEST(SectionWrite, KeepsTheUsersFileAndSaysWhyAFullDiskStopsIt)
{
    // Locals are destroyed in reverse order, so the kept file goes first, then the file system on
    // which it lies, and the directory that holds both comes last.
    QTemporaryDir dir;
    testsupport::ScratchFileSystem disk(dir.path());
    const QByteArray before = "project(p)\n# BEGIN\ntarget_sources(app PRIVATE a.c)\n# END\n";
    testsupport::KeptFile kept(disk.filePath(QStringLiteral("CMakeLists.txt")), before);
    CMakeListsSection section;
    // Reads and writes go through the link and not the file behind it, as a user's path would.
    ASSERT_TRUE(section.read(kept.link(), Start, End)) << section.problem().toStdString();
    section.sources.append(QStringLiteral("b.c"));
    QString error;
    ASSERT_TRUE(section.write(kept.link(), &error)) << error.toStdString();
    EXPECT_TRUE(kept.keptWith("b.c"));

    // Taken after the first save, so the failing save is measured against the file with b.c in it
    // and not against the original text.
    const QByteArray written = kept.bytes();
    section.sources.append(QStringLiteral("c.c"));
    // Asserted, because on a disk that still had room the next write would succeed and the test
    // would prove nothing.
    ASSERT_TRUE(disk.fill());
    EXPECT_FALSE(section.write(kept.link(), &error));
    // Frees the space again as soon as the failing write is over; the message was stored in error
    // before that.
    disk.empty();
    EXPECT_EQ(kept.bytes(), written);
    // The expected reason depends on how the full disk is brought about: a mounted file system
    // reports that no space is left, and otherwise the message speaks of the file's size.
    const QString reason = disk.mounted() ? QStringLiteral("No space left on device")
                                          : QStringLiteral("File too large");
    // The message must name the path the caller passed, which is the link, and not the file it
    // points to.
    EXPECT_TRUE(error.contains(QStringLiteral("Cannot write %1: %2.").arg(kept.link(), reason)))
        << error.toStdString();
}

} // namespace
