/*
 * Writes small solution files into a test's folder, has the host load them, and checks the error,
 * the resulting tree, the side effects and the saved text. LoadingTest::load() stores the text as
 * s.hvProject, loads it and turns a SolutionLoadError into a returned message, so that "" stands
 * for success. Loads within one test follow on from one another in the same host, which some tests
 * use to see what a failed or earlier load left behind.
 */
#include "project/projecttemplates.h"
#include "project/solutionloaderror.h"

#include "project/host/recordingloadprogress.h"
#include "grouptestsupport.h"

#include <QSignalSpy>

namespace {

// rootAttributes lands right behind the name, so a non-empty one must start with a space. Nothing
// is escaped here; callers write entities themselves.
QByteArray solutionText(const QByteArray &rootAttributes, const QByteArray &body = {})
{
    return "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"s\"" + rootAttributes + ">\n"
            + body + "</solution>\n";
}

class LoadingTest : public GroupTreeTest
{
protected:
    // Loads s.hvProject with the given text; the error message, or "" when
    // it loaded.
    QString load(const QByteArray &text, bool checkTarget = true)
    {
        write("s.hvProject", text);
        try {
            host.loadSolution(root + "/s.hvProject", nullptr, nullptr, &progress, checkTarget);
        } catch (const SolutionLoadError &error) {
            // Set on failure and not reset by a later success, so it is worth reading only
            // straight after a failed load.
            lastError = error.file;
            return error.message;
        }
        return QString();
    }

