/*
 * Runs real programs such as cat, sleep and env through JavaScriptProcessObject, first by direct
 * calls and then from script in a loaded page. A test starts a program, talks to it over its
 * standard streams and waits on the QFuture that waitForFinished returns, turning the event loop
 * meanwhile so that process events are delivered. The page tests add the lifetime rule: a process
 * object is reached by its name and ends, with its program, when the page is left.
 */
#include "webtestsupport.h"

#include "web/javascriptprocessobject.h"
#include "web/javascriptzorvanobject.h"

#include <QFuture>
#include <csignal>

using namespace webtest;

namespace {

bool alive(qint64 pid)
{
    // Signal 0 delivers nothing and merely asks whether the process exists. A dead but unreaped
    // child still exists, so false also means reaped. The check for a positive number matters
    // because kill takes 0 and negative numbers as process groups.
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

class ProcessObject : public ::testing::Test
{
protected:
    JavaScriptZorvanObject owner;
};

TEST_F(ProcessObject, LinesKeepTheirCarriageReturn)
{
    JavaScriptProcessObject process(&owner, true);
    QSignalSpy output(&process, &JavaScriptProcessObject::standardOutputAvailable);
    ASSERT_TRUE(process.start(QStringLiteral("cat"), {}));
    EXPECT_TRUE(process.isRunning());
    process.writeStandardInput(QStringLiteral("a\r\nb\n"));
    // The text is 5 bytes long (a, CR, LF, b, LF). Waiting for all of them keeps the line reads
    // below from meeting half a line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.process()->bytesAvailable() >= 5; }, 120000));
    EXPECT_GE(output.count(), 1);
    EXPECT_TRUE(process.canReadStandardOutputLine());
    EXPECT_EQ(process.readStandardOutputLine(), QStringLiteral("a\r"));
    EXPECT_EQ(process.readStandardOutputLine(), QStringLiteral("b"));
    EXPECT_EQ(process.readStandardOutputLine(), QString());
    EXPECT_FALSE(process.canReadStandardErrorLine());

    QSignalSpy finished(&process, &JavaScriptProcessObject::finished);
    // cat ends when its input does, so without this the unlimited wait below would not finish. The
    // spy is made first so that the finished signal cannot slip past it.
    process.process()->closeWriteChannel();
    QFuture<bool> wait = process.waitForFinished(-1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wait.isFinished(); }, 120000));
    EXPECT_TRUE(wait.result());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.normalExit());
}

TEST_F(ProcessObject, WaitEndsAtItsTimeOutWithTheProgramRunning)
{
    JavaScriptProcessObject process(&owner, true);
    ASSERT_TRUE(process.start(QStringLiteral("sleep"), { QStringLiteral("30") }));
    // The future resolves to false after about 50 ms, far short of the 30 seconds of sleep, and
    // the program is left running for kill() to end.
    QFuture<bool> wait = process.waitForFinished(50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wait.isFinished(); }, 120000));
    EXPECT_FALSE(wait.result());
    process.kill();
    QFuture<bool> after = process.waitForFinished(-1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return after.isFinished(); }, 120000));
    EXPECT_TRUE(after.result());
    EXPECT_FALSE(process.normalExit());
}

TEST_F(ProcessObject, EnvironmentStartsEmptyUnlessInherited)
{
    // Set before both objects are made, so the difference between them can come from the
    // constructor's flag alone.
    qputenv("ZORVAN_PROCESS_TEST", "inherited");
    JavaScriptProcessObject empty(&owner, false);
    JavaScriptProcessObject inherited(&owner, true);
    EXPECT_EQ(empty.getEnvironmentVariable("ZORVAN_PROCESS_TEST", "none"), QStringLiteral("none"));
    EXPECT_EQ(inherited.getEnvironmentVariable("ZORVAN_PROCESS_TEST", "none"), QStringLiteral("inherited"));
    empty.setEnvironmentVariable("A", "1");
    empty.setEnvironmentVariable("B", "2");
    empty.removeEnvironmentVariable("B");
    // env prints its whole environment, so a single line A=1 proves both that nothing was
    // inherited and that B was taken out again.
    ASSERT_TRUE(empty.start(QStringLiteral("/usr/bin/env"), {}));
    QFuture<bool> wait = empty.waitForFinished(-1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wait.isFinished(); }, 120000));
    EXPECT_EQ(empty.readStandardOutput(), QStringLiteral("A=1\n"));
    qunsetenv("ZORVAN_PROCESS_TEST");
}

