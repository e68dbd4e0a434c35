/*
 * Drives the find and replace dialog and its combo boxes with synthetic typing and clicks, then
 * compares widget states, stored histories and the commands an editor received. A click stores the
 * texts in the shared find options and emits a signal; the editor's slot reads those options back
 * and keeps what it saw, so a test can tell whether storing came before signalling. What the
 * dialog should start from, such as caret, selection and history, is set before it is built,
 * because the starting text, title and buttons depend on it.
 */
#include "common/findoptions.h"
#include "editor/codeedit.h"
#include "editortools/codeeditfinddialog.h"
#include "editortools/findcombobox.h"
#include "editortools/findcombobox_p.h"
#include "editortools/searchregexp.h"
#include "gui/disclosurepanel.h"
#include "gui/disclosurewidget.h"
#include "gui/popupmenuchooser.h"
#include "gui/titlelabel.h"
#include "gui/qt3/q3popupmenu.h"
#include "projectwindow/propertycheckbox.h"
#include "projectwindow/propertyhistorycombobox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// An editor over a list of lines that answers the dialog's commands with the
// find rules and records what it was asked.
class LineListEdit : public CodeEdit
{
    Q_OBJECT
public:
    explicit LineListEdit(QStringList lines) : m_lines(std::move(lines))
    {
        // Joined from m_lines because the parameter has already been moved from. The lines are
        // kept as well, so that markAll() can search them one by one.
        setText(m_lines.join(QLatin1Char('\n')));
    }

    // Sets the anchors only: the caret stays where the test put it.
    void select(CodeEditBufferPosition start, CodeEditBufferPosition end, bool block = false)
    {
        core().setAnchors(start, end);
        core().setSelectionMode(block ? CodeEditCore::BlockSelection : CodeEditCore::StreamSelection);
    }
    void setEditable(bool editable) { setReadOnlyMode(editable ? 0 : 2, true); }

    // Every command records the texts and options it read back.
    QStringList commands;
    // These lists grow together with commands, so entry i of each belongs to the same command.
    QStringList findTexts;
    QStringList replaceTexts;
    // Lines with at least one match in the latest markAll(), not the number of matches.
    int marked = 0;

public slots:
    // These overrides do not call the base class, so a command leaves text and caret alone and a
    // test can press several buttons against the same state.
    void findNext() override { record(QStringLiteral("findNext")); }
    void findPrev() override { record(QStringLiteral("findPrev")); }
    void replaceNext() override { record(QStringLiteral("replaceNext")); }
    void replaceAll() override { record(QStringLiteral("replaceAll")); }
    void markAll() override
    {
        const FindParameters options = record(QStringLiteral("markAll"));
        const QRegularExpression pattern = regExpFromFindParameters(options);
        marked = 0;
        for (const QString &line : m_lines)
            marked += searchWithFindFlags(pattern, line, 0, options) >= 0;
    }

private:
    // Reads the shared options at the moment the command arrives. The slots get no text from the
    // signal, so if the dialog emitted before storing, the old texts would end up in the lists.
    FindParameters record(const QString &command)
    {
        FindParameters options;
        environmentSettings->findOptions(options);
        commands << command;
        findTexts << options.findText;
        replaceTexts << options.replaceText;
        return options;
    }

    QStringList m_lines;
};

QStringList sampleLines()
{
    return {QStringLiteral("int alpha = 1;"), QStringLiteral("int beta = alpha;"),
            QStringLiteral("int gamma;"),     QStringLiteral("alpha += beta;"),
            QStringLiteral("beta = gamma;"),  QStringLiteral("return alpha;"),
            QStringLiteral("// beta"),        QStringLiteral("}")};
}

// Connecting to the CodeEdit slots is enough, since they are virtual and reach the overrides in
// LineListEdit. qOverload<>() picks the forms of replaceAll and markAll that take no arguments.
void connectEditor(CodeEditFindDialog &dialog, LineListEdit &editor)
{
    QObject::connect(&dialog, &CodeEditFindDialog::findNext, &editor, &CodeEdit::findNext);
    QObject::connect(&dialog, &CodeEditFindDialog::findPrev, &editor, &CodeEdit::findPrev);
    QObject::connect(&dialog, &CodeEditFindDialog::replace, &editor, &CodeEdit::replaceNext);
    QObject::connect(&dialog, &CodeEditFindDialog::replaceAll, &editor, qOverload<>(&CodeEdit::replaceAll));
    QObject::connect(&dialog, &CodeEditFindDialog::markAll, &editor, qOverload<>(&CodeEdit::markAll));
}

