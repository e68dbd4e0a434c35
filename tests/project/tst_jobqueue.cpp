#include "project/jobqueue.h"

#include "common/qtprinters.h"
#include "common/testsupport.h"
#include "project/buildlog.h"
#include "project/gccdiagnosticparser.h"
#include "project/outputlog.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utility>

namespace {

// Every line and signal in arrival order.
class JobQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = QDir(dir.path()).canonicalPath();
        queue.setOutputLog(&log);
        QObject::connect(&queue, &JobQueue::jobDone,
                         [this](int status) { events << QStringLiteral("done %1").arg(status); });
        QObject::connect(&queue, &JobQueue::allJobsDone, [this] { events << "all done"; });
    }

    void add(const QStringList &arguments, const QString &text = QString(),
             const QStringList &environment = {})
    {
        queue.addJob({text, root, arguments, environment});
    }

    // Starts the queue and waits until it runs dry.
    void run()
    {
        QSignalSpy finished(&queue, &JobQueue::allJobsDone);
        queue.start();
        if (finished.isEmpty())
            ASSERT_TRUE(finished.wait(120000));
    }

    QStringList lines()
    {
        QStringList all = log.text().split('\n');
        all.removeAll(QString());
        return all;
    }

    QTemporaryDir dir;
    QString root;
    OutputLog log;
    JobQueue queue;
    QStringList events;
};

TEST_F(JobQueueTest, EmptyQueueIsDoneAtOnce)
{
    queue.start();
    EXPECT_EQ(events, QStringList({"all done"}));
}

TEST_F(JobQueueTest, CopiesAreDoneInPlaceAndOnlyFailuresReport)
{
    QFile source(root + "/a.txt");
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("a");
    source.close();
    QDir(root).mkdir("into");
    add({"cp", "a.txt", "b.txt"});
    add({"cp", "a.txt", "into"});
    run();
    EXPECT_EQ(events, QStringList({"all done"}));
    EXPECT_TRUE(QFile::exists(root + "/b.txt"));
    EXPECT_TRUE(QFile::exists(root + "/into/a.txt"));

    events.clear();
    add({"cp", "missing.txt", "c.txt"});
    run();
    EXPECT_EQ(events, QStringList({"done 1", "all done"}));
    EXPECT_TRUE(lines().contains("Copy failed"));
}

// A build step that copies a file onto itself ("cp out.hex .") fails as cp
// does and leaves the file whole.
TEST_F(JobQueueTest, ACopyOntoItselfFailsAndKeepsTheFile)
{
    QFile source(root + "/out.hex");
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write(":00000001FF\n");
    source.close();
    add({"cp", "out.hex", "."});
    run();
    EXPECT_EQ(events, QStringList({"done 1", "all done"}));
    EXPECT_TRUE(lines().contains("Copy failed"));
    EXPECT_TRUE(lines().contains(QStringLiteral("cp: '%1/out.hex' and '%1/.' are the same file").arg(root)))
        << lines().join('|').toStdString();
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(source.readAll(), QByteArray(":00000001FF\n"));
}

