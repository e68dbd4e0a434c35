/*
 * Drives the quick-open popup the way a user does: text is put into its line edit, keys and rows
 * are pressed, and the list, the current place and the popup's size are checked. Requests to open
 * a file or the project dialog end up in RecordingWindow, which only stores them. Each test starts
 * from open(), which shows a popup on a given folder, such as the fixture's temporary one.
 */
#include "editortools/quickopendialog.h"

#include "common/qtprinters.h"
#include "common/testsupport.h"
#include "gui/lists/match.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanwindow.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Records what the popup asks of the main window.
class RecordingWindow : public ZorvanWindow
{
public:
    // Stores the path and returns null, so no editor has to be built; the second argument is
    // ignored.
    Edit *openFile(const Path &file, int) override
    {
        opened << file.toString();
        return nullptr;
    }
    void runProjectOpenDialog(QWidget *, int placeKind) override { dialogPlaces << placeKind; }

    QStringList opened;
    QList<int> dialogPlaces;
};

class QuickOpenTest : public ::testing::Test
{
protected:
    QuickOpenTest()
    {
        // One folder and four files make five entries. Both amain.c and main.c contain "main", but
        // just one starts with it, which the preference test relies on.
        QDir(folder.path()).mkdir(QStringLiteral("drivers"));
        for (const char *name : { "amain.c", "board.h", "main.c", "readme.txt" })
            testsupport::writeFile(folder.filePath(QString::fromLatin1(name)), "x");
    }

    std::unique_ptr<QuickOpenDialog> open(const QString &path)
    {
        auto dialog = std::make_unique<QuickOpenDialog>(WellKnownLocation(QDir(path)));
        dialog->setFixedWidth(350);
        dialog->show();
        return dialog;
    }
    static QStringList rows(const QuickOpenDialog &dialog)
    {
        QStringList texts;
        for (int i = 0; i < dialog.listBox()->count(); ++i)
            texts << dialog.listBox()->item(i)->text();
        return texts;
    }
    static QString current(const QuickOpenDialog &dialog)
    {
        const int row = dialog.listBox()->currentItem();
        // A negative row means nothing is current, and the early empty result keeps item() from
        // being called with it.
        return row < 0 ? QString() : dialog.listBox()->item(row)->text();
    }

    QTemporaryDir folder;
    RecordingWindow window;
};

} // namespace

TEST_F(QuickOpenTest, AnEntryStartingWithTheFilterIsPreferredAndEveryRowIsMarked)
{
    auto dialog = open(folder.path());
    EXPECT_EQ(current(*dialog), rows(*dialog).value(0));
    // Upper-case input is folded to lower case in the filter. The list keeps amain.c first, while
    // the selection goes to main.c; in amain.c the hit starts at 1 and is 4 long.
    dialog->lineEdit()->setText("MAIN");
    EXPECT_EQ(dialog->filter(), "main");
    EXPECT_EQ(rows(*dialog), QStringList({ "amain.c", "main.c" }));
    EXPECT_EQ(current(*dialog), "main.c");
    // The cast is unchecked and holds as long as the popup fills its list with MatchListBoxItem
    // rows.
    auto *first = static_cast<MatchListBoxItem *>(dialog->listBox()->item(0));
    EXPECT_EQ(first->match().ranges, (QList<QPair<int, int>>{ { 1, 4 } }));
    EXPECT_EQ(first->match().value, QDir(folder.path()).filePath("amain.c"));

    dialog->lineEdit()->setText("zzz");
    EXPECT_TRUE(dialog->listBox()->isHidden());
    EXPECT_EQ(dialog->lineEdit()->statusText(), "No match");
    EXPECT_EQ(dialog->height(), dialog->extraHeight());
}

TEST_F(QuickOpenTest, DollarAndTildeJumpToMacrosAndHome)
{
    auto dialog = open(folder.path());
    // The character acts as a command and not as filter text: the place changes and the line edit
    // is emptied.
    dialog->lineEdit()->setText("$");
    EXPECT_EQ(dialog->store().place().kind(), WellKnownLocation::Macros);
    EXPECT_TRUE(dialog->lineEdit()->text().isEmpty());
    EXPECT_EQ(dialog->lineEdit()->hintText(), "Macros");
    EXPECT_FALSE(dialog->upAction()->isEnabled());
    dialog->lineEdit()->setText("~");
    EXPECT_EQ(dialog->store().place().kind(), WellKnownLocation::Home);
    EXPECT_TRUE(dialog->lineEdit()->text().isEmpty());
    EXPECT_TRUE(dialog->backButton()->isEnabled());
}

