#include "foundation/savefile.h"

#include "common/childsave.h"
#include "common/scratchfilesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

struct SaveFileCase
{
    const char *name;
    QByteArray before; // empty: no file before
    bool full;         // the disk is full while the new text is written
};

class SaveFileCommit : public ::testing::TestWithParam<SaveFileCase>
{
};

QByteArray savefileRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// A few hundred bytes stay in the writer's buffer until the commit, so the
// full disk shows only there: the commit must fail with the reason and
// still leave the old file whole.
TEST_P(SaveFileCommit, AFullDiskLeavesTheOldFileWhole)
{
    const SaveFileCase &row = GetParam();
    testsupport::ScratchFileSystem disk;
    const QString path = disk.filePath(QStringLiteral("notes.txt"));
    if (!row.before.isEmpty()) {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        ASSERT_EQ(old.write(row.before), row.before.size());
    }
    if (row.full)
        ASSERT_TRUE(disk.fill());

    const QByteArray text(451, 'x');
    {
        QTx::SaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size()); // buffered, so it seems to succeed
        EXPECT_EQ(file.commit(), !row.full);
        if (row.full)
            EXPECT_FALSE(file.errorString().isEmpty());
    }
    disk.empty();

    if (!row.full)
        EXPECT_EQ(savefileRead(path), text);
    else if (row.before.isEmpty())
        EXPECT_FALSE(QFile::exists(path));
    else
        EXPECT_EQ(savefileRead(path), row.before);
    // No temporary file is left beside it.
    EXPECT_EQ(disk.entries(),
              row.before.isEmpty() && row.full ? QStringList() : QStringList { "notes.txt" });
}