    RecordingLoadProgress progress;
    QString lastError;
};

// The message is compared whole, including a leading space; the file it concerns is held apart in
// SolutionLoadError::file.
struct FailureCase
{
    const char *name;
    QByteArray text;
    const char *message;
};

class LoadFailures : public LoadingTest, public ::testing::WithParamInterface<FailureCase> {};

// The second load reuses the host and the path, so a name still counted as loaded after the
// failure could show up too.
TEST_P(LoadFailures, LeaveNothingBehind)
{
    // Written for all rows, though import_cycle alone names it: s imports other, other imports s,
    // and the load stops there because s is already loaded.
    write("other.hvProject", solutionText("", "<import file_name=\"s.hvProject\"/>\n"));
    EXPECT_EQ(load(GetParam().text), GetParam().message);
    EXPECT_EQ(host.solution(), nullptr);
    // Zero means the exception did not leave a begun progress step open.
    EXPECT_EQ(progress.depth(), 0);
    // The next load starts clean.
    EXPECT_EQ(load(solutionText("")), "");
    ASSERT_NE(host.solution(), nullptr);
}

// A file counts as loaded while its imports are read, hence the message for self_import. The
// program false exits with 1, the number in brackets. In the last row the limit, 67108864, is 1024
// times the 65536 filler bytes of one attribute, so roughly a thousand of the 10,000 rounds are
// enough to pass it.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadFailures,
    ::testing::Values(
            FailureCase{ "wrong_doctype", "<!DOCTYPE Other>\n<solution/>\n", " not a solution file" },
            FailureCase{ "parse_error", "<!DOCTYPE Quilldar_Project_File>\n<solution>\n</x>\n",
                         "tagName mismatch" },
            FailureCase{ "self_import", solutionText("", "<import file_name=\"s.hvProject\"/>\n"),
                         " solution already loaded" },
            FailureCase{ "import_cycle", solutionText("", "<import file_name=\"other.hvProject\"/>\n"),
                         " solution already loaded" },
            FailureCase{ "failing_command", solutionText(" load_command=\"false\""),
                         "solution load command failed (1) " },
            FailureCase{ "missing_program", solutionText(" load_command=\"nosuchprog x\""),
                         "solution load command \"nosuchprog\" not found" },
            FailureCase{ "foreign_target", solutionText(" target=\"42\""),
                         "invalid solution target (42)" },
            FailureCase{ "missing_import", solutionText("", "<import file_name=\"gone.hvProject\"/>\n"),
                         " does not exist" },
            // 10,000 copies of a 64 KiB attribute would take 640 MiB.
            FailureCase{ "preprocessor_makes_too_much",
                         solutionText("", "<for index=\"i\" start=\"0\" end=\"10000\" incr=\"1\"><e v=\"$(i)"
                                              + QByteArray(64 * 1024, 'x') + "\"/></for>\n"),
                         " was not loaded: more than 67108864 bytes made by macro expansion and "
                         "copies in one run" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LoadingTest, ErrorsNameTheirFile)
{
    EXPECT_EQ(load(solutionText("", "<import file_name=\"s.hvProject\"/>\n")),
              " solution already loaded");
    EXPECT_EQ(lastError, root + "/s.hvProject");
    try {
        host.loadSolution(root + "/none.hvProject", nullptr, nullptr, nullptr, true);
        FAIL();
    } catch (const SolutionLoadError &error) {
        EXPECT_EQ(error.file, root + "/none.hvProject");
        EXPECT_EQ(error.message, " does not exist");
    }
}

struct TargetCase
{
    const char *name;
    const char *attributes;
};

class LoadTargets : public LoadingTest, public ::testing::WithParamInterface<TargetCase> {};

// The counterpart of the foreign_target row, where 42 is refused: 8 loads, and so do 0, text that
// is no number and a missing attribute.
TEST_P(LoadTargets, OwnOrUnknownTargetsLoad)
{
    EXPECT_EQ(load(solutionText(GetParam().attributes)), "");
}

INSTANTIATE_TEST_SUITE_P(Table, LoadTargets,
                         ::testing::Values(TargetCase{ "eight", " target=\"8\"" },
                                           TargetCase{ "zero", " target=\"0\"" },
                                           TargetCase{ "not_a_number", " target=\"abc\"" },
                                           TargetCase{ "none", "" }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LoadingTest, LoadCommandsRunInTheSolutionFolder)
{
    // After XML decoding the command reads touch a && && touch b. The empty part between the two
    // separators is skipped, and the bare names show that the commands run in the solution's
    // folder.
    EXPECT_EQ(load(solutionText(" load_command=\"touch a &amp;&amp; &amp;&amp; touch b\"")), "");
    EXPECT_TRUE(QFileInfo::exists(root + "/a"));
    EXPECT_TRUE(QFileInfo::exists(root + "/b"));
    // false exits with 1, which ends the chain before touch x and fails the load.
    EXPECT_EQ(load(solutionText(" load_command=\"true &amp;&amp; &amp;&amp; false &amp;&amp; touch x\"")),
              "solution load command failed (1) ");
    EXPECT_FALSE(QFileInfo::exists(root + "/x"));
}

TEST_F(LoadingTest, VersionUpgradeIsNotAChange)
{
    QSignalSpy loaded(&host, &ProjectSystem::solutionLoaded);
    EXPECT_EQ(load(solutionText(" version=\"1\"", "<project Name=\"P\"/>\n")), "");
    EXPECT_EQ(host.solution()->property("version"), "2");
    // The version was raised from 1 to 2 in memory; if that counted as a change, merely opening an
    // older file would leave it modified.
    EXPECT_FALSE(ProjectSystem::isModified(host.solution(), true));
    EXPECT_EQ(loaded.size(), 1);
    EXPECT_EQ(host.currentSolutionPath(), root + "/s.hvProject");
}

TEST_F(LoadingTest, EnvironmentEntriesAreSetInTheProgram)
{
    qunsetenv("ZORVAN_TEST_A");
    EXPECT_EQ(load(solutionText("", "<configuration Name=\"Common\" environment_variables=\"ZORVAN_TEST_A=b=c\"/>\n")), "");
    // The entry is split at its first equals sign, so the value b=c keeps the second one.
    EXPECT_EQ(qgetenv("ZORVAN_TEST_A"), "b=c");
}

TEST_F(LoadingTest, ImportsAreMappedQualified)
{
    write("sub/S.hvProject", solutionText("", "<project Name=\"P\"/>\n").replace("Name=\"s\"", "Name=\"S\""));
    EXPECT_EQ(load(solutionText("", "<project Name=\"P\"/>\n<import file_name=\"sub/S.hvProject\" can_modify_solution=\"No\" macros=\"X=1\"/>\n")), "");
    ProjectElement *s = host.solution();
    // Both solutions have a project P. The importing one's keeps the plain key and the imported
    // one's is qualified, so neither hides the other.
    EXPECT_EQ(s->projects.keys(), (QList<QString>{ "P", "P(S)" }));
    ProjectElement *imported = s->projects.value("P(S)")->parentElement();
    EXPECT_TRUE(imported->imported);
    EXPECT_FALSE(imported->canModify);
    ASSERT_TRUE(host.saveSolution(s, false));
    EXPECT_TRUE(QFile(root + "/s.hvProject").open(QIODevice::ReadOnly));
    QFile saved(root + "/s.hvProject");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains("<import file_name=\"sub/S.hvProject\" can_modify_solution=\"No\" macros=\"X=1\" />"))
            << text.constData();
}

TEST_F(LoadingTest, ImportStoresRelativeNamesOnce)
{
    EXPECT_EQ(load(solutionText("")), "");
    write("lib.hvProject", solutionText("", "<project Name=\"L\"/>\n").replace("Name=\"s\"", "Name=\"lib\""));
    ProjectElement *first = host.importSolution(host.solution(), root + "/lib.hvProject", nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getFileName(), "lib.hvProject");
    EXPECT_EQ(host.importSolution(host.solution(), root + "/lib.hvProject", nullptr, nullptr), first);
    EXPECT_TRUE(host.solution()->projects.contains("L(lib)"));
    EXPECT_THROW(host.importSolution(host.solution(), root + "/s.hvProject", nullptr, nullptr),
                 SolutionLoadError);
}

TEST_F(LoadingTest, SolutionRoundTripsThroughLoadAndSave)
{
    // Already in the writer's own form, with version 2 and a target, so a plain byte comparison
    // works. Version 1 would be raised while loading and the texts would differ.
    const QByteArray text = "<!DOCTYPE Quilldar_Project_File>\n"
                            "<solution Name=\"s\" target=\"8\" version=\"2\">\n"
                            "  <configuration Name=\"Debug\" />\n"
                            "  <project Name=\"App\">\n"
                            "    <configuration Name=\"Common\" project_type=\"Executable\" />\n"
                            "    <folder Name=\"src\">\n"
                            "      <file file_name=\"main.c\" />\n"
                            "    </folder>\n"
                            "  </project>\n"
                            "</solution>\n";
    EXPECT_EQ(load(text), "");
    ASSERT_TRUE(host.saveSolution(host.solution(), false));
    QFile saved(root + "/s.hvProject");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), text);
}