void typeFindText(CodeEditFindDialog &dialog, const QString &text)
{
    QLineEdit *edit = dialog.findCombo()->comboBox()->lineEdit();
    edit->selectAll();
    edit->del();
    QTest::keyClicks(edit, text);
}

// Picks a menu entry by its id instead of running the menu.
class ChooseId : public PopupMenuChooser
{
public:
    explicit ChooseId(int id) : m_id(id) { }
    // Returns the id without checking it against the menu, so a case can pass -1 to act as a menu
    // closed without a choice. The position is ignored because nothing is shown.
    int choose(Q3PopupMenu *menu, const QPoint &) override
    {
        labels.clear();
        for (int i = 0; i < menu->count(); ++i)
            labels << menu->text(menu->idAt(i));
        return m_id;
    }
    QStringList labels;

private:
    int m_id;
};

// env is declared before editor, so the options exist before the editor is built and until after
// it is destroyed.
class FindDialogTest : public ::testing::Test
{
protected:
    // Choosers are locals of the test bodies, so the installed pointer is cleared before a later
    // test could reach one that is gone.
    void TearDown() override { setFindComboMenuChooser(nullptr); }

    testsupport::FindOptions env;
    LineListEdit editor {sampleLines()};
};

// ---- the combo boxes ----------------------------------------------------------

struct MenuCase
{
    // Becomes part of the test's name, so it must be unique in the list and made of letters and
    // digits.
    const char *name;
    const char *typed;
    int id;
    bool replaceField;
    const char *text;
    int cursor;
};

class FindComboMenu : public FindDialogTest, public ::testing::WithParamInterface<MenuCase>
{
};

TEST_P(FindComboMenu, InsertsThePieceAndPlacesTheCursor)
{
    const MenuCase &c = GetParam();
    // The arrow button is hidden while this option is off, so it has to be on before the click
    // below.
    env.regularExpression.value.setValue(true);
    std::unique_ptr<FindComboBox> combo;
    if (c.replaceField)
        combo = std::make_unique<ReplaceStringComboBox>(nullptr, "combo:flat");
    else
        combo = std::make_unique<FindStringComboBox>(nullptr, "combo:flat");
    combo->show();
    QLineEdit *edit = combo->comboBox()->lineEdit();
    QTest::keyClicks(edit, QString::fromUtf8(c.typed));
    ChooseId chooser(c.id);
    setFindComboMenuChooser(&chooser);
    QTest::mouseClick(combo->arrowButton(), Qt::LeftButton);
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(edit->cursorPosition(), c.cursor);
    // Proves that the menu was offered, which the text alone cannot show in the cases that insert
    // nothing.
    EXPECT_EQ(chooser.labels.size(), combo->menuEntries().size());
}

