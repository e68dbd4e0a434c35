/*
 * Checks how a build is run: the text of a step's status, a thread working through one step, the
 * pre- and post-build commands, the list of steps collected for a solution, and the scheduler that
 * spreads steps over slots. No compiler is started; generator lambdas issue made-up commands, and
 * a scripted slot counts polls until it calls a command finished. Slots and idler write what they
 * are told into string lists, which the tests compare with the expected order. The base fixture
 * builds a tree in which App depends on Lib, and the later fixtures add parameters or slots to it.
 */
#include "project/builder.h"
#include "project/projectsystem.h"

#include "foundation/punctuationprovider.h"
#include "project/host/buildhost.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A builder slot whose commands finish when the test says so; it writes
// down every call.
class ScriptedBuilder : public Builder
{
public:
    ScriptedBuilder(QStringList *journal, int index)
        : journal(journal)
        , index(index)
    {
    }
    void beginGroup(ProjectElement *element, const QString &text, const QString &, int) override
    {
        journal->append(QStringLiteral("group %1 %2").arg(ProjectSystem::elementName(element), text));
    }
    void endGroup(ProjectElement *element, const QString &) override
    {
        journal->append(QStringLiteral("end group ") + ProjectSystem::elementName(element));
    }
    // Reached directly from preBuild and postBuild. A step driven by BuildThread comes in through
    // startCommand instead, so "command" and "start" in a journal tell the two paths apart.
    void command(const QString &, const QStringList &arguments, const QString &) override
    {
        journal->append(QStringLiteral("command ") + arguments.join(' '));
    }
    void startCommand(const QString &, const QStringList &arguments, const QString &) override
    {
        journal->append(QStringLiteral("start %1 on %2").arg(arguments.join(' ')).arg(index));
        ++running;
        // Raises the count shared by the slots and keeps the highest value this slot saw at one of
        // its starts. If three slots start in turn they see 1, 2 and 3, so the overall peak is the
        // largest maximum among them.
        maximum = std::max(maximum, *shared += 1);
        pending = autoFinish;
    }
    // Answers false for the first autoFinish polls and true on the next: with 2, the answers are
    // false, false, true.
    bool commandFinished(ProjectElement *, const QString &) override
    {
        if (pending > 0) {
            --pending;
            return false;
        }
        // A poll with no command running also answers true; this condition then keeps both counts
        // from dropping below zero.
        if (running > 0) {
            --running;
            *shared -= 1;
        }
        return true;
    }
    void error(const QString &text) override { journal->append(QStringLiteral("error ") + text); }
    void warning(const QString &text) override
    {
        journal->append(QStringLiteral("warning ") + text);
    }
    void note(const QString &text) override { journal->append(QStringLiteral("note ") + text); }
    void abort() override { journal->append(QStringLiteral("abort %1").arg(index)); }
    bool checkFile(const QString &fileName) override { return !rejected.contains(fileName); }

    QStringList *journal;
    int index;
    int running = 0;
    int pending = 0;
    // How many polls a command stays unfinished.
    int autoFinish = 1;
    int maximum = 0;
    int ownShared = 0;
    // Points at the slot's own count until makeSlots redirects it to a common one, without which a
    // slot could not see the others' commands.
    int *shared = &ownShared;
    QStringList rejected;
};

// Writes down steps and the end of the build but not idle passes, whose number depends on how long
// commands take. onIdle lets a test act in the middle of a build.
class RecordingIdler : public Idler
{
public:
    void beginStep(ProjectElement *element, const QString &, const QString &, int flags) override
    {
        journal.append(QStringLiteral("begin step %1 %2").arg(ProjectSystem::elementName(element)).arg(flags));
    }
    void endStep(ProjectElement *element, const QString &) override
    {
        journal.append(QStringLiteral("end step ") + ProjectSystem::elementName(element));
    }
    void idle() override
    {
        if (onIdle)
            onIdle();
    }
    void buildFinished() override { journal.append(QStringLiteral("finished")); }
    QStringList journal;
    std::function<void()> onIdle;
};