INSTANTIATE_TEST_SUITE_P(Disks, SaveFileCommit,
                         ::testing::Values(SaveFileCase { "Room", "old text\n", false },
                                           SaveFileCase { "RoomNewFile", "", false },
                                           SaveFileCase { "Full", "old text\n", true },
                                           SaveFileCase { "FullNewFile", "", true }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SaveFileCommit, AFileNotOpenIsNotCommitted)
{
    testsupport::ScratchFileSystem disk;
    QTx::SaveFile file(disk.filePath(QStringLiteral("never.txt")));
    EXPECT_FALSE(file.commit());
    EXPECT_FALSE(file.errorString().isEmpty());
    EXPECT_FALSE(QFile::exists(file.fileName()));
}

// ---------------------------------------------------------------------------
// SaveFile against every way a write fails for real.

namespace {

struct SaveSetting
{
    QString folder;     // where the file lives
    QString path;       // what the save is given
    QString file;       // the file the bytes must land in
    testsupport::ScratchFileSystem *disk = nullptr;
};

const QByteArray oldBytes = "int old;\n";
const QByteArray newBytes = QByteArray("int brand_new;\n").repeated(300);

QByteArray bytesAt(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool putBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

QByteArray attribute(const QString &path, const char *name)
{
    QByteArray value(4096, '\0');
    const ssize_t length = ::getxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    return length < 0 ? QByteArray() : value.left(length);
}

// A POSIX ACL in the kernel's extended-attribute form: owner rw, the user
// nobody rw, owning group r, mask rw, others nothing.
QByteArray aclGivingNobody()
{
    const passwd *nobody = ::getpwnam("nobody");
    const quint32 nobodyId = nobody ? nobody->pw_uid : 65534;
    QByteArray acl;
    const auto put32 = [&acl](quint32 v) { for (int i = 0; i < 4; ++i) acl.append(char((v >> (8 * i)) & 0xff)); };
    const auto entry = [&](quint16 tag, quint16 perm, quint32 id) {
        acl.append(char(tag & 0xff)).append(char(tag >> 8)).append(char(perm & 0xff)).append(char(perm >> 8));
        put32(id);
    };
    put32(2);
    entry(0x01, 6, 0xffffffff);
    entry(0x02, 6, nobodyId);
    entry(0x04, 4, 0xffffffff);
    entry(0x10, 6, 0xffffffff);
    entry(0x20, 0, 0xffffffff);
    return acl;
}

gid_t sharedGroup()
{
    const group *users = ::getgrnam("users");
    return users ? users->gr_gid : 100;
}

uid_t nobodyUser()
{
    const passwd *nobody = ::getpwnam("nobody");
    return nobody ? nobody->pw_uid : 65534;
}

gid_t nobodyGroup()
{
    const passwd *nobody = ::getpwnam("nobody");
    return nobody ? nobody->pw_gid : 65534;
}

enum class Runner { Here, AsNobody, AsNobodyInSharedGroup, SyncFails };

struct FaultCase
{
    const char *name;
    // Arranges the fault; returns why the row cannot run here, or nothing.
    std::function<QString(SaveSetting &)> prepare;
    // The system's reason the save must give; empty: it must succeed.
    QString reason;
    Runner runner = Runner::Here;
    // Done between open() and commit().
    std::function<void(SaveSetting &)> during = {};
    // Further checks once the save is over.
    std::function<void(const SaveSetting &)> verify = {};
    mode_t umask = 022;
};

void PrintTo(const FaultCase &row, std::ostream *os) { *os << row.name; }

class SaveFileFaults : public ::testing::TestWithParam<FaultCase>
{
};

// Saves newBytes at setting.path; the reason it failed, or "" when it did
// not.
QString saveNewBytes(SaveSetting &setting, const FaultCase &row)
{
    QTx::SaveFile file(setting.path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(newBytes) != newBytes.size())
        return file.errorString();
    if (row.during)
        row.during(setting);
    if (!file.commit())
        return file.errorString().isEmpty() ? QStringLiteral("<no reason>") : file.errorString();
    return QString();
}

} // namespace

TEST_P(SaveFileFaults, KeepsTheOldBytesOrWritesTheNewWithWhatTheUserSet)
{
    const FaultCase &row = GetParam();
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    // Another user must reach the folder for the rows that run as one.
    ::chmod(QFile::encodeName(top.path()).constData(), 0755);
    testsupport::ScratchFileSystem disk(top.path(), 1024 * 1024);
    SaveSetting setting;
    setting.disk = &disk;
    setting.folder = disk.filePath(QStringLiteral("src"));
    ASSERT_TRUE(QDir().mkpath(setting.folder));
    setting.path = setting.folder + QStringLiteral("/w.c");
    setting.file = setting.path;
    ASSERT_TRUE(putBytes(setting.path, oldBytes));
    const QString skip = row.prepare(setting);
    if (!skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    const QStringList entriesBefore = QDir(setting.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    QString reason;
    const mode_t oldMask = ::umask(row.umask);
    if (row.runner == Runner::Here) {
        reason = saveNewBytes(setting, row);
    } else {
        const testsupport::ChildResult child = testsupport::runInChild([&] {
            QString failure;
            if (row.runner == Runner::AsNobody)
                failure = testsupport::becomeNobody();
            else if (row.runner == Runner::AsNobodyInSharedGroup)
                failure = testsupport::becomeNobody(sharedGroup());
            else
                failure = testsupport::failEverySync();
            if (!failure.isEmpty())
                return QByteArray("setup: ") + failure.toUtf8();
            return saveNewBytes(setting, row).toUtf8();
        });
        ASSERT_TRUE(child.finished);
        reason = QString::fromUtf8(child.output);
        ASSERT_FALSE(reason.startsWith(QStringLiteral("setup: "))) << reason.toStdString();
    }
    ::umask(oldMask);
    disk.empty();

    EXPECT_EQ(reason, row.reason);
    if (QFileInfo::exists(setting.folder)) {
        EXPECT_EQ(bytesAt(setting.file), row.reason.isEmpty() ? newBytes : oldBytes);
        // Nothing is left beside the file, failed or not.
        QStringList expected = entriesBefore;
        if (row.reason.isEmpty() && !expected.contains(QStringLiteral("w.c")))
            expected.append(QStringLiteral("w.c"));
        expected.sort();
        EXPECT_EQ(QDir(setting.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  expected);
    }
    if (row.verify)
        row.verify(setting);
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFileFaults, ::testing::Values(
    FaultCase{"Room", [](SaveSetting &) { return QString(); }, QString()},
    FaultCase{"FullDisk", [](SaveSetting &s) {
        if (!s.disk->mounted())
            return QStringLiteral("a full disk needs a tmpfs of its own, which only root may mount");
        EXPECT_TRUE(s.disk->fill());
        return QString();
    }, QStringLiteral("No space left on device")},
    FaultCase{"ReadOnlyMount", [](SaveSetting &s) {
        if (!s.disk->mounted())
            return QStringLiteral("a read-only mount needs root");
        EXPECT_TRUE(s.disk->setReadOnly(true));
        return QString();
    }, QStringLiteral("Read-only file system"),
       Runner::Here, {}, [](const SaveSetting &s) { s.disk->setReadOnly(false); }},
    FaultCase{"FolderTheUserCannotWrite", [](SaveSetting &s) {
        if (::geteuid() != 0)
            return QStringLiteral("running as another user needs root");
        // The file itself is the user's and writable: only the folder is not.
        ::chown(QFile::encodeName(s.path).constData(), nobodyUser(), nobodyGroup());
        ::chmod(QFile::encodeName(s.path).constData(), 0666);
        return QString();
    }, QStringLiteral("Permission denied"), Runner::AsNobody},
    FaultCase{"FolderVanishedBeforeTheSave", [](SaveSetting &s) {
        EXPECT_TRUE(QDir(s.folder).removeRecursively());
        return QString();
    }, QStringLiteral("No such file or directory")},
    FaultCase{"FolderVanishedDuringTheSave", [](SaveSetting &) { return QString(); },
        QStringLiteral("No such file or directory"), Runner::Here,
        [](SaveSetting &s) { EXPECT_TRUE(QDir(s.folder).removeRecursively()); }},
    FaultCase{"SyncFailsWithIoError", [](SaveSetting &) { return QString(); },
        QStringLiteral("Input/output error"), Runner::SyncFails},
    FaultCase{"SymlinkAtThePath", [](SaveSetting &s) {
        // The link points into another folder, by a relative path.
        const QString real = s.folder + QStringLiteral("/real");
        EXPECT_TRUE(QDir().mkpath(real));
        EXPECT_TRUE(QFile::rename(s.path, real + QStringLiteral("/w.c")));
        EXPECT_EQ(::symlink("real/w.c", QFile::encodeName(s.path).constData()), 0);
        s.file = real + QStringLiteral("/w.c");
        return QString();
    }, QString(), Runner::Here, {}, [](const SaveSetting &s) {
        EXPECT_TRUE(QFileInfo(s.path).isSymLink());
        EXPECT_EQ(QFileInfo(s.path).symLinkTarget(), s.file);
        EXPECT_EQ(QDir(QFileInfo(s.file).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("w.c")});
    }},
    FaultCase{"Mode0600", [](SaveSetting &s) {
        ::chmod(QFile::encodeName(s.path).constData(), 0600);
        return QString();
    }, QString(), Runner::Here, {}, [](const SaveSetting &s) {
        EXPECT_EQ(statOf(s.path).st_mode & 07777, mode_t(0600));
    }},
    FaultCase{"AnotherUsersFileSavedByRoot", [](SaveSetting &s) {
        if (::geteuid() != 0)
            return QStringLiteral("handing a file to another user needs root");
        ::chown(QFile::encodeName(s.path).constData(), nobodyUser(), sharedGroup());
        ::chmod(QFile::encodeName(s.path).constData(), 0640);
        return QString();
    }, QString(), Runner::Here, {}, [](const SaveSetting &s) {
        EXPECT_EQ(statOf(s.path).st_uid, nobodyUser());
        EXPECT_EQ(statOf(s.path).st_gid, sharedGroup());
        EXPECT_EQ(statOf(s.path).st_mode & 07777, mode_t(0640));
    }},
    FaultCase{"SharedGroupFileSavedByAMember", [](SaveSetting &s) {
        if (::geteuid() != 0)
            return QStringLiteral("running as another user needs root");
        // nobody's folder and file, of a group nobody is a member of: the
        // new file starts in nobody's own group and must get the shared one.
        const QByteArray folder = QFile::encodeName(s.folder);
        ::chown(folder.constData(), nobodyUser(), nobodyGroup());
        ::chown(QFile::encodeName(s.path).constData(), nobodyUser(), sharedGroup());
        ::chmod(QFile::encodeName(s.path).constData(), 0660);
        return QString();
    }, QString(), Runner::AsNobodyInSharedGroup, {}, [](const SaveSetting &s) {
        EXPECT_EQ(statOf(s.path).st_uid, nobodyUser());
        EXPECT_EQ(statOf(s.path).st_gid, sharedGroup());
        EXPECT_EQ(statOf(s.path).st_mode & 07777, mode_t(0660));
    }},
    FaultCase{"AclAndExtendedAttributes", [](SaveSetting &s) {
        const QByteArray path = QFile::encodeName(s.path);
        const QByteArray acl = aclGivingNobody();
        if (::setxattr(path.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0) != 0)
            return QStringLiteral("this file system holds no ACL: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        if (::setxattr(path.constData(), "user.origin", "board-7", 7, 0) != 0)
            return QStringLiteral("this file system holds no user attributes: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }, QString(), Runner::Here, {}, [](const SaveSetting &s) {
        EXPECT_EQ(attribute(s.path, "system.posix_acl_access"), aclGivingNobody());
        EXPECT_EQ(attribute(s.path, "user.origin"), QByteArray("board-7"));
        EXPECT_EQ(statOf(s.path).st_mode & 07777, mode_t(0660));
    }},
    // The path gets the new bytes as a file of its own; the other name keeps
    // the old bytes whole: a write in place would share them but could be
    // cut by a full disk or a kill.
    FaultCase{"HardLinkedFile", [](SaveSetting &s) {
        EXPECT_EQ(::link(QFile::encodeName(s.path).constData(),
                         QFile::encodeName(s.folder + QStringLiteral("/other.c")).constData()), 0);
        return QString();
    }, QString(), Runner::Here, {}, [](const SaveSetting &s) {
        EXPECT_EQ(bytesAt(s.folder + QStringLiteral("/other.c")), oldBytes);
    }},
    // The owner took the write bit away: root, whom the system lets write
    // it, must not replace it either.
    FaultCase{"ReadOnlyFileOfTheUser", [](SaveSetting &s) {
        ::chmod(QFile::encodeName(s.path).constData(), 0444);
        return QString();
    }, QStringLiteral("Permission denied"), Runner::Here, {}, [](const SaveSetting &s) {
        EXPECT_EQ(statOf(s.path).st_mode & 07777, mode_t(0444));
    }},
    // An ordinary user's own read-only file in their own folder, where a
    // rename needs no right on the file.
    FaultCase{"ReadOnlyFileOfAnOrdinaryUser", [](SaveSetting &s) {
        if (::geteuid() != 0)
            return QStringLiteral("running as another user needs root");
        ::chown(QFile::encodeName(s.folder).constData(), nobodyUser(), nobodyGroup());
        ::chown(QFile::encodeName(s.path).constData(), nobodyUser(), nobodyGroup());
        ::chmod(QFile::encodeName(s.path).constData(), 0444);
        return QString();
    }, QStringLiteral("Permission denied"), Runner::AsNobody, {}, [](const SaveSetting &s) {
        EXPECT_EQ(statOf(s.path).st_mode & 07777, mode_t(0444));
    }},
    FaultCase{"NewFileGetsTheUmask", [](SaveSetting &s) {
        EXPECT_TRUE(QFile::remove(s.path));
        return QString();
    }, QString(), Runner::Here, {}, [](const SaveSetting &s) {
        EXPECT_EQ(statOf(s.path).st_mode & 07777, mode_t(0640));
    }, 027},
    FaultCase{"NewFileUnderAnotherUmask", [](SaveSetting &s) {
        EXPECT_TRUE(QFile::remove(s.path));
        return QString();
    }, QString(), Runner::Here, {}, [](const SaveSetting &s) {
        EXPECT_EQ(statOf(s.path).st_mode & 07777, mode_t(0600));
    }, 077}
), [](const auto &info) { return std::string(info.param.name); });

TEST(SaveFile, ANewFileGetsTheModeAskedForLessTheUmask)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.sh"));
    const mode_t oldMask = ::umask(022);
    QTx::SaveFile file(path);
    file.setNewFileMode(0777);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    const bool committed = file.commit();
    ::umask(oldMask);
    ASSERT_TRUE(committed) << file.errorString().toStdString();
    EXPECT_EQ(statOf(path).st_mode & 07777, mode_t(0755));
}

TEST(SaveFile, TheBackupIsAHardLinkOfTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.c"));
    const QString backup = dir.filePath(QStringLiteral("w.c.bak"));
    ASSERT_TRUE(putBytes(path, oldBytes));
    ASSERT_TRUE(putBytes(backup, "an older backup\n"));
    const ino_t oldInode = statOf(path).st_ino;
    QTx::SaveFile file(path);
    file.setBackupPath(backup);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write(newBytes);
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    EXPECT_EQ(bytesAt(path), newBytes);
    EXPECT_EQ(bytesAt(backup), oldBytes);
    EXPECT_EQ(statOf(backup).st_ino, oldInode);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("w.c"), QStringLiteral("w.c.bak")}));
}

// A save killed between its two renames leaves the old file under both its
// name and the backup's; the next save's backup link then names a file the
// backup already is.
TEST(SaveFile, ABackupThatIsAlreadyTheOldFileLeavesNoTemporaryName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.c"));
    const QString backup = dir.filePath(QStringLiteral("w.c.bak"));
    ASSERT_TRUE(putBytes(path, oldBytes));
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData()), 0);
    QTx::SaveFile file(path);
    file.setBackupPath(backup);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write(newBytes);
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    EXPECT_EQ(bytesAt(path), newBytes);
    EXPECT_EQ(bytesAt(backup), oldBytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("w.c"), QStringLiteral("w.c.bak")}));
}