// The cursor lands where typing goes on. "abc" plus "[]" is "abc[]" with the cursor at 4, between
// the brackets. The two "{,}" entries differ only in the cursor: 1, before the comma, for the
// lower bound and 2, after it, for the upper one. Ids belong to one field: 0 inserts "." in the
// find box but \0 in the replace box.
INSTANTIATE_TEST_SUITE_P(
    Find, FindComboMenu,
    ::testing::Values(MenuCase{"CharacterInRange", "abc", 8, false, "abc[]", 4},
                      MenuCase{"AtLeastN", "", 21, false, "{,}", 1},
                      MenuCase{"AtMostN", "", 22, false, "{,}", 2},
                      MenuCase{"AnyCharacter", "a", 0, false, "a.", 2},
                      MenuCase{"CaptureText", "x", 24, false, "x()", 2},
                      MenuCase{"SeparatorInsertsNothing", "x", 7, false, "x", 1},
                      MenuCase{"Cancelled", "x", -1, false, "x", 1},
                      MenuCase{"EntireMatch", "<", 0, true, "<\\0", 3},
                      MenuCase{"CapturedText9", "", 9, true, "\\9", 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FindDialogTest, MenuChoiceReplacesTheSelection)
{
    env.regularExpression.value.setValue(true);
    FindStringComboBox combo(nullptr, "combo:flat");
    QLineEdit *edit = combo.comboBox()->lineEdit();
    QTest::keyClicks(edit, QStringLiteral("abcd"));
    // Selects "bc", two characters from position 1. They give way to \w, with "a" and "d" left
    // around it.
    edit->setSelection(1, 2);
    ChooseId chooser(3); // "Word Character"
    setFindComboMenuChooser(&chooser);
    combo.buttonClicked();
    EXPECT_EQ(edit->text(), QStringLiteral("a\\wd"));
    // Ids match positions here, separators counted, so labels can be indexed by id. value() gives
    // an empty string past the end, so a shorter menu fails the check instead of crashing.
    EXPECT_EQ(chooser.labels.value(3), QStringLiteral("Word Character"));
    EXPECT_EQ(chooser.labels.value(21), QStringLiteral("At Least n Matches"));
}

TEST_F(FindDialogTest, RegularExpressionOptionShowsEveryArrowButton)
{
    FindStringComboBox find(nullptr, "find:flat");
    ReplaceStringComboBox replace(nullptr, "replace");
    // isHidden() looks at the button's own state. isVisible() would be false throughout, because
    // the combo boxes themselves are never shown.
    EXPECT_TRUE(find.arrowButton()->isHidden());
    env.regularExpression.value.setValue(true);
    EXPECT_FALSE(find.arrowButton()->isHidden());
    EXPECT_FALSE(replace.arrowButton()->isHidden());
    EXPECT_TRUE(find.arrowButton()->autoRaise());
    EXPECT_FALSE(replace.arrowButton()->autoRaise());
    env.regularExpression.value.setValue(false);
    EXPECT_TRUE(find.arrowButton()->isHidden());
    EXPECT_TRUE(replace.arrowButton()->isHidden());
}

TEST_F(FindDialogTest, CombosFollowTheirHistory)
{
    env.findHistory.value.addToHistory(QStringLiteral("older"));
    FindStringComboBox first(nullptr);
    FindStringComboBox second(nullptr);
    // One entry goes in before the boxes exist and one after, which covers both the first fill and
    // the update of existing boxes.
    env.findHistory.value.addToHistory(QStringLiteral("newest"));
    for (FindStringComboBox *combo : {&first, &second}) {
        ASSERT_EQ(combo->comboBox()->count(), 2);
        EXPECT_EQ(combo->currentText(), QStringLiteral("newest"));
        EXPECT_EQ(combo->comboBox()->itemText(1), QStringLiteral("older"));
    }
}

// ---- the dialog ---------------------------------------------------------------

TEST_F(FindDialogTest, NoSelectionStartsWithTheCaretWord)
{
    editor.setCaret({1, 12});
    CodeEditFindDialog dialog(&editor, true, &editor);
    EXPECT_TRUE(dialog.windowTitle().endsWith(QStringLiteral(" - Replace")));
    EXPECT_EQ(dialog.inSelectionBox(), nullptr);
    EXPECT_EQ(dialog.findCombo()->currentText(), QStringLiteral("alpha"));
    EXPECT_EQ(dialog.findCombo()->comboBox()->lineEdit()->selectedText(), QStringLiteral("alpha"));
    EXPECT_TRUE(dialog.nextButton()->isEnabled());
    EXPECT_TRUE(dialog.replaceButton()->isEnabled());
    EXPECT_EQ(dialog.markAllButton(), nullptr);
}

TEST_F(FindDialogTest, SelectionOverLinesReplacesInSelection)
{
    env.findHistory.value.addToHistory(QStringLiteral("previous"));
    editor.select({2, 0}, {6, 3});
    CodeEditFindDialog dialog(&editor, true, &editor);
    dialog.show();
    EXPECT_TRUE(dialog.windowTitle().endsWith(QStringLiteral(" - Replace in Selection")));
    ASSERT_NE(dialog.inSelectionBox(), nullptr);
    EXPECT_TRUE(dialog.inSelectionBox()->isChecked());
    // A selection over several lines is not used as the find text, and neither is the caret word;
    // the last history entry appears instead.
    EXPECT_EQ(dialog.findCombo()->currentText(), QStringLiteral("previous"));
    typeFindText(dialog, QStringLiteral("beta"));
    // While the box is checked only Replace All is available, and it takes over as the default
    // button. Unchecking the box brings the others back at once.
    EXPECT_FALSE(dialog.nextButton()->isEnabled());
    EXPECT_FALSE(dialog.previousButton()->isEnabled());
    EXPECT_FALSE(dialog.replaceButton()->isEnabled());
    EXPECT_TRUE(dialog.replaceAllButton()->isEnabled());
    EXPECT_TRUE(dialog.replaceAllButton()->isDefault());
    EXPECT_FALSE(dialog.nextButton()->isDefault());

    dialog.inSelectionBox()->setChecked(false);
    EXPECT_TRUE(dialog.nextButton()->isEnabled());
    EXPECT_TRUE(dialog.replaceButton()->isEnabled());
}

struct SelectionCase
{
    const char *name;
    CodeEditBufferPosition start, end;
    bool block;
    bool hasBox;
    // Compared with replaceInSelection(), which is expected to be false without a box too.
    bool boxChecked;
    const char *findText; // after construction
};

class FindDialogSelection : public FindDialogTest,
                            public ::testing::WithParamInterface<SelectionCase>
{
};

TEST_P(FindDialogSelection, DecidesTheInSelectionBox)
{
    const SelectionCase &c = GetParam();
    editor.setCaret({3, 0});
    editor.select(c.start, c.end, c.block);
    CodeEditFindDialog dialog(&editor, true, &editor);
    EXPECT_EQ(dialog.inSelectionBox() != nullptr, c.hasBox);
    EXPECT_EQ(dialog.replaceInSelection(), c.boxChecked);
    EXPECT_EQ(dialog.findCombo()->currentText(), QString::fromUtf8(c.findText));
}

// {1, 4} to {1, 8} is "beta": it becomes the find text and the box starts unchecked. A selection
// over lines checks the box and leaves the text empty, as the history is empty here. The block
// from column 4 to column 4 has width 0, so it counts as no selection even though it spans three
// lines.
INSTANTIATE_TEST_SUITE_P(
    Find, FindDialogSelection,
    ::testing::Values(
        SelectionCase{"WithinOneLine", {1, 4}, {1, 8}, false, true, false, "beta"},
        SelectionCase{"OverLines", {1, 4}, {3, 2}, false, true, true, ""},
        SelectionCase{"BlockOverLines", {1, 4}, {3, 6}, true, true, true, ""},
        SelectionCase{"ZeroWidthBlock", {1, 4}, {3, 4}, true, false, false, "alpha"},
        SelectionCase{"NoSelection", CodeEditBufferPosition::none(),
                      CodeEditBufferPosition::none(), false, false, false, "alpha"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FindDialogTest, FindModeMarksTheNewText)
{
    env.findHistory.value.addToHistory(QStringLiteral("gamma"));
    editor.setCaret({7, 5}); // no word at the caret
    CodeEditFindDialog dialog(&editor, false, &editor);
    connectEditor(dialog, editor);
    EXPECT_TRUE(dialog.windowTitle().endsWith(QStringLiteral(" - Find")));
    EXPECT_EQ(dialog.replaceCombo(), nullptr);
    EXPECT_EQ(dialog.findCombo()->currentText(), QStringLiteral("gamma"));
    typeFindText(dialog, QStringLiteral("beta"));
    QTest::mouseClick(dialog.markAllButton(), Qt::LeftButton);
    EXPECT_EQ(editor.commands, QStringList{QStringLiteral("markAll")});
    EXPECT_EQ(editor.findTexts, QStringList{QStringLiteral("beta")});
    EXPECT_EQ(editor.marked, 4);
    EXPECT_EQ(env.findHistory.value.toStringList(),
              (QStringList{QStringLiteral("beta"), QStringLiteral("gamma")}));
    EXPECT_EQ(dialog.findCombo()->currentText(), QStringLiteral("beta"));
}

TEST_F(FindDialogTest, EmptyReplacementIsRecordedEmptyFindTextIsNot)
{
    env.findHistory.value.addToHistory(QStringLiteral("alpha"));
    env.replaceHistory.value.addToHistory(QStringLiteral("omega"));
    // With no word at the caret the find text comes from the history, which gives "alpha".
    editor.setCaret({7, 5});
    CodeEditFindDialog dialog(&editor, true, &editor);
    connectEditor(dialog, editor);
    dialog.replaceCombo()->comboBox()->lineEdit()->clear();
    QTest::mouseClick(dialog.replaceAllButton(), Qt::LeftButton);
    // One empty string, not an empty list: the command ran and read back an empty replacement.
    EXPECT_EQ(editor.replaceTexts, QStringList{QString()});
    EXPECT_EQ(env.replaceHistory.value.toStringList(true),
              (QStringList{QString(), QStringLiteral("omega")}));

    typeFindText(dialog, QString());
    for (QPushButton *button : {dialog.nextButton(), dialog.previousButton(),
                                dialog.replaceButton(), dialog.replaceAllButton()})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    // Called directly, because no enabled button is left to trigger it.
    dialog.appendHistory();
    // "alpha" is listed once, although Replace All searched for it again above.
    EXPECT_EQ(env.findHistory.value.toStringList(true), QStringList{QStringLiteral("alpha")});
}

TEST_F(FindDialogTest, EveryButtonRecordsBeforeItsSignal)
{
    editor.setCaret({0, 5});
    CodeEditFindDialog dialog(&editor, true, &editor);
    connectEditor(dialog, editor);
    QTest::keyClicks(dialog.replaceCombo()->comboBox()->lineEdit(), QStringLiteral("ALPHA"));
    QTest::mouseClick(dialog.nextButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.previousButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.replaceButton(), Qt::LeftButton);
    EXPECT_EQ(editor.commands, (QStringList{QStringLiteral("findNext"), QStringLiteral("findPrev"),
                                            QStringLiteral("replaceNext")}));
    // Three copies, one per click: the texts were already stored when the first signal arrived and
    // stayed the same for the others.
    EXPECT_EQ(editor.findTexts, QStringList(3, QStringLiteral("alpha")));
    EXPECT_EQ(editor.replaceTexts, QStringList(3, QStringLiteral("ALPHA")));
}

TEST_F(FindDialogTest, ReadOnlyDocumentOnlyFinds)
{
    editor.setEditable(false);
    // The caret is on "alpha" so that there is a find text. An empty one would disable the find
    // buttons as well and hide the difference.
    editor.setCaret({0, 5});
    CodeEditFindDialog dialog(&editor, true, &editor);
    EXPECT_TRUE(dialog.nextButton()->isEnabled());
    EXPECT_TRUE(dialog.previousButton()->isEnabled());
    EXPECT_FALSE(dialog.replaceButton()->isEnabled());
    EXPECT_FALSE(dialog.replaceAllButton()->isEnabled());
}

TEST_F(FindDialogTest, ConcealedOptionsSummariseInTheTitle)
{
    env.revealed.value.setValue(false);
    env.matchCase.value.setValue(true);
    CodeEditFindDialog dialog(&editor, false, &editor);
    DisclosureWidget *header = dialog.extension()->header();
    EXPECT_TRUE(header->isConcealed());
    // The ampersand marks the mnemonic and is part of the stored title. Options that are on are
    // appended only while the header is concealed, when their boxes cannot be seen.
    EXPECT_EQ(header->titleLabel()->m_title, QStringLiteral("Fin&d options: match case"));

    header->reveal();
    EXPECT_EQ(header->titleLabel()->m_title, QStringLiteral("Fin&d options:"));
    // Revealing and concealing write the setting back, so it follows the header and not just the
    // other way round.
    EXPECT_TRUE(env.revealed.value.toBool());
    header->conceal();
    EXPECT_FALSE(env.revealed.value.toBool());
    EXPECT_EQ(header->titleLabel()->m_title, QStringLiteral("Fin&d options: match case"));
}

TEST_F(FindDialogTest, ConcealedInSelectionIsSummarised)
{
    env.revealed.value.setValue(false);
    // Covers several lines, so the box starts checked without a click.
    editor.select({1, 0}, {4, 0});
    CodeEditFindDialog dialog(&editor, true, &editor);
    EXPECT_EQ(dialog.extension()->header()->titleLabel()->m_title,
              QStringLiteral("Fin&d options: in selection"));
}

TEST_F(FindDialogTest, OptionBoxesWriteTheirOptions)
{
    CodeEditFindDialog dialog(&editor, false, &editor);
    dialog.show();
    // The checks below rely on the order of the children. The size is asserted first so that at(2)
    // cannot run past the end.
    const QList<PropertyCheckBox *> boxes = dialog.findChildren<PropertyCheckBox *>();
    ASSERT_EQ(boxes.size(), 3);
    ASSERT_TRUE(boxes.at(2)->isVisible());
    // Compares addresses: the box must be bound to the option object itself, not to a copy of its
    // value.
    EXPECT_EQ(boxes.at(0)->propertyValue(), &env.wholeWord.value);
    EXPECT_EQ(boxes.at(1)->propertyValue(), &env.matchCase.value);
    EXPECT_EQ(boxes.at(2)->propertyValue(), &env.regularExpression.value);
    // On the indicator: a wide box takes clicks on its indicator and text only.
    QTest::mouseClick(boxes.at(2), Qt::LeftButton, {}, QPoint(6, boxes.at(2)->height() / 2));
    EXPECT_TRUE(env.regularExpression.value.toBool());
    EXPECT_FALSE(dialog.findCombo()->arrowButton()->isHidden());
}

} // namespace

#include "tst_codeeditfinddialog.moc"