// A build step's "cp" over a file the user keeps private (0600) or shares
// with the group (0660) leaves it so, as cp does; the copy made 0644 of both.
TEST_F(JobQueueTest, ACopyOverAFileKeepsItsMode)
{
    for (const char *name : {"app.hex", "private.hex", "shared.hex"}) {
        QFile file(root + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(name);
    }
    ::chmod(QFile::encodeName(root + "/private.hex").constData(), 0600);
    ::chmod(QFile::encodeName(root + "/shared.hex").constData(), 0660);
    add({"cp", "app.hex", "private.hex"});
    add({"cp", "app.hex", "shared.hex"});
    run();
    EXPECT_EQ(events, QStringList({"all done"}));
    for (const auto &[name, mode] : {std::pair{"private.hex", 0600u}, std::pair{"shared.hex", 0660u}}) {
        QFile file(root + '/' + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("app.hex"));
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(file.fileName()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << name;
    }
}

TEST_F(JobQueueTest, UnknownProgramIsReportedAndTheNextJobRuns)
{
    add({"nosuchprog"});
    add({"/bin/sh", "-c", "echo next"});
    run();
    EXPECT_EQ(events, QStringList({"done 1", "done 0", "all done"}));
    EXPECT_EQ(lines(), QStringList({"Can't start process nosuchprog", "next"}));
}

struct ExitCase
{
    const char *name;
    const char *script;
    int status;
};

class JobQueueExitTest : public JobQueueTest, public ::testing::WithParamInterface<ExitCase>
{
};

TEST_P(JobQueueExitTest, ReportsTheExitStatusAfterTheLastLines)
{
    add({"/bin/sh", "-c", GetParam().script}, "job");
    run();
    EXPECT_EQ(events, QStringList({QStringLiteral("done %1").arg(GetParam().status), "all done"}));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, JobQueueExitTest,
    ::testing::Values(ExitCase {"True", "exit 0", 0}, ExitCase {"False", "exit 1", 1},
                      ExitCase {"Code", "exit 7", 7},
                      ExitCase {"KilledBySignal", "kill -9 $$", 128 + 9},
                      ExitCase {"Terminated", "kill -15 $$", 128 + 15}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(JobQueueTest, LinesArriveBeforeJobDoneWithoutALineEnd)
{
    QStringList seen;
    BuildLog buildLog;
    queue.setBuildLog(&buildLog);
    QObject::connect(&queue, &JobQueue::jobDone, [&] { seen = lines(); });
    // The streams share one pipe, so only the last of them may lack its end.
    add({"/bin/sh", "-c", "printf 'out1\\nout-last\\n'; printf 'err1\\nerr-last' >&2"}, "job");
    run();
    EXPECT_TRUE(seen.contains("out1"));
    EXPECT_TRUE(seen.contains("out-last"));
    EXPECT_TRUE(seen.contains("err1"));
    EXPECT_TRUE(seen.contains("err-last"));
    EXPECT_EQ(seen.first(), "job");
}

// A recursive make that has finished before the queue reads anything: the
// compiler's errors (standard error) and make's folder lines (standard output)
// still come in the order they were written, so each relative name is read in
// the folder make was in when the compiler wrote it.
TEST_F(JobQueueTest, ErrorsAndFolderLinesKeepTheOrderTheyWereWrittenIn)
{
    QDir(root).mkdir("fw");
    BuildLog buildLog;
    GccDiagnosticParser parser;
    buildLog.setDiagnosticParser(&parser);
    queue.setBuildLog(&buildLog);
    const QString entering = QStringLiteral("make[1]: Entering directory '%1/fw'").arg(root);
    const QString leaving = QStringLiteral("make[1]: Leaving directory '%1/fw'").arg(root);
    const QString script = QStringLiteral(
        "echo \"%1\"; echo \"main.c:3:12: error: 'missing' undeclared\" >&2; echo \"%2\"; "
        "echo \"top.c:1:1: error: 'other' undeclared\" >&2; : > written")
            .arg(entering, leaving);
    add({"/bin/sh", "-c", script}, "job");
    QSignalSpy finished(&queue, &JobQueue::allJobsDone);
    queue.start();
    // Everything is in the pipes before the event loop reads any of it.
    for (int i = 0; i < 12000 && !QFile::exists(root + "/written"); ++i)
        QThread::msleep(10);
    ASSERT_TRUE(QFile::exists(root + "/written"));
    if (finished.isEmpty())
        ASSERT_TRUE(finished.wait(60000));

    EXPECT_EQ(lines(), QStringList({"job", entering, "main.c:3:12: error: 'missing' undeclared", leaving,
                                    "top.c:1:1: error: 'other' undeclared"}));
    QStringList located;
    for (const Bookmark &message : buildLog.messageBookmarks())
        if (message.severity() == Bookmark::Error)
            located << QStringLiteral("%1 %2").arg(message.location()).arg(message.line());
    EXPECT_EQ(located, QStringList({root + "/fw/main.c 3", root + "/top.c 1"}));
}

TEST_F(JobQueueTest, JobEnvironmentReplacesTheInheritedOne)
{
    qputenv("ZORVAN_QUEUE_INHERITED", "yes");
    add({"/bin/sh", "-c", "echo \"[$ZORVAN_QUEUE_INHERITED][$OWN]\""}, "own",
        {"OWN=1", "PATH=/usr/bin:/bin"});
    add({"/bin/sh", "-c", "echo \"[$ZORVAN_QUEUE_INHERITED]\""}, "inherited");
    run();
    EXPECT_EQ(lines(), QStringList({"own", "[][1]", "inherited", "[yes]"}));
}

TEST_F(JobQueueTest, CommandLinesAreShownWhenAsked)
{
    queue.setShowCommandLines(true);
    add({"/bin/echo", "hi"}, "job");
    run();
    EXPECT_EQ(lines(), QStringList({"job", "cd " + root, "/bin/echo hi", "hi"}));
}

TEST_F(JobQueueTest, KillStopsTheProcessAndDropsTheRest)
{
    queue.kill(); // nothing queued, nothing running
    EXPECT_TRUE(events.isEmpty());
    add({"sleep", "30"});
    add({"/bin/echo", "never"});
    QSignalSpy finished(&queue, &JobQueue::allJobsDone);
    queue.start();
    ASSERT_TRUE(queue.isRunning());
    queue.kill();
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_EQ(events, QStringList({"done 143", "all done"}));
    EXPECT_FALSE(lines().contains("never"));
}

// Whether the process runs: a zombie nobody reaped yet has ended.
bool jobChildRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text.at(close + 2) != 'Z'
        && text.at(close + 2) != 'X';
}

struct JobStopCase
{
    const char *name;
    // Starts a background sleep, prints its pid and waits for it.
    const char *script;
    int status;
};

class JobQueueStopTest : public JobQueueTest, public ::testing::WithParamInterface<JobStopCase>
{
};

// A stopped job's program goes with everything it started (make's
// compilers), also when they ignore the request to end.
TEST_P(JobQueueStopTest, EndsWhatTheProgramStartedToo)
{
    add({"/bin/sh", "-c", GetParam().script}, "job");
    QSignalSpy finished(&queue, &JobQueue::allJobsDone);
    queue.start();
    ASSERT_TRUE(testsupport::waitUntil([this] { return lines().size() >= 2; }));
    const qint64 child = lines().at(1).toLongLong();
    ASSERT_TRUE(jobChildRuns(child)) << lines().at(1).toStdString();
    queue.kill();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(events, QStringList({QStringLiteral("done %1").arg(GetParam().status), "all done"}));
    EXPECT_TRUE(testsupport::waitUntil([child] { return !jobChildRuns(child); }, 120000))
        << "pid " << child << " still runs";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, JobQueueStopTest,
    ::testing::Values(JobStopCase {"Obliging", "sleep 60 & echo $!; wait", 128 + 15},
                      // Both ignore SIGTERM: what is left is killed.
                      JobStopCase {"IgnoringTheRequest", "trap '' TERM; sleep 60 & echo $!; wait",
                                128 + 9}),
    [](const auto &info) { return std::string(info.param.name); });

// Stopped while it writes its target, make removes it: a half-written object
// would look newer than its source and never be made again.
TEST_F(JobQueueTest, AStoppedMakeRemovesTheTargetItWasMaking)
{
    testsupport::writeFile(root + "/Makefile",
                           "out.o:\n\techo partial > $@; echo started; sleep 60; echo whole >> $@\n");
    add({"make"}, "job");
    QSignalSpy finished(&queue, &JobQueue::allJobsDone);
    queue.start();
    ASSERT_TRUE(testsupport::waitUntil([this] { return lines().contains("started"); }));
    queue.kill();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !finished.isEmpty(); }));
    EXPECT_FALSE(QFile::exists(root + "/out.o")) << lines().join('\n').toStdString();
}

