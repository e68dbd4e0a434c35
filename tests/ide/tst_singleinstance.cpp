// The single-instance channel with real peers: later starts in processes of
// their own, an instance killed while it listened, and peers on the socket
// that send garbage, stop halfway or say nothing.
#include "common/qtprinters.h"
#include "common/testsupport.h"
#include "ide/singleinstance.h"
#include "platform/localsocket.h"

#include <QCoreApplication>
#include <QDir>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

constexpr char singleinstanceRoleVariable[] = "ZORVAN_TEST_SINGLE_INSTANCE_ROLE";
constexpr char singleinstanceKeyVariable[] = "ZORVAN_TEST_SINGLE_INSTANCE_KEY";
constexpr char singleinstanceMessageVariable[] = "ZORVAN_TEST_SINGLE_INSTANCE_MESSAGE";

// The environment variable set to the folder for the test's span, then put
// back.
class SingleinstanceEnvironment
{
public:
    SingleinstanceEnvironment(const char *name, const QString &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_previous(qgetenv(name))
    {
        qputenv(name, QFile::encodeName(value));
    }
    ~SingleinstanceEnvironment()
    {
        if (m_had)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_previous;
};

// A private runtime folder of the test's own.
class SingleinstanceRuntime
{
public:
    SingleinstanceRuntime()
        : m_variable("XDG_RUNTIME_DIR", privatePath(m_dir))
    {
    }
    QString path() const { return m_dir.path(); }

private:
    static QString privatePath(const QTemporaryDir &dir)
    {
        ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
        return dir.path();
    }
    QTemporaryDir m_dir;
    SingleinstanceEnvironment m_variable;
};

struct SingleinstanceChild
{
    QByteArray output;
    bool exitedNormally = false;
    int exitCode = -1;

    // The child test ran and passed (it skips itself in no child run).
    bool passed() const { return exitedNormally && exitCode == 0 && output.contains("[  PASSED  ] 1 test"); }
};

// Starts this test binary again as a later start of the IDE ("second") or as
// an instance that dies while it listens ("crash"), and lets this process's
// event loop answer until it ends.
SingleinstanceChild singleinstanceRunChild(const QString &role, const QString &key, const QString &message)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(singleinstanceRoleVariable), role);
    env.insert(QLatin1String(singleinstanceKeyVariable), key);
    env.insert(QLatin1String(singleinstanceMessageVariable), message);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--gtest_filter=SingleInstanceChild.Start") });
    SingleinstanceChild result;
    if (!child.waitForStarted(120000)) {
        result.output = "did not start";
        return result;
    }
    testsupport::waitUntil([&] { return child.state() == QProcess::NotRunning; }, 300000);
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
    }
    result.output = child.readAll();
    result.exitedNormally = child.exitStatus() == QProcess::NormalExit;
    result.exitCode = child.exitCode();
    return result;
}

// The child's part: a later start hands its message on as the IDE's start
// does (ZorvanApplication::startInstance); a crashing instance listens and
// is killed.
TEST(SingleInstanceChild, Start)
{
    const QString role = qEnvironmentVariable(singleinstanceRoleVariable);
    if (role.isEmpty())
        GTEST_SKIP() << "runs only as a child process";
    SingleInstance instance(qEnvironmentVariable(singleinstanceKeyVariable));
    if (role == QLatin1String("second")) {
        ASSERT_FALSE(instance.listen());
        ASSERT_TRUE(instance.sendMessage(qEnvironmentVariable(singleinstanceMessageVariable)));
    } else if (role == QLatin1String("crash")) {
        ASSERT_TRUE(instance.listen()) << instance.errorString().toStdString();
        std::printf("listening\n");
        std::fflush(stdout);
        ::kill(::getpid(), SIGKILL);
    }
}

TEST(SingleInstance, SecondStartInItsOwnProcessHandsItsFileToTheFirst)
{
    SingleinstanceRuntime runtime;
    SingleInstance running(QStringLiteral("Halvorin Two"));
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::messageReceived);
    const SingleinstanceChild second = singleinstanceRunChild(
            QStringLiteral("second"), QStringLiteral("Halvorin Two"), QStringLiteral("/home/u/Pröjekt two.hvProject"));
    EXPECT_TRUE(second.passed()) << second.output.constData();
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.first().at(0).toString(), QStringLiteral("/home/u/Pröjekt two.hvProject"));
}

TEST(SingleInstance, SocketOfAKilledInstanceIsTakenOverByTheNextStart)
{
    SingleinstanceRuntime runtime;
    const QString key = QStringLiteral("Halvorin Crash");
    const SingleinstanceChild crashed = singleinstanceRunChild(QStringLiteral("crash"), key, QString());
    ASSERT_TRUE(crashed.output.contains("listening\n")) << crashed.output.constData();
    EXPECT_FALSE(crashed.exitedNormally);
    // The killed instance left its socket file behind.
    SingleInstance next(key);
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(next.socketPath()).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));

    ASSERT_TRUE(next.listen()) << next.errorString().toStdString();
    QSignalSpy received(&next, &SingleInstance::messageReceived);
    const SingleinstanceChild second =
            singleinstanceRunChild(QStringLiteral("second"), key, QStringLiteral("/work/after.hvProject"));
    EXPECT_TRUE(second.passed()) << second.output.constData();
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.first().at(0).toString(), QStringLiteral("/work/after.hvProject"));
}

