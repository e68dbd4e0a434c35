/*
 * Checks a local socket listener and its client over real socket files in temporary folders.
 * Listener and clients share one thread, so the listener accepts and reads only while a test runs
 * the event loop, mostly through waitUntil. The tests cover who may open the socket file, which
 * file the listener may remove, its limits on connections and reading, and how a client sees a
 * path where nobody listens.
 */
#include "platform/localsocket.h"

#include "common/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Uses lstat, so a symbolic link would be reported as itself and not as its target. A mode of 0
// means that nothing is there, as an existing file has type bits in its mode.
struct stat localsocketStat(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        info.st_mode = 0;
    return info;
}

TEST(LocalListener, SocketFileIsTheUsersAloneWhateverTheUmask)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.socket"));
    // A umask of 0 removes no permission bits, so narrow rights can only come from the listener.
    // The mask belongs to the whole process and is restored before the first ASSERT, which could
    // leave the test early.
    const mode_t previous = ::umask(0);
    LocalListener listener;
    const bool listening = listener.listen(path);
    ::umask(previous);
    ASSERT_TRUE(listening) << listener.errorString().toStdString();
    const struct stat info = localsocketStat(path);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // 077 covers all rights of the group and of others.
    EXPECT_EQ(info.st_mode & 077, 0u) << std::oct << info.st_mode;
    EXPECT_EQ(info.st_uid, ::getuid());
}

TEST(LocalListener, TakesNoPathThatIsThereOrTooLong)
{
    QTemporaryDir dir;
    const QString taken = dir.filePath(QStringLiteral("taken"));
    QFile file(taken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    LocalListener listener;
    EXPECT_FALSE(listener.listen(taken));
    EXPECT_TRUE(listener.errorString().contains(taken)) << listener.errorString().toStdString();
    EXPECT_TRUE(QFile::exists(taken));
    // A name of 200 characters does not fit the path field of a Unix socket address, which holds
    // 108 bytes on Linux.
    EXPECT_FALSE(listener.listen(dir.filePath(QString(200, QLatin1Char('x')))));
    EXPECT_FALSE(listener.isListening());
}

TEST(LocalListener, RemovesItsSocketButNotOneThatReplacedIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.socket"));
    {
        LocalListener listener;
        ASSERT_TRUE(listener.listen(path));
    }
    // Mode 0 from the helper: the file went away with its listener.
    EXPECT_EQ(localsocketStat(path).st_mode, 0u);

    auto first = std::make_unique<LocalListener>();
    ASSERT_TRUE(first->listen(path));
    // Another took the path over (as a new instance does with a socket it
    // takes for stale).
    ASSERT_EQ(::unlink(QFile::encodeName(path).constData()), 0);
    LocalListener second;
    ASSERT_TRUE(second.listen(path));
    // The path now leads to the second listener's socket. The first must notice that the file is
    // no longer its own, or it would cut the second off from new clients.
    first.reset();
    EXPECT_TRUE(S_ISSOCK(localsocketStat(path).st_mode));
    LocalClient client;
    EXPECT_EQ(client.connectTo(path, QDeadlineTimer(2000)), LocalClient::Connected);
}

TEST(LocalListener, ConnectionsBeyondTheCapAreClosedAndReadsStopAtTheLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.socket"));
    LocalListener listener;
    // Both limits are set before listen(), so they hold from the first connection on.
    listener.setMaxConnections(2);
    listener.setReadLimit(10);
    std::vector<LocalConnection *> accepted;
    QObject::connect(&listener, &LocalListener::newConnection,
                     [&](LocalConnection *connection) { accepted.push_back(connection); });
    ASSERT_TRUE(listener.listen(path));

    LocalClient clients[3];
    for (LocalClient &client : clients) {
        // The third connect succeeds too, because the kernel completes it before the listener
        // applies its cap.
        ASSERT_EQ(client.connectTo(path, QDeadlineTimer(2000)), LocalClient::Connected);
        EXPECT_EQ(client.peerUid(), ::getuid());
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return accepted.size() == 2; }, 120000));
    // The third was closed by the listener: it reads the end at once.
    EXPECT_EQ(clients[2].receive(1, QDeadlineTimer(2000)), QByteArray());
    EXPECT_EQ(accepted[0]->peerUid(), ::getuid());

    ASSERT_TRUE(clients[0].sendAll(QByteArray(100, 'x'), QDeadlineTimer(2000)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return accepted[0]->received().size() >= 10; }, 120000));
    // Gives the listener further chances to read. Of the 100 bytes sent, exactly 10 may have been
    // taken, and a reader that ignored the limit would show here.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(accepted[0]->received(), QByteArray(10, 'x'));

    EXPECT_TRUE(accepted[1]->sendNow("ok"));
    EXPECT_EQ(clients[1].receive(2, QDeadlineTimer(2000)), QByteArray("ok"));
    // A closed connection frees its place for the next.
    accepted[1]->close();
    // Carries out deletions put off with deleteLater, which processEvents may leave waiting. The
    // old pointer in accepted must not be used after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LocalClient next;
    ASSERT_EQ(next.connectTo(path, QDeadlineTimer(2000)), LocalClient::Connected);
    // The count reaches 3 only if closing one of the two connections freed its place under the cap
    // of 2.
    ASSERT_TRUE(testsupport::waitUntil([&] { return accepted.size() == 3; }, 120000));
}

TEST(LocalClient, NoListenerWhenNothingIsThereOrNobodyListens)
{
    QTemporaryDir dir;
    LocalClient client;
    EXPECT_EQ(client.connectTo(dir.filePath(QStringLiteral("none")), QDeadlineTimer(1000)),
              LocalClient::NoListener);
    const QString path = dir.filePath(QStringLiteral("d.socket"));
    {
        // The hard link keeps the socket file alive under a second name when the listener removes
        // the first. What remains is a real socket on which nobody listens, and the client must
        // report it just like a path with no file.
        LocalListener listener;
        ASSERT_TRUE(listener.listen(path));
        // A socket file whose listener is gone, as after a crash.
        ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                         QFile::encodeName(dir.filePath(QStringLiteral("left.socket"))).constData()),
                  0);
    }
    EXPECT_EQ(client.connectTo(dir.filePath(QStringLiteral("left.socket")), QDeadlineTimer(1000)),
              LocalClient::NoListener);
}

} // namespace
