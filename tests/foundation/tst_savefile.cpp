#include "foundation/savefile.h"

#include "common/scratchfilesystem.h"

#include <QFile>
#include <QSaveFile>

#include <gtest/gtest.h>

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

// A few hundred bytes stay in QSaveFile's buffer until the commit: the case
// in which QSaveFile::commit() alone would rename an empty file over the old.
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
        QSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size()); // buffered, so it seems to succeed
        EXPECT_EQ(QTx::commitSaveFile(file), !row.full);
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
    QSaveFile file(disk.filePath(QStringLiteral("never.txt")));
    EXPECT_FALSE(QTx::commitSaveFile(file));
    EXPECT_FALSE(QFile::exists(file.fileName()));
}