TEST(SaveFile, ANameOfTheFileSystemsLongestLengthIsWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString(255, QLatin1Char('n')));
    QString error;
    EXPECT_TRUE(QTx::writeFileSafely(path, newBytes, &error)) << error.toStdString();
    EXPECT_EQ(bytesAt(path), newBytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(SaveFile, NotCommittedLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.c"));
    ASSERT_TRUE(putBytes(path, oldBytes));
    {
        QTx::SaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(newBytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
    {
        QTx::SaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(newBytes);
        file.cancel();
        EXPECT_FALSE(file.commit());
    }
    EXPECT_EQ(bytesAt(path), oldBytes);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("w.c")});
}

TEST(SaveFile, WriteFileSafelyGivesTheSystemsReason)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(QTx::writeFileSafely(dir.filePath(QStringLiteral("gone/w.c")), newBytes, &error));
    EXPECT_EQ(error, QStringLiteral("No such file or directory"));
    EXPECT_EQ(QTx::cannotWriteText(QStringLiteral("/p/w.c"), error),
              QStringLiteral("Cannot write /p/w.c: No such file or directory."));
}

// What a killed save leaves is found and removed the next time; a save still
// running keeps its temporary file, and another file's leftovers are not
// this one's.
TEST(SaveFile, LeftoversOfAKilledSaveAreRemoved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.c"));
    const QString other = dir.filePath(QStringLiteral("x.c"));
    ASSERT_TRUE(putBytes(path, oldBytes));
    ASSERT_TRUE(putBytes(other, oldBytes));
    for (const QString &target : {path, other})
        testsupport::runInChild([&] {
            QTx::SaveFile file(target);
            file.open(QIODevice::WriteOnly);
            file.write(newBytes);
            ::_exit(0); // as a kill would: no destructor, no cancel
            return QByteArray();
        });
    ASSERT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
    EXPECT_EQ(QTx::removeSaveLeftovers(path), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3); // both, x.c's
    QTx::SaveFile running(path);
    ASSERT_TRUE(running.open(QIODevice::WriteOnly));
    EXPECT_EQ(QTx::removeSaveLeftovers(path), 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4); // both, x.c's, running's
    running.cancel();
    EXPECT_EQ(QTx::removeSaveLeftovers(other), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("w.c"), QStringLiteral("x.c")}));
    EXPECT_EQ(bytesAt(path), oldBytes);
}

