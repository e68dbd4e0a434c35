/*
 * Drives ProjectOpenDialog against real files in a temporary folder, mostly by typing in the
 * search box, and checks the rows, selection, buttons and result that follow. The base fixture
 * registers a list of solution files through the global PlaceSources pointer, and a recording
 * window collects the paths that the dialog opens. Files and sources have to be in place before a
 * dialog is built, which is why the fixture constructor does that work and each test builds its
 * own dialog. Parameterized fixtures repeat the checks for typed filters, ways of pressing OK, and
 * font sizes.
 */
#include "common/dialogfit.h"
#include "common/dialogkeys.h"
#include "common/findoptions.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/placesources.h"
#include "gui/qt3/q3listviewitem.h"
#include "gui/virtualstore.h"
#include "gui/wellknownlocation.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/zorvanwindow.h"
#include "projectwindow/projectopendialog.h"
#include "projectwindow/projectopenitem.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A loaded solution whose files are the given paths.
class SolutionFiles : public PlaceSources
{
public:
    bool solutionLoaded() const override { return true; }
    // The argument is ignored, so a query for whichever name gets the same list.
    QStringList solutionFileNames(const QString &) const override { return files; }
    QStringList files;
};

// Records the path of each file it is asked to open and creates no editor. The dialogs here have a
// null parent, so the opened path reaches this window by another route than the parent pointer.
class OpenedFiles : public ZorvanWindow
{
public:
    using ZorvanWindow::openFile;
    // Overriding one overload hides the others of the same name in the base class; the using
    // declaration above keeps them callable.
    Edit *openFile(const Path &file, int) override
    {
        opened.append(file.toString());
        return nullptr;
    }
    QStringList opened;
};

class ProjectOpenDialogTest : public ::testing::Test
{
protected:
    // Lists five files and one folder as the solution's files. sub/inner.c is written to disk but
    // not listed, so it can show up only after browsing into sub.
    ProjectOpenDialogTest()
    {
        // Symbolic links in the temporary path are resolved first, because tests compare whole
        // paths such as root + "/util.c".
        root = QDir(dir.path()).canonicalPath();
        for (const char *name : { "main.c", "main.cpp", "main.h", "util.c", "mainboard.c" })
            sources.files.append(write(QString::fromLatin1(name)));
        // QFile does not create missing folders, so sub must exist before inner.c is written into
        // it.
        QDir().mkpath(root + "/sub");
        write(QStringLiteral("sub/inner.c"));
        sources.files.append(root + "/sub");
        PlaceSources::setInstance(&sources);
    }
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while sources still exists.
    ~ProjectOpenDialogTest() override { PlaceSources::setInstance(nullptr); }

