/*
 * Checks when ZorvanCheckedFile asks the user before writing, and what each answer leads to.
 * ScriptedAnswers supplies the replies and records headings and messages, so the tests compare the
 * questions asked as well as the return value and the state on disk. Some tests call
 * confirmWrite() directly, others go through open(). The cases cover replacing files, the
 * show-again option, missing folders and read-only files.
 */
#include "common/scriptedanswers.h"
#include "common/testsupport.h"
#include "common/unprivileged.h"
#include "foundation/zorvancheckedfile.h"
#include "gui/messageboxanswerprovider.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvanlabel.h"
#include "gui/zorvanmessagebox.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {


// The host's replace-question option, registered with the environment.
class ShowAgainOption
{
public:
    // The members are built in declaration order: the settings first, then the class, then the
    // value that points to that class. Reordering them would hand the value an unbuilt class.
    explicit ShowAgainOption(bool value)
        : m_class(QString::fromLatin1(ZorvanCheckedFile::ShowAgainOptionName), "Environment",
                  "Files", "Ask before replacing files", "", "Yes", PropertyClass::Boolean)
        , m_value(&m_class, 1)
    {
        m_value.setValue(value ? 1 : 0);
    }

private:
    EnvironmentSettings m_settings;
    PropertyClass m_class;
    EnvironmentPropertyValue m_value;
};

QString makeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    return testsupport::writeFile(dir.filePath(name), bytes);
}

QByteArray contents(const QString &path)
{
    return testsupport::readFile(path);
}

} // namespace

TEST(ZorvanCheckedFile, ReadingAndNewFilesAskNothing)
{
    QTemporaryDir dir;
    const QString existing = makeFile(dir, "a.txt", "old");
    // The scripted reply is a refusal, so a question asked by mistake shows up in the headings and
    // would also turn a confirmWrite() result false.
    ScriptedAnswers never("&No");
    EXPECT_TRUE(ZorvanCheckedFile::confirmWrite(existing, QIODevice::ReadOnly, false));
    EXPECT_TRUE(ZorvanCheckedFile::confirmWrite(dir.filePath("new.txt"), QIODevice::WriteOnly, false));
    // The file must still be missing here: had confirmWrite() created it, this open would ask
    // about replacing it.
    ZorvanCheckedFile file(dir.filePath("new.txt"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(never.headings.isEmpty());
}

TEST(ZorvanCheckedFile, ReplacingAnExistingFileNeedsTheUsersYes)
{
    QTemporaryDir dir;
    // The angle brackets tell the two texts apart: the heading keeps them raw, while the message
    // must carry them escaped.
    const QString path = makeFile(dir, "a<b>.txt", "old");

    ScriptedAnswers no("&No");
    ZorvanCheckedFile refused(path);
    EXPECT_FALSE(refused.open(QIODevice::WriteOnly));
    EXPECT_FALSE(refused.isOpen());
    // Opening for writing truncates, so the old bytes show that the refusal came before the file
    // was touched.
    EXPECT_EQ(contents(path), "old");
    ASSERT_EQ(no.headings.size(), 1);
    EXPECT_EQ(no.headings.at(0), "File 'a<b>.txt' exists");
    // The file name is shown as text, never read as markup.
    EXPECT_TRUE(no.messages.at(0).contains(
        "The file 'a&lt;b&gt;.txt' already exists.\n\nDo you want to replace it?"));
}

TEST(ZorvanCheckedFile, AYesOpensTheFileForWriting)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir, "a.txt", "old");
    ScriptedAnswers yes("&Yes");
    ZorvanCheckedFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, true));
    file.write("new");
    // Closing flushes the buffered bytes; the file is read back by path just after.
    file.close();
    EXPECT_EQ(contents(path), "new");
    EXPECT_EQ(yes.headings.size(), 1);
}

