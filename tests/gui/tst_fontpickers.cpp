/*
 * Drives a combo box, a font combo and a font dialog with simulated keys, clicks and direct calls,
 * and reads the results back through signal spies and accessors. The tests of Q3ComboBox,
 * FontListItem and FontCombo work on fixed names. The FontDialog tests work on the installed
 * fonts: their fixture fails unless both DejaVu families are there, and some expected values are
 * worked out from QFontDatabase or from the dialog's own family list at run time.
 */
#include "gui/fontcombo.h"
#include "gui/fontdialog.h"
#include "gui/fontlistitem.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/qt3/q3combobox.h"
#include "gui/qt3/q3listbox.h"
#include "gui/zorvanlineedit.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Installed with the build's dependencies: a proportional and a fixed-pitch
// family of one maker.
const QString Proportional = QStringLiteral("DejaVu Sans");
const QString FixedPitch = QStringLiteral("DejaVu Sans Mono");

bool dejaVuInstalled()
{
    const QStringList families = QFontDatabase::families();
    return families.contains(Proportional) && families.contains(FixedPitch);
}

// Measured, not taken from the font's own claim.
bool measuresFixedPitch(const QString &family)
{
    // A narrow and a wide letter with the same advance mean fixed pitch; in a proportional family
    // "i" takes less room than "W".
    const QFontMetrics metrics { QFont(family, 12) };
    return metrics.horizontalAdvance(QLatin1Char('i')) == metrics.horizontalAdvance(QLatin1Char('W'));
}

// Gives the texts in row order, so a comparison checks the order and the duplicates as well as the
// names.
QStringList comboTexts(const Q3ComboBox &combo)
{
    QStringList texts;
    for (int row = 0; row < combo.count(); ++row)
        texts << combo.text(row);
    return texts;
}

} // namespace

TEST(Q3ComboBox, ChoosingInTheListActivatesAndBrowsingHighlights)
{
    Q3ComboBox combo(false, nullptr, "combo");
    combo.insertStringList({ "one", "two", "three" });
    combo.resize(160, 24);
    combo.show();
    EXPECT_EQ(combo.currentItem(), 0);
    EXPECT_EQ(combo.currentText(), "one");

    QSignalSpy activated(&combo, qOverload<int>(&Q3ComboBox::activated));
    QSignalSpy highlighted(&combo, qOverload<int>(&Q3ComboBox::highlighted));
    // Setting the row from code must be silent. The sum of both counts is zero only if neither
    // signal came.
    combo.setCurrentItem(1);
    EXPECT_EQ(activated.count() + highlighted.count(), 0);

    combo.popup();
    ASSERT_TRUE(combo.popupShown());
    // The list opens on the current row 1, so one step down highlights row 2 without activating
    // it.
    QTest::keyClick(combo.listBox(), Qt::Key_Down);
    ASSERT_EQ(highlighted.count(), 1);
    EXPECT_EQ(highlighted[0][0].toInt(), 2);
    EXPECT_EQ(activated.count(), 0);
    QTest::keyClick(combo.listBox(), Qt::Key_Escape);
    EXPECT_FALSE(combo.popupShown());
    EXPECT_EQ(activated.count(), 0);

    // The second popup follows an Escape, which closed the list without choosing; the activation
    // counted below can therefore come only from the click.
    combo.popup();
    const QRect row = combo.listBox()->itemRect(combo.listBox()->item(0));
    // The row's rectangle is in viewport coordinates, so the click goes to the viewport and not to
    // the list box around it.
    QTest::mouseClick(combo.listBox()->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_FALSE(combo.popupShown());
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0][0].toInt(), 0);
    EXPECT_EQ(combo.currentItem(), 0);
}

TEST(Q3ComboBox, EditableBoxShowsTheChosenTextAndTakesEditText)
{
    Q3ComboBox combo(true, nullptr, "combo");
    combo.insertStringList({ "alpha", "beta" });
    ASSERT_NE(combo.lineEdit(), nullptr);
    EXPECT_EQ(combo.lineEdit()->text(), "alpha");
    // Edit text replaces what is shown but leaves the current row at 0, which is why the Down key
    // below arrives at row 1, "beta".
    combo.setEditText("typed");
    EXPECT_EQ(combo.currentText(), "typed");
    EXPECT_EQ(combo.currentItem(), 0);
    QSignalSpy activated(&combo, qOverload<const QString &>(&Q3ComboBox::activated));
    // With the list closed, an arrow key in the edit field changes the row and activates it at
    // once, unlike browsing in the open list.
    QTest::keyClick(combo.lineEdit(), Qt::Key_Down);
    EXPECT_EQ(combo.currentText(), "beta");
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0][0].toString(), "beta");
}

