/*
 * Tests the file dialog's bookkeeping apart from any real window, then once through Qt's own
 * dialog, and finally how files and drives are displayed. A replaceable runner receives each
 * request and returns an answer; the dialog turns that answer into paths and remembers the filter
 * and folder for the next call. Filter numbers start at 1, with All Files first and added filters
 * from 2 on. Most dialog tests set the answer, call the dialog and then inspect the request or the
 * remembered state.
 */
#include "foundation/systeminformation.h"
#include "gui/filedialog.h"
#include "gui/filedisplayinfo.h"
#include "gui/filetypefilters.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Answers every question from a script and records what was asked.
class ScriptedRunner : public ::testing::Test
{
protected:
    // The runner is shared by all dialogs and captures this fixture, so it must not stay installed
    // after the fixture is gone. It returns a copy of the answer as it stands at that moment,
    // which lets a test change it between calls.
    ScriptedRunner()
    {
        setFileDialogRunner([this](const FileDialogRequest &request) {
            requests << request;
            return answer;
        });
    }
    // An empty runner brings back the default one, which the Qt dialog test below depends on.
    ~ScriptedRunner() override { setFileDialogRunner({}); }

    QList<FileDialogRequest> requests;
    FileDialogAnswer answer;
};

} // namespace

struct DescriptionCase
{
    const char *name;
    // Given without a dot or star; "*" itself is listed too, under All Files.
    const char *extension;
    const char *description;
};

class FilterTable : public ::testing::TestWithParam<DescriptionCase> {};

// Several filters may list the same extension, and the first of them supplies the description.
TEST_P(FilterTable, FirstFilterListingAnExtensionNamesIt)
{
    EXPECT_EQ(fileTypeFilters().description(QString::fromLatin1(GetParam().extension)),
              QString::fromLatin1(GetParam().description));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilterTable,
    ::testing::Values(DescriptionCase{"c", "c", "C Source Files"},
                      DescriptionCase{"h", "h", "C Header Files"},
                      DescriptionCase{"cpp", "cpp", "C++ Source Files"},
                      DescriptionCase{"star", "*", "All Files"},
                      DescriptionCase{"unknown", "zzz", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FilterTable, EighteenFiltersAndEachPatternOnce)
{
    EXPECT_EQ(fileTypeFilters().filters().size(), 18);
    const QStringList patterns = allFileTypePatterns();
    // Each pattern appears once even if several filters list it, so there are as many patterns as
    // described extensions.
    EXPECT_EQ(patterns.size(), fileTypeFilters().descriptions().size());
    EXPECT_TRUE(std::is_sorted(patterns.begin(), patterns.end()));
    EXPECT_TRUE(patterns.contains("hvProject"));
    // A table built directly starts empty; only the shared one comes filled.
    EXPECT_EQ(FileTypeFilters().descriptions().size(), 0);
}

TEST_F(ScriptedRunner, WithoutAddedFiltersOnlyAllFilesIsOffered)
{
    FileDialog dialog;
    // The preset number 2 stands for the first added filter, even while none has been added.
    EXPECT_EQ(dialog.selectedFilter(), 2);
    dialog.getFileName(true, false, "/tmp", QString(), "Open", "Open");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].filters, QStringList({"All Files (*)"}));
    EXPECT_EQ(requests[0].acceptText, "Open");
    EXPECT_TRUE(requests[0].mustExist);
}

TEST_F(ScriptedRunner, PresetNamePreselectsTheFirstFilterListingItsExtension)
{
    FileDialog dialog;
    dialog.addFilter("*.h", "C Header Files");
    dialog.addFilter("*.c;*.h", "C Files");
    dialog.addFilter("*.c", "C Source Files");
    dialog.getFileName(false, true, "/tmp", "x.c", "Save", "Save");
    // The filters are 1 All Files, 2 "*.h", 3 "*.c;*.h" and 4 "*.c". The name x.c picks 3, the
    // first that lists "*.c", not the narrower 4.
    EXPECT_EQ(requests[0].selectedFilter, 3);
    // The list index is one less than the filter number, and the semicolons of the added pattern
    // become blanks.
    EXPECT_EQ(requests[0].filters.at(2), "C Files (*.c *.h)");
    EXPECT_EQ(dialog.filterIndex("*.c"), 3);
    // Patterns are compared with their case, and 0 means that no filter lists this one.
    EXPECT_EQ(dialog.filterIndex("*.C"), 0);
}

