/*
 * Tests input widgets: two validators, a spin box, a line edit with status badge and hint, and a
 * combo box with popup, tool tip and empty text. Validators and spin box are checked by plain
 * calls. Line edit tests show a window, wait until it is exposed or active, send events through
 * QTest and then read the widget's state or a grabbed image. The wait has to come first, because
 * focus and mouse handling depend on a window that is really there.
 */
#include "gui/basevalidator.h"
#include "gui/filenamevalidator.h"
#include "gui/spinbox.h"
#include "gui/zorvancombobox.h"
#include "gui/zorvanlineedit.h"
#include "settings/guitexttable.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// Serves both validator suites. They need a fixture class each, because GoogleTest ties a table of
// cases to the fixture.
struct ValidatorCase
{
    const char *name;
    const char *text;
    QValidator::State state;
};

class BaseValidatorTable : public ::testing::TestWithParam<ValidatorCase>
{
};
class FileNameValidatorTable : public ::testing::TestWithParam<ValidatorCase>
{
};

const auto caseName = [](const auto &info) { return std::string(info.param.name); };

} // namespace

// The digits are hexadecimal, so "ff" is 255 and fits, while "100" is 256 and lies above the top.
// Empty or out of range text is Intermediate, as further editing can still mend it; a character
// that is no digit, like the g in "fg", is Invalid.
TEST_P(BaseValidatorTable, ChecksHexadecimalNumbersAgainstTheRange)
{
    BaseValidator validator(0, 255, 16);
    // validate() takes text and position by non-const reference, so both have to be variables.
    QString text = QString::fromUtf8(GetParam().text);
    int position = 0;
    EXPECT_EQ(validator.validate(text, position), GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(Table, BaseValidatorTable,
    ::testing::Values(ValidatorCase { "InRange", "ff", QValidator::Acceptable },
                      ValidatorCase { "Zero", "0", QValidator::Acceptable },
                      ValidatorCase { "AboveTop", "100", QValidator::Intermediate },
                      ValidatorCase { "NotHex", "fg", QValidator::Invalid },
                      ValidatorCase { "Empty", "", QValidator::Intermediate },
                      ValidatorCase { "BelowBottom", "-1", QValidator::Intermediate }),
    caseName);

// A slash or colon is Invalid, which keeps it from being typed. Empty, blank, "." and ".." are
// Intermediate because more typing can make them good: "." may grow into ".profile".
TEST_P(FileNameValidatorTable, AcceptsPlainFileNames)
{
    FileNameValidator validator;
    QString text = QString::fromUtf8(GetParam().text);
    int position = 0;
    EXPECT_EQ(validator.validate(text, position), GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(Table, FileNameValidatorTable,
    ::testing::Values(ValidatorCase { "Plain", "my file-1.c", QValidator::Acceptable },
                      ValidatorCase { "Separator", "a/b", QValidator::Invalid },
                      ValidatorCase { "Colon", "c:x", QValidator::Invalid },
                      ValidatorCase { "Blanks", "   ", QValidator::Intermediate },
                      ValidatorCase { "Empty", "", QValidator::Intermediate },
                      ValidatorCase { "Dot", ".", QValidator::Intermediate },
                      ValidatorCase { "DotDot", "..", QValidator::Intermediate },
                      ValidatorCase { "DotDotBlanks", " .. ", QValidator::Intermediate },
                      ValidatorCase { "HiddenFile", ".profile", QValidator::Acceptable }),
    caseName);

TEST(SpinBox, KeepsItsBaseAndConvertsAsQSpinBox)
{
    SpinBox box;
    // The base is stored and reported but does not change the shown digits: 42 appears as "0x42",
    // not "0x2a".
    box.setBase(16);
    box.setPrefix("0x");
    box.setRange(0, 1000);
    box.setValue(42);
    EXPECT_EQ(box.base(), 16);
    EXPECT_EQ(box.text(), "0x42");
}

TEST(ZorvanLineEdit, StatusTextReservesItsWidthAndAnEmptyOneRemovesIt)
{
    ZorvanLineEdit edit;
    edit.resize(200, 24);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.setStatusText("No match");
    // The right margin is the text width plus 10, which keeps typed text clear of the badge.
    EXPECT_EQ(edit.textMargins().right(), edit.fontMetrics().horizontalAdvance("No match") + 10);
    // The mask drops the border bits and leaves the preset, 33 when the caller names none.
    EXPECT_EQ(edit.statusFill().m_kind & 0xFF, 33);
    EXPECT_FALSE(edit.statusRect().isNull());
    edit.setStatusText(QString());
    EXPECT_EQ(edit.textMargins().right(), 0);
    EXPECT_TRUE(edit.statusRect().isNull());
}

TEST(ZorvanLineEdit, ABadgeWithoutHoverPresetIsNotClickable)
{
    ZorvanLineEdit edit;
    edit.resize(200, 24);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    QSignalSpy clicked(&edit, &ZorvanLineEdit::badgeClicked);
    // The last argument is the preset for the hovered badge. 0 means there is none, and the badge
    // then gives neither a click signal nor a hover state.
    edit.setStatus("Browse", 33, 0);
    ASSERT_FALSE(edit.statusRect().isNull());
    const QPoint onBadge = edit.statusRect().center();
    QTest::mouseMove(&edit, onBadge);
    QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, onBadge);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(edit.statusHovered());

    edit.setStatus("Browse", 33, 33);
    // Asks for the rectangle again, as it belongs to the status set last. The count of 1 includes
    // the earlier click, which must have added nothing.
    QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, edit.statusRect().center());
    EXPECT_EQ(clicked.count(), 1);
}

TEST(ZorvanLineEdit, HintShowsWhileEmptyAndFocusedUnlessTurnedOff)
{
    QWidget window;
    auto *edit = new ZorvanLineEdit(&window);
    // Needed just to take the focus away from the first field. The window owns both.
    auto *other = new ZorvanLineEdit(&window);
    edit->setGeometry(0, 0, 200, 24);
    other->setGeometry(0, 30, 200, 24);
    edit->setHintText("Search");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Counts the pixels in the left part of the field that differ from the background, which is
    // sampled near the right edge, away from the short hint. A count with a threshold avoids
    // depending on the exact glyphs.
    const auto hintPixels = [&] {
        const QImage image = edit->grab().toImage();
        const QColor base = image.pixelColor(image.width() - 3, image.height() / 2);
        int differing = 0;
        for (int x = 4; x < 60; ++x)
            for (int y = 4; y < image.height() - 4; ++y)
                differing += image.pixelColor(x, y) != base;
        return differing;
    };
    EXPECT_GT(hintPixels(), 10);
    edit->setFocus(Qt::OtherFocusReason);
    EXPECT_GT(hintPixels(), 10);
    // Hides the hint for as long as the field has the focus; it returns once the other field takes
    // over.
    edit->setHintWhileFocused(false);
    EXPECT_LT(hintPixels(), 10);
    other->setFocus(Qt::OtherFocusReason);
    EXPECT_GT(hintPixels(), 10);
    edit->setText("x");
    edit->setHintWhileFocused(true);
    // The letter itself may fall into the counted area, so this count is a baseline. The hint must
    // beat it after the text is cleared.
    const int withText = hintPixels();
    edit->setText(QString());
    EXPECT_GT(hintPixels(), withText);
}

TEST(ZorvanLineEdit, AClickThatGivesTheFocusSelectsAllAndMovesNoCursor)
{
    QWidget window;
    auto *edit = new ZorvanLineEdit(&window);
    auto *other = new ZorvanLineEdit(&window);
    edit->setGeometry(0, 0, 200, 24);
    other->setGeometry(0, 30, 200, 24);
    edit->setText("hello world");
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus needs an active window, so going on without one would make the checks below
    // meaningless.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "hello world");
    // The field already has the focus, so this click acts normally: it places the cursor and drops
    // the selection.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST(ZorvanLineEdit, AFieldReachedByTabTakesTheNextClick)
{
    QWidget window;
    // Made first because the default tab order follows creation order, and Tab must lead from here
    // to edit.
    auto *other = new ZorvanLineEdit(&window);
    auto *edit = new ZorvanLineEdit(&window);
    other->setGeometry(0, 0, 200, 24);
    edit->setGeometry(0, 30, 200, 24);
    edit->setText("hello world");
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Tab);
    ASSERT_TRUE(edit->hasFocus());
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
    // The click placed the cursor: nothing stays selected.
    EXPECT_FALSE(edit->hasSelectedText());
    // Entering by Tab selects the text and leaves the cursor at the end, 11. A smaller position
    // proves that the click near the start moved it.
    EXPECT_LT(edit->cursorPosition(), int(edit->text().size()));
}

TEST(ZorvanComboBox, EditableNamedBoxTakesItsHintFromTheTextTable)
{
    GuiTextTable table;
    table.install();
    table.setEntries({ { "address.description", "Address or symbol" } });
    // The part after the colon plays no role in the lookup: "address:flat" finds the entry
    // "address.description".
    ZorvanComboBox named(true, nullptr, "address:flat");
    ASSERT_NE(named.zorvanLineEdit(), nullptr);
    EXPECT_EQ(named.lineEdit(), named.zorvanLineEdit());
    EXPECT_EQ(named.zorvanLineEdit()->hintText(), "Address or symbol");
    EXPECT_TRUE(named.hasMouseTracking());
    ZorvanComboBox plain(nullptr, "address");
    EXPECT_EQ(plain.zorvanLineEdit(), nullptr);
    EXPECT_FALSE(plain.isEditable());
}

TEST(ZorvanComboBox, MeasuresItsPopupOnceUntilCleared)
{
    ZorvanComboBox box;
    box.addItem("short");
    box.addItem(QString(60, u'w'));
    // Narrower than sixty wide letters, so the popup has to grow beyond the box.
    box.resize(80, 24);
    box.show();
    box.showPopup();
    EXPECT_TRUE(box.popupWidthFixed());
    EXPECT_GE(box.view()->minimumWidth(), box.fontMetrics().horizontalAdvance(QString(60, u'w')));
    box.hidePopup();
    // Removing the items also drops the measured mark, so the next popup can be measured for new
    // contents.
    box.clear();
    EXPECT_FALSE(box.popupWidthFixed());
}

TEST(ZorvanComboBox, ElidedTipShowsTheCurrentTextOnlyWhileItIsCutOff)
{
    ZorvanComboBox box;
    box.setToolTipText("Recent folders");
    box.setElideTip(true);
    box.addItem("/home/user/projects/a/very/long/path/that/cannot/fit/in/the/box");
    // With this policy the size hint does not follow the item texts, so the long path does not ask
    // for a wider box.
    box.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box.resize(120, 24);
    EXPECT_EQ(box.currentToolTip(), box.currentText());
    box.resize(2000, 24);
    EXPECT_EQ(box.currentToolTip(), "Recent folders");
    box.setElideTip(false);
    box.resize(120, 24);
    EXPECT_EQ(box.currentToolTip(), "Recent folders");
}

TEST(ZorvanComboBox, AnEmptyBoxShowsItsText)
{
    ZorvanComboBox box;
    box.resize(200, 28);
    box.show();
    const QImage before = box.grab().toImage();
    box.setEmptyText("No targets");
    const QImage after = box.grab().toImage();
    EXPECT_NE(before, after);
    box.addItem("one");
    // The box now has an item but no current one. The picture must differ from the empty one, so
    // the text depends on the number of items, not on a missing selection.
    box.setCurrentIndex(-1);
    EXPECT_NE(box.grab().toImage(), after);
}