// Solution "Sol" with projects App (files a1.c, a2.c) and Lib (l1.c, l2.c).
class BuildDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected texts contain ‘ and ’, so the shared provider has to be set before a text
        // is made.
        PunctuationProvider::instance().setTypographic(true);
        ASSERT_TRUE(dir.isValid());
        root = QDir(dir.path()).canonicalPath();
        solution = host.newSolution(root + "/sol.hvProject", "Sol");
        ProjectHost::addConfiguration(solution, "Debug");
        ProjectHost::addConfiguration(solution, "Release");
    }

    // App names Lib as its dependency in either case. libFirst decides which project stands first
    // in the solution, and so whether collecting steps meets Lib by itself or through App.
    void addProjects(bool libFirst)
    {
        if (libFirst)
            lib = ProjectHost::addProject(solution, "Lib");
        app = ProjectHost::addProject(solution, "App");
        if (!libFirst)
            lib = ProjectHost::addProject(solution, "Lib");
        ProjectHost::addFile(app, "a1.c");
        ProjectHost::addFile(app, "a2.c");
        ProjectHost::addFile(lib, "l1.c");
        ProjectHost::addFile(lib, "l2.c");
        ProjectHost::setValue(app, "Common",
                              host.roleClass(ProjectSystem::ProjectDependenciesRole), "Lib");
        host.mapProjects();
    }

    // Turns a step list into short words: "|" for a barrier, "begin" and "end" for a project's
    // outer steps, a bare name for other steps. The star in "end*" marks AfterFileSteps. The
    // barrier test comes first, before the step's element is touched.
    QStringList describe(const std::vector<BuildStep> &steps)
    {
        QStringList out;
        for (const BuildStep &step : steps) {
            if (step.isBarrier())
                out << "|";
            else if (step.flags & BuildFlags::BeginStep)
                out << step.element->name() + " begin";
            else if (step.flags & BuildFlags::EndStep)
                out << step.element->name()
                        + ((step.flags & BuildFlags::AfterFileSteps) ? " end*" : " end");
            else
                out << step.element->name();
        }
        return out;
    }

    QTemporaryDir dir;
    QString root;
    // Declared after dir, so it is destroyed first, while the directory still exists. The element
    // pointers below refer to its tree and are not owned by the fixture.
    BuildHost host;
    ProjectElement *solution = nullptr;
    ProjectElement *app = nullptr;
    ProjectElement *lib = nullptr;
};

struct StatusCase
{
    const char *name;
    unsigned flags;
    bool onFile;
    const char *expected; // null: no status
};

class StatusTextTest : public BuildDriverTest, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(StatusTextTest, SaysWhatTheStepDoes)
{
    addProjects(false);
    const StatusCase &c = GetParam();
    // addProjects gives App its files before setValue adds a configuration child, so the first
    // child is a1.c.
    ProjectElement *element = c.onFile ? app->firstChildElement() : app;
    const QString text = buildStatusText(element, "Debug", c.flags);
    if (!c.expected)
        EXPECT_TRUE(text.isNull()) << qPrintable(text);
    else
        EXPECT_EQ(text, QString::fromUtf8(c.expected));
}