TEST_F(ScriptedRunner, CancelKeepsFilterAndDirectory)
{
    QTemporaryDir dir;
    FileDialog dialog;
    dialog.addFilter("*.c", "C Source Files");
    dialog.addFilter("*.h", "C Header Files");
    answer.accepted = true;
    answer.files = QStringList{dir.filePath("a.h")};
    // Number 3 is "*.h", since All Files is 1 and "*.c" is 2.
    answer.filterIndex = 3;
    EXPECT_EQ(dialog.getFileName(false, false, QString(), QString(), "t", "OK"),
              dir.filePath("a.h"));
    EXPECT_EQ(dialog.directory(), QDir(dir.path()).absolutePath());
    EXPECT_EQ(dialog.selectedFilter(), 3);
    // A default answer is not accepted, which is how cancelling looks to the dialog.
    answer = FileDialogAnswer();
    EXPECT_EQ(dialog.getFileName(false, false, QString(), QString(), "t", "OK"), QString());
    // No folder is passed in the second call, so the request falls back to the one remembered from
    // the first.
    EXPECT_EQ(requests.last().folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(dialog.selectedFilter(), 3);
    EXPECT_EQ(dialog.directory(), QDir(dir.path()).absolutePath());
}

TEST_F(ScriptedRunner, TypedPatternAddsAFilterOrPicksTheOneListingIt)
{
    FileDialog dialog;
    dialog.addFilter("*.c", "C Source Files");
    answer.accepted = true;
    answer.files = QStringList{"/tmp/a.xyz"};
    answer.customPattern = "*.xyz";
    dialog.getFileName(false, false, QString(), QString(), "t", "OK");
    // No filter lists "*.xyz", so one is appended after All Files and "*.c" and becomes number 3.
    EXPECT_EQ(dialog.selectedFilter(), 3);
    EXPECT_EQ(dialog.filterTexts().last(), "xyz Files (*.xyz)");
    // This pattern picks the existing "*.c" filter, number 2, instead of adding another.
    answer.customPattern = "*.c*";
    dialog.getFileName(false, false, QString(), QString(), "t", "OK");
    EXPECT_EQ(dialog.selectedFilter(), 2);
}

TEST_F(ScriptedRunner, SeveralFilesComeBackAsFullPaths)
{
    FileDialog dialog;
    answer.accepted = true;
    answer.files = QStringList{"/tmp/d/a.c", "/tmp/d/b.c"};
    EXPECT_EQ(dialog.getFileNames(true, false, QString(), QString(), "t", "OK"), answer.files);
    EXPECT_TRUE(requests[0].multiple);
    // The remembered folder is the one that holds the chosen files.
    EXPECT_EQ(dialog.directory(), "/tmp/d");
}

TEST(DefaultRunner, QtDialogTakesATypedNameAndReportsTheFilter)
{
    QTemporaryDir dir;
    FileDialog dialog;
    dialog.addFilter("*.c", "C Source Files");
    // getFileName() blocks in the dialog's own event loop, so the steps are queued beforehand and
    // run once that loop has started.
    QTimer::singleShot(0, [] {
        auto *qtDialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(qtDialog, nullptr);
        // This is the object name Qt gives the name field in its own dialog; a native platform
        // dialog has no such child.
        auto *edit = qtDialog->findChild<QLineEdit *>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText("typed.c");
        auto *box = qtDialog->findChild<QDialogButtonBox *>();
        ASSERT_NE(box, nullptr);
        // The last argument of getFileName() relabels the Save button.
        EXPECT_EQ(box->button(QDialogButtonBox::Save)->text(), "Store");
        box->button(QDialogButtonBox::Save)->click();
    });
    const QString chosen = dialog.getFileName(false, true, dir.path(), QString(), "Save as",
                                              "Store");
    EXPECT_EQ(chosen, QDir(dir.path()).filePath("typed.c"));
    EXPECT_EQ(dialog.selectedFilter(), 2);
    EXPECT_EQ(dialog.directory(), QDir(dir.path()).absolutePath());
}

TEST(DisplayInfo, ComputerFolderAndFile)
{
    // The path "//" stands for the computer as a whole, not for a folder.
    EXPECT_EQ(getFileDisplayInfo(QFileInfo("//"), 0).text, "Computer");
    EXPECT_FALSE(getFileDisplayInfo(QFileInfo("//"), 0).icon.isNull());
    QTemporaryDir dir;
    QFile file(dir.filePath("main.c"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Mode 1 gives the bare file name and mode 0 the full path.
    EXPECT_EQ(getFileDisplayInfo(QFileInfo(file.fileName()), 1).text, "main.c");
    EXPECT_EQ(getFileDisplayInfo(QFileInfo(file.fileName()), 0).text,
              QFileInfo(file.fileName()).absoluteFilePath());
    EXPECT_FALSE(getFileDisplayInfo(QFileInfo(file.fileName()), 4).icon.isNull());
    const QPixmap own(7, 7);
    // A pixmap passed by the caller replaces the file's icon, as its width of 7 shows.
    EXPECT_EQ(getFileDisplayInfo(QFileInfo(file.fileName()), 0, &own).icon.width(), 7);
    EXPECT_FALSE(getFileDisplayInfo(QFileInfo(dir.path()), 1).icon.isNull());
    // The part below the temporary folder is already 46 characters long, so the full path must be
    // shortened to fit 40. The file name at the end is kept. None of these folders exist, so the
    // text comes from the path alone.
    const QString deep = dir.filePath("first-folder/second-folder/third-folder/main.c");
    const QString shortened = getFileDisplayInfo(QFileInfo(deep), 2).text;
    EXPECT_LE(shortened.size(), 40) << shortened.toStdString();
    EXPECT_TRUE(shortened.endsWith("main.c"));
}

TEST(DisplayInfo, RootIsADriveNamedByLabelOrKind)
{
    EXPECT_TRUE(driveRoots().contains("/"));
    const QString text = getFileDisplayInfo(QFileInfo("/"), 1).text;
    EXPECT_TRUE(text.endsWith(" (/)")) << text.toStdString();
    int kind = 0;
    // Also reports the kind of drive through its second argument.
    const QString label = volumeLabel("/", kind);
    // What the root is called depends on the machine: a volume label wins, a drive of kind 2
    // without one is a "Local Disk", and for other kinds only the ending is checked.
    if (!label.isEmpty())
        EXPECT_EQ(text, label + " (/)");
    else if (kind == 2)
        EXPECT_EQ(text, "Local Disk (/)");
}