TEST_F(LoadingTest, TemplatedProjectsAndDynamicFoldersAtLoad)
{
    write("src/a.c", "");
    // The solution text has no import of its own: L(lib) below can come only from this template,
    // and Gen only from its folder entry.
    write("t.xml", R"xml(<t><project template_name="T" type="Library"><folder name="Gen"/>
        <import name="lib.hvProject"/></project></t>)xml");
    write("lib.hvProject", solutionText("", "<project Name=\"L\"><folder Name=\"d\" dynamic_path=\"src\"/></project>\n").replace("Name=\"s\"", "Name=\"lib\""));
    EXPECT_EQ(load(solutionText(" templates_file=\"$(SolutionDir)/t.xml\"",
                                "<project Name=\"P\" template_name=\"T\" template_configurations=\"Debug\"/>\n"
                                "<project Name=\"Q\"><folder Name=\"disk\" dynamic_path=\"src\"/></project>\n")),
              "");
    ProjectElement *p = host.solution()->projects.value("P");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->hasProperty("template_name"));
    EXPECT_NE(ProjectSystem::findChild(p, "Gen"), nullptr);
    ProjectElement *l = host.solution()->projects.value("L(lib)");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->parentElement()->getFileName(), "lib.hvProject");
    // A dynamic folder must be filled even in a solution that came in through a template, so
    // filling cannot be finished before the templates are expanded.
    EXPECT_NE(ProjectSystem::findChild(l, "d")->firstChildElement(), nullptr);
    ProjectElement *disk = ProjectSystem::findChild(host.solution()->projects.value("Q"), "disk");
    ASSERT_NE(disk, nullptr);
    ASSERT_NE(disk->firstChildElement(), nullptr);
    EXPECT_EQ(disk->firstChildElement()->getFileName(), "src/a.c");
    EXPECT_FALSE(ProjectSystem::isModified(host.solution(), true));
    EXPECT_TRUE(progress.calls.contains("begin 0 Expanding templated projects"));

    EXPECT_EQ(load(solutionText(" templates_file=\"$(SolutionDir)/t.xml\"",
                                "<project Name=\"P\" template_name=\"Nope\"/>\n")),
              "project template not found");
    // The good solution from the first load is not kept when the second one fails.
    EXPECT_EQ(host.solution(), nullptr);
    EXPECT_EQ(progress.depth(), 0);
}

} // namespace
