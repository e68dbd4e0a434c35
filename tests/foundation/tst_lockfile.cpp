/*
 * Checks that one QTx::LockFile shuts out a second handle on the same path, in this process and
 * from another, and that the file stays on disk after release. For the cross-process case, the
 * parent test starts HoldLock as a child with a role and a path, waits for its printed answer,
 * then kills it and takes the lock itself. The last test covers lockOpenFile(), which locks an
 * already open QFile.
 */
#include "foundation/lockfile.h"

#include "childrole.h"

#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Child role: take the lock, say so, then wait until killed.
TEST(LockFileChild, HoldLock)
{
    // In an ordinary run the role differs and the test skips; otherwise the endless loop below
    // would hang the whole run.
    if (childrole::role() != QLatin1String("hold-lock"))
        GTEST_SKIP() << "runs only as a child process";
    QTx::LockFile lock(childrole::argument(0));
    if (!lock.tryLock(1000)) {
        printf("failed\n");
        fflush(stdout);
        return;
    }
    // Output to a pipe is buffered, so without the flush the parent would wait for a word the
    // sleeping child never sends.
    printf("locked\n");
    fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

} // namespace

TEST(LockFile, SecondHandleInSameProcessIsExcluded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.lck"));
    auto first = std::make_unique<QTx::LockFile>(path);
    ASSERT_TRUE(first->tryLock(0));
    EXPECT_TRUE(first->tryLock(0)); // already held: true at once

    QTx::LockFile second(path);
    EXPECT_FALSE(second.tryLock(0));
    EXPECT_FALSE(second.tryLock(25));
    EXPECT_TRUE(QFile::exists(path));

    first.reset();
    // Releasing keeps the file: removing it would let two writers hold
    // locks on two different files of the same name.
    EXPECT_TRUE(QFile::exists(path));
    // A handle that failed earlier can try again.
    EXPECT_TRUE(second.tryLock(0));
}

TEST(LockFile, DestroyingAnUnlockedLockLeavesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.lck"));
    QTx::LockFile holder(path);
    ASSERT_TRUE(holder.tryLock(0));
    {
        // The inner block destroys the loser while the holder is still locked.
        QTx::LockFile loser(path);
        EXPECT_FALSE(loser.tryLock(0));
    }
    EXPECT_TRUE(QFile::exists(path));
    QTx::LockFile again(path);
    EXPECT_FALSE(again.tryLock(0)); // the holder still holds it
}

TEST(LockFile, OtherProcessIsExcludedAndItsKilledLockIsTakenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.lck"));
    QProcess child;
    childrole::start(child, QStringLiteral("LockFileChild.HoldLock"), QStringLiteral("hold-lock"),
                     { path });
    ASSERT_TRUE(child.waitForStarted(120000));
    QByteArray out;
    // Output may come in pieces, so it is collected until either word appears; a timeout or the
    // child's exit also ends the loop.
    while (!out.contains("locked\n") && !out.contains("failed") && child.waitForReadyRead(300000))
        out += child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("locked\n")) << out.constData();

    QTx::LockFile mine(path);
    EXPECT_FALSE(mine.tryLock(0));

    // A killed process runs no destructors, so the child never releases its lock itself.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(mine.tryLock(0));
}

TEST(LockFile, LockOpenFileExcludesASecondHandle)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy.txt"));
    QFile a(path), b(path), closed(path);
    ASSERT_TRUE(a.open(QIODevice::ReadWrite));
    ASSERT_TRUE(b.open(QIODevice::ReadWrite));
    EXPECT_FALSE(lockOpenFile(closed)); // no handle
    EXPECT_TRUE(lockOpenFile(a));
    EXPECT_FALSE(lockOpenFile(b));
    a.close();
    // The same open handle succeeds once a is closed.
    EXPECT_TRUE(lockOpenFile(b));
}