struct SymbolCase
{
    const char *name;
    const char *family;
    bool symbol;
};

class SymbolFamily : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(SymbolFamily, IsToldByName)
{
    // No list is passed, so the result depends on the family name alone. The size of 12 is
    // expected of symbol and plain families alike.
    FontListItem item(nullptr, QString::fromUtf8(GetParam().family));
    EXPECT_EQ(item.isSymbolFont(), GetParam().symbol);
    EXPECT_EQ(item.font().pointSize(), 12);
}

// Case matters: "Symbol" counts as a symbol family while "Math symbol" does not.
INSTANTIATE_TEST_SUITE_P(Table, SymbolFamily,
                         ::testing::Values(SymbolCase { "wingdings_2", "Wingdings 2", true },
                                           SymbolCase { "symbol", "Symbol", true },
                                           SymbolCase { "lower_case_symbol", "Math symbol", false },
                                           SymbolCase { "dingbats", "DejaVu Dingbats", true },
                                           SymbolCase { "plain", "DejaVu Sans", false }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FontCombo, ARecentFontChosenTwiceKeepsOneRowAtTheTop)
{
    FontCombo combo;
    combo.setFonts({ "Alpha", "Beta", "Gamma" });
    EXPECT_EQ(comboTexts(combo), QStringList({ "Alpha", "Beta", "Gamma" }));
    QSignalSpy families(&combo, &FontCombo::familySelected);
    QSignalSpy fonts(&combo, &FontCombo::fontSelected);

    // The argument is a row of the list as it stands now. Row 1 is Beta; its copy goes on top and
    // the original stays, so three rows become four.
    combo.fontActivated(1);
    EXPECT_EQ(comboTexts(combo), QStringList({ "Beta", "Alpha", "Beta", "Gamma" }));
    combo.fontActivated(2); // Beta again, below the recent block
    EXPECT_EQ(comboTexts(combo), QStringList({ "Beta", "Alpha", "Beta", "Gamma" }));
    EXPECT_EQ(combo.recentFonts(), QStringList({ "Beta" }));
    EXPECT_TRUE(combo.fontItem(0)->isRecent());
    EXPECT_TRUE(combo.fontItem(0)->separatorBelow());
    EXPECT_FALSE(combo.fontItem(1)->isRecent());
    // Choosing Beta again added no row, yet it was still reported, which makes two signals for two
    // choices.
    EXPECT_EQ(families.count(), 2);
    EXPECT_EQ(fonts.last()[0].value<QFont>().family(), "Beta");
    EXPECT_EQ(combo.selectedFont().family(), "Beta");

    combo.fontActivated(3); // Gamma
    // The newest choice comes first. The separator belongs under the last recent row, so it moves
    // from row 0 to row 1 when Gamma joins Beta.
    EXPECT_EQ(combo.recentFonts(), QStringList({ "Gamma", "Beta" }));
    EXPECT_FALSE(combo.fontItem(0)->separatorBelow());
    EXPECT_TRUE(combo.fontItem(1)->separatorBelow());
    EXPECT_EQ(combo.currentItem(), 0);
    EXPECT_EQ(combo.currentText(), "Gamma");
}

TEST(FontCombo, KeepsFiveRecentFonts)
{
    FontCombo combo;
    const QStringList families { "A", "B", "C", "D", "E", "F", "G" };
    combo.setFonts(families);
    for (const QString &family : families) {
        // Each choice adds or moves rows at the top, so the row has to be looked up afresh.
        // Searching from the bottom finds the entry in the full list before a recent copy of it,
        // and the break is needed because the rows have changed once fontActivated returns.
        for (int row = combo.count() - 1; row >= 0; --row) {
            if (combo.text(row) == family) {
                combo.fontActivated(row);
                break;
            }
        }
    }
    // Seven families were chosen in turn, so the two oldest, A and B, have dropped out. Five
    // recent rows and the seven of the full list make 12.
    EXPECT_EQ(combo.recentFonts(), QStringList({ "G", "F", "E", "D", "C" }));
    EXPECT_EQ(combo.count(), 12);
}

TEST(FontCombo, KeyboardBrowsingWritesTheFamilyIntoTheEditField)
{
    FontCombo combo;
    combo.setFonts({ "Alpha", "Beta", "Gamma" });
    combo.resize(200, 24);
    combo.show();
    combo.popup();
    // No font was chosen yet, so the list opens on Alpha and one step down reaches Beta.
    QTest::keyClick(combo.listBox(), Qt::Key_Down);
    EXPECT_EQ(combo.currentText(), "Beta");
    // Other ways of changing the row leave the edit field alone.
    combo.fontHighlighted(2);
    EXPECT_EQ(combo.currentText(), "Beta");
    combo.hidePopup();
}

// A fatal failure in SetUp keeps the test body from running, so the tests on this fixture can rely
// on both families being installed.
class FontDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A missing peer is an error, not a skip: the install script installs it.
        ASSERT_TRUE(dejaVuInstalled())
                << "the DejaVu families are missing (scripts/install-deps.sh installs fonts-dejavu-core)";
    }
};