    // Creates a one-byte file below root and returns its full path. The path is returned even when
    // the file could not be opened, so the folder must already exist.
    QString write(const QString &name)
    {
        QFile file(root + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
        return file.fileName();
    }

    // Reads the first column of the top-level rows in display order; children of a row are not
    // visited.
    static QStringList rows(ProjectOpenDialog &dialog)
    {
        QStringList texts;
        for (Q3ListViewItem *row = dialog.listView()->firstChild(); row; row = row->nextSibling())
            texts.append(row->text(0));
        return texts;
    }
    // Gives an empty string when no row is selected, which is what the NothingMatches case
    // compares with.
    static QString selected(ProjectOpenDialog &dialog)
    {
        Q3ListViewItem *row = dialog.listView()->selectedItem();
        return row ? row->text(0) : QString();
    }

    // Members are constructed in this order and destroyed in reverse, so env exists before host
    // and the sources, and outlives both.
    testsupport::FindOptions env;
    OpenedFiles host;
    QTemporaryDir dir;
    QString root;
    SolutionFiles sources;
};

// One typed text with the rows it should leave, in display order, and the row that should be
// preselected. An empty selected means no selection.
struct FilterRow
{
    const char *name;
    const char *typed;
    QStringList listed;
    const char *selected;
};

class OpenDialogFilterTest : public ProjectOpenDialogTest,
                             public ::testing::WithParamInterface<FilterRow>
{
};

TEST_P(OpenDialogFilterTest, ListsAndPreselects)
{
    ProjectOpenDialog dialog(nullptr, WellKnownLocation::SolutionFiles);
    dialog.searchBox()->lineEdit()->setText(QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(rows(dialog), GetParam().listed);
    EXPECT_EQ(selected(dialog), GetParam().selected);
    // OK follows the list: it is enabled exactly when at least one row is left.
    EXPECT_EQ(dialog.okEnabled(), !GetParam().listed.isEmpty());
}

// Matching ignores case. "MAIN" leaves four names that start with it, and the last, mainboard.c,
// is preselected. "main.c" drops main.h but keeps mainboard.c, so the parts before and after the
// dot are matched separately. In "src/UTIL" only the part after the slash counts. A lone dot
// behaves like an empty text: all six rows, with the first one selected.
INSTANTIATE_TEST_SUITE_P(
    Filters, OpenDialogFilterTest,
    ::testing::Values(
        FilterRow { "Empty", "",
                    { "main.c", "main.cpp", "main.h", "mainboard.c", "sub", "util.c" }, "main.c" },
        FilterRow { "LastOfThoseStartingWithIt", "MAIN",
                    { "main.c", "main.cpp", "main.h", "mainboard.c" }, "mainboard.c" },
        FilterRow { "ExtensionNarrows", "main.c", { "main.c", "main.cpp", "mainboard.c" },
                    "mainboard.c" },
        FilterRow { "FolderPartDropped", "src/UTIL", { "util.c" }, "util.c" },
        FilterRow { "DotAloneListsAll", ".",
                    { "main.c", "main.cpp", "main.h", "mainboard.c", "sub", "util.c" }, "main.c" },
        FilterRow { "NothingMatches", "zzz", {}, "" }),
    [](const auto &info) { return std::string(info.param.name); });

// The inner scope destroys the first dialog before the second is built, so the text can only come
// from what was remembered: "  util " comes back as "util" and already filters the list.
TEST_F(ProjectOpenDialogTest, TheMatchTextIsRememberedTrimmed)
{
    {
        ProjectOpenDialog dialog(nullptr, WellKnownLocation::SolutionFiles);
        dialog.searchBox()->lineEdit()->setText(QStringLiteral("  util "));
    }
    ProjectOpenDialog again(nullptr, WellKnownLocation::SolutionFiles);
    EXPECT_EQ(again.searchBox()->lineEdit()->text(), "util");
    EXPECT_EQ(rows(again), QStringList({ "util.c" }));
    // Spaces trim to nothing, so this dialog leaves an empty match text behind instead of "util".
    again.searchBox()->lineEdit()->setText(QStringLiteral("   "));
}

TEST_F(ProjectOpenDialogTest, ReturnOnAFolderBrowsesInAndBackReturns)
{
    ProjectOpenDialog dialog(nullptr, WellKnownLocation::SolutionFiles);
    dialog.searchBox()->lineEdit()->setText(QStringLiteral("sub"));
    ASSERT_EQ(selected(dialog), "sub");
    EXPECT_FALSE(dialog.backButton()->isEnabled());
    // Clearing the text brings all rows back and moves the selection off sub, so the row is
    // searched for and selected explicitly below.
    dialog.searchBox()->lineEdit()->clear();
    Q3ListViewItem *sub = dialog.listView()->firstChild();
    while (sub && sub->text(0) != "sub")
        sub = sub->nextSibling();
    ASSERT_NE(sub, nullptr);
    dialog.listView()->setSelected(sub, true);
    dialog.openFile();
    EXPECT_EQ(rows(dialog), QStringList({ "..", "inner.c" }));
    // Zero is the result of a dialog that has not finished, but also the value of
    // QDialog::Rejected. It shows that browsing did not accept the dialog.
    EXPECT_EQ(dialog.result(), 0) << "the dialog stays open";
    EXPECT_TRUE(dialog.backButton()->isEnabled());
    // Going back restores the solution's list, uses up the only back step and leaves a step
    // forward.
    dialog.back();
    EXPECT_TRUE(rows(dialog).contains("main.h"));
    EXPECT_FALSE(dialog.backButton()->isEnabled());
    EXPECT_TRUE(dialog.forwardButton()->isEnabled());
}

// Typing "util" preselects util.c, so openFile needs no explicit selection. It passes on the full
// path and finishes the dialog.
TEST_F(ProjectOpenDialogTest, ChoosingAFileOpensItAndAccepts)
{
    ProjectOpenDialog dialog(nullptr, WellKnownLocation::SolutionFiles);
    dialog.searchBox()->lineEdit()->setText(QStringLiteral("util"));
    dialog.openFile();
    EXPECT_EQ(host.opened, QStringList({ root + "/util.c" }));
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

TEST_F(ProjectOpenDialogTest, RowsShowSizeTimeAndFolder)
{
    ProjectOpenDialog dialog(nullptr, WellKnownLocation::SolutionFiles);
    dialog.searchBox()->lineEdit()->setText(QStringLiteral("util"));
    // The cast gives null for an empty list as well as for a row of another type, and the
    // assertion stops the test before the row is used.
    auto *row = dynamic_cast<ProjectOpenItem *>(dialog.listView()->firstChild());
    ASSERT_NE(row, nullptr);
    // The size text ends with a space and the time text starts with one, so the comparisons
    // include that padding.
    EXPECT_TRUE(row->text(1).endsWith("B ")) << row->text(1).toStdString();
    EXPECT_TRUE(row->text(2).startsWith(' '));
    EXPECT_EQ(row->text(3), root);
    EXPECT_NE(row->pixmap(0), nullptr);
}

TEST_F(ProjectOpenDialogTest, SolutionPlacesNeedALoadedSolution)
{
    {
        ProjectOpenDialog dialog(nullptr, WellKnownLocation::SolutionFiles);
        EXPECT_TRUE(dialog.placeLabels().contains("Files in Solution"));
    }
    // The second dialog asks for the same location with no sources registered. Both solution
    // places must be gone while Computer remains.
    PlaceSources::setInstance(nullptr);
    ProjectOpenDialog dialog(nullptr, WellKnownLocation::SolutionFiles);
    EXPECT_FALSE(dialog.placeLabels().contains("Files in Solution"));
    EXPECT_FALSE(dialog.placeLabels().contains("Files in Project"));
    EXPECT_TRUE(dialog.placeLabels().contains("Computer"));
}

// The dialog's one OK and one Cancel: OK opens the chosen file or browses
// into the chosen folder, by whichever way it is pressed; Cancel opens
// nothing.
enum class Choose { ReturnInSearchBox, ReturnInList, ClickOk };

struct ChooseRow
{
    const char *name;
    Choose how;
};

class ProjectOpenKeysTest : public ProjectOpenDialogTest,
                            public ::testing::WithParamInterface<ChooseRow>
{
protected:
    static QPushButton *buttonNamed(ProjectOpenDialog &dialog, const QString &text)
    {
        for (QPushButton *button : dialogkeys::buttonsInRow(&dialog))
            if (button->text() == text)
                return button;
        return nullptr;
    }
    // Down in the search box moves the list's selection to the row.
    static void selectByKeys(ProjectOpenDialog &dialog, const QString &name)
    {
        QLineEdit *search = dialog.searchBox()->lineEdit();
        search->setFocus();
        // The limit of 20 key presses lets a missing row end in the failed assertion below instead
        // of an endless loop.
        for (int i = 0; i < 20 && selected(dialog) != name; ++i)
            QTest::keyClick(search, Qt::Key_Down);
        // A fatal assertion returns only from this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(selected(dialog), name);
    }
    static void choose(ProjectOpenDialog &dialog, Choose how)
    {
        switch (how) {
        case Choose::ReturnInSearchBox:
            QTest::keyClick(dialog.searchBox()->lineEdit(), Qt::Key_Return);
            break;
        case Choose::ReturnInList:
            dialog.listView()->setFocus();
            QTest::keyClick(dialog.listView(), Qt::Key_Return);
            break;
        case Choose::ClickOk:
            QTest::mouseClick(buttonNamed(dialog, "OK"), Qt::LeftButton);
            break;
        }
    }
};

TEST_F(ProjectOpenDialogTest, ButtonsAreOneOkAndOneCancelWhichOpensNothing)
{
    ProjectOpenDialog dialog(nullptr, WellKnownLocation::SolutionFiles);
    ASSERT_NO_FATAL_FAILURE(dialogkeys::showActive(&dialog));
    QStringList texts;
    for (QPushButton *button : dialogkeys::buttonsInRow(&dialog))
        texts << button->text();
    EXPECT_EQ(texts, QStringList({ "OK", "Cancel" }));
    // This preselects util.c, so Cancel is pressed while there is a file that OK would open.
    dialog.searchBox()->lineEdit()->setText(QStringLiteral("util"));
    QTest::mouseClick(dialogkeys::buttonsInRow(&dialog).last(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_NE(dialog.result(), int(QDialog::Accepted));
    EXPECT_TRUE(host.opened.isEmpty());
}

// Runs the same two steps for each way of choosing. The first press on sub must only change the
// list; the second, on inner.c, must open the file and close the dialog.
TEST_P(ProjectOpenKeysTest, OkBrowsesIntoAFolderThenOpensAFile)
{
    ProjectOpenDialog dialog(nullptr, WellKnownLocation::SolutionFiles);
    ASSERT_NO_FATAL_FAILURE(dialogkeys::showActive(&dialog));
    dialog.searchBox()->lineEdit()->clear();
    ASSERT_NO_FATAL_FAILURE(selectByKeys(dialog, "sub"));
    choose(dialog, GetParam().how);
    EXPECT_TRUE(dialog.isVisible()) << "a folder is browsed into, the dialog stays";
    EXPECT_EQ(rows(dialog), QStringList({ "..", "inner.c" }));
    EXPECT_TRUE(host.opened.isEmpty());

    ASSERT_NO_FATAL_FAILURE(selectByKeys(dialog, "inner.c"));
    choose(dialog, GetParam().how);
    EXPECT_EQ(host.opened, QStringList({ root + "/sub/inner.c" }));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

INSTANTIATE_TEST_SUITE_P(Ways, ProjectOpenKeysTest,
    ::testing::Values(ChooseRow { "ReturnInSearchBox", Choose::ReturnInSearchBox },
        ChooseRow { "ReturnInList", Choose::ReturnInList },
        ChooseRow { "ClickOk", Choose::ClickOk }),
    [](const auto &info) { return std::string(info.param.name); });

// The dialog opens whole in the machine's font and in a large one: its
// texts uncut, its list of files showing several rows.
class ProjectOpenDialogFont : public ProjectOpenDialogTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(ProjectOpenDialogFont, OpensWithItsTextsAndRowsWhole)
{
    // The font is set before the dialog is built and, being declared first, is destroyed after it.
    testsupport::ApplicationFontSize font(GetParam());
    ProjectOpenDialog dialog(nullptr, WellKnownLocation::SolutionFiles);
    dialog.show();
    // Lets pending show and layout events run, so that the dialog is examined in its final
    // geometry.
    QCoreApplication::processEvents();
    EXPECT_EQ(testsupport::dialogFaults(&dialog), QStringList());
    testsupport::saveDialogPicture(&dialog, QStringLiteral("openfromsolution-") + QString::fromStdString(
                                                    testsupport::fontRowName(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Fonts, ProjectOpenDialogFont,
                         ::testing::ValuesIn(testsupport::dialogFontSizes),
                         [](const auto &info) { return testsupport::fontRowName(info.param); });

} // namespace
