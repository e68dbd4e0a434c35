/*
 * Exercises the bookmarks window against two small code editors, checking that its rows and the
 * coloured line marks in the editors agree. Lines are counted from 0 in calls and rows, but from 1
 * in row texts and in the Bookmark records that leave the window. The fixture supplies the default
 * fill option and makes one editor current, which the numbered drops and the stepping within a
 * document depend on. Jumps are observed through the locateBookmark signal, and notices without a
 * target through message.
 */
#include "editor/codeedit.h"
#include "editortools/bookmarkswindow.h"

#include "common/scriptedanswers.h"
#include "gui/bookmarkdragobject.h"
#include "gui/colorpickers.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/zorvanpopupmenu.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QAction>
#include <QMimeData>
#include <memory>
#include <QMap>
#include <QMenu>
#include <QSignalSpy>
#include <QStringList>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A code editor of plain lines; its marks read back from the line flags.
class TestEditor : public CodeEdit
{
public:
    TestEditor(const QString &path, int lines)
    {
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QStringLiteral("  line   %1 ").arg(i);
        setText(text.join(QLatin1Char('\n')));
        setFileName(path);
    }
    // Maps a line to the colour taken from its flag bits. Unmarked lines are left out, so contains
    // tells whether there is a mark, while value gives 0 for a missing one.
    QMap<int, int> marks()
    {
        QMap<int, int> result;
        for (int i = 0; i < numberOfLines(); ++i) {
            const int flags = buffer().lineAt(i)->flags();
            if (flags & CodeEditLine::Bookmark)
                result[i] = (flags & CodeEditLine::BookmarkColourMask) >> CodeEditLine::BookmarkColourShift;
        }
        return result;
    }
    void setCaretLine(int line) { setCaret({line, 2}); }
};

class BookmarksWindowTest : public ::testing::Test
{
protected:
    BookmarksWindowTest()
        : fillClass(QStringLiteral("Environment/Bookmarks/Default Fill"), QStringLiteral("(Internal)"),
            QString(), QString(), QString(), QStringLiteral("Red"), PropertyClass::Text)
        , fillOption(&fillClass, 1)
    {
        // The settings hold a plain pointer to the fixture's member. The destructor clears it
        // first, because fillOption is destroyed before settings.
        settings.defaultBookmarkFill = &fillOption;
        CodeEdit::setCurrentCodeEdit(&editor);
    }
    ~BookmarksWindowTest() override { settings.defaultBookmarkFill = nullptr; }

    QList<int> lines() const
    {
        QList<int> result;
        for (BookmarkItem *item : window.bookmarkList(editor.path()))
            result << item->line();
        return result;
    }

    // The order of these members matters: fillOption takes the address of fillClass, and the
    // window comes last so that it is destroyed before the editors and settings it works with.
    EnvironmentSettings settings;
    PropertyClass fillClass;
    EnvironmentPropertyValue fillOption;
    TestEditor editor { QStringLiteral("/src/main.c"), 40 };
    TestEditor other { QStringLiteral("/src/other.c"), 40 };
    BookmarksWindow window;
};

} // namespace

TEST_F(BookmarksWindowTest, SettingMarksTheEditorAndTakesTheLineText)
{
    BookmarkItem *item = window.setBookmark(editor.path(), 4, 1, 0, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->extra(), "line 4");
    // A colour of 0 passed to setBookmark stands for the default fill, here "Red".
    EXPECT_EQ(item->color(), PaletteStrip::decode("Red"));
    EXPECT_EQ(editor.marks().value(4), PaletteStrip::decode("Red"));
    EXPECT_EQ(item->text(1), "main.c : 5");
    EXPECT_EQ(item->text(2), "line 4");
    // Ordinary bookmarks get rising positive numbers; the ones dropped by key have negative
    // numbers, such as -3.
    EXPECT_GT(item->number(), 0);
    EXPECT_EQ(window.listView()->selectedItem(), item);

    // A second one on that line replaces the row.
    const int firstNumber = item->number();
    BookmarkItem *again = window.setBookmark(editor.path(), 4, 1, 0, PaletteStrip::decode("Blue"));
    EXPECT_EQ(window.items().size(), 1);
    EXPECT_GT(again->number(), firstNumber);
    EXPECT_EQ(editor.marks().value(4), PaletteStrip::decode("Blue"));
}

namespace {

struct EditCase
{
    const char *name;
    // 0 inserted, 1 deleted, 2 the main window's form (1-based line, delta).
    int kind;
    // Counted from 0 for kinds 0 and 1, but from 1 for kind 2.
    int line;
    // Kind 2 takes a signed delta, so -3 means three lines removed; the other kinds take a plain
    // count.
    int count;
    QList<int> before;
    QList<int> after;
};

class FollowEdits : public BookmarksWindowTest, public ::testing::WithParamInterface<EditCase> {};

} // namespace