// The flags overlap, so precedence counts: 0xF contains the bits of 0xC and of 0x2, yet the
// expected text is "Cleaning", neither "Checking" nor "Rebuilding".
INSTANTIATE_TEST_SUITE_P(
    Flags, StatusTextTest,
    ::testing::Values(
        StatusCase {"CheckOnly", 0xC, false,
                    "Checking ‘App’ from solution ‘Sol’ in configuration ‘Debug’"},
        StatusCase {"File", 0, true,
                    "Building ‘a1.c’ from project ‘App’ from solution ‘Sol’ in configuration "
                    "‘Debug’"},
        StatusCase {"Clean", 0xF, false,
                    "Cleaning ‘App’ from solution ‘Sol’ in configuration ‘Debug’"},
        StatusCase {"Rebuild", 0x2, false,
                    "Rebuilding ‘App’ from solution ‘Sol’ in configuration ‘Debug’"},
        StatusCase {"Analyze", 0x40, false,
                    "Analyzing ‘App’ from solution ‘Sol’ in configuration ‘Debug’"},
        StatusCase {"NoStatus", 0x100, false, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// With autoFinish at 2 the first call starts the command, the second and third find it still
// running, and the fourth finds it finished, passes on the error and ends. The generator issues
// command and error together; the thread holds the error back until the command is done.
TEST_F(BuildDriverTest, ThreadWaitsForItsCommandThenReportsTheError)
{
    addProjects(false);
    QStringList journal;
    ScriptedBuilder slot(&journal, 0);
    slot.autoFinish = 2;
    RecordingIdler idler;
    host.generator = [](ProjectElement *, const QString &, Builder *b, Idler *, unsigned) {
        b->command("/tmp", {"cc", "x.c"}, "x.c");
        b->error("x.c failed");
        return true;
    };
    BuildThread thread(&host, app->firstChildElement(), "Debug", &slot, &idler, 0);
    EXPECT_FALSE(thread.step()); // started
    EXPECT_FALSE(thread.step()); // still running
    EXPECT_FALSE(thread.step());
    EXPECT_TRUE(thread.step());
    EXPECT_TRUE(thread.errorSeen());
    EXPECT_TRUE(thread.didWork());
    EXPECT_EQ(journal, QStringList({"start cc x.c on 0", "error x.c failed"}));
}

// A host slot that runs each command to its end and overrides nothing else.
class WaitingBuilder : public Builder
{
public:
    void beginGroup(ProjectElement *, const QString &, const QString &, int) override {}
    void endGroup(ProjectElement *, const QString &) override {}
    void command(const QString &directory, const QStringList &arguments, const QString &) override
    {
        ran.append(directory + ": " + arguments.join(' '));
    }
    void error(const QString &) override {}
    QStringList ran;
};

// Covers Builder's own way of starting and polling, for a slot that overrides neither: both
// commands must still reach command(), in order and with their directory.
TEST_F(BuildDriverTest, SlotThatOnlyWaitsForCommandsRunsThem)
{
    addProjects(false);
    WaitingBuilder slot;
    RecordingIdler idler;
    host.generator = [](ProjectElement *, const QString &, Builder *b, Idler *, unsigned) {
        b->command("/w", {"cc", "-c", "x.c"}, "x.c");
        b->command("/w", {"cc", "-c", "y.c"}, "y.c");
        return true;
    };
    BuildThread thread(&host, app->firstChildElement(), "Debug", &slot, &idler, 0);
    // Stops after ten passes, so that a thread that does not end cannot hang the test.
    for (int i = 0; i < 10 && !thread.step(); ++i) {
    }
    EXPECT_EQ(slot.ran, QStringList({"/w: cc -c x.c", "/w: cc -c y.c"}));
    EXPECT_FALSE(thread.errorSeen());
}

// A running command is waited for, not dropped. The first call starts one.c; the second still
// finds it running although the build is cancelled; the third finds it finished, skips two.c and
// ends the step.
TEST_F(BuildDriverTest, CancelWhileACommandRunsSkipsTheRest)
{
    addProjects(false);
    QStringList journal;
    ScriptedBuilder slot(&journal, 0);
    RecordingIdler idler;
    host.generator = [](ProjectElement *, const QString &, Builder *b, Idler *, unsigned) {
        b->command("/tmp", {"cc", "one.c"}, "");
        b->command("/tmp", {"cc", "two.c"}, "");
        b->message("never");
        return true;
    };
    BuildThread thread(&host, app, "Debug", &slot, &idler, 0);
    EXPECT_FALSE(thread.step());
    host.setBuildCancelled(true);
    EXPECT_FALSE(thread.step());
    EXPECT_TRUE(thread.step());
    EXPECT_EQ(journal, QStringList({"start cc one.c on 0"}));
    EXPECT_EQ(idler.journal, QStringList({"end step App"}));
}

// How a step's command ends the build early.
struct StopCase
{
    const char *name;
    bool cancel;
};

class StoppedStepTest : public BuildDriverTest, public ::testing::WithParamInterface<StopCase>
{
};

// The builder still ends the groups the step began, innermost first, so that
// no row of the log stays "Working"; the groups never begun are not ended.
TEST_P(StoppedStepTest, EndsTheGroupsItBegan)
{
    addProjects(false);
    QStringList journal;
    ScriptedBuilder slot(&journal, 0);
    RecordingIdler idler;
    // Two nested groups are open when one.c runs. What follows, including the group "later", must
    // not reach the slot once the build stops.
    host.generator = [](ProjectElement *element, const QString &configuration, Builder *b,
                        Idler *, unsigned) {
        b->beginGroup(element, "outer", configuration, 0);
        b->beginGroup(element, "inner", configuration, 0);
        b->command("/tmp", {"cc", "one.c"}, "");
        b->endGroup(element, configuration);
        b->beginGroup(element, "later", configuration, 0);
        b->command("/tmp", {"cc", "two.c"}, "");
        b->endGroup(element, configuration);
        b->endGroup(element, configuration);
        return true;
    };
    BuildThread thread(&host, app, "Debug", &slot, &idler, 0);
    EXPECT_FALSE(thread.step());
    if (GetParam().cancel)
        host.setBuildCancelled(true);
    else
        host.setBuildFailed(true);
    EXPECT_FALSE(thread.step());
    EXPECT_TRUE(thread.step());
    // Two end lines close "inner" and "outer". endGroup gets no group text, so the two lines read
    // alike, and a third would mean that a group never begun was ended too.
    EXPECT_EQ(journal, QStringList({"group App outer", "group App inner", "start cc one.c on 0",
                                    "end group App", "end group App"}));
    EXPECT_EQ(idler.journal, QStringList({"end step App"}));
}

INSTANTIATE_TEST_SUITE_P(Stops, StoppedStepTest,
                         ::testing::Values(StopCase {"Failed", false}, StopCase {"Cancelled", true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BuildDriverTest, RejectedOutputIsDeletedAndFailsTheBuild)
{
    addProjects(false);
    const QString output = root + "/out.bin";
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Makes the file read-only, so that deleting it has to cope with that too; on some platforms a
    // read-only file cannot be removed as it stands.
    QFile::setPermissions(output, QFile::ReadOwner);
    QStringList journal;
    ScriptedBuilder slot(&journal, 0);
    slot.rejected << output;
    RecordingIdler idler;
    host.generator = [&](ProjectElement *, const QString &, Builder *b, Idler *, unsigned) {
        b->checkFile(output);
        b->message("after");
        return true;
    };
    BuildThread thread(&host, app, "Debug", &slot, &idler, 0);
    EXPECT_TRUE(thread.step());
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_TRUE(host.buildFailed());
}

TEST_F(BuildDriverTest, PreBuildSplitsCommandsAndAsksWhetherWorkIsDue)
{
    addProjects(false);
    const PropertyClass *command = host.roleClass(ProjectSystem::PreBuildCommandRole);
    const PropertyClass *condition = host.roleClass(ProjectSystem::PreBuildConditionRole);
    // Splitting at "&&" gives an empty piece, echo a, echo "b c" and a last empty piece. The empty
    // ones are dropped. The quotes are gone from the journal's "command echo b c", where joined
    // arguments do not show their borders.
    ProjectHost::setValue(app, "Common", command, " && echo a && echo \"b c\" && ");
    ProjectHost::setValue(app, "Common", condition, "When Needed");
    bool outOfDate = true;
    // Answers the question whether App is out of date: preBuild calls the generator and goes by
    // its return value. The expected flags are 12, which is 0xC, the value of the CheckOnly status
    // case.
    host.generator = [&](ProjectElement *, const QString &, Builder *, Idler *, unsigned flags) {
        EXPECT_EQ(flags, 12u);
        return outOfDate;
    };
    QStringList journal;
    ScriptedBuilder slot(&journal, 0);
    Idler idler;
    EXPECT_TRUE(host.preBuild(app, "Debug", &slot, &idler, false));
    EXPECT_EQ(journal, QStringList({"group App Pre-Building ‘App’", "command echo a",
                                    "command echo b c", "end group App"}));

    journal.clear();
    outOfDate = false;
    // Up to date and not a rebuild: "When Needed" runs nothing and does not even open a group.
    EXPECT_FALSE(host.preBuild(app, "Debug", &slot, &idler, false));
    EXPECT_TRUE(journal.isEmpty());
    EXPECT_TRUE(host.preBuild(app, "Debug", &slot, &idler, true)); // rebuild
    journal.clear();
    ProjectHost::setValue(app, "Common", condition, "Always Run");
    EXPECT_TRUE(host.preBuild(app, "Debug", &slot, &idler, false));
    // Group, two commands and end group make four lines. outOfDate is still false, so the
    // condition alone let them run.
    EXPECT_EQ(journal.size(), 4);

    // Post-build after an up-to-date build runs only with "Always Run".
    ProjectHost::setValue(app, "Common", host.roleClass(ProjectSystem::PostBuildCommandRole),
                          "echo done");
    ProjectHost::setValue(app, "Common", host.roleClass(ProjectSystem::PostBuildConditionRole),
                          "When Built");
    // Cleared once for both calls, so the comparison below also shows that the first one, with
    // nothing built, wrote no line.
    journal.clear();
    EXPECT_FALSE(host.postBuild(app, "Debug", &slot, &idler, false));
    EXPECT_TRUE(host.postBuild(app, "Debug", &slot, &idler, true));
    EXPECT_EQ(journal, QStringList({"group App Post-Building ‘App’", "command echo done",
                                    "end group App"}));
}

struct ParallelCase
{
    const char *name;
    const char *type;
    const char *parallel;
    bool expected;
};

class BuildsInParallelTest : public BuildDriverTest,
                             public ::testing::WithParamInterface<ParallelCase>
{
};

TEST_P(BuildsInParallelTest, FollowsTypeAndValue)
{
    addProjects(false);
    const ParallelCase &c = GetParam();
    ProjectHost::setValue(app, "Common", host.roleClass(ProjectSystem::ProjectTypeRole), c.type);
    ProjectHost::setValue(app, "Common", host.roleClass(ProjectSystem::BuildInParallelRole),
                          c.parallel);
    EXPECT_EQ(host.buildsInParallel(app, "Debug"), c.expected);
}

// "Default" leaves the choice to the project type: Staging and Combining give false, Executable
// gives true. "Yes" and "No" override the type, as StagingYes and ExecutableNo show.
INSTANTIATE_TEST_SUITE_P(Values, BuildsInParallelTest,
                         ::testing::Values(ParallelCase {"StagingDefault", "Staging", "Default", false},
                                           ParallelCase {"CombiningDefault", "Combining", "Default", false},
                                           ParallelCase {"StagingYes", "Staging", "Yes", true},
                                           ParallelCase {"ExecutableDefault", "Executable", "Default", true},
                                           ParallelCase {"ExecutableNo", "Executable", "No", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// App comes first in the solution but needs Lib, so Lib's steps are put in front of App's. The bar
// before "Lib end*" holds the end step until both files are done, and the bar after it holds App
// until Lib is complete.
TEST_F(BuildDriverTest, DependencyCollectedInsideTheProjectThatNeedsIt)
{
    addProjects(false);
    std::vector<BuildStep> steps;
    NullBuilder nobody;
    Idler idler;
    host.collectSteps(solution, "Debug", 0, false, &nobody, &idler, false, steps);
    EXPECT_EQ(describe(steps),
              QStringList({"Lib begin", "l1.c", "l2.c", "|", "Lib end*", "|", "App begin",
                           "a1.c", "a2.c", "|", "App end*"}));
}

// With Lib standing first, its steps are collected on its own turn, and App's dependency must not
// add them again. No bar follows "Lib end*" in this order.
TEST_F(BuildDriverTest, DependencyCollectedFirstIsNotRepeated)
{
    addProjects(true);
    std::vector<BuildStep> steps;
    NullBuilder nobody;
    Idler idler;
    host.collectSteps(solution, "Debug", 0, false, &nobody, &idler, false, steps);
    EXPECT_EQ(describe(steps),
              QStringList({"Lib begin", "l1.c", "l2.c", "|", "Lib end*", "App begin", "a1.c",
                           "a2.c", "|", "App end*"}));
    steps.clear();
    // With true as the next to last argument the file steps and the barriers drop out, and the end
    // steps lose the star.
    host.collectSteps(solution, "Debug", 0, false, &nobody, &idler, true, steps);
    EXPECT_EQ(describe(steps), QStringList({"Lib begin", "Lib end", "App begin", "App end"}));
}

TEST_F(BuildDriverTest, DependencyWithoutTheConfigurationIsOneWarningGroup)
{
    // App lives in an imported solution that declares "Special"; Lib and
    // Other in the root, which does not.
    lib = ProjectHost::addProject(solution, "Lib");
    ProjectElement *other = ProjectHost::addProject(solution, "Other");
    ProjectElement *imported = ProjectHost::addSolution(solution, root + "/sub/sub.hvProject",
                                                        "Sub");
    ProjectHost::addConfiguration(imported, "Special");
    app = ProjectHost::addProject(imported, "App");
    ProjectHost::addFile(app, "a1.c");
    ProjectHost::setValue(app, "Common",
                          host.roleClass(ProjectSystem::ProjectDependenciesRole),
                          "Lib;Other;Gone");
    host.mapProjects();
    (void)other;

    QStringList journal;
    ScriptedBuilder first(&journal, 0);
    Idler idler;
    std::vector<BuildStep> steps;
    // Lib and Other exist but lack "Special", and Gone does not exist; the three become warnings
    // in one group, in the order of the dependency list. They add no steps, while App's own are
    // still collected, as the last check shows.
    host.collectDependentSteps(app, "Special", 0, false, "Special", &first, &idler, false, true,
                               steps);
    EXPECT_EQ(journal,
              QStringList({"group App Dependency error detected in ‘App’",
                           "warning Configuration ‘Special’ doesn't apply to dependent project "
                           "‘Lib’",
                           "warning Configuration ‘Special’ doesn't apply to dependent project "
                           "‘Other’",
                           "warning Can't find project ‘Gone’", "end group App"}));
    EXPECT_EQ(describe(steps), QStringList({"App begin", "a1.c", "|", "App end*"}));
}

// Runs a list of n file steps with a scripted generator of one command each.
class SchedulerTest : public BuildDriverTest
{
protected:
    void SetUp() override
    {
        BuildDriverTest::SetUp();
        addProjects(false);
        // Together with a1.c and a2.c, App now holds seven files; fileSteps lists just these five.
        for (int i = 0; i < 5; ++i)
            files << ProjectHost::addFile(app, QStringLiteral("f%1.c").arg(i));
        host.generator = [this](ProjectElement *e, const QString &, Builder *b, Idler *,
                                unsigned) {
            b->command("/tmp", {"cc", e->name()}, "");
            if (failing.contains(e->name()))
                b->error(e->name() + " failed");
            return true;
        };
    }

    // Slots live behind unique_ptr, so their addresses in pointers stay valid while the vector
    // grows. Indexes start from 0 on each call, so one call per test keeps them distinct.
    void makeSlots(int n)
    {
        for (int i = 0; i < n; ++i) {
            slotBuilders.push_back(std::make_unique<ScriptedBuilder>(&journal, i));
            slotBuilders.back()->shared = &concurrent;
            pointers.push_back(slotBuilders.back().get());
        }
    }

    std::vector<BuildStep> fileSteps(unsigned flags = 0)
    {
        std::vector<BuildStep> steps;
        for (ProjectElement *file : files)
            steps.push_back({file, "Debug", flags});
        return steps;
    }

    QList<ProjectElement *> files;
    QStringList failing;
    QStringList journal;
    int concurrent = 0;
    std::vector<std::unique_ptr<ScriptedBuilder>> slotBuilders;
    std::vector<Builder *> pointers;
    RecordingIdler idler;
};

TEST_F(SchedulerTest, OneSlotRunsStepsInSequence)
{
    makeSlots(1);
    EXPECT_TRUE(host.runBuildSteps(fileSteps(), 1, pointers.data(), &idler));
    EXPECT_EQ(journal, QStringList({"start cc f0.c on 0", "start cc f1.c on 0",
                                    "start cc f2.c on 0", "start cc f3.c on 0",
                                    "start cc f4.c on 0"}));
    EXPECT_EQ(slotBuilders[0]->maximum, 1);
    EXPECT_EQ(idler.journal, QStringList({"finished"}));
}

TEST_F(SchedulerTest, ThreeSlotsNeverRunMoreThanThree)
{
    makeSlots(3);
    for (auto &slot : slotBuilders)
        slot->autoFinish = 3;
    EXPECT_TRUE(host.runBuildSteps(fileSteps(), 3, pointers.data(), &idler));
    EXPECT_EQ(journal.size(), 5);
    int most = 0;
    for (auto &slot : slotBuilders)
        most = std::max(most, slot->maximum);
    // Equality checks both sides: more than 3 would break the limit, fewer would mean that a slot
    // stayed unused while steps were waiting.
    EXPECT_EQ(most, 3);
}

TEST_F(SchedulerTest, EmptyListFinishesAndReportsNoWork)
{
    makeSlots(2);
    EXPECT_FALSE(host.runBuildSteps({}, 2, pointers.data(), &idler));
    EXPECT_EQ(idler.journal, QStringList({"finished"}));
}

TEST_F(SchedulerTest, ErrorStopsPlacingAndAbortsEverySlotInOrder)
{
    makeSlots(2);
    failing << "f0.c";
    // True means that work was done, not that it succeeded; the failure is read from buildFailed.
    EXPECT_TRUE(host.runBuildSteps(fileSteps(), 2, pointers.data(), &idler));
    EXPECT_TRUE(host.buildFailed());
    // f1.c may already be running in the other slot when f0.c fails, so f2.c is the first file
    // that must not start, on whichever slot.
    EXPECT_FALSE(journal.contains("start cc f2.c on 0"));
    EXPECT_FALSE(journal.contains("start cc f2.c on 1"));
    const QStringList aborts = journal.filter("abort");
    EXPECT_EQ(aborts, QStringList({"abort 0", "abort 1"}));
}

TEST_F(SchedulerTest, KeepGoingRunsLaterStepsAndStillFails)
{
    makeSlots(2);
    failing << "a1.c";
    // Clears the dependency set by addProjects, so that Lib is not built along with App.
    ProjectHost::setValue(app, "Common", host.roleClass(ProjectSystem::ProjectDependenciesRole),
                          "");
    const int result = host.build(app, "Debug", 2, pointers.data(), &idler,
                                  BuildFlags::KeepGoing);
    EXPECT_EQ(result, ProjectSystem::BuildFailedResult);
    // The pattern, such as " f0.c on", matches a start line, so a count of 1 means the file was
    // started exactly once, although a1.c failed before it in the list.
    for (ProjectElement *file : files)
        EXPECT_EQ(journal.filter(" " + file->name() + " on").size(), 1) << qPrintable(file->name());
    EXPECT_TRUE(journal.filter("abort").isEmpty());
    EXPECT_EQ(journal.filter("keep going on error").size(), 1);
}

TEST_F(SchedulerTest, CancelEndsWithoutAbort)
{
    makeSlots(2);
    idler.onIdle = [this] {
        if (journal.size() >= 2)
            host.setBuildCancelled(true);
    };
    ProjectHost::setValue(app, "Common", host.roleClass(ProjectSystem::ProjectDependenciesRole),
                          "");
    const int result = host.build(app, "Debug", 2, pointers.data(), &idler, 0);
    EXPECT_EQ(result, ProjectSystem::BuildCancelledResult);
    // Unlike a failed build, a cancelled one sends no abort to the slots.
    EXPECT_TRUE(journal.filter("abort").isEmpty());
    // A full build would start App's seven files, so fewer than 7 starts prove that the cancel cut
    // it short.
    EXPECT_LT(journal.filter("start").size(), 7);
}

TEST_F(SchedulerTest, BeginStepTellsItsStatusAndStepFlags)
{
    makeSlots(1);
    host.hostStepFlags = 0x8001; // shown as a signed 16-bit value
    ProjectHost::setValue(app, "Common", host.roleClass(ProjectSystem::ProjectDependenciesRole),
                          "");
    EXPECT_EQ(host.build(app, "Debug", 1, pointers.data(), &idler, 0),
              ProjectSystem::BuildDone);
    // 0x8001 is 32769, which as a signed 16-bit number is 32769 - 65536 = -32767, so the first
    // line reads "begin step App -32767".
    EXPECT_EQ(idler.journal.first(), QStringLiteral("begin step App %1").arg(qint16(0x8001)));
    EXPECT_TRUE(idler.journal.contains("end step App"));
}

} // namespace