TEST(SingleInstance, WithoutPrivateRuntimeFolderTheSocketIsInAFolderOfTheUsersOwn)
{
    QTemporaryDir open;
    ::chmod(QFile::encodeName(open.path()).constData(), 0777);
    QTemporaryDir temporary;
    ::chmod(QFile::encodeName(temporary.path()).constData(), 01777);
    SingleinstanceEnvironment runtime("XDG_RUNTIME_DIR", open.path());
    SingleinstanceEnvironment tmp("TMPDIR", temporary.path());

    SingleInstance instance(QStringLiteral("Halvorin Open"));
    const QString folder = QFileInfo(instance.socketPath()).path();
    EXPECT_EQ(QFileInfo(folder).path(), temporary.path());
    // A folder the user made before with access for others is closed.
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0755), 0);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ASSERT_TRUE(instance.listen()) << instance.errorString().toStdString();
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << info.st_mode;
    ASSERT_EQ(::lstat(QFile::encodeName(instance.socketPath()).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << info.st_mode;
}

TEST(SingleInstance, FolderPutThereAsALinkIsNotUsed)
{
    QTemporaryDir open;
    ::chmod(QFile::encodeName(open.path()).constData(), 0777);
    QTemporaryDir temporary;
    QTemporaryDir elsewhere;
    SingleinstanceEnvironment runtime("XDG_RUNTIME_DIR", open.path());
    SingleinstanceEnvironment tmp("TMPDIR", temporary.path());

    SingleInstance instance(QStringLiteral("Halvorin Link"));
    const QString folder = QFileInfo(instance.socketPath()).path();
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(), QFile::encodeName(folder).constData()), 0);
    EXPECT_FALSE(instance.listen());
    EXPECT_FALSE(instance.isListening());
    EXPECT_TRUE(instance.errorString().contains(folder)) << instance.errorString().toStdString();
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

// What a peer on the socket does, and what it must get back.
struct PeerCase
{
    const char *name;
    QByteArray sent;
    bool closes; // closes the connection after sending, waiting for nothing
    QByteArray answer; // empty: the connection is closed without one
};

class SingleInstancePeer : public ::testing::TestWithParam<PeerCase>
{
};

// Whatever the peer does, the instance neither takes a message from it nor
// stops taking them from a real later start, and a peer that stops talking
// is dropped after the delivery time, not held.
TEST_P(SingleInstancePeer, NeitherHangsNorPassesOnGarbage)
{
    const PeerCase &c = GetParam();
    SingleinstanceRuntime runtime;
    const QString key = QStringLiteral("Halvorin Peer");
    SingleInstance running(key);
    running.setDeliveryTimeout(500);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::messageReceived);

    std::atomic<bool> done { false };
    QByteArray answer;
    bool connected = false;
    // Empty when the instance answered or dropped the peer; the peer's own
    // wait running out (a minute, far past the delivery time) says so here.
    QString peerError = QStringLiteral("not connected");
    std::thread peer([&] {
        LocalClient client;
        if (client.connectTo(running.socketPath(), QDeadlineTimer(3000)) == LocalClient::Connected) {
            connected = true;
            client.sendAll(c.sent, QDeadlineTimer(3000));
            if (c.closes)
                client.close();
            else
                answer = client.receive(1, QDeadlineTimer(60000));
            peerError = client.errorString();
        }
        done = true;
    });
    // A real later start is served while the peer is connected.
    const SingleinstanceChild second =
            singleinstanceRunChild(QStringLiteral("second"), key, QStringLiteral("/work/good.hvProject"));
    EXPECT_TRUE(second.passed()) << second.output.constData();
    EXPECT_TRUE(testsupport::waitUntil([&] { return done.load(); }, 120000));
    peer.join();

    EXPECT_TRUE(connected);
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(peerError, QString()) << "the instance held the peer";
    ASSERT_TRUE(testsupport::waitUntil([&] { return received.size() >= 1; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.first().at(0).toString(), QStringLiteral("/work/good.hvProject"));
}

QByteArray singleinstanceFramed(const QByteArray &body, quint32 length)
{
    const char header[4] = { char(length >> 24), char(length >> 16), char(length >> 8), char(length) };
    return QByteArray(header, 4) + body;
}

QByteArray singleinstanceFramed(const QByteArray &body)
{
    return singleinstanceFramed(body, quint32(body.size()));
}

INSTANTIATE_TEST_SUITE_P(
        Peers, SingleInstancePeer,
        ::testing::Values(
                PeerCase { "BrokenUtf8", singleinstanceFramed("/home/u/\xc3(.c"), false, "R" },
                PeerCase { "LineFeed", singleinstanceFramed("/a.c\n/etc/passwd"), false, "R" },
                PeerCase { "OversizedLength", singleinstanceFramed("abc", 0x7fffffffu), false, "R" },
                PeerCase { "JustOverTheLimit",
                           singleinstanceFramed(QByteArray(SingleInstance::maxMessageBytes + 1, 'a')), false, "R" },
                PeerCase { "SaysNothing", QByteArray(), false, QByteArray() },
                PeerCase { "StopsInTheHeader", QByteArray("\0\0", 2), false, QByteArray() },
                PeerCase { "StopsInTheMessage", singleinstanceFramed("/work/a", 100), false, QByteArray() },
                PeerCase { "LeavesInTheMessage", singleinstanceFramed("/work/a", 100), true, QByteArray() },
                PeerCase { "LeavesAtOnce", QByteArray(), true, QByteArray() }),
        [](const auto &info) { return std::string(info.param.name); });

} // namespace