TEST_P(FollowEdits, RowsStayOnTheirLines)
{
    const EditCase &c = GetParam();
    for (int line : c.before)
        window.setBookmark(editor.path(), line, 0, 0, 0);
    // In the two deleting cases this row would move from 8 to 5 if the window ignored the path.
    window.setBookmark(other.path(), 8, 0, 0, 0);
    if (c.kind == 0)
        window.linesInserted(editor.path(), c.line, c.count);
    else if (c.kind == 1)
        window.linesDeleted(editor.path(), c.line, c.count);
    else
        window.editorLinesChanged(editor.path(), c.line, c.count);
    EXPECT_EQ(lines(), c.after);
    // Another file's rows stay.
    ASSERT_EQ(window.bookmarkList(other.path()).size(), 1);
    EXPECT_EQ(window.bookmarkList(other.path()).first()->line(), 8);
}

INSTANTIATE_TEST_SUITE_P(BookmarksWindow, FollowEdits,
    ::testing::Values(EditCase { "insertTwoAt10", 0, 10, 2, { 10, 11 }, { 10, 13 } },
        EditCase { "deleteFiveToSeven", 1, 5, 3, { 4, 5, 6, 7, 8 }, { 4, 5 } },
        EditCase { "editorInserts", 2, 11, 2, { 9, 10, 11 }, { 9, 12, 13 } },
        EditCase { "editorDeletes", 2, 6, -3, { 4, 5, 6, 7, 8 }, { 4, 5 } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BookmarksWindowTest, DeletedLinesKeepOtherMarksInTheEditor)
{
    window.setBookmark(editor.path(), 6, 0, 0, 0);
    window.setBookmark(editor.path(), 9, 0, 0, 0);
    // Colour 0 takes the mark off in the editor.
    editor.setBookmark(6, 0); // the editor dropped the line itself
    window.linesDeleted(editor.path(), 5, 3);
    // Only the rows are told of the deletion and the editor's text is unchanged, so its mark stays
    // on 9 while the row that belonged to it moves up by three.
    EXPECT_TRUE(editor.marks().contains(9)); // not cleared by the deletion
    EXPECT_TRUE(BookmarksWindow::editorMarks());
}

TEST_F(BookmarksWindowTest, NumberedBookmarkDroppedTwiceLeavesOneRow)
{
    editor.setCaretLine(3);
    window.dropBookmark3();
    editor.setCaretLine(12);
    window.dropBookmark3();
    ASSERT_EQ(window.items().size(), 1);
    BookmarkItem *item = window.items().first();
    EXPECT_EQ(item->number(), -3);
    EXPECT_EQ(item->line(), 12);
    EXPECT_FALSE(editor.marks().contains(3));
    EXPECT_TRUE(editor.marks().contains(12));
    EXPECT_EQ(window.itemNumbered(-3), item);

    // On a line with an ordinary bookmark it replaces that row.
    window.setBookmark(editor.path(), 20, 0, 0, 0);
    editor.setCaretLine(20);
    window.dropBookmark3();
    ASSERT_EQ(window.items().size(), 1);
    EXPECT_EQ(window.items().first()->line(), 20);

    QSignalSpy located(&window, &BookmarksWindow::locateBookmark);
    window.goToBookmark3();
    ASSERT_EQ(located.count(), 1);
    const Bookmark target = located.at(0).at(0).value<Bookmark>();
    EXPECT_EQ(target.line(), 21);
    EXPECT_EQ(target.title(), "At '/src/main.c : 21'");
    window.goToBookmark4(); // not set: nothing
    EXPECT_EQ(located.count(), 1);
}

TEST_F(BookmarksWindowTest, SteppingWrapsWithItsMessage)
{
    QSignalSpy messages(&window, &BookmarksWindow::message);
    // With no rows there is nowhere to go, so the notice comes through message. A wrapped step
    // does have a target, and its notice travels as the title of the located record.
    window.nextBookmark();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), "No bookmarks");

    window.setBookmark(editor.path(), 2, 0, 0, 0);
    window.setBookmark(editor.path(), 7, 0, 0, 0);
    QSignalSpy located(&window, &BookmarksWindow::locateBookmark);
    window.prevBookmark();
    ASSERT_EQ(located.count(), 1);
    EXPECT_EQ(located.at(0).at(0).value<Bookmark>().title(), "Search wrapped, now at last bookmark");
    EXPECT_EQ(window.currentItem()->line(), 7);
    window.nextBookmark();
    EXPECT_EQ(located.at(1).at(0).value<Bookmark>().title(), "Search wrapped, now at first bookmark");
    EXPECT_EQ(window.currentItem()->line(), 2);

    editor.setCaretLine(3);
    window.nextBookmarkInDocument();
    EXPECT_EQ(window.currentItem()->line(), 7);
    editor.setCaretLine(30);
    window.nextBookmarkInDocument();
    EXPECT_EQ(located.last().at(0).value<Bookmark>().title(), "Search wrapped, now at first bookmark");
    // The document searched is that of the current code editor, and this one has no bookmarks.
    CodeEdit::setCurrentCodeEdit(&other);
    window.firstBookmarkInDocument();
    EXPECT_EQ(messages.last().at(0).toString(), "No bookmarks in document");
}