TEST_F(ProcessObject, MissingProgramDoesNotStart)
{
    JavaScriptProcessObject process(&owner, true);
    EXPECT_FALSE(process.start(QStringLiteral("/nonexistent"), {}));
    EXPECT_FALSE(process.isRunning());
}

// An own page makes a process object, which the page reaches by its name,
// and the program ends when the page goes.
TEST(ProcessObjectOnAPage, PublishedByNameAndKilledWithThePage)
{
    Installation installation;
    ZorvanWebView view;
    ASSERT_TRUE(loadAndWait(&view, installation.page(QStringLiteral("html/p.html"),
                                                     "<html><body>p</body></html>")));
    EXPECT_EQ(evaluate(&view, QStringLiteral("zorvan.createProcessObject('catter')"
                                             ".then(function () { return catter.start('cat'); })")),
              QStringLiteral("true"));
    ASSERT_NE(view.zorvanObject(), nullptr);
    // A QPointer turns null when its object is destroyed, which is how the end of the test sees
    // that the object went with the page.
    QPointer<JavaScriptProcessObject> object = view.zorvanObject()->processObjects().value("catter");
    ASSERT_NE(object, nullptr);
    // Calls from the page answer through promises, so the script polls: it asks whether a whole
    // line is there and tries again 10 ms later until cat has echoed it. The result arrives as
    // JSON text, hence the quotes in the expected value.
    EXPECT_EQ(evaluate(&view, QStringLiteral("catter.writeStandardInput('x\\n').then(function () {"
                                             "  return new Promise(function (resolve) {"
                                             "    (function poll() { catter.canReadStandardOutputLine().then(function (ok) {"
                                             "      if (ok) catter.readStandardOutputLine().then(resolve);"
                                             "      else setTimeout(poll, 10); }); })(); }); })")),
              QStringLiteral("\"x\""));
    EXPECT_EQ(evaluate(&view, QStringLiteral("catter.waitForFinished(10)")), QStringLiteral("false"))
            << "cat waits for more input";
    const qint64 pid = object->process()->processId();
    // Checked while the page is still there, so that the false after leaving can be put down to
    // the page's going.
    ASSERT_TRUE(alive(pid));
    ASSERT_TRUE(loadAndWait(&view, installation.page(QStringLiteral("html/q.html"),
                                                     "<html><body>q</body></html>")));
    EXPECT_TRUE(object.isNull());
    EXPECT_FALSE(alive(pid)) << "the program went with its page";
}

TEST(ProcessObjectOnAPage, SpawnResolvesThePagesPromise)
{
    Installation installation;
    ZorvanWebView view;
    ASSERT_TRUE(loadAndWait(&view, installation.page(QStringLiteral("html/s.html"),
                                                     "<html><body>s</body></html>")));
    // A non-zero exit still resolves the promise; the code 3 arrives as the status beside the
    // collected output.
    const QString spawned = evaluate(&view, QStringLiteral("zorvan.spawn('sh', ['-c', 'echo hi; exit 3'], '')"));
    EXPECT_EQ(spawned, QStringLiteral("{\"status\":3,\"stderr\":\"\",\"stdout\":\"hi\\n\"}"))
            << spawned.toStdString();
    EXPECT_EQ(evaluate(&view, QStringLiteral("zorvan.formatXMLString('<a><b/></a>', 0)")),
              QStringLiteral("\"<a>\\n<b/>\\n</a>\\n\""));
}

} // namespace