TEST_F(QuickOpenTest, TabWrapsBothWays)
{
    auto dialog = open(folder.path());
    const int count = dialog->listBox()->count();
    ASSERT_GE(count, 5);
    // Starting on the last row, Tab has to wrap to 0 and Backtab back to count - 1; the keys go to
    // the line edit, yet the list moves.
    dialog->listBox()->setCurrentItem(count - 1);
    QTest::keyClick(dialog->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(dialog->listBox()->currentItem(), 0);
    QTest::keyClick(dialog->lineEdit(), Qt::Key_Backtab);
    EXPECT_EQ(dialog->listBox()->currentItem(), count - 1);
}

TEST_F(QuickOpenTest, ListGrowsToTwentyRowsAtMost)
{
    QTemporaryDir many;
    // Zero padding gives file00.c to file24.c, so "file0" later matches exactly ten of them,
    // file00.c to file09.c.
    for (int i = 0; i < 25; ++i)
        testsupport::writeFile(many.filePath(QStringLiteral("file%1.c").arg(i, 2, 10, QLatin1Char('0'))), "x");
    auto dialog = open(many.path());
    ASSERT_GE(dialog->listBox()->count(), 25);
    // Measuring a real row keeps the expected heights independent of the font. The 25 files are
    // capped at 20 rows, while ten matches are shown in full.
    const int row = dialog->listBox()->item(0)->height(dialog->listBox());
    EXPECT_EQ(dialog->listBox()->height(), 20 * row + 1);
    EXPECT_EQ(dialog->height(), 20 * row + dialog->extraHeight());
    dialog->lineEdit()->setText("file0");
    EXPECT_EQ(dialog->listBox()->height(), 10 * row + 1);
}

TEST_F(QuickOpenTest, FolderRowStaysOpenOnItAndFileRowOpensTheFile)
{
    auto dialog = open(folder.path());
    dialog->lineEdit()->setText("driv");
    ASSERT_EQ(rows(*dialog), QStringList({ "drivers" }));
    dialog->itemClicked(dialog->listBox()->item(0));
    EXPECT_TRUE(dialog->isVisible());
    // Canonical paths are compared because a temporary folder can be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(dialog->store().place().path()).canonicalPath(),
              QDir(folder.filePath("drivers")).canonicalPath());
    EXPECT_TRUE(dialog->lineEdit()->text().isEmpty());

    // Up comes back; a file row closes the popup and opens the file.
    dialog->upAction()->activate();
    EXPECT_EQ(QDir(dialog->store().place().path()).canonicalPath(), QDir(folder.path()).canonicalPath());
    dialog->lineEdit()->setText("board");
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(window.opened, QStringList({ QDir(folder.path()).filePath("board.h") }));
}

TEST_F(QuickOpenTest, UpOnTheRootGoesToComputerAndCtrlOHandsOver)
{
    auto dialog = open(QStringLiteral("/"));
    dialog->upAction()->activate();
    EXPECT_EQ(dialog->store().place().kind(), WellKnownLocation::Computer);
    EXPECT_FALSE(dialog->upAction()->isEnabled());

    QTest::keyClick(dialog->lineEdit(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(window.dialogPlaces, QList<int>({ WellKnownLocation::SolutionFiles }));
}

TEST_F(QuickOpenTest, PlaceActionsGoToTheirPlaces)
{
    auto dialog = open(folder.path());
    ASSERT_NE(dialog->placeAction(WellKnownLocation::Home), nullptr);
    // A place without an action gives null, so the result has to be tested before activate() is
    // called on it.
    EXPECT_EQ(dialog->placeAction(WellKnownLocation::Desktop), nullptr);
    dialog->placeAction(WellKnownLocation::Home)->activate();
    EXPECT_EQ(dialog->store().place().kind(), WellKnownLocation::Home);
    dialog->backButton()->click();
    EXPECT_EQ(QDir(dialog->store().place().path()).canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_TRUE(dialog->forwardButton()->isEnabled());
}
