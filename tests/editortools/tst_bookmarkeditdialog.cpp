/*
 * Drives the bookmark dialog through its own widgets and checks both what it shows on opening and
 * what reaches the history store on closing. The store tests put an entry into a HistoryManager
 * first, open the dialog on that same entry, change fields, and click OK or Cancel by caption. The
 * outcome is then read back from the store, not from the dialog. Two parameterized suites cover
 * the fixed choice lists of a column and the two boxes that share one rating.
 */
#include "editortools/bookmarkeditdialog.h"
#include "editortools/historymanager.h"

#include "gui/images/imagecatalogue.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvancombobox.h"
#include "gui/zorvanlineedit.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// The ampersand that marks a shortcut key is removed before comparing, so "&OK" would match "OK".
// Callers use the result unchecked, so the caption they ask for has to exist.
QPushButton *buttonNamed(ZorvanDialog &dialog, const QString &text)
{
    for (int slot = 0; slot < dialog.buttonCount(); ++slot)
        if (dialog.button(slot)->text().remove(u'&') == text)
            return dialog.button(slot);
    return nullptr;
}

} // namespace

TEST(BookmarkEditDialog, UnratedEntryOpensAsNormalAndUnrated)
{
    Bookmark entry(QStringLiteral("/a.c"), 3, -1, QStringLiteral("  Spaced title "));
    BookmarkEditDialog dialog(nullptr, &entry);
    // One missing rating is shown in two ways: the importance box falls back to "Normal", while
    // the rating box stays on its first, unrated row.
    EXPECT_EQ(dialog.importanceCombo()->currentText(), "Normal");
    EXPECT_EQ(dialog.ratingCombo()->currentIndex(), 0);
    EXPECT_TRUE(dialog.ratingCombo()->currentText().isEmpty()); // pictures alone
    EXPECT_EQ(dialog.ratingCombo()->iconSize(), unratedPixmap()->size());
    EXPECT_EQ(dialog.categoryEdit()->text(), "Uncategorized");
    EXPECT_EQ(dialog.headerLabel()->text(), "Spaced title");
    EXPECT_TRUE(entry.createdSet());
    EXPECT_EQ(dialog.createdEdit()->dateTime(), entry.created());

    dialog.titleEdit()->setText("  New  ");
    EXPECT_EQ(dialog.headerLabel()->text(), "New");
}

namespace {

struct ChoiceCase
{
    const char *name;
    int column;
    QStringList texts;
    bool pictures;
};

class ColumnChoices : public ::testing::TestWithParam<ChoiceCase> {};

} // namespace

TEST_P(ColumnChoices, ListTheColumnsValues)
{
    const QList<BookmarkEditDialog::Choice> choices
        = BookmarkEditDialog::columnChoices(GetParam().column);
    QStringList texts;
    for (const auto &choice : choices) {
        texts << choice.second;
        // The picture flag holds for the whole list, so one choice with a missing or surplus
        // pixmap fails the case, and its text is printed.
        EXPECT_EQ(!choice.first.isNull(), GetParam().pictures) << choice.second.toStdString();
    }
    EXPECT_EQ(texts, GetParam().texts);
}

// Column 7 has no fixed values, so its list is empty and the picture check in the loop never runs
// for it.
INSTANTIATE_TEST_SUITE_P(BookmarkEditDialog, ColumnChoices,
    ::testing::Values(ChoiceCase { "importance", 2,
                          { "Unrated", "Lowest", "Low", "Normal", "High", "Highest" }, false },
        ChoiceCase { "rating", 3, { "Unrated", "1 Star", "2 Stars", "3 Stars", "4 Stars", "5 Stars" },
            true },
        ChoiceCase { "other", 7, {}, false }),
    [](const auto &info) { return std::string(info.param.name); });