namespace {

// Leaves what a save of path killed before its commit leaves: its
// temporary file, unlocked.
void killedSave(const QString &path)
{
    testsupport::runInChild([&] {
        QTx::SaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(newBytes);
        ::_exit(0);
        return QByteArray();
    });
}

QStringList temporariesIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden);
}

} // namespace

namespace {

// A file of the user's under a name like one a write of w.c leaves: made by
// prepare in folder (where w.c and w.c.bak are), it must keep its bytes
// through saves of w.c with a backup and through the sweep.
struct CarriedNameCase
{
    const char *name;
    // Returns the kept file's path.
    std::function<QString(const QString &folder)> prepare;
};

void PrintTo(const CarriedNameCase &row, std::ostream *os) { *os << row.name; }

class SaveFileCarriedName : public ::testing::TestWithParam<CarriedNameCase>
{
};

const QByteArray usersBytes = "the user's own file\n";

// The name a killed save of path left (its only temporary file), the
// temporary itself removed.
QString leftoverName(const QString &path)
{
    killedSave(path);
    const QStringList left = temporariesIn(QFileInfo(path).path());
    if (left.size() != 1)
        return QString();
    const QString name = QFileInfo(path).path() + QLatin1Char('/') + left.first();
    QFile::remove(name);
    return name;
}

} // namespace