TEST(ZorvanCheckedFile, TheShowAgainOptionAnswersYesAtOnceWhenOff)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir, "a.txt", "old");
    {
        // The block ends the life of this option before the second one is created under the same
        // name.
        ShowAgainOption off(false);
        ScriptedAnswers never("&No");
        // The last argument says whether the option counts. With it off, true gives a silent yes,
        // while false still asks and gets the scripted no.
        EXPECT_TRUE(ZorvanCheckedFile::confirmWrite(path, QIODevice::WriteOnly, true));
        EXPECT_TRUE(never.headings.isEmpty());
        // The caller that does not use the option is still asked.
        EXPECT_FALSE(ZorvanCheckedFile::confirmWrite(path, QIODevice::WriteOnly, false));
        EXPECT_EQ(never.headings.size(), 1);
    }
    ShowAgainOption on(true);
    ScriptedAnswers no("&No");
    // ReadWrite needs consent as well, not just WriteOnly.
    EXPECT_FALSE(ZorvanCheckedFile::confirmWrite(path, QIODevice::ReadWrite, true));
    EXPECT_EQ(no.headings.size(), 1);
}

TEST(ZorvanCheckedFile, AMissingFolderIsCreatedOnlyWhenTheUserAgrees)
{
    QTemporaryDir dir;
    // Two folder levels are missing, so creation has to make the parents too.
    const QString path = dir.filePath("new/deeper/a.txt");
    {
        ScriptedAnswers no("&No");
        EXPECT_FALSE(ZorvanCheckedFile::confirmWrite(path, QIODevice::WriteOnly, false));
        ASSERT_EQ(no.headings, QStringList({ "Directory does not exist" }));
        EXPECT_TRUE(no.messages.at(0).contains("The directory '" + dir.filePath("new/deeper")
                                               + "' does not exist.\n\nDo you want to create it?"));
        // Looks at the upper level, so even a half-made path would be noticed.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("new")));
    }
    ScriptedAnswers yes("&Yes");
    ZorvanCheckedFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(QFileInfo(dir.filePath("new/deeper")).isDir());
    // Only the folder question is asked; the file itself is new, so there is nothing to replace.
    EXPECT_EQ(yes.headings.size(), 1);
}

TEST(ZorvanCheckedFile, AFolderThatCannotBeMadeIsReported)
{
    QTemporaryDir dir;
    // A regular file stands where a parent folder is needed, so creating the folder fails whatever
    // the user's rights are.
    makeFile(dir, "plain", "not a folder");
    const QString path = dir.filePath("plain/sub/a.txt");
    // The replies are listed in the order of the dialogs: Yes to creating the folder, then OK to
    // the error report.
    ScriptedAnswers answers({ "Yes", "OK" });
    EXPECT_FALSE(ZorvanCheckedFile::confirmWrite(path, QIODevice::WriteOnly, false));
    ASSERT_EQ(answers.headings,
              QStringList({ "Directory does not exist", "Can't create directory" }));
    EXPECT_TRUE(answers.messages.at(1).contains("Cannot create directory '"
                                                + dir.filePath("plain/sub") + "'."));
}

TEST(ZorvanCheckedFile, AReadOnlyFileIsAskedForAndThenNotOpened)
{
    QTemporaryDir dir;
    const QString path = makeFile(dir, "locked.txt", "old");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // Root writes read-only files: the file is opened as an ordinary user.
    ASSERT_TRUE(testsupport::AsUnprivilegedUser::giveToNobody(dir.path()));
    // The folder is handed over before the switch of user. The object stays in scope to the end of
    // the test, so both opens below run under it.
    const testsupport::AsUnprivilegedUser user;
    ASSERT_TRUE(user.bound());
    ScriptedAnswers yes("&Yes");
    ZorvanCheckedFile reading(path);
    EXPECT_TRUE(reading.open(QIODevice::ReadOnly));
    EXPECT_TRUE(yes.headings.isEmpty());

    ZorvanCheckedFile writing(path);
    const bool opened = writing.open(QIODevice::WriteOnly);
    // The question is asked and answered with Yes, yet the open still fails and the contents stay
    // as they were.
    EXPECT_EQ(yes.headings.size(), 1);
    EXPECT_FALSE(opened);
    EXPECT_EQ(contents(path), "old");
}