TEST_F(BookmarksWindowTest, ClearColourLeavesTheRowWithoutAMark)
{
    BookmarkItem *item = window.setBookmark(editor.path(), 5, 0, 0, 0);
    window.listView()->setSelected(item, true);
    window.setBookmarkFlag("Clear");
    // Clearing leaves a real colour of 0 on the row; unlike in setBookmark, the default fill is
    // not put in its place.
    EXPECT_EQ(item->color(), 0);
    EXPECT_FALSE(editor.marks().contains(5));
    EXPECT_EQ(window.items().size(), 1);
}

TEST_F(BookmarksWindowTest, DeleteAllAsksUnlessForced)
{
    window.setBookmark(editor.path(), 1, 0, 0, 0);
    window.setBookmark(editor.path(), 2, 0, 0, 0);
    {
        // Answers the question with Cancel and records its heading. The scope ends before the
        // forced call, which must get by without any answer.
        ScriptedAnswers answers(QStringList { "Cancel" });
        window.clearAllBookmarks();
        ASSERT_EQ(answers.headings.size(), 1);
        EXPECT_EQ(answers.headings.first(), "Delete all bookmarks");
    }
    EXPECT_EQ(window.items().size(), 2);
    window.clearAllBookmarks(true);
    EXPECT_TRUE(window.items().isEmpty());
    EXPECT_TRUE(editor.marks().isEmpty());
}

TEST_F(BookmarksWindowTest, DefaultFillFollowsTheOption)
{
    window.setDefaultBookmarkFill("Green");
    EXPECT_EQ(fillOption.value(), "Green");
    EXPECT_EQ(window.defaultFill(), PaletteStrip::decode("Green"));
    EXPECT_FALSE(window.fillButton()->icon().isNull());
    // Passing 0 now resolves to the new option value, so the fill is looked up when the bookmark
    // is set.
    BookmarkItem *item = window.setBookmark(editor.path(), 1, 0, 0, 0);
    EXPECT_EQ(item->color(), PaletteStrip::decode("Green"));
}

TEST_F(BookmarksWindowTest, RowMenuHoldsTheColourStrip)
{
    // The caller owns the menu that createRowMenu returns, so each one is held in a unique_ptr.
    std::unique_ptr<ZorvanPopupMenu> inColumn0(window.createRowMenu(0));
    EXPECT_NE(inColumn0->findChild<PaletteStrip *>(), nullptr);
    std::unique_ptr<ZorvanPopupMenu> elsewhere(window.createRowMenu(1));
    bool hasFlagMenu = false;
    for (QAction *action : elsewhere->actions())
        hasFlagMenu |= action->menu() && action->text() == "Fla&g";
    EXPECT_TRUE(hasFlagMenu);
}

TEST_F(BookmarksWindowTest, RowsSortByFileThenLine)
{
    window.setBookmark(other.path(), 1, 0, 0, 0);
    window.setBookmark(editor.path(), 9, 0, 0, 0);
    window.setBookmark(editor.path(), 3, 0, 0, 0);
    QStringList order;
    for (BookmarkItem *item : window.items())
        order << item->text(1);
    // Lines are ordered as numbers; sorted as text, "main.c : 10" would come before "main.c : 4".
    // The rows were set in a different order on purpose.
    EXPECT_EQ(order, (QStringList { "main.c : 4", "main.c : 10", "other.c : 2" }));
}

namespace {

TEST_F(BookmarksWindowTest, RowsDragOutAsLocationRecords)
{
    BookmarkItem *item = window.setBookmark(editor.path(), 4, 1, 0, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->dragEnabled());
    // The drag data is built from the selection, so the row has to be selected first.
    window.listView()->setSelected(item, true);
    std::unique_ptr<QMimeData> data(window.listView()->dragObject());
    Bookmark record;
    ASSERT_TRUE(data && BookmarkDragObject::decode(data.get(), record));
    EXPECT_EQ(record.location(), item->bookmark().location());
    EXPECT_EQ(record.line(), 5);
}

} // namespace