// The icon size may grow but must not shrink: the 80x16 picture widens 16x16 to 80x16, and the
// later 8x8 one leaves it there. Position -1 appends and 0 inserts in front, so "s" ends up before
// "w".
TEST(BookmarkEditDialog, InsertPictureItemGrowsTheIconSize)
{
    QComboBox combo;
    combo.setIconSize(QSize(16, 16));
    QPixmap wide(80, 16);
    wide.fill(Qt::red);
    BookmarkEditDialog::insertPictureItem(&combo, wide, "w", -1);
    QPixmap small(8, 8);
    small.fill(Qt::blue);
    BookmarkEditDialog::insertPictureItem(&combo, small, "s", 0);
    EXPECT_EQ(combo.iconSize(), QSize(80, 16));
    EXPECT_EQ(combo.itemText(0), "s");
    EXPECT_EQ(combo.itemText(1), "w");
}

TEST(BookmarkEditDialog, OkReplacesTheEntryEvenWhileNotRecording)
{
    HistoryManager store(QString(), 1);
    Bookmark entry(QStringLiteral("/a.c"), 3, -1, QStringLiteral("Old"));
    store.storeEntry(entry);
    // Recording is switched off only after the entry is in, so OK has an entry to replace while
    // the store is not recording.
    store.setRecording(false);
    QSignalSpy changed(&store, &HistoryManager::changed);

    BookmarkEditDialog dialog(&store, &entry);
    dialog.titleEdit()->setText("New title");
    dialog.urlEdit()->setText("http://example.org/");
    dialog.channelEdit()->setText("News");
    dialog.contentEdit()->setPlainText("Body");
    buttonNamed(dialog, "OK")->click();

    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(store.count(), 1);
    const Bookmark stored = store.entries().first();
    // The same uuid together with a count of 1 shows that the entry was replaced, not added a
    // second time.
    EXPECT_EQ(stored.uuid(), entry.uuid());
    EXPECT_EQ(stored.title(), "New title");
    EXPECT_EQ(stored.location(), "http://example.org/");
    EXPECT_EQ(stored.category(), "Uncategorized");
    EXPECT_EQ(stored.project(), "News");
    EXPECT_EQ(stored.content(), "Body");
    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(store.isRecording());
}

// Both boxes show the one rating: a choice in either is what gets stored.
namespace {

// The index is the row chosen in the box named by inImportance; stored is the rating expected in
// the store after OK.
struct RatingCase
{
    const char *name;
    bool inImportance;
    int index;
    int stored;
};

class RatingBoxes : public ::testing::TestWithParam<RatingCase> {};

} // namespace

TEST_P(RatingBoxes, StayInStep)
{
    HistoryManager store(QString(), 0);
    Bookmark entry(QStringLiteral("/a.c"));
    // The starting rating 2 differs from the expected 5, 0 and 4, so a choice that never reaches
    // the store fails each case.
    entry.setRating(2);
    store.storeEntry(entry);
    BookmarkEditDialog dialog(&store, &entry);
    ZorvanComboBox *box = GetParam().inImportance ? dialog.importanceCombo() : dialog.ratingCombo();
    // Setting the index from code does not emit activated in Qt, which reports user choices only,
    // so the signal is emitted by hand to act as the user would.
    box->setCurrentIndex(GetParam().index);
    emit box->activated(GetParam().index);
    buttonNamed(dialog, "OK")->click();
    EXPECT_EQ(store.entries().first().rating(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(BookmarkEditDialog, RatingBoxes,
    ::testing::Values(RatingCase { "importanceOnly", true, 5, 5 },
        RatingCase { "importanceUnrated", true, 0, 0 }, RatingCase { "ratingOnly", false, 4, 4 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BookmarkEditDialog, CancelLeavesTheStore)
{
    HistoryManager store(QString(), 0);
    Bookmark entry(QStringLiteral("/a.c"), -1, -1, QStringLiteral("Kept"));
    store.storeEntry(entry);
    BookmarkEditDialog dialog(&store, &entry);
    dialog.titleEdit()->setText("Changed");
    buttonNamed(dialog, "Cancel")->click();
    EXPECT_EQ(store.entries().first().title(), "Kept");
}
