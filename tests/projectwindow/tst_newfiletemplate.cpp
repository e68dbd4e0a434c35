/*
 * Creates files through the templates' createFile() and checks the disk, the project tree and the
 * files the host was told to open. An existing file or a missing folder raises a question first,
 * which an Answers object replies to in the user's place. Refusing a replacement still opens the
 * old file, while refusing the folder creates and opens nothing. The last test covers links, file
 * modes and a write that fails.
 */
#include "common/keptfile.h"
#include "common/scratchfilesystem.h"
#include "common/scriptedanswers.h"
#include "common/testsupport.h"
#include "foundation/zorvancheckedfile.h"
#include "projectwindow/mynewfiletemplate.h"
#include "treefixture.h"

#include <gtest/gtest.h>

using testsupport::TreeFixture;

namespace {

// Answers the checked file's questions as the test sets them and counts them.
class Answers : public CheckedFileQuestions
{
public:
    Answers(bool replace, bool createFolder) : m_replace(replace), m_create(createFolder)
    {
        // The member initialiser of m_previous has run by now, so it holds the earlier object and
        // not this one.
        ZorvanCheckedFile::setQuestions(this);
    }
    ~Answers() override { ZorvanCheckedFile::setQuestions(m_previous); }
    // Counts each call before replying, so a test can tell a question that was asked from one that
    // was skipped.
    bool replaceExistingFile(const QString &, bool) override
    {
        ++replaceAsked;
        return m_replace;
    }
    bool createMissingFolder(const QString &) override
    {
        ++folderAsked;
        return m_create;
    }
    void folderNotCreated(const QString &) override { }
    int replaceAsked = 0;
    int folderAsked = 0;

private:
    // Put back on the way out: the library installs its own as it loads.
    CheckedFileQuestions *const m_previous = ZorvanCheckedFile::questions();
    bool m_replace, m_create;
};

class NewFileTemplateTest : public ::testing::Test, public TreeFixture
{
protected:
    // Returns a marker when the file cannot be opened, because an empty result is what several
    // tests expect of a file that does exist.
    QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    MyNewFileTemplate kind { &window, QStringLiteral("C"), QStringLiteral("C File"),
                             QStringLiteral("Creates a C source file."), QStringLiteral("c"),
                             QPixmap() };
};

TEST_F(NewFileTemplateTest, DeclinedReplacementKeepsTheFileAndOpensIt)
{
    const QString path = write(QStringLiteral("main.c"), "int main;\n");
    Answers answers(false, true);
    // No project element results, yet the existing file is opened and remembered as the last one,
    // just as a new file would be.
    EXPECT_EQ(kind.createFile(nullptr, path, MacroMap()), nullptr);
    EXPECT_EQ(answers.replaceAsked, 1);
    EXPECT_EQ(contents(path), QByteArray("int main;\n"));
    EXPECT_EQ(host.opened, QStringList {path});
    EXPECT_EQ(kind.lastFile(), path);
}

TEST_F(NewFileTemplateTest, AgreedReplacementEmptiesTheFile)
{
    const QString path = write(QStringLiteral("main.c"), "int main;\n");
    Answers answers(true, true);
    kind.createFile(nullptr, path, MacroMap());
    EXPECT_EQ(contents(path), QByteArray());
    EXPECT_EQ(host.opened, QStringList {path});
}

TEST_F(NewFileTemplateTest, DecliningTheMissingFolderCreatesNothing)
{
    // Both new and new/dir are missing, but the question comes once for the two. The check below
    // looks at the upper one, so a half-made path would be noticed.
    const QString path = root + QStringLiteral("/new/dir/a.c");
    Answers answers(true, false);
    kind.createFile(nullptr, path, MacroMap());
    EXPECT_EQ(answers.folderAsked, 1);
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/new")));
    EXPECT_TRUE(host.opened.isEmpty());
}

TEST_F(NewFileTemplateTest, AgreeingMakesTheFolderAndAnEmptyFile)
{
    const QString path = root + QStringLiteral("/new/dir/a.c");
    Answers answers(true, true);
    kind.createFile(nullptr, path, MacroMap());
    EXPECT_EQ(contents(path), QByteArray());
    EXPECT_EQ(host.opened, QStringList {path});
}

TEST_F(NewFileTemplateTest, WithARowTheFileJoinsTheProjectAndOpens)
{
    ProjectElement *solution = project.newSolution(root + QStringLiteral("/s.hvProject"),
                                                   QStringLiteral("S"));
    ProjectElement *app = ProjectHost::addProject(solution, QStringLiteral("app"));
    ProjectElement *src = ProjectHost::addFolder(app, QStringLiteral("src"));
    // The filter decides where the file lands: b.c matches *.c, so it goes below src although the
    // row passed in is the project's.
    src->properties.insert(QStringLiteral("filter"), QStringLiteral("*.c;*.h"));
    project.mapProjects();
    int count = 0;
    // Has to run before createFile(), which is given the list item made here.
    window.buildItems(solution, nullptr, nullptr, 0, count);
    Answers answers(true, true);
    NewFileTemplate plain(&window, QStringLiteral("C"), QStringLiteral("C File"), QString(),
                          QStringLiteral("c"), QPixmap());
    const QString path = root + QStringLiteral("/b.c");
    ProjectElement *element
        = plain.createFile(dynamic_cast<ProjectItem *>(app->listItem), path, MacroMap());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->parentElement(), src);
    // The visible list has to follow the element tree, so the new row sits below the row of src.
    EXPECT_EQ(element->listItem->parent(), src->listItem);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(host.opened, QStringList {path});
}

} // namespace

namespace {

// A new file over one the user keeps behind a link, with mode 0640 and a
// group of its own: the empty file keeps the link, the mode and the group;
// on a read-only file system the old file stays and a box says why.
TEST_F(NewFileTemplateTest, ANewFileOverAnOldOneKeepsTheUsersFileAndSaysWhyItFailed)
{
    testsupport::ScratchFileSystem disk(root);
    testsupport::KeptFile old(disk.filePath(QStringLiteral("main.c")), "int main;\n");
    Answers answers(true, true);
    kind.createFile(nullptr, old.link(), MacroMap());
    EXPECT_TRUE(old.keptWith(QByteArray()));
    EXPECT_EQ(old.bytes(), QByteArray());

    // The first half left the file empty; new content lets the failed attempt be told from one
    // that emptied it.
    testsupport::writeFile(old.real(), "int kept;\n");
    if (!disk.setReadOnly(true))
        GTEST_SKIP() << "needs a file system that can be made read-only";
    QStringList messages;
    {
        // In place only for the call that fails, to press OK in the message box. Its messages are
        // copied out before the block ends and it is destroyed.
        ScriptedAnswers boxes("OK");
        kind.createFile(nullptr, old.link(), MacroMap());
        messages = boxes.messages;
    }
    // Made writable again before the checks, so the file system is not left read-only if one of
    // them ends the test.
    disk.setReadOnly(false);
    EXPECT_EQ(old.bytes(), QByteArray("int kept;\n"));
    ASSERT_EQ(messages.size(), 1);
    // The system's reason depends on how the directory was made read-only: a mounted file system
    // reports itself as such, otherwise access is denied.
    const QString reason = disk.mounted() ? QStringLiteral("Read-only file system")
                                          : QStringLiteral("Permission denied");
    // The message names the link the user chose, not the file behind it, and is escaped for HTML.
    EXPECT_EQ(messages.first(),
              QStringLiteral("Cannot write %1: %2.").arg(old.link(), reason).toHtmlEscaped());
}

} // namespace
