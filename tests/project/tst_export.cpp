// Exports of a build as shell lines and as a makefile, read back by a real
// shell and by GNU make.
#include "foundation/directories.h"
#include "foundation/hexception.h"
#include "project/exportbuilder.h"
#include "project/projectsystem.h"

#include "buildtestsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QDateTime>
#include <gtest/gtest.h>

namespace {

struct ArgumentRow
{
    const char *name;
    const char *argument;
    const char *text;     // as a shell line
    const char *makefile; // as a recipe line
};

class ExportedArgumentTest : public ::testing::TestWithParam<ArgumentRow>
{
};

TEST_P(ExportedArgumentTest, QuotesWhatAShellWouldReadOtherwise)
{
    const QString argument = QString::fromUtf8(GetParam().argument);
    EXPECT_EQ(exportedArgument(argument, false), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(exportedArgument(argument, true), QString::fromUtf8(GetParam().makefile));
}

// The two forms differ only for the dollar: make turns "\$$HOME" into "\$HOME" before the shell
// sees it, and the shell then drops the backslash. An empty argument needs its quotes, or it would
// vanish from the line. Accented letters mean nothing special to the shell and stay bare.
INSTANTIATE_TEST_SUITE_P(
        Arguments, ExportedArgumentTest,
        ::testing::Values(
                ArgumentRow{"Plain", "-O2", "-O2", "-O2"},
                ArgumentRow{"Path", "/a/b.c", "/a/b.c", "/a/b.c"},
                ArgumentRow{"Empty", "", "\"\"", "\"\""},
                ArgumentRow{"Blank", "a b", "\"a b\"", "\"a b\""},
                ArgumentRow{"BlankAndQuote", "say \"hi\"", "\"say \\\"hi\\\"\"",
                            "\"say \\\"hi\\\"\""},
                ArgumentRow{"Semicolon", "a;b", "\"a;b\"", "\"a;b\""},
                ArgumentRow{"Dollar", "$HOME", "\"\\$HOME\"", "\"\\$$HOME\""},
                ArgumentRow{"Backtick", "`id`", "\"\\`id\\`\"", "\"\\`id\\`\""},
                ArgumentRow{"Backslash", "a\\b", "\"a\\\\b\"", "\"a\\\\b\""},
                ArgumentRow{"Glob", "*.c", "\"*.c\"", "\"*.c\""},
                ArgumentRow{"Letters", "résumé", "résumé", "résumé"}),
        [](const auto &info) { return std::string(info.param.name); });

// Arguments that a shell would split, expand or run if they went out bare.
const QStringList awkwardArguments {
        "plain", "", "two words", "a;b", "$HOME", "$(id)", "`id`", "say \"hi\"", "back\\slash",
        "*.c", "a&b|c", "~", "#hash", "it's", "100%", "x > y",
};

// Adds to the generated solution a way to run the exported text through real programs.
class ExportTest : public GeneratedSolutionTest
{
protected:
    // Runs the program in the folder; its standard output.
    static QString run(const QString &program, const QStringList &arguments,
                       const QString &directory, int *exitCode = nullptr)
    {
        QProcess process;
        process.setWorkingDirectory(directory);
        process.start(program, arguments);
        // Waits up to five minutes, since some runs compile whole projects.
        EXPECT_TRUE(process.waitForFinished(300000));
        if (exitCode)
            *exitCode = process.exitCode();
        // After a crash the exit code means nothing, so a normal exit is checked separately.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return QString::fromUtf8(process.readAllStandardOutput());
    }
};

TEST_F(ExportTest, ShellReadsEveryArgumentBackUnchanged)
{
    // The blank and the dollar make the cd line depend on quoting as well.
    const QString odd = root + "/odd $dir";
    QDir().mkpath(odd);
    ExportBuilder builder(&host, false);
    // printf repeats its format until the arguments run out, so each argument comes back on a line
    // of its own.
    builder.command(odd, QStringList{"printf", "%s\\n"} + awkwardArguments, QString());
    builder.command(odd, {"pwd"}, QString());
    // Both commands run in the same folder, and in a shell script the first cd still holds for the
    // second.
    ASSERT_EQ(builder.lines.filter(QRegularExpression("^cd ")).size(), 1);
    writeFileMakingFolders(root + "/export.sh", builder.lines.join('\n').toUtf8() + '\n');
    // Starts at a value that cannot pass for success.
    int exitCode = -1;
    // With -e the shell stops at the first failing command, so no later success can hide a
    // failure.
    const QString output = run("sh", {"-e", root + "/export.sh"}, root, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(output, (awkwardArguments + QStringList{odd}).join('\n') + '\n');
}

TEST_F(ExportTest, MakeReadsEveryArgumentBackUnchanged)
{
    // A project without sources gives a rule without prerequisites, which keeps the header to a
    // single line.
    ProjectElement *app = addProject("App", 0);
    ExportBuilder builder(&host, true);
    builder.beginGroup(app, "Printing", "Debug", 0);
    builder.command(root, QStringList{"printf", "%s\\n"} + awkwardArguments, QString());
    builder.endGroup(app, "Debug");
    // Only the header and the recipe: the blank line between rules is written when the next rule
    // starts, not by endGroup.
    ASSERT_EQ(builder.lines.size(), 2);
    EXPECT_EQ(builder.lines[0], exportedRuleName(host.programFile(app, "Debug")) + ":");
    // make starts a new shell for each recipe line, so every line has to change the folder itself.
    EXPECT_TRUE(builder.lines[1].startsWith("\tcd " + root + " && printf "));
    writeFileMakingFolders(root + "/export.mak", builder.lines.join('\n').toUtf8() + '\n');
    int exitCode = -1;
    // -s keeps make from echoing the recipe, which would otherwise mix with the output of printf.
    // The target is never created, so the recipe has to run.
    const QString output = run("make", {"-s", "-f", root + "/export.mak"}, root, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(output, awkwardArguments.join('\n') + '\n');
}

TEST_F(ExportTest, LinesOfTheTwoModes)
{
    ProjectElement *app = addProject("App", 1);
    ProjectElement *file = ProjectSystem::sourceFiles(app).first();
    ProjectElement *lib = addProject("Lib", 0);
    const QString object = host.objectFile(file, "Debug");
    const QString program = host.programFile(app, "Debug");

    // In shell form a group adds no header, cd appears only when the folder changes, and
    // startCommand writes the same kind of line as command. The name xmlcp is replaced by its path
    // in the installation. Errors become lines of the export, warnings do not.
    ExportBuilder text(&host, false);
    text.beginGroup(app, "Building", "Debug", 0);
    text.command("/w", {"cc", "-c", "x.c"}, "x.c");
    text.startCommand("/w", {"cc", "-c", "y.c"}, "y.c");
    text.command("/v", {"xmlcp", "a", "b"}, QString());
    text.error("in x.c");
    text.warning("ignored");
    EXPECT_EQ(text.lines, (QStringList{"cd /w", "cc -c x.c", "cc -c y.c", "cd /v",
                                       installationDirectory() + "/bin/xmlcp a b",
                                       "ERROR occurred in x.c"}));
    // Nothing has been run, so both answers are true even for a file that is not there; otherwise
    // an export would stop at the first output not built yet.
    EXPECT_TRUE(text.commandFinished(app, "Debug"));
    EXPECT_TRUE(text.checkFile("/nowhere"));

    // A source file's group becomes a rule from object to source, preceded by an include of the
    // dependency file, whose name is the object's with ".o" cut off and ".d" added. A project's
    // group depends on its objects, one per continued line; Lib has none, so its header ends at
    // the colon. Unlike in shell form, the cd to /w is repeated in each recipe.
    ExportBuilder makefile(&host, true);
    makefile.beginGroup(file, "Compiling", "Debug", 0);
    makefile.command("/w", {"cc", "-c", "a$b.c"}, QString());
    makefile.endGroup(file, "Debug");
    makefile.beginGroup(file, "Again", "Debug", 0); // the same element: no second header
    makefile.endGroup(file, "Debug");
    makefile.beginGroup(app, "Linking", "Debug", 0);
    makefile.command("/w", {"cc", "x.o"}, QString());
    makefile.endGroup(app, "Debug");
    makefile.beginGroup(lib, "Linking", "Debug", 0);
    EXPECT_EQ(makefile.lines,
              (QStringList{"-include " + object.chopped(2) + ".d",
                           object + ":" + root + "/App/f0.c", "\tcd /w && cc -c \"a\\$$b.c\"", "",
                           program + ":\\", "  " + object, "\tcd /w && cc x.o", "",
                           host.programFile(lib, "Debug") + ":"}));
}

TEST_F(ExportTest, RuleNamesEscapeBlanksDollarsAndHashes)
{
    // Unescaped, a blank would split the name, a dollar would start a variable and a hash a
    // comment.
    EXPECT_EQ(exportedRuleName("/a b/$x#1.o"), "/a\\ b/$$x\\#1.o");
    // make expands wildcards in an include line, so the blank can become "?", which matches any
    // single character, while a star that belongs to the name has to be escaped.
    EXPECT_EQ(exportedIncludeName("/a b/$x#1*.d"), "/a?b/$$x\\#1\\*.d");
}

// A command has to fit on one line in both forms; a line break inside an argument would cut it in
// two. The builder then records a failure naming the program and writes no line for it, and the
// complete exports throw.
TEST_F(ExportTest, ArgumentWithALineBreakIsRefused)
{
    ProjectElement *app = addProject("App", 1);
    for (const bool makefile : {false, true}) {
        ExportBuilder builder(&host, makefile);
        builder.beginGroup(app, "Printing", "Debug", 0);
        builder.command(root, {"printf", "one\ntwo"}, QString());
        EXPECT_TRUE(builder.failure().contains("printf")) << makefile;
        EXPECT_TRUE(builder.lines.filter("printf").isEmpty()) << makefile;
    }
    host.mapProjects();
    // The same break, now in a compiler option, so that it reaches both exports through the
    // ordinary compile commands.
    host.compiler = {"gcc", "-DTEXT=\"a\nb\""};
    EXPECT_THROW(exportMakefile(host, solution, "Debug", true), HException);
    EXPECT_THROW(exportCommands(host, app, "Debug", false, false), HException);
}

// Blanks in every folder name: the dependency files are included, the
// recipes run in the project's folder, and make finds everything up to date
// afterwards.
class ExportInAFolderWithBlanks : public ExportTest
{
protected:
    // GoogleTest runs the constructor before SetUp and the test body.
    ExportInAFolderWithBlanks() { rootFolder = QStringLiteral("/my work"); }
};

TEST_F(ExportInAFolderWithBlanks, MakeBuildsThenIsUpToDate)
{
    ProjectElement *app = addProject("App", 2);
    host.mapProjects();
    // -MMD makes gcc write a dependency file along with each object, which the makefile includes.
    host.compiler = {"gcc", "-MMD"};
    const QStringList makefile = exportMakefile(host, solution, "Debug", true);
    // The blank of "my work" shows up as a question mark in the include lines.
    ASSERT_FALSE(makefile.filter(QRegularExpression("^-include .*\\?work")).isEmpty());
    const QString path = makefileExportPath(solution);
    writeFileMakingFolders(path, makefile.join('\n').toUtf8() + '\n');
    int exitCode = -1;
    // Started from an unrelated folder, so the makefile cannot lean on make's working directory.
    run("make", {"-s", "-f", path}, QDir::tempPath(), &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(QProcess::execute(host.programFile(app, "Debug"), {}), 0);
    // -q runs no recipe and answers through the exit code: 0 when all is up to date, 1 when
    // something has to be rebuilt.
    run("make", {"-q", "-f", path}, QDir::tempPath(), &exitCode);
    EXPECT_EQ(exitCode, 0);
    // The dependency file is read: a changed header makes the object stale.
    const QString header = root + "/App/f0.h";
    writeFileMakingFolders(header, "#define X 1\n");
    // The source starts to use the header only now, so it takes one more build to get the header
    // into the dependency file.
    writeFileMakingFolders(root + "/App/f0.c", "#include \"f0.h\"\nint main(void) { return 0; }\n");
    run("make", {"-s", "-f", path}, QDir::tempPath(), &exitCode);
    ASSERT_EQ(exitCode, 0);
    // Confirms a clean state first, so that the 1 expected at the end can only come from the
    // header.
    run("make", {"-q", "-f", path}, QDir::tempPath(), &exitCode);
    EXPECT_EQ(exitCode, 0);
    writeFileMakingFolders(header, "#define X 2\n");
    QFile touched(header);
    // Qt changes the times of a file only while it is open.
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // Five seconds ahead, so the header counts as newer than the object even if both were written
    // within the same tick of the file system's clock.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                    QFileDevice::FileModificationTime));
    touched.close();
    run("make", {"-q", "-f", path}, QDir::tempPath(), &exitCode);
    EXPECT_EQ(exitCode, 1);
}

TEST_F(ExportTest, TextExportRunByAShellBuildsEveryProgram)
{
    ProjectElement *app = addProject("App", 3);
    ProjectElement *lib = addProject("Lib", 2);
    // App names Lib as a dependency, so exporting App alone has to bring in Lib's commands too.
    ProjectHost::setValue(app, "Common", host.roleClass(ProjectSystem::ProjectDependenciesRole),
                          "Lib");
    host.mapProjects();
    const QStringList lines = exportCommands(host, app, "Debug", false, false);
    EXPECT_EQ(lines.filter(QRegularExpression("^cd ")).size(), 2); // one per project folder
    // Three sources of App and two of Lib.
    EXPECT_EQ(lines.filter(QRegularExpression("^gcc -c ")).size(), 5);
    EXPECT_FALSE(QFile::exists(host.programFile(app, "Debug"))); // nothing ran
    writeFileMakingFolders(root + "/build.sh", lines.join('\n').toUtf8() + '\n');
    int exitCode = -1;
    run("sh", {"-e", root + "/build.sh"}, root, &exitCode);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(QProcess::execute(host.programFile(app, "Debug"), {}), 0);
    // Lib was never exported by itself; its program exists because App depends on it.
    EXPECT_EQ(QProcess::execute(host.programFile(lib, "Debug"), {}), 0);
}

TEST_F(ExportTest, MakeOnTheMakefileExportBuildsEveryProjectThenIsUpToDate)
{
    ProjectElement *app = addProject("App", 3);
    ProjectElement *lib = addProject("Lib", 2);
    ProjectElement *tool = addProject("Tool", 2);
    // App was added before Lib, so only this dependency can put Lib first in the list below.
    ProjectHost::setValue(app, "Common", host.roleClass(ProjectSystem::ProjectDependenciesRole),
                          "Lib");
    host.mapProjects();
    host.compiler = {"gcc", "-MMD"};
    const QStringList makefile = exportMakefile(host, solution, "Debug", true);
    ASSERT_GE(makefile.size(), 5);
    // Build order: Lib before App; the first rule names every program.
    EXPECT_EQ(makefile.mid(0, 5),
              (QStringList{"all: \\", "  " + host.programFile(lib, "Debug") + "\\",
                           "  " + host.programFile(app, "Debug") + "\\",
                           "  " + host.programFile(tool, "Debug") + "\\", ""}));
    const QString path = makefileExportPath(solution);
    EXPECT_EQ(path, root + "/sol.mak");
    writeFileMakingFolders(path, makefile.join('\n').toUtf8() + '\n');

    int exitCode = -1;
    // With three jobs at once, the order rests on the prerequisites in the rules, not on the order
    // of the lines.
    run("make", {"-s", "-j3", "-f", path}, root, &exitCode);
    EXPECT_EQ(exitCode, 0);
    for (ProjectElement *project : {app, lib, tool})
        EXPECT_EQ(QProcess::execute(host.programFile(project, "Debug"), {}), 0);
    // The compiler's dependency files are read back: all is up to date.
    run("make", {"-q", "-f", path}, root, &exitCode);
    EXPECT_EQ(exitCode, 0);
    // A changed source makes make build again.
    QFile::remove(host.objectFile(ProjectSystem::sourceFiles(tool).first(), "Debug"));
    // With one object of Tool gone, its rule has to run again, and -q reports that without
    // building anything.
    run("make", {"-q", "-f", path}, root, &exitCode);
    EXPECT_EQ(exitCode, 1);
}

} // namespace