TEST_F(FontDialogTest, TypingANumberAsSizeUpdatesTheSampleLettersDoNot)
{
    FontDialog dialog(false);
    dialog.setFont(QFont(Proportional, 10));
    QSignalSpy highlighted(&dialog, &FontDialog::fontHighlighted);
    // Clearing first keeps the typed text from being appended to the "10" that setFont left. The
    // spy is already listening, so the zero below covers the clearing as well as the two letters.
    dialog.sizeLineEdit()->clear();
    QTest::keyClicks(dialog.sizeLineEdit(), "ab");
    EXPECT_EQ(highlighted.count(), 0);
    dialog.sizeLineEdit()->clear();
    QTest::keyClicks(dialog.sizeLineEdit(), "14");
    // Typing "14" passes through "1", which may be reported too; only the last signal has to carry
    // 14.
    ASSERT_GE(highlighted.count(), 1);
    EXPECT_EQ(highlighted.last()[0].value<QFont>().pointSize(), 14);
    EXPECT_EQ(dialog.sampleLineEdit()->font().pointSize(), 14);
    EXPECT_EQ(dialog.selectedFont().family(), Proportional);
}

TEST_F(FontDialogTest, FixedPitchOffersNoProportionalFamily)
{
    FontDialog dialog(true);
    const QStringList offered = dialog.familyNames();
    EXPECT_TRUE(offered.contains(FixedPitch));
    EXPECT_FALSE(offered.contains(Proportional));
    // The letters are measured for each offered family, so a font that merely claims to be fixed
    // pitch would be caught.
    for (const QString &family : offered)
        EXPECT_TRUE(measuresFixedPitch(family)) << qPrintable(family);
    // The unrestricted dialog has at least DejaVu Sans in addition, so its list must be strictly
    // longer.
    EXPECT_GT(FontDialog(false).familyNames().size(), offered.size());
}

TEST_F(FontDialogTest, SetFontSelectsFamilySizeAndEffects)
{
    FontDialog dialog(false);
    QFont font(FixedPitch, 14);
    font.setUnderline(true);
    QSignalSpy highlighted(&dialog, &FontDialog::fontHighlighted);
    dialog.setFont(font);
    EXPECT_EQ(dialog.familyList()->currentText(), FixedPitch);
    EXPECT_EQ(dialog.familyLineEdit()->text(), FixedPitch);
    EXPECT_EQ(dialog.sizeLineEdit()->text(), "14");
    EXPECT_TRUE(dialog.underlineBox()->isChecked());
    EXPECT_FALSE(dialog.strikeOutBox()->isChecked());
    const QFont selected = dialog.selectedFont();
    EXPECT_EQ(selected.family(), FixedPitch);
    EXPECT_EQ(selected.pointSize(), 14);
    EXPECT_TRUE(selected.underline());
    // The number of signals during setFont is left open, but the last one must match the final
    // selection and not a state halfway through.
    ASSERT_GE(highlighted.count(), 1);
    EXPECT_EQ(highlighted.last()[0].value<QFont>(), selected);

    QSignalSpy chosen(&dialog, &FontDialog::fontSelected);
    // Reports the current selection without a click on a button, and it must be the same font that
    // was last highlighted.
    dialog.emitSelectedFont();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].value<QFont>(), selected);
}