// A builder that keeps its own row in the log gets every line, the queue's
// own failures among them, with the folder of the job that wrote it.
TEST_F(JobQueueTest, EveryLineReachesListenersWithItsFolder)
{
    QDir(root).mkdir("fw");
    QStringList heard;
    QObject::connect(&queue, &JobQueue::outputLine,
                     [&](const QString &line, bool isErrorOutput, const QString &directory) {
                         heard << QStringLiteral("%1 %2 %3")
                                      .arg(line, isErrorOutput ? "error" : "output", directory);
                     });
    add({"/bin/sh", "-c", "echo out; echo err >&2"}, "top");
    queue.addJob({"sub", root + "/fw", {"/bin/sh", "-c", "echo here"}, {}});
    add({"cp", "missing.txt", "copy.txt"}, "copy");
    add({"nosuchprog"}, "unknown");
    run();
    ASSERT_EQ(heard.size(), 9) << heard.join('\n').toStdString();
    EXPECT_EQ(heard.mid(0, 6),
              QStringList({"top output " + root, "out output " + root, "err output " + root,
                           "sub output " + root + "/fw", "here output " + root + "/fw",
                           "copy output " + root}));
    EXPECT_TRUE(heard.at(6).endsWith("Copy failed error " + root)) << heard.at(6).toStdString();
    EXPECT_EQ(heard.mid(7), QStringList({"unknown output " + root,
                                         "Can't start process nosuchprog error " + root}));
}

} // namespace
