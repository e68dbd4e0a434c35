#include "foundation/zorvancheckedfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Records the questions and gives fixed answers.
class RecordedQuestions : public CheckedFileQuestions
{
public:
    explicit RecordedQuestions(bool answer) : m_answer(answer)
    {
        ZorvanCheckedFile::setQuestions(this);
    }
    ~RecordedQuestions() override { ZorvanCheckedFile::setQuestions(nullptr); }

    bool replaceExistingFile(const QString &name, bool useShowAgainOption) override
    {
        asked << QStringLiteral("replace %1 %2").arg(name).arg(useShowAgainOption);
        return m_answer;
    }
    bool createMissingFolder(const QString &folder) override
    {
        asked << QStringLiteral("create %1").arg(QDir(folder).dirName());
        return m_answer;
    }
    void folderNotCreated(const QString &folder) override
    {
        asked << QStringLiteral("failed %1").arg(QDir(folder).dirName());
    }

    QStringList asked;

private:
    bool m_answer;
};

void zorvancheckedfileWriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(ZorvanCheckedFile, WithNobodyToAskTheWriteGoesAhead)
{
    ASSERT_EQ(ZorvanCheckedFile::questions(), nullptr); // the foundation installs none
    QTemporaryDir dir;
    zorvancheckedfileWriteFile(dir.filePath("a.txt"), "old");
    EXPECT_TRUE(ZorvanCheckedFile::confirmWrite(dir.filePath("a.txt"), QIODevice::WriteOnly, true));
    EXPECT_TRUE(
        ZorvanCheckedFile::confirmWrite(dir.filePath("new/b.txt"), QIODevice::WriteOnly, false));
    EXPECT_TRUE(QDir(dir.filePath("new")).exists());
}

TEST(ZorvanCheckedFile, QuestionsGoToTheInstalledAsker)
{
    QTemporaryDir dir;
    zorvancheckedfileWriteFile(dir.filePath("a.txt"), "old");
    {
        RecordedQuestions no(false);
        EXPECT_TRUE(ZorvanCheckedFile::confirmWrite(dir.filePath("a.txt"), QIODevice::ReadOnly, true));
        EXPECT_FALSE(ZorvanCheckedFile::confirmWrite(dir.filePath("a.txt"), QIODevice::Append, true));
        EXPECT_FALSE(
            ZorvanCheckedFile::confirmWrite(dir.filePath("sub/b.txt"), QIODevice::WriteOnly, false));
        EXPECT_EQ(no.asked, QStringList({ "replace a.txt 1", "create sub" }));
        EXPECT_FALSE(QDir(dir.filePath("sub")).exists());
    }
    {
        // A folder below a plain file cannot be made: the asker hears of it.
        RecordedQuestions yes(true);
        EXPECT_FALSE(ZorvanCheckedFile::confirmWrite(
            dir.filePath("a.txt/sub/c.txt"), QIODevice::WriteOnly, false));
        EXPECT_EQ(yes.asked, QStringList({ "create sub", "failed sub" }));
    }
}