TEST_F(FontDialogTest, SetFontOfAMissingFamilySelectsTheDefaultFamily)
{
    FontDialog dialog(false);
    const QFont missing(QStringLiteral("No Such Family 7f3a"), 11);
    dialog.setFont(missing);
    const QStringList names = dialog.familyNames();
    // A row's family as the dialog compares it: without the foundry Qt
    // names where two foundries make a family ("Nimbus Sans [urw]").
    const auto familyOf = [](const QString &name) {
        // "Nimbus Sans [urw]" has its bracket at index 12, so the first 12 characters are kept and
        // trimmed to "Nimbus Sans". A name that starts with the bracket stays whole, since cutting
        // it would leave nothing.
        const qsizetype open = name.indexOf(QLatin1Char('['));
        return open > 0 && name.endsWith(QLatin1Char(']')) ? name.left(open).trimmed() : name;
    };
    // Returns the name as the dialog lists it, foundry included, because that is the text the list
    // is compared with below. An empty result means that no row matches.
    const auto find = [&names, &familyOf](const QString &family) {
        for (const QString &name : names) {
            if (familyOf(name).compare(familyOf(family), Qt::CaseInsensitive) == 0)
                return name;
        }
        return QString();
    };
    // The expected row is found in three steps: the font's default family, then the dialog's last
    // resort, then the first listed name. The outcome depends on the installed fonts, so it cannot
    // be a fixed name.
    QString expected = find(missing.defaultFamily());
    if (expected.isEmpty())
        expected = find(FontDialog::lastResortFamily());
    if (expected.isEmpty())
        expected = names.value(0);
    EXPECT_EQ(dialog.familyList()->currentText(), expected);
    // The blank row used while choosing is gone.
    EXPECT_EQ(dialog.familyList()->count(), names.size());
}

struct NearestSizeCase
{
    const char *name;
    int typed;
};

class NearestSize : public FontDialogTest, public ::testing::WithParamInterface<NearestSizeCase>
{ };

TEST_P(NearestSize, AnotherStyleKeepsTheNearestSizeNotBelow)
{
    FontDialog dialog(false);
    dialog.setFont(QFont(Proportional, 10));
    // Another style to change to is needed, so a family with a single style stops the test here.
    ASSERT_GE(dialog.styleList()->count(), 2);
    // Goes into the edit field directly, so the size need not be one of the listed ones.
    dialog.sizeLineEdit()->setText(QString::number(GetParam().typed));

    const int other = dialog.styleList()->currentItem() == 0 ? 1 : 0;
    const QString style = dialog.styleList()->text(other);
    const QList<int> sizes = QFontDatabase::pointSizes(Proportional, style);
    ASSERT_FALSE(sizes.isEmpty());
    // The sizes ascend, so the first one not below the typed size is the nearest from above, and
    // the last one serves when all are smaller. With Qt's standard sizes 11 stays 11, 13 becomes
    // 14 and 80 falls back to 72.
    int expected = sizes.last();
    for (const int size : sizes) {
        if (size >= GetParam().typed) {
            expected = size;
            break;
        }
    }
    // Changing the style is what makes the dialog fit the typed size to a listed one.
    dialog.styleList()->setCurrentItem(other);
    EXPECT_EQ(dialog.styleLineEdit()->text(), style);
    EXPECT_EQ(dialog.sizeLineEdit()->text(), QString::number(expected));
    EXPECT_EQ(dialog.selectedFont().pointSize(), expected);
}

