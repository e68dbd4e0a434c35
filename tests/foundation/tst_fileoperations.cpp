/*
 * Checks creating, removing, copying and writing of files and folders, and the rotation of
 * backups, on a real file system. Tests build a small tree in the fixture's temporary folder
 * through write, call an operation and compare what read, exists and stat find. Failure matters as
 * much as success: a refused or broken-off operation has to keep the old content and, where the
 * caller asks, name its cause. Several tests change process-wide state, such as the umask, a
 * resource limit or the time zone, and put it back. Cases needing root, another group or an ACL
 * are skipped where these are lacking.
 */
#include "foundation/fileoperations.h"

#include "common/childsave.h"
#include "common/fileattributes.h"
#include "common/scratchfilesystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets its own temporary folder, which is removed with the fixture. Names are relative
// to it and at joins them without tidying, so spellings such as d/./out.hex reach the tested
// functions unchanged.
class FileOperations : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_tmp.isValid()); }
    QString at(const QString &name) const { return m_tmp.path() + QLatin1Char('/') + name; }
    // Makes the missing parent folders first and replaces an existing file. The bytes are written
    // out on return because the QFile closes as it goes out of scope. A failed open ends this
    // helper, not the calling test.
    void write(const QString &name, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(at(name)).absolutePath());
        QFile f(at(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString &name) const
    {
        QFile f(at(name));
        // The marker tells a missing or unreadable file from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    bool exists(const QString &name) const { return QFileInfo::exists(at(name)); }

    QTemporaryDir m_tmp;
};

TEST_F(FileOperations, CreateDirectoryMakesMissingAncestors)
{
    ASSERT_TRUE(QDir().mkdir(at("a")));
    EXPECT_TRUE(createDirectory(at("a/b/c")));
    EXPECT_TRUE(QFileInfo(at("a/b/c")).isDir());
    EXPECT_TRUE(createDirectory(at("a/b/c")));
    // Everything but the last part of the path is created, so x/y exists and file.txt does not; an
    // empty path has no parent to make and fails.
    EXPECT_TRUE(makeParentDirectory(at("x/y/file.txt")));
    EXPECT_TRUE(QFileInfo(at("x/y")).isDir());
    EXPECT_FALSE(exists("x/y/file.txt"));
    EXPECT_FALSE(makeParentDirectory(QString()));
    EXPECT_EQ(parentDirectory(QDir(at("a/b"))).absolutePath(), at("a"));
    EXPECT_EQ(parentDirectory(QDir(QStringLiteral("/a"))).absolutePath(), QStringLiteral("/"));
}

TEST_F(FileOperations, CreateDirectoryFailsUnderAFile)
{
    write("plain", "x");
    EXPECT_FALSE(createDirectory(at("plain/sub")));
}

TEST_F(FileOperations, RemoveDirectoryContentsTakesReadOnlyAndHiddenButNotLinkTargets)
{
    write("outside/keep.txt", "keep");
    write("tree/ro.txt", "ro");
    write("tree/.hidden", "h");
    write("tree/sub/deep/f", "f");
    ASSERT_TRUE(setFileWritable(at("tree/ro.txt"), false));
    EXPECT_FALSE(QFileInfo(at("tree/ro.txt")).permission(QFile::WriteOwner));
    ASSERT_EQ(::symlink(at("outside/keep.txt").toUtf8().constData(),
                  at("tree/link-file").toUtf8().constData()),
        0);
    // Both links must be removed as links. Following link-dir would delete keep.txt outside the
    // tree, which the checks below would show.
    ASSERT_EQ(
        ::symlink(at("outside").toUtf8().constData(), at("tree/link-dir").toUtf8().constData()), 0);
    EXPECT_TRUE(removeDirectoryContents(at("tree")));
    EXPECT_TRUE(
        QDir(at("tree"))
            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_EQ(read("outside/keep.txt"), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo(at("outside/keep.txt")).permission(QFile::WriteOwner));
    EXPECT_TRUE(removeDirectoryRecursively(at("tree")));
    EXPECT_FALSE(exists("tree"));
}

TEST_F(FileOperations, RemoveEmptyParentsStopsAtAFolderWithContent)
{
    ASSERT_TRUE(QDir().mkpath(at("x/y/z")));
    write("x/file", "f");
    // z and y are empty and go; x still holds a file and ends the climb, which counts as success,
    // as does a folder that is not there.
    EXPECT_TRUE(removeEmptyParentDirectories(at("x/y/z")));
    EXPECT_FALSE(exists("x/y"));
    EXPECT_TRUE(exists("x/file"));
    EXPECT_TRUE(removeEmptyParentDirectories(at("missing")));
}

TEST_F(FileOperations, RemoveEmptyParentsGoesNoHigherThanTheStop)
{
    struct Case
    {
        const char *folder;
        const char *stop;
        std::vector<const char *> gone;
        std::vector<const char *> kept;
    };
    // The stop folder is itself removed when empty, its parent is not: stop a/b clears d, c and b
    // and keeps a. In the last row the letters of the stop begin the folder's name, a/b against
    // a/bc, so the comparison has to go by whole path parts.
    const Case cases[] = {
        { "a/b/c/d", "a/b", { "a/b/c/d", "a/b/c", "a/b" }, { "a" } },
        { "a/b/c/d", "a/b/", { "a/b" }, { "a" } },
        { "a/b/c/d", "a/b/c/d", { "a/b/c/d" }, { "a/b/c" } },
        // A folder that is not below the stop is left alone.
        { "a/b/c/d", "a/x", {}, { "a/b/c/d" } },
        { "a/bc/d", "a/b", {}, { "a/bc/d" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " stop " + c.stop);
        QDir(at("a")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(at(c.folder)));
        EXPECT_TRUE(removeEmptyParentDirectories(at(c.folder), at(c.stop)));
        for (const char *name : c.gone)
            EXPECT_FALSE(exists(name)) << name;
        for (const char *name : c.kept)
            EXPECT_TRUE(exists(name)) << name;
    }
}

TEST_F(FileOperations, ForceRemoveFile)
{
    write("ro", "x");
    ASSERT_TRUE(setFileWritable(at("ro"), false));
    EXPECT_TRUE(forceRemoveFile(at("ro")));
    EXPECT_FALSE(exists("ro"));
    // The second removal fails because nothing is left to remove; a missing file is no success
    // here, unlike a missing folder in removeEmptyParentDirectories.
    EXPECT_FALSE(forceRemoveFile(at("ro")));
    EXPECT_FALSE(setFileWritable(at("ro"), true));
    EXPECT_FALSE(forceRemoveFile(QString()));
}

// Removing one name of a read-only file changes nothing of the file: the
// user's other hard link to it, and the folder it is in, keep their modes.
TEST_F(FileOperations, ForceRemoveFileLeavesTheModeOfTheUsersOtherLink)
{
    write("installed/core.a", "core");
    ASSERT_TRUE(QDir().mkdir(at("mine")));
    ASSERT_EQ(::chmod(QFile::encodeName(at("installed/core.a")).constData(), 0444), 0);
    ASSERT_EQ(::link(QFile::encodeName(at("installed/core.a")).constData(),
                     QFile::encodeName(at("mine/core.a")).constData()),
              0);
    EXPECT_TRUE(forceRemoveFile(at("installed/core.a")));
    EXPECT_FALSE(exists("installed/core.a"));
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(at("mine/core.a")).constData(), &status), 0);
    // Mode bits belong to the file and not to a name, so making it writable before the removal
    // would show here as a mode other than 0444 on the remaining link.
    EXPECT_EQ(status.st_mode & 07777, 0444u);
    EXPECT_EQ(status.st_nlink, 1u);
    EXPECT_EQ(read("mine/core.a"), "core");
}

TEST_F(FileOperations, CopyFileOntoFolderKeepsNameTimeAndMode)
{
    write("src/data.bin", QByteArray(300000, 'z'));
    ::chmod(at("src/data.bin").toUtf8().constData(), 0640);
    // The first entry is the access time and the second the modification time; they differ so that
    // copying the wrong one is noticed.
    const struct timespec times[2] = { { 1000000000, 0 }, { 1234567890, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, at("src/data.bin").toUtf8().constData(), times, 0), 0);
    ASSERT_TRUE(QDir().mkdir(at("dst")));
    EXPECT_TRUE(copyFile(at("src/data.bin"), at("dst")));
    EXPECT_EQ(read("dst/data.bin"), QByteArray(300000, 'z'));
    EXPECT_EQ(fileModificationTime(at("dst/data.bin")), 1234567890);
    struct stat st;
    ASSERT_EQ(::stat(at("dst/data.bin").toUtf8().constData(), &st), 0);
    // No umask call just reads the mask, so it is set and at once put back. With 022 the expected
    // mode stays 0640, with 077 it would be 0600.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 07777, 0640u & ~mask);

    EXPECT_FALSE(copyFile(at("src/missing"), at("dst")));
    EXPECT_FALSE(copyFile(at("src/data.bin"), at("nowhere/out.bin")));
    // The third argument asks for missing target folders to be made; without it the line above
    // fails.
    EXPECT_TRUE(copyFile(at("src/data.bin"), at("made/here/out.bin"), true));
    EXPECT_EQ(read("made/here/out.bin").size(), 300000);
}

TEST_F(FileOperations, CopyDirectoryTree)
{
    write("from/a.txt", "a");
    write("from/sub/b.txt", "b");
    write("from/.hidden", "h");
    // The link leads back to the top of the tree being copied, so a walk that followed it round
    // and round would not return.
    ASSERT_EQ(
        ::symlink(at("from").toUtf8().constData(), at("from/sub/loop").toUtf8().constData()), 0);
    ASSERT_TRUE(QDir().mkdir(at("to")));
    EXPECT_TRUE(copyDirectoryTree(at("from"), at("to")));
    EXPECT_EQ(read("to/a.txt"), QByteArray("a"));
    EXPECT_EQ(read("to/sub/b.txt"), QByteArray("b"));
    // Hidden files are left out, and the copy still reports success.
    EXPECT_FALSE(exists("to/.hidden"));

    EXPECT_FALSE(copyDirectoryTree(at("from"), at("missing")));
    EXPECT_FALSE(copyDirectoryTree(at("missing"), at("to")));
    EXPECT_FALSE(copyDirectoryTree(at("from/a.txt"), at("to")));
    ASSERT_TRUE(QDir().mkdir(at("clash")));
    write("clash/sub", "a file where a folder belongs");
    EXPECT_FALSE(copyDirectoryTree(at("from"), at("clash")));
}

TEST_F(FileOperations, WriteFileBytesSetsTrueEpochTimeAndReadOnly)
{
    // A zone far from UTC shows whether the time is shifted by the local offset.
    const QByteArray oldTz = qgetenv("TZ");
    // Kolkata is 5 hours 30 minutes ahead of UTC, so a local-time mix-up would be off by 19800
    // seconds. The tzset call makes the C library take up the new variable.
    qputenv("TZ", "Asia/Kolkata");
    ::tzset();
    const std::time_t when = 1700000000;
    EXPECT_TRUE(writeFileBytes(at("out.txt"), "hello", true, when));
    EXPECT_EQ(read("out.txt"), QByteArray("hello"));
    EXPECT_EQ(fileModificationTime(at("out.txt")), when);
    EXPECT_EQ(QFileInfo(at("out.txt")).lastModified().toSecsSinceEpoch(), when);
    EXPECT_FALSE(QFileInfo(at("out.txt")).permission(QFile::WriteOwner));
    EXPECT_EQ(fileModificationTime(at("none")), 0);
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    ::tzset();
}

TEST_F(FileOperations, WriteFileBytesReplacesContentAndKeepsMode)
{
    // The old content is longer than the new, so a write that did not cut the file would leave a
    // tail.
    write("f", "a much longer old content");
    ::chmod(at("f").toUtf8().constData(), 0604);
    EXPECT_TRUE(writeFileBytes(at("f"), "new", false, 1));
    EXPECT_EQ(read("f"), QByteArray("new"));
    struct stat st;
    ASSERT_EQ(::stat(at("f").toUtf8().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    // One entry means no temporary file stays beside the target.
    EXPECT_EQ(QDir(m_tmp.path()).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(writeFileBytes(at("missing/f"), "x", false, 1));
    EXPECT_FALSE(writeFileBytes(m_tmp.path(), "x", false, 1));
}

TEST_F(FileOperations, WriteFileBytesThroughALinkKeepsTheLink)
{
    write("real", "old");
    ASSERT_EQ(::symlink(at("real").toUtf8().constData(), at("link").toUtf8().constData()), 0);
    EXPECT_TRUE(writeFileBytes(at("link"), "new", false, 1));
    EXPECT_TRUE(QFileInfo(at("link")).isSymLink());
    EXPECT_EQ(read("real"), QByteArray("new"));
}

TEST_F(FileOperations, FailedWriteLeavesOldContentIntact)
{
    write("precious", "old content");
    // A file-size limit makes the write fail part-way, as a full disk would.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the limit sends SIGXFSZ, whose default action ends the process; with the signal
    // ignored, the write returns an error instead, here after 1024 of the 8192 bytes at most.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = writeFileBytes(at("precious"), QByteArray(8192, 'x'), false, 1);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are restored before the checks, whose own output could otherwise hit the
    // limit.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(read("precious"), QByteArray("old content"));
    EXPECT_EQ(QDir(m_tmp.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(FileOperations, ReadTextLines)
{
    write("t", "one\r\ntwo\n\nfour\n");
    // Both kinds of line end are stripped. What follows the last line end counts as a line even
    // when empty, hence the final ""; an empty file gives no lines at all.
    EXPECT_EQ(readTextLines(at("t")), (QStringList { "one", "two", "", "four", "" }));
    write("empty", "");
    EXPECT_TRUE(readTextLines(at("empty")).isEmpty());
    EXPECT_TRUE(readTextLines(at("missing")).isEmpty());
    EXPECT_TRUE(readTextLines(m_tmp.path()).isEmpty());
}

TEST_F(FileOperations, OpenHelpers)
{
    write("f", "abc");
    const int fd = openFileDescriptor(at("f"), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(openFileDescriptor(at("missing"), O_RDONLY), -1);
    std::FILE *stream = fopenUnicode(at("f"), "rb");
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    EXPECT_EQ(fopenUnicode(at("missing"), "rb"), nullptr);
}

// Runs in a child process that has given up root, so that folder permissions
// bite; exits 0 when every operation failed cleanly.
int checkUnreadableFolder(const QString &root)
{
    // The group goes first, since after setuid the process may no longer change it. Code 10 keeps
    // a failed drop of rights apart from the codes 1 to 7, which name the operation that went
    // wrong.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        return 10;
    const QString locked = root + QStringLiteral("/locked");
    if (!readTextLines(locked + QStringLiteral("/f")).isEmpty())
        return 1;
    if (copyFile(locked + QStringLiteral("/f"), root + QStringLiteral("/out")))
        return 2;
    if (removeDirectoryRecursively(locked))
        return 3;
    if (copyDirectoryTree(locked, root))
        return 4;
    if (writeFileBytes(locked + QStringLiteral("/f"), "x", false, 1))
        return 5;
    if (fileModificationTime(locked + QStringLiteral("/f")) != 0)
        return 6;
    if (createDirectory(locked + QStringLiteral("/sub")))
        return 7;
    return 0;
}

TEST_F(FileOperations, UnreadableFolderGivesFailureNotCrash)
{
    write("locked/f", "x");
    // The unprivileged child must be able to enter and write the temporary folder, so that a
    // failure comes from locked alone.
    ASSERT_EQ(::chmod(m_tmp.path().toUtf8().constData(), 0777), 0);
    ASSERT_EQ(::chmod(at("locked").toUtf8().constData(), 0), 0);
    // In this style the child starts the program afresh and runs the test up to the exit
    // statement, so it builds its own locked folder.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(checkUnreadableFolder(m_tmp.path())), ::testing::ExitedWithCode(0), "");
    ::chmod(at("locked").toUtf8().constData(), 0700);
    // The mode is back at 0700 here; without that neither this read nor the removal of the
    // temporary folder would work for an ordinary user.
    EXPECT_EQ(read("locked/f"), QByteArray("x"));
}

class Backups : public FileOperations
{
protected:
    // The count is kept outside the fixture, so a test's 0 or 3 would carry over to the next.
    void TearDown() override { setBackupCount(1); }
};

TEST_F(Backups, Names)
{
    // The first backup has no number, later ones add theirs after .bak. Path also folds the double
    // slash.
    EXPECT_EQ(backupFileName(Path("a//f.c"), 1).toString(), QStringLiteral("a/f.c.bak"));
    EXPECT_EQ(backupFileName(Path("a/f.c"), 3).toString(), QStringLiteral("a/f.c.bak.3"));
}

TEST_F(Backups, RotateWithCountThree)
{
    setBackupCount(3);
    write("f", "current");
    write("f.bak", "previous");
    write("f.bak.2", "older");
    write("f.bak.3", "oldest");
    // The shifts must run from the oldest down: .bak.3 is dropped, .bak.2 becomes .bak.3, .bak
    // becomes .bak.2, and then f gets .bak as a second name. The other way round one backup would
    // overwrite the next.
    rotateBackups(Path(at("f")));
    // The file never leaves its path: the backup is a second name of it.
    EXPECT_EQ(read("f"), QByteArray("current"));
    struct stat file, backup;
    ASSERT_EQ(::stat(QFile::encodeName(at("f")).constData(), &file), 0);
    ASSERT_EQ(::stat(QFile::encodeName(at("f.bak")).constData(), &backup), 0);
    // Equal inode numbers on one file system mean one file under two names. Writing into f in
    // place would therefore change the backup too; new content has to come as a new file.
    EXPECT_EQ(file.st_ino, backup.st_ino);
    EXPECT_EQ(read("f.bak"), QByteArray("current"));
    EXPECT_EQ(read("f.bak.2"), QByteArray("previous"));
    EXPECT_EQ(read("f.bak.3"), QByteArray("older"));
    EXPECT_FALSE(exists("f.bak.4"));
}

TEST_F(Backups, RotateWithGapsAndMissingFile)
{
    setBackupCount(3);
    write("f", "current");
    write("f.bak.2", "older");
    rotateBackups(Path(at("f")));
    EXPECT_EQ(read("f.bak"), QByteArray("current"));
    // With no .bak to move up, slot 2 stays empty instead of being closed up.
    EXPECT_FALSE(exists("f.bak.2"));
    EXPECT_EQ(read("f.bak.3"), QByteArray("older"));
    rotateBackups(Path(at("never-there"))); // nothing to do, no failure
    EXPECT_FALSE(exists("never-there.bak"));
}

TEST_F(Backups, CountZeroDoesNothing)
{
    setBackupCount(0);
    write("f", "current");
    rotateBackups(Path(at("f")));
    EXPECT_EQ(read("f"), QByteArray("current"));
    EXPECT_FALSE(exists("f.bak"));
}

} // namespace

namespace {

// A copy onto the very file it reads, under any name, would empty it.
struct SameFileCase
{
    const char *name;
    const char *target; // relative to the temporary folder
};

class CopyOntoItself : public FileOperations, public ::testing::WithParamInterface<SameFileCase>
{
};

} // namespace

TEST_P(CopyOntoItself, IsRefusedAndKeepsTheFile)
{
    write("d/out.hex", ":00000001FF\n");
    ASSERT_EQ(::symlink("out.hex", QFile::encodeName(at("d/link.hex")).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(at("d/out.hex")).constData(), QFile::encodeName(at("d/second.hex")).constData()), 0);
    QString error;
    EXPECT_FALSE(copyFile(at("d/out.hex"), at(GetParam().target), false, &error));
    // The message repeats both paths as the caller spelled them, so for the row d it names the
    // folder and not the file inside.
    EXPECT_EQ(error, QStringLiteral("'%1' and '%2' are the same file").arg(at("d/out.hex"), at(GetParam().target)));
    EXPECT_EQ(read("d/out.hex"), QByteArray(":00000001FF\n"));
    EXPECT_EQ(QDir(at("d")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"link.hex", "out.hex", "second.hex"}));
}

// ItsFolder and DotFolder name a folder, into which the copy goes under the source's own name. A
// hard link has a different path with no link to resolve, so it takes the file's identity, device
// and inode, to recognise it.
INSTANTIATE_TEST_SUITE_P(Names, CopyOntoItself, ::testing::Values(
    SameFileCase{"SamePath", "d/out.hex"},
    SameFileCase{"ItsFolder", "d"},
    SameFileCase{"DotFolder", "d/."},
    SameFileCase{"DotSlashName", "d/./out.hex"},
    SameFileCase{"SymbolicLink", "d/link.hex"},
    SameFileCase{"HardLink", "d/second.hex"}
), [](const auto &info) { return std::string(info.param.name); });

TEST_F(FileOperations, ATreeCopiedOntoItselfIsRefusedAndKeepsEveryFile)
{
    write("t/a.c", "int a;\n");
    write("t/sub/b.c", "int b;\n");
    ASSERT_EQ(::symlink("t", QFile::encodeName(at("alias")).constData()), 0);
    for (const QString &target : {at("t"), at("t/."), at("alias"), at("t/sub/..")}) {
        QString error;
        EXPECT_FALSE(copyDirectoryTree(at("t"), target, &error)) << target.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral("are the same file"))) << error.toStdString();
    }
    EXPECT_EQ(read("t/a.c"), QByteArray("int a;\n"));
    EXPECT_EQ(read("t/sub/b.c"), QByteArray("int b;\n"));
}

// A copy that fails on a full disk leaves the file it would replace whole,
// where the copy in place left the first 4 KiB of the new bytes.
TEST_F(FileOperations, ACopyOntoAFullDiskKeepsTheOldTarget)
{
    testsupport::ScratchFileSystem disk(m_tmp.path());
    if (!disk.mounted())
        GTEST_SKIP() << "a full disk needs a tmpfs of its own, which only root may mount";
    write("src.c", QByteArray(200000, 's'));
    const QString target = disk.filePath(QStringLiteral("dst.c"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(3400, 'o'));
    }
    ASSERT_TRUE(disk.fill());
    QString error;
    EXPECT_FALSE(copyFile(at("src.c"), target, false, &error));
    disk.empty();
    EXPECT_EQ(error, QStringLiteral("No space left on device"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray(3400, 'o'));
    // No partial copy may remain beside the target.
    EXPECT_EQ(disk.entries(), QStringList{"dst.c"});
}

TEST_F(FileOperations, AFailedWriteOfBytesSaysWhy)
{
    QString error;
    EXPECT_FALSE(writeFileBytes(at("missing/f"), "x", false, 1, &error));
    EXPECT_EQ(error, QStringLiteral("No such file or directory"));
    EXPECT_FALSE(writeFileBytes(m_tmp.path(), "x", false, 1, &error));
    EXPECT_EQ(error, QStringLiteral("Is a directory"));
}

namespace {

// A copy over a file that is there, as cp makes it: the file keeps what its
// owner set on it, where a chmod to the source's mode after the copy made a
// private 0600 file 0644, took a shared 0660 file's group write and cut an
// ACL's mask to r--.
struct KeptOnCopyCase
{
    const char *name;
    // Sets it on the target; why the row cannot run here, or nothing.
    std::function<QString(const QString &target)> prepare;
    std::function<void(const QString &target)> verify;
};

class CopyOverAFile : public FileOperations, public ::testing::WithParamInterface<KeptOnCopyCase>
{
};

QString setMode(const QString &path, mode_t mode)
{
    // An empty string means success; otherwise the system's reason is returned and becomes the
    // skip message of the row.
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0 ? QString()
                                                                    : QString::fromLocal8Bit(std::strerror(errno));
}

void expectMode(const QString &path, mode_t mode)
{
    // The mask drops the file type and keeps the permission, set-ID and sticky bits. The actual
    // mode is printed in octal because the default output would be decimal.
    EXPECT_EQ(testsupport::statusOf(path).st_mode & 07777, mode) << std::oct << (testsupport::statusOf(path).st_mode & 07777);
}

} // namespace

TEST_P(CopyOverAFile, KeepsTheModeOwnerGroupAclAndAttributesOfTheFileItReplaces)
{
    write("src/board.h", "#define NEW 1\n");
    ::chmod(QFile::encodeName(at("src/board.h")).constData(), 0644);
    write("dst/board.h", "#define OLD 1\n");
    const QString target = at("dst/board.h");
    // prepare runs once, and verify after each of the two copies, so the second copy also has to
    // keep what the first one left on the file.
    const QString skip = GetParam().prepare(target);
    if (!skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    // Straight onto the file, and into its folder under its own name.
    for (const QString &to : {target, at("dst")}) {
        write("dst/board.h.before", "");
        QString error;
        EXPECT_TRUE(copyFile(at("src/board.h"), to, false, &error)) << error.toStdString();
        EXPECT_EQ(read("dst/board.h"), QByteArray("#define NEW 1\n"));
        GetParam().verify(target);
    }
}

INSTANTIATE_TEST_SUITE_P(Users, CopyOverAFile, ::testing::Values(
    KeptOnCopyCase{"Private0600", [](const QString &t) { return setMode(t, 0600); },
                   [](const QString &t) { expectMode(t, 0600); }},
    KeptOnCopyCase{"SharedGroupWritable0660", [](const QString &t) { return setMode(t, 0660); },
                   [](const QString &t) { expectMode(t, 0660); }},
    KeptOnCopyCase{"Mode0640OfAnotherGroup", [](const QString &t) {
        // gid_t(-1) is the helper's sign for no other group. In the chown call below, uid_t(-1)
        // means leave the owner as it is.
        const gid_t group = testsupport::anotherGroup();
        if (group == gid_t(-1))
            return QStringLiteral("the process has no group but its own to give a file");
        if (::chown(QFile::encodeName(t).constData(), uid_t(-1), group) != 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        return setMode(t, 0640);
    }, [](const QString &t) {
        expectMode(t, 0640);
        EXPECT_EQ(testsupport::statusOf(t).st_gid, testsupport::anotherGroup());
    }},
    KeptOnCopyCase{"AnotherUsersFileCopiedByRoot", [](const QString &t) {
        if (::geteuid() != 0)
            return QStringLiteral("handing a file to another user needs root");
        ::chown(QFile::encodeName(t).constData(), testsupport::nobodyUserId(), testsupport::anotherGroup());
        return setMode(t, 0640);
    }, [](const QString &t) {
        EXPECT_EQ(testsupport::statusOf(t).st_uid, testsupport::nobodyUserId());
        EXPECT_EQ(testsupport::statusOf(t).st_gid, testsupport::anotherGroup());
        expectMode(t, 0640);
    }},
    KeptOnCopyCase{"AclGivingAnotherUserWrite", [](const QString &t) {
        if (!testsupport::setFileAttribute(t, "system.posix_acl_access", testsupport::aclGivingNobodyReadWrite()))
            return QStringLiteral("this file system holds no ACL: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }, [](const QString &t) {
        EXPECT_EQ(testsupport::fileAttribute(t, "system.posix_acl_access"), testsupport::aclGivingNobodyReadWrite());
        expectMode(t, 0660); // the group bits show the ACL's mask
    }},
    KeptOnCopyCase{"ExtendedAttribute", [](const QString &t) {
        if (!testsupport::setFileAttribute(t, "user.origin", "board-7"))
            return QStringLiteral("this file system holds no user attributes: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return setMode(t, 0600);
    }, [](const QString &t) {
        EXPECT_EQ(testsupport::fileAttribute(t, "user.origin"), QByteArray("board-7"));
        expectMode(t, 0600);
    }}
), [](const auto &info) { return std::string(info.param.name); });

namespace {

// A copy that makes a new file gives it the source's permissions less the
// umask, as cp does, and never the source's set-ID bits.
struct NewCopyModeCase
{
    const char *name;
    mode_t source;
    mode_t umask;
    mode_t expected;
};

class NewCopyMode : public FileOperations, public ::testing::WithParamInterface<NewCopyModeCase>
{
};

} // namespace

TEST_P(NewCopyMode, IsTheSourcesLessTheUmask)
{
    write("src/tool", "#!/bin/sh\n");
    ::chmod(QFile::encodeName(at("src/tool")).constData(), GetParam().source);
    // The umask holds for the whole process, so it is put back before the assertion, which would
    // leave the test on failure.
    const mode_t saved = ::umask(GetParam().umask);
    const bool copied = copyFile(at("src/tool"), at("out/tool"), true);
    ::umask(saved);
    ASSERT_TRUE(copied);
    expectMode(at("out/tool"), GetParam().expected);
}

// 0666 less 077 is 0600 and 0755 less 027 is 0750. In the last two rows 04000 and 03000 are
// dropped, and the umask takes nothing from the 0755 and 0775 that remain.
INSTANTIATE_TEST_SUITE_P(Modes, NewCopyMode, ::testing::Values(
    NewCopyModeCase{"Plain", 0644, 022, 0644},
    NewCopyModeCase{"PrivateUmask", 0666, 077, 0600},
    NewCopyModeCase{"ExecutableUnderUmask027", 0755, 027, 0750},
    NewCopyModeCase{"SetUserIdDropped", 04755, 022, 0755},
    NewCopyModeCase{"SetGroupIdAndStickyDropped", 03775, 002, 0775}
), [](const auto &info) { return std::string(info.param.name); });

namespace {

// A folder copied into a folder inside it, under any spelling, made a copy in
// the copy in the copy (1,033 levels in two minutes) until the disk was
// full. It is refused, as cp refuses it, before anything is written.
struct IntoItselfCase
{
    const char *name;
    const char *source; // relative to the temporary folder
    const char *target;
};

// GoogleTest finds this through the type's namespace and uses it to print the row's name in
// messages instead of the raw bytes of the struct.
void PrintTo(const IntoItselfCase &c, std::ostream *os) { *os << c.name; }

class CopyIntoItself : public FileOperations, public ::testing::WithParamInterface<IntoItselfCase>
{
};

// Lists paths relative to the root, hidden ones included, without going into linked folders. The
// order of the iterator is unspecified, hence the sort, so that two lists can be compared with ==.
QStringList everythingBelow(const QString &root)
{
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(it.next().mid(root.size()));
    names.sort();
    return names;
}

// More than this many new entries below the folder: the copy is one
// without end, and its child is killed then, within seconds of its start
// however busy the machine, rather than when the disk is full.
constexpr qsizetype CopyEntryBound = 200;

bool moreEntriesBelow(const QString &root, qsizetype bound)
{
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Stops at the first entry past the bound, so a runaway tree is not walked to its end: with
    // bound 200 the 201st entry returns true.
    for (qsizetype count = 0; it.hasNext(); it.next()) {
        if (++count > bound)
            return true;
    }
    return false;
}

} // namespace

TEST_P(CopyIntoItself, IsRefusedBeforeAnythingIsWritten)
{
    write("a/one.c", "int one;\n");
    write("a/sub/two.c", "int two;\n");
    ASSERT_TRUE(QDir().mkpath(at("a/b")));
    ASSERT_TRUE(QDir().mkpath(at("a/sub/deep")));
    ASSERT_TRUE(QDir().mkpath(at("out")));
    ASSERT_EQ(::symlink("a", QFile::encodeName(at("alias")).constData()), 0);
    // "elsewhere/into/.." is a to the system, "elsewhere" to the letters.
    ASSERT_TRUE(QDir().mkpath(at("elsewhere")));
    ASSERT_EQ(::symlink("../a/sub", QFile::encodeName(at("elsewhere/into")).constData()), 0);
    // A folder holding a link up to the folder that holds it.
    write("c/three.c", "int three;\n");
    // Followed from c, up leads to the temporary folder, which holds out, the target of the last
    // row; a copy that follows it would end up inside what it copies.
    ASSERT_EQ(::symlink("..", QFile::encodeName(at("c/up")).constData()), 0);
    const QString source = at(QLatin1String(GetParam().source));
    const QString target = at(QLatin1String(GetParam().target));
    // Taken after the links are in place, so a difference at the end is the copy's doing.
    const QStringList before = everythingBelow(m_tmp.path());

    QString intoItself;
    EXPECT_TRUE(copiesIntoItself(source, target, &intoItself));
    // In a child with a bound on what it may write: the endless copy it was
    // would otherwise hold the test until the disk is full.
    const QString root = m_tmp.path();
    const qsizetype bound = before.size() + CopyEntryBound;
    const testsupport::ChildResult child = testsupport::runInChild(
        [&] {
            ::alarm(300); // a copy that waits without writing
            QString error;
            // The child hands its result back as text: the error, or "copied" if the call went
            // through.
            return (copyDirectoryTree(source, target, &error) ? QStringLiteral("copied") : error).toUtf8();
        },
        [&] { return moreEntriesBelow(root, bound); });
    EXPECT_FALSE(child.endedEarly) << "the copy wrote on and on";
    ASSERT_TRUE(child.finished) << "the copy did not end";
    EXPECT_EQ(QString::fromUtf8(child.output),
              QStringLiteral("cannot copy a directory, '%1', into itself, '%2'").arg(source, target));
    EXPECT_EQ(intoItself, QString::fromUtf8(child.output));
    EXPECT_EQ(everythingBelow(m_tmp.path()), before);
}

// The paths appear in the message as written, so the trailing slashes and the .. of these rows are
// expected in it. Whether the target lies inside the source depends on the resolved folders:
// elsewhere/into/../b is a/b, although its letters read as elsewhere/b.
INSTANTIATE_TEST_SUITE_P(Spellings, CopyIntoItself, ::testing::Values(
    IntoItselfCase{"AFolderInsideIt", "a", "a/b"},
    IntoItselfCase{"AFolderTwoLevelsDown", "a", "a/sub/deep"},
    IntoItselfCase{"SpelledWithDotDot", "a", "a/sub/../b"},
    IntoItselfCase{"DotDotAfterALink", "a", "elsewhere/into/../b"},
    IntoItselfCase{"ThroughALinkToTheSource", "a", "alias/b"},
    IntoItselfCase{"SourceNamedByALink", "alias", "a/b"},
    IntoItselfCase{"SourceWithTrailingSlash", "a/", "a/b/"},
    IntoItselfCase{"ALinkInsideTheSourceLeadsAboveTheTarget", "c", "out"}
), [](const auto &info) { return std::string(info.param.name); });

// Copies that only look alike go ahead: a folder into its parent, into a
// sibling whose name starts with the source's, and through a link inside
// the source that leads beside the target, not above it.
TEST_F(FileOperations, CopiesBesideOrAboveTheSourceGoAhead)
{
    write("a/one.c", "int one;\n");
    write("a/b/two.c", "int two;\n");
    write("other/three.c", "int three;\n");
    ASSERT_TRUE(QDir().mkpath(at("ab")));
    ASSERT_TRUE(QDir().mkpath(at("out")));
    // From a/b the link text leads up two levels to other, which lies beside a and holds none of
    // the targets.
    ASSERT_EQ(::symlink("../../other", QFile::encodeName(at("a/b/other")).constData()), 0);
    // The rows build on each other: a/b into a puts two.c beside one.c before a is copied to out.
    // The pair a and ab guards against comparing paths by their leading letters.
    for (const auto &[source, target] : {std::pair{"a", "ab"}, std::pair{"a/b", "a"}, std::pair{"a", "out"}}) {
        QString error;
        EXPECT_FALSE(copiesIntoItself(at(QLatin1String(source)), at(QLatin1String(target)), &error)) << error.toStdString();
        EXPECT_TRUE(copyDirectoryTree(at(QLatin1String(source)), at(QLatin1String(target)), &error))
            << source << " -> " << target << ": " << error.toStdString();
    }
    EXPECT_EQ(read("ab/b/two.c"), QByteArray("int two;\n"));
    EXPECT_EQ(read("a/two.c"), QByteArray("int two;\n"));
    EXPECT_EQ(read("out/b/other/three.c"), QByteArray("int three;\n"));
}