// Only what a write made is removed as its leftover: a file that merely
// carries such a name (what earlier versions' saves were named, a user's copy
// of a real leftover, a link the user made) is the user's and stays.
TEST_P(SaveFileCarriedName, IsNeverRemovedBySavesOrTheSweep)
{
    const CarriedNameCase &row = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.c"));
    ASSERT_TRUE(putBytes(path, oldBytes));
    const QString kept = row.prepare(dir.path());
    ASSERT_FALSE(kept.isEmpty());
    ASSERT_EQ(bytesAt(kept), usersBytes);
    for (int save = 0; save < 2; ++save) {
        QTx::SaveFile file(path);
        file.setBackupPath(path + QStringLiteral(".bak"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
        file.write(save ? newBytes : oldBytes);
        ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    }
    EXPECT_EQ(QTx::removeSaveLeftovers(path), 0);
    EXPECT_EQ(QTx::removeSaveLeftovers(path + QStringLiteral(".bak")), 0);
    EXPECT_EQ(bytesAt(kept), usersBytes);
    EXPECT_EQ(bytesAt(path), newBytes);
    EXPECT_EQ(bytesAt(path + QStringLiteral(".bak")), oldBytes);
}

INSTANTIATE_TEST_SUITE_P(Names, SaveFileCarriedName, ::testing::Values(
    CarriedNameCase{"AnEarlierEditorsSaveName", [](const QString &folder) {
        const QString name = folder + QStringLiteral("/.w.c.save-9f3e2a1b");
        return putBytes(name, usersBytes) ? name : QString();
    }},
    CarriedNameCase{"AnEarlierEditorsBackupName", [](const QString &folder) {
        const QString name = folder + QStringLiteral("/.w.c.bak.save-1a");
        return putBytes(name, usersBytes) ? name : QString();
    }},
    CarriedNameCase{"ACopyUnderALeftoversName", [](const QString &folder) {
        const QString name = leftoverName(folder + QStringLiteral("/w.c"));
        return !name.isEmpty() && putBytes(name, usersBytes) ? name : QString();
    }},
    CarriedNameCase{"AnotherNameOfTheSameForm", [](const QString &folder) {
        QString name = leftoverName(folder + QStringLiteral("/w.c"));
        if (name.isEmpty())
            return QString();
        name.chop(6);
        name += QStringLiteral("mine01");
        return putBytes(name, usersBytes) ? name : QString();
    }},
    CarriedNameCase{"AHardLinkOfTheUsersFile", [](const QString &folder) {
        const QString name = leftoverName(folder + QStringLiteral("/w.c"));
        const QString own = folder + QStringLiteral("/mine.txt");
        if (name.isEmpty() || !putBytes(own, usersBytes)
            || ::link(QFile::encodeName(own).constData(), QFile::encodeName(name).constData()) != 0)
            return QString();
        return name;
    }}),
    [](const auto &info) { return std::string(info.param.name); });

// Every write removes what killed writes of its file left, without being
// asked: a killed save's temporary goes at the file's next save, whoever
// saves it, also when this process saved into the folder a moment before
// (and so knows it clean). A write running in another process keeps its
// own, and another file's leftovers stay for that file's next save.
TEST(SaveFile, TheNextSaveOfAFileRemovesWhatKilledSavesOfItLeft)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("env.xml"));
    const QString other = dir.filePath(QStringLiteral("keys.xml"));
    ASSERT_TRUE(QTx::writeFileSafely(path, oldBytes));
    ASSERT_TRUE(QTx::writeFileSafely(other, oldBytes));
    for (int round = 0; round < 3; ++round) {
        killedSave(path);
        killedSave(other);
        // The second killed save removed the first's temporary too.
        killedSave(path);
        ASSERT_EQ(temporariesIn(dir.path()).size(), 2);
        QString error;
        ASSERT_TRUE(QTx::writeFileSafely(path, newBytes, &error)) << error.toStdString();
        EXPECT_EQ(temporariesIn(dir.path()).size(), 1) << "round " << round;
        ASSERT_TRUE(QTx::writeFileSafely(other, newBytes, &error)) << error.toStdString();
        EXPECT_EQ(temporariesIn(dir.path()), QStringList()) << "round " << round;
    }
    // A save still running in another process keeps its temporary file.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        QTx::SaveFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(newBytes);
        char byte = 'r';
        [[maybe_unused]] const ssize_t told = ::write(ready[1], &byte, 1);
        [[maybe_unused]] const ssize_t waited = ::read(release[0], &byte, 1);
        file.commit();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_TRUE(QTx::writeFileSafely(path, oldBytes));
    EXPECT_EQ(temporariesIn(dir.path()).size(), 1);
    ASSERT_EQ(::write(release[1], &byte, 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    for (const int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
    EXPECT_EQ(bytesAt(path), newBytes);
    EXPECT_EQ(temporariesIn(dir.path()), QStringList());
}

// A save killed with SIGKILL at any moment leaves the old bytes or the new,
// whole, at the path.
TEST(SaveFile, AKillAtAnyMomentLeavesTheOldOrTheNewFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    QByteArray before(24 * 1024 * 1024, 'o');
    QByteArray after(31 * 1024 * 1024 + 7, 'n');
    const testsupport::KillRounds rounds = testsupport::killAtRandomMoments(
        20, [&] { putBytes(path, before); QTx::removeSaveLeftovers(path); },
        [&] {
            QTx::SaveFile file(path);
            file.setBackupPath(path + QStringLiteral(".bak"));
            if (file.open(QIODevice::WriteOnly))
                for (qsizetype at = 0; at < after.size(); at += 1 << 20)
                    file.write(after.mid(at, 1 << 20));
            file.commit();
        },
        [&](int) { return testsupport::oldOrNew(path, before, after); }, 10);
    EXPECT_EQ(rounds.failures, QStringList());
    EXPECT_GE(rounds.killedMidway, 10);
}

namespace {

// A finished file placed at a name: folder holds "part" (the written file,
// newBytes) and whatever prepare made at "target".
struct PlaceCase
{
    const char *name;
    bool replace;
    std::function<void(const QString &folder)> prepare;
    // The system's reason it must give; empty: it must succeed.
    QString reason;
    std::function<void(const QString &folder)> verify;
    // The written file lies on a file system of its own.
    bool writtenElsewhere = false;
};

void PrintTo(const PlaceCase &row, std::ostream *os) { *os << row.name; }

class PlaceWrittenFile : public ::testing::TestWithParam<PlaceCase>
{
};

} // namespace

TEST_P(PlaceWrittenFile, ReplacesInOneStepKeepingWhatTheUserSetOrRefuses)
{
    const PlaceCase &row = GetParam();
    QTemporaryDir dir;
    const QString folder = dir.path();
    std::unique_ptr<testsupport::ScratchFileSystem> elsewhere;
    QString written = folder + "/part";
    if (row.writtenElsewhere) {
        elsewhere = std::make_unique<testsupport::ScratchFileSystem>(QString(), 1 << 20);
        if (!elsewhere->mounted())
            GTEST_SKIP() << "a file system of its own needs the right to mount";
        written = elsewhere->filePath("part");
    }
    ASSERT_TRUE(putBytes(written, newBytes));
    row.prepare(folder);

    QString reason;
    const bool placed = QTx::placeWrittenFile(written, folder + "/target", row.replace, &reason);
    EXPECT_EQ(reason, row.reason);
    EXPECT_EQ(placed, row.reason.isEmpty());
    EXPECT_EQ(QFileInfo::exists(written), !placed) << "the written file goes only when placed";
    row.verify(folder);
    const QStringList leftovers = QDir(folder).entryList({ ".~*" }, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Places, PlaceWrittenFile, ::testing::Values(
    PlaceCase { "NewName", false, [](const QString &) {}, QString(),
                [](const QString &f) { EXPECT_EQ(bytesAt(f + "/target"), newBytes); } },
    PlaceCase { "ATakenNameIsNeverReplaced", false,
                [](const QString &f) { ASSERT_TRUE(putBytes(f + "/target", oldBytes)); },
                QString::fromLocal8Bit(std::strerror(EEXIST)),
                [](const QString &f) { EXPECT_EQ(bytesAt(f + "/target"), oldBytes); } },
    PlaceCase { "ALinkToNothingIsATakenName", false,
                [](const QString &f) { ASSERT_TRUE(QFile::link(f + "/nowhere", f + "/target")); },
                QString::fromLocal8Bit(std::strerror(EEXIST)),
                [](const QString &f) {
                    EXPECT_TRUE(QFileInfo(f + "/target").isSymLink());
                    EXPECT_FALSE(QFileInfo::exists(f + "/nowhere"));
                } },
    PlaceCase { "ReplaceKeepsModeGroupAndAttributes", true,
                [](const QString &f) {
                    ASSERT_TRUE(putBytes(f + "/target", oldBytes));
                    const QByteArray path = QFile::encodeName(f + "/target");
                    ASSERT_EQ(::chmod(path.constData(), 0640), 0);
                    ASSERT_EQ(::chown(path.constData(), uid_t(-1), sharedGroup()), 0);
                    ASSERT_EQ(::setxattr(path.constData(), "user.origin", "board", 5, 0), 0);
                },
                QString(),
                [](const QString &f) {
                    EXPECT_EQ(bytesAt(f + "/target"), newBytes);
                    const struct stat st = statOf(f + "/target");
                    EXPECT_EQ(st.st_mode & 07777, 0640u);
                    EXPECT_EQ(st.st_gid, sharedGroup());
                    EXPECT_EQ(attribute(f + "/target", "user.origin"), QByteArray("board"));
                } },
    PlaceCase { "AReadOnlyFileIsNotReplaced", true,
                [](const QString &f) {
                    ASSERT_TRUE(putBytes(f + "/target", oldBytes));
                    ASSERT_EQ(::chmod(QFile::encodeName(f + "/target").constData(), 0444), 0);
                },
                QString::fromLocal8Bit(std::strerror(EACCES)),
                [](const QString &f) {
                    EXPECT_EQ(bytesAt(f + "/target"), oldBytes);
                    EXPECT_EQ(statOf(f + "/target").st_mode & 07777, 0444u);
                } },
    // The file lands at the name, in its folder: a link there is replaced,
    // never followed, and what it names stays.
    PlaceCase { "ReplaceOfALinkReplacesTheLinkOnly", true,
                [](const QString &f) {
                    ASSERT_TRUE(QDir(f).mkdir("real"));
                    ASSERT_TRUE(putBytes(f + "/real/fw.hex", oldBytes));
                    ASSERT_EQ(::symlink("real/fw.hex", QFile::encodeName(f + "/target").constData()), 0);
                },
                QString(),
                [](const QString &f) {
                    EXPECT_FALSE(QFileInfo(f + "/target").isSymLink());
                    EXPECT_EQ(bytesAt(f + "/target"), newBytes);
                    EXPECT_EQ(bytesAt(f + "/real/fw.hex"), oldBytes);
                } },
    PlaceCase { "ReplaceOfALinkToNothingReplacesTheLinkOnly", true,
                [](const QString &f) {
                    ASSERT_TRUE(QDir(f).mkdir("real"));
                    ASSERT_EQ(::symlink("real/fw.hex", QFile::encodeName(f + "/target").constData()), 0);
                },
                QString(),
                [](const QString &f) {
                    EXPECT_FALSE(QFileInfo(f + "/target").isSymLink());
                    EXPECT_EQ(bytesAt(f + "/target"), newBytes);
                    EXPECT_FALSE(QFileInfo::exists(f + "/real/fw.hex"));
                } },
    PlaceCase { "ReplaceOfALinkFromAnotherFileSystem", true,
                [](const QString &f) {
                    ASSERT_TRUE(QDir(f).mkdir("real"));
                    ASSERT_EQ(::symlink("real/fw.hex", QFile::encodeName(f + "/target").constData()), 0);
                },
                QString(),
                [](const QString &f) {
                    EXPECT_FALSE(QFileInfo(f + "/target").isSymLink());
                    EXPECT_EQ(bytesAt(f + "/target"), newBytes);
                    EXPECT_FALSE(QFileInfo::exists(f + "/real/fw.hex"));
                },
                true },
    PlaceCase { "ReplaceFromAnotherFileSystem", true,
                [](const QString &f) {
                    ASSERT_TRUE(putBytes(f + "/target", oldBytes));
                    ASSERT_EQ(::chmod(QFile::encodeName(f + "/target").constData(), 0600), 0);
                },
                QString(),
                [](const QString &f) {
                    EXPECT_EQ(bytesAt(f + "/target"), newBytes);
                    EXPECT_EQ(statOf(f + "/target").st_mode & 07777, 0600u);
                },
                true }),
    [](const ::testing::TestParamInfo<PlaceCase> &info) { return std::string(info.param.name); });

namespace {

// The tests' forked writers end there whatever their body does: an
// exception, memory run out included, is told back and the child leaves,
// instead of running the rest of the test program a second time.
struct ChildEndCase
{
    const char *name;
    std::function<QByteArray()> body;
    bool finished;
    const char *why; // a part of the reason given
};

void PrintTo(const ChildEndCase &row, std::ostream *os) { *os << row.name; }

class RunInChild : public ::testing::TestWithParam<ChildEndCase>
{
};

TEST_P(RunInChild, EndsTheChildAndSaysWhy)
{
    const ChildEndCase &row = GetParam();
    const testsupport::ChildResult result = testsupport::runInChild(row.body);
    EXPECT_EQ(result.finished, row.finished);
    EXPECT_TRUE(result.why.contains(QLatin1String(row.why))) << result.why.toStdString();
    EXPECT_EQ(result.output, row.finished ? QByteArray("written") : QByteArray());
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, RunInChild,
    ::testing::Values(ChildEndCase{ "Returns", [] { return QByteArray("written"); }, true, "" },
                      ChildEndCase{ "RunsOutOfMemory", []() -> QByteArray { throw std::bad_alloc(); }, false,
                                    "bad_alloc" },
                      ChildEndCase{ "ThrowsAnError",
                                    []() -> QByteArray { throw std::runtime_error("the disk is gone"); }, false,
                                    "the disk is gone" },
                      ChildEndCase{ "ThrowsSomethingElse", []() -> QByteArray { throw 7; }, false,
                                    "something other than a std::exception" },
                      ChildEndCase{ "IsKilled",
                                    []() -> QByteArray {
                                        ::kill(::getpid(), SIGKILL);
                                        return QByteArray("written");
                                    },
                                    false, "signal 9" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
