#include "foundation/zorvancheckedfile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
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
    ~RecordedQuestions() override { ZorvanCheckedFile::setQuestions(m_previous); }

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
    // Put back on the way out: the library installs its own as it loads.
    CheckedFileQuestions *const m_previous = ZorvanCheckedFile::questions();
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
    // The library installs the message boxes' questions as it loads
    // (gui/checkedfilequestions.cpp); a program may take them away.
    CheckedFileQuestions *const installed = ZorvanCheckedFile::questions();
    ZorvanCheckedFile::setQuestions(nullptr);
    const auto restore = qScopeGuard([installed] { ZorvanCheckedFile::setQuestions(installed); });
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

// A folder standing under the name is no file to replace: nobody is asked,
// and the write itself fails with its reason, the folder kept.
TEST(ZorvanCheckedFile, AFolderUnderTheNameIsNotOfferedForReplacing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("board.ld/inside")));
    ASSERT_TRUE(QFile::link(dir.filePath("board.ld"), dir.filePath("link.ld")));
    RecordedQuestions yes(true);
    for (const char *name : { "board.ld", "link.ld" }) {
        ZorvanCheckedSaveFile file(dir.filePath(QLatin1String(name)));
        EXPECT_FALSE(file.open(QIODevice::WriteOnly)) << name;
        EXPECT_FALSE(file.errorString().isEmpty()) << name;
    }
    EXPECT_EQ(yes.asked, QStringList());
    EXPECT_TRUE(QFileInfo(dir.filePath("board.ld/inside")).isDir());
    EXPECT_TRUE(QFileInfo(dir.filePath("link.ld")).isSymLink());
}

// The checked save asks as the checked file does, then replaces the file
// whole at the commit: declined, or failed, the old bytes stay.
TEST(ZorvanCheckedSaveFile, AsksThenReplacesTheFileWholeAtTheCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    zorvancheckedfileWriteFile(path, "old");
    const auto contents = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    {
        RecordedQuestions no(false);
        ZorvanCheckedSaveFile file(path);
        EXPECT_FALSE(file.open(QIODevice::WriteOnly | QIODevice::Truncate, true));
        EXPECT_EQ(no.asked, QStringList{"replace a.txt 1"});
    }
    EXPECT_EQ(contents(), QByteArray("old"));
    {
        RecordedQuestions yes(true);
        ZorvanCheckedSaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("new");
        // Until the commit the file on disk is the old one.
        EXPECT_EQ(contents(), QByteArray("old"));
        EXPECT_TRUE(file.commit());
    }
    EXPECT_EQ(contents(), QByteArray("new"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.txt"});
}
