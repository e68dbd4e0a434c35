/*
 * Checks file name matching and the file selector box against small temporary folders. The Folder
 * fixture lays out one folder and three files; the Matcher table runs FileMatcher alone over them,
 * and the later tests type into a FileSelectorComboBox and read its list box. The browse test
 * replaces the file dialog by a callback, which has to be taken out again afterwards.
 */
#include "gui/filedialog.h"
#include "gui/fileselectorcombobox.h"
#include "gui/lists/filematcher.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/zorvanlineedit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void touch(const QString &path)
{
    // Opening for writing creates the file, which stays empty. A failed assertion returns from
    // this helper and not from the calling test.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

QStringList texts(const QList<Match> &matches)
{
    QStringList result;
    for (const Match &match : matches)
        result << match.text;
    // QString orders by character code, so capitals come first: Makefile, Sub, main.c, notes.txt.
    // Expected lists must be written in that order.
    result.sort();
    return result;
}

class Folder : public ::testing::Test
{
protected:
    Folder()
    {
        // The temporary path may run through symbolic links; the expected strings use its resolved
        // form.
        root = QDir(dir.path()).canonicalPath() + "/";
        QDir(root).mkdir("Sub");
        touch(root + "main.c");
        touch(root + "Makefile");
        touch(root + "notes.txt");
    }
    QTemporaryDir dir;
    QString root;
};

} // namespace

struct MatcherCase
{
    const char *name;
    int mode;
    const char *typed;
    QStringList expected;
};

class Matcher : public Folder, public ::testing::WithParamInterface<MatcherCase> {};

TEST_P(Matcher, ListsTheTypedFolder)
{
    QStringList expected;
    for (const QString &name : GetParam().expected)
        expected << root + name;
    FileMatcher matcher(GetParam().mode);
    EXPECT_EQ(texts(matcher.matches(root + GetParam().typed)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Matcher,
    ::testing::Values(
        MatcherCase{"folder_lists_everything", 0, "", {"Makefile", "Sub", "main.c", "notes.txt"}},
        MatcherCase{"partial_name_any_case", 0, "ma", {"Makefile", "main.c"}},
        MatcherCase{"extension_cut_at_first_dot", 0, "main.h", {"main.c"}},
        MatcherCase{"folders_only", 1, "", {"Sub"}},
        MatcherCase{"missing_folder_is_empty", 0, "nowhere/x", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Folder, MixedCaseFolderIsFoundByTheSelector)
{
    FileSelectorComboBox selector(0);
    selector.resize(300, 24);
    selector.show();
    // The path goes into Sub and back out, so "no" is matched in the root folder and leaves
    // notes.txt alone.
    selector.lineEdit()->setText(root + "Sub/../no");
    EXPECT_EQ(selector.listBox()->count(), 1);
    EXPECT_TRUE(selector.listBox()->isVisible());
    selector.lineEdit()->setText(root);
    EXPECT_EQ(selector.listBox()->count(), 4);
}

TEST_F(Folder, TabWrapsAndChoosingDoesNotRefill)
{
    FileSelectorComboBox selector(0);
    selector.resize(300, 24);
    selector.show();
    selector.lineEdit()->setText(root);
    ZorvanListBox *list = selector.listBox();
    ASSERT_EQ(list->count(), 4);
    list->setCurrentItem(3);
    QTest::keyClick(selector.lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(list->currentItem(), 0);
    QTest::keyClick(selector.lineEdit(), Qt::Key_Backtab);
    EXPECT_EQ(list->currentItem(), 3);
    const QString chosen = list->text(3).isEmpty()
            ? dynamic_cast<MatchListBoxItem *>(list->item(3))->match().text
            : list->text(3);
    QSignalSpy selected(&selector, &FileSelectorComboBox::fileSelected);
    QTest::keyClick(selector.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(selector.text(), chosen);
    EXPECT_FALSE(list->isVisible());
    // A refill for the chosen path would leave fewer rows than the four listed before.
    EXPECT_EQ(list->count(), 4);
}

TEST(FileSelector, AtMostTwentyRowsShow)
{
    QTemporaryDir dir;
    for (int i = 0; i < 30; ++i)
        touch(dir.filePath(QStringLiteral("f%1").arg(i)));
    FileSelectorComboBox selector(0);
    selector.resize(300, 24);
    selector.show();
    selector.lineEdit()->setText(dir.path() + "/");
    ZorvanListBox *list = selector.listBox();
    ASSERT_EQ(list->count(), 30);
    // Thirty rows match, yet the height is that of twenty rows plus the frame above and below.
    EXPECT_EQ(list->height(), 20 * list->item(0)->height(list) + 2 * list->frameWidth());
}

TEST(FileSelector, BrowseAsksForAFolderInFolderMode)
{
    QList<FileDialogRequest> requests;
    setFileDialogRunner([&](const FileDialogRequest &request) {
        requests << request;
        FileDialogAnswer answer;
        answer.accepted = true;
        answer.files = QStringList{"/chosen"};
        return answer;
    });
    FileSelectorComboBox selector(1);
    selector.setText("/tmp");
    selector.browse();
    // The callback refers to the local list requests, so it is removed before an assertion can
    // return early.
    setFileDialogRunner({});
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].directory);
    EXPECT_EQ(requests[0].title, "Browse");
    EXPECT_EQ(selector.text(), "/chosen");
}