INSTANTIATE_TEST_SUITE_P(Table, NearestSize,
                         ::testing::Values(NearestSizeCase { "listed", 11 },
                                           NearestSizeCase { "between_two", 13 },
                                           NearestSizeCase { "above_all", 80 }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FontDialogTest, ArrowKeysInALineEditMoveItsListAndOkReportsTheFont)
{
    FontDialog dialog(false);
    dialog.setFont(QFont(Proportional, 12));
    const int row = dialog.familyList()->currentItem();
    ASSERT_LT(row + 1, dialog.familyList()->count());
    // The key goes to the line edit, yet the list's row must move and the new family must come
    // back into the edit field.
    QTest::keyClick(dialog.familyLineEdit(), Qt::Key_Down);
    EXPECT_EQ(dialog.familyList()->currentItem(), row + 1);
    const QString family = dialog.familyList()->currentText();
    EXPECT_EQ(dialog.familyLineEdit()->text(), family);

    QSignalSpy chosen(&dialog, &FontDialog::fontSelected);
    dialog.show();
    // Button 0 must both report the font and close the dialog as accepted.
    dialog.button(0)->click();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].value<QFont>().family(), family);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

struct FontStyleCase
{
    const char *name;
    QString family;
    QString styleName; // set on the font when not empty
    bool italic;
    int weight;
};

class FontStyle : public FontDialogTest, public ::testing::WithParamInterface<FontStyleCase>
{ };

TEST_P(FontStyle, SetFontKeepsSlantAndWeight)
{
    const FontStyleCase &row = GetParam();
    FontDialog dialog(false);
    QFont font(row.family, 10);
    if (!row.styleName.isEmpty()) {
        // Slant and weight are not set on the font here. The row's values are then expectations
        // only, and the dialog has to derive them from the style name.
        font.setStyleName(row.styleName);
    } else {
        font.setItalic(row.italic);
        font.setWeight(QFont::Weight(row.weight));
    }
    dialog.setFont(font);
    const QFont selected = dialog.selectedFont();
    EXPECT_EQ(selected.family(), row.family);
    // An oblique face counts as italic in QFont, which is why the "Bold Oblique" row expects true.
    EXPECT_EQ(selected.italic(), row.italic) << qPrintable(dialog.styleLineEdit()->text());
    EXPECT_EQ(selected.weight(), row.weight) << qPrintable(dialog.styleLineEdit()->text());
    EXPECT_EQ(dialog.styleLineEdit()->text(), dialog.styleList()->currentText());
}

INSTANTIATE_TEST_SUITE_P(
        Table, FontStyle,
        ::testing::Values(
                FontStyleCase { "fixed_pitch_regular", FixedPitch, {}, false, QFont::Normal },
                FontStyleCase { "proportional_regular", Proportional, {}, false, QFont::Normal },
                FontStyleCase { "fixed_pitch_bold", FixedPitch, {}, false, QFont::Bold },
                FontStyleCase { "proportional_italic", Proportional, {}, true, QFont::Normal },
                FontStyleCase { "own_style_name", FixedPitch, QStringLiteral("Bold Oblique"),
                                true, QFont::Bold }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(FontDialogTest, AnotherFamilyKeepsARegularStyleRegular)
{
    FontDialog dialog(false);
    dialog.setFont(QFont(FixedPitch, 10));
    // The index into familyNames is used as a row of the family list, so both must keep the same
    // order.
    const int row = dialog.familyNames().indexOf(Proportional);
    ASSERT_GE(row, 0);
    dialog.familyList()->setCurrentItem(row);
    EXPECT_FALSE(dialog.selectedFont().italic()) << qPrintable(dialog.styleLineEdit()->text());
    EXPECT_EQ(dialog.selectedFont().weight(), QFont::Normal);
}

TEST_F(FontDialogTest, FamilyListScrollsToTheChosenFamily)
{
    FontDialog dialog(false);
    const QStringList names = dialog.familyNames();
    ASSERT_GE(names.size(), 3);
    // Room for one row, so that the last family lies below the first rows
    // whatever else is installed.
    Q3ListBox *list = dialog.familyList();
    list->setFixedHeight(2 * list->frameWidth() + list->itemHeight(0) + 2);

    // Chosen before the dialog is shown, so the scrolling must still hold once the list has its
    // final layout.
    dialog.setFont(QFont(names.last(), 10));
    dialog.show();
    ASSERT_EQ(list->currentText(), names.last());
    EXPECT_TRUE(list->itemVisible(list->currentItem()));

    // Chosen while showing, too.
    dialog.setFont(QFont(names.first(), 10));
    ASSERT_EQ(list->currentItem(), 0);
    EXPECT_TRUE(list->itemVisible(0));
}
