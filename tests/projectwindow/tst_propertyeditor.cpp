/*
 * Tests what happens when a property value is edited in a dialog: which editor is chosen, what it
 * shows, and how its widgets are turned back into text. PropertyValue::edit runs the dialog and
 * hands back a text and an accepted flag but stores nothing; PropertyEditorDelegate adds the
 * storing. Since edit blocks while a dialog is open, WhenModal or a dialog runner has to be in
 * place first to act from inside it. The tests of single editors skip edit, build the editor
 * directly and read editedValue. Those that replace global state, such as mainWindow, the macro
 * tables or the registered creators, put it back themselves.
 */
#include "common/whenmodal.h"
#include "gui/colordialog.h"
#include "gui/disclosurewidget.h"
#include "gui/fontdialog.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvancombobox.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/simplepropertyvalue.h"
#include "projectfixture.h"
#include "projectwindow/enumerationeditor.h"
#include "projectwindow/extendedenumerationeditor.h"
#include "projectwindow/filesystemlocationeditor.h"
#include "projectwindow/filesystemlocationselectorcombobox.h"
#include "projectwindow/integereditor.h"
#include "projectwindow/javascriptpropertyeditor.h"
#include "projectwindow/propertyeditordelegate.h"
#include "projectwindow/qpathlistedit.h"
#include "projectwindow/stringeditor.h"
#include "projectwindow/stringlistpropertyeditor.h"
#include "projectwindow/targetselectionwidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <limits>

namespace {

using testsupport::ProjectFixture;

// Finds the button by its code, since its slot depends on how the dialog was laid out. Returns
// null if the dialog has no Ok button, so callers here use it on editors that have one.
QPushButton *okButton(ZorvanDialog *dialog)
{
    for (int slot = 0; slot < dialog->buttonCount(); ++slot)
        if (dialog->buttonCode(slot) == ZorvanDialog::Ok)
            return dialog->button(slot);
    return nullptr;
}

QString gridText(const QGridLayout *grid, int row, int column)
{
    QLayoutItem *item = grid->itemAtPosition(row, column);
    auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
}

// ---- the factory, by type ------------------------------------------------------

struct FactoryCase
{
    const char *name;
    int type;
    // When set, the test gives the class choices of the form "one~~First", with a second part
    // after the two tildes; an enumeration then gets the extended editor.
    bool notes;
    const char *editor; // empty: no dialog runs
    int mode;           // the location chooser's mode; -1 for other editors
    // Whether the editor is expected to have a section listing the macros.
    bool macros;
};

class EditorFactory : public ::testing::TestWithParam<FactoryCase>
{
protected:
    ProjectFixture project;
};

TEST_P(EditorFactory, ChoosesTheEditorOfTheType)
{
    const FactoryCase &c = GetParam();
    auto value = project.folderValue(QStringLiteral("setting"), c.type, QStringLiteral("1"));
    if (c.notes)
        value->propertyClass()->setEnumerates({ "one~~First", "two~~Second" });
    QString shown;
    int mode = -1;
    bool macros = false;
    // Listens for the base class, so whichever editor the factory picks is caught and identified
    // by its class name. It rejects the dialog, because edit would otherwise not return.
    WhenModal<PropertyEditor> answer([&](PropertyEditor *editor) {
        shown = QString::fromLatin1(editor->metaObject()->className());
        if (auto *location = qobject_cast<FileSystemLocationEditor *>(editor))
            mode = location->selector()->mode();
        macros = editor->macroDisclosure() != nullptr;
        editor->reject();
    });
    QString text = QStringLiteral("untouched");
    // Preset to the opposite of the expected result, so the check fails if edit leaves the flag
    // alone.
    bool accepted = true;
    value->edit(text, accepted);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(shown, QString::fromLatin1(c.editor));
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(macros, c.macros);
    // With no editor to run, edit clears the text to a null string; it does not leave the caller's
    // "untouched" in place.
    if (shown.isEmpty())
        EXPECT_TRUE(text.isNull());
}

// Hexadecimal numbers are edited as text, not with the integer editor. File types differ in the
// chooser's mode: 0 for an existing file, 1 for a folder, 2 for a new file name. Type 17 gets no
// dialog here because no creator is registered for it; a test below registers one. Colours and
// fonts are not in the table since they run dialogs that are not PropertyEditors.
INSTANTIATE_TEST_SUITE_P(
    Types, EditorFactory,
    ::testing::Values(
        FactoryCase{"Boolean", 0, false, "EnumerationEditor", -1, false},
        FactoryCase{"Enumeration", 10, false, "EnumerationEditor", -1, false},
        FactoryCase{"EnumerationWithDescriptions", 10, true, "ExtendedEnumerationEditor", -1,
                    false},
        FactoryCase{"Integer", 1, false, "IntegerEditor", -1, false},
        FactoryCase{"BoundedInteger", 3, false, "IntegerEditor", -1, false},
        FactoryCase{"HexInteger", 2, false, "StringEditor", -1, true},
        FactoryCase{"Text", 4, false, "StringEditor", -1, true},
        FactoryCase{"LongText", 16, false, "StringEditor", -1, true},
        FactoryCase{"ExistingFile", 5, false, "FileSystemLocationEditor", 0, true},
        FactoryCase{"ExistingFileAlternative", 6, false, "FileSystemLocationEditor", 0, true},
        FactoryCase{"Directory", 8, false, "FileSystemLocationEditor", 1, true},
        FactoryCase{"NewFileName", 18, false, "FileSystemLocationEditor", 2, true},
        FactoryCase{"StringList", 7, false, "StringListPropertyEditor", -1, true},
        FactoryCase{"Script", 15, false, "JavaScriptPropertyEditor", -1, false},
        FactoryCase{"PlainText", 9, false, "", -1, false},
        FactoryCase{"NoEditor", 14, false, "", -1, false},
        FactoryCase{"SerialPortWithoutCreator", 17, false, "", -1, false}),
    [](const auto &info) { return std::string(info.param.name); });

class HostEditor : public PropertyEditor
{
public:
    using PropertyEditor::PropertyEditor;
    // A fixed text that no other editor would give, so finding it in the result proves that this
    // editor ran.
    QString editedValue() override { return QStringLiteral("from the host"); }
};

class EditorHost : public ZorvanWindow
{
public:
    PropertyEditor *propertyEditor(PropertyClass *propertyClass) override
    {
        if (propertyClass->name() != QLatin1String("hosted"))
            return nullptr;
        // Made without a value on purpose: the test checks that edit binds the edited value to it
        // before the dialog runs.
        return new HostEditor(nullptr, this);
    }
};

TEST(PropertyEditorFactory, TheHostsEditorWinsOverTheType)
{
    ProjectFixture project;
    EditorHost window;
    ZorvanWindow *saved = mainWindow;
    // The window is reached through the global pointer, so it is swapped in for the edit and put
    // back before the window is destroyed.
    mainWindow = &window;
    auto hosted = project.folderValue(QStringLiteral("hosted"), PropertyClass::Text);
    PropertyValue *bound = nullptr;
    WhenModal<PropertyEditor> answer([&](PropertyEditor *editor) {
        bound = editor->propertyValue();
        editor->accept();
    });
    QString text;
    bool accepted = false;
    hosted->edit(text, accepted);
    mainWindow = saved;
    EXPECT_TRUE(accepted);
    EXPECT_EQ(text, QStringLiteral("from the host"));
    EXPECT_EQ(bound, hosted.get());
}

PropertyEditor *makeSerialPortEditor(PropertyValue *value, QWidget *parent)
{
    return new HostEditor(value, parent);
}

TEST(PropertyEditorFactory, TheSerialPortTypeUsesTheRegisteredCreator)
{
    ProjectFixture project;
    auto port = project.folderValue(QStringLiteral("port"), PropertyClass::SerialPort);
    // The creator table outlives the test. Unless the entry is taken out again below, the factory
    // case that expects no dialog for a serial port would find this editor.
    registerPropertyEditorCreator(PropertyClass::SerialPort, &makeSerialPortEditor);
    bool macros = true;
    WhenModal<PropertyEditor> answer([&](PropertyEditor *editor) {
        macros = editor->macroDisclosure() != nullptr;
        editor->accept();
    });
    QString text;
    bool accepted = false;
    port->edit(text, accepted);
    registerPropertyEditorCreator(PropertyClass::SerialPort, nullptr);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(text, QStringLiteral("from the host"));
    EXPECT_FALSE(macros);
}

TEST(PropertyEditorFactory, AConfirmedEditorGivesItsTextAndWritesNothing)
{
    ProjectFixture project;
    auto name = project.folderValue(QStringLiteral("name"), PropertyClass::Text,
                                    QStringLiteral("old"));
    WhenModal<StringEditor> answer([](StringEditor *editor) {
        editor->lineEdit()->setText(QStringLiteral("new"));
        okButton(editor)->click();
    });
    QString text;
    bool accepted = false;
    name->edit(text, accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(text, QStringLiteral("new"));
    // edit only reports the confirmed text; storing it is left to the caller, so the value still
    // reads "old".
    EXPECT_EQ(name->value(), QStringLiteral("old"));
}

TEST(PropertyEditorFactory, TheDelegateStoresOnlyAConfirmedText)
{
    ProjectFixture project;
    auto name = project.folderValue(QStringLiteral("name"), PropertyClass::Text,
                                    QStringLiteral("old"));
    PropertyEditorDelegate delegate(name.get());
    bool confirm = false;
    // One handler serves both runs: it reads confirm by reference, so changing that variable turns
    // the second dialog from rejected to accepted.
    WhenModal<StringEditor> answer([&](StringEditor *editor) {
        editor->lineEdit()->setText(QStringLiteral("new"));
        confirm ? editor->accept() : editor->reject();
    });
    delegate.editProperty();
    EXPECT_EQ(name->value(), QStringLiteral("old"));
    confirm = true;
    delegate.editProperty();
    EXPECT_EQ(name->value(), QStringLiteral("new"));
    // Two dialogs were seen, so the first run kept "old" because it was rejected and not because
    // no dialog came up.
    EXPECT_EQ(answer.seen, 2);
}

// ---- colours and fonts --------------------------------------------------------

struct ColourCase
{
    const char *name;
    const char *value;
    // The colour the dialog should start with; an invalid QColor means none is preset.
    QColor preset;
    // What the dialog runner returns; an invalid QColor stands for cancelling.
    QColor chosen;
    const char *text;
    bool accepted;
};

class ColourEditing : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P(ColourEditing, RunsTheColourDialog)
{
    const ColourCase &c = GetParam();
    ProjectFixture project;
    auto colour = project.folderValue(QStringLiteral("Colour"), PropertyClass::Colour,
                                      QString::fromLatin1(c.value));
    QList<ColorDialogRequest> asked;
    setColorDialogRunner([&](const ColorDialogRequest &request) {
        asked << request;
        return c.chosen;
    });
    QString text;
    // Starts as the opposite of the expected flag, so edit has to set it in both directions.
    bool accepted = !c.accepted;
    colour->edit(text, accepted);
    // Cleared before the fatal assertion below, which could otherwise leave the test with a runner
    // that refers to dead locals.
    setColorDialogRunner({});
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().initial, c.preset);
    EXPECT_EQ(asked.first().title, QStringLiteral("Colour"));
    EXPECT_EQ(text, QString::fromLatin1(c.text));
    EXPECT_EQ(accepted, c.accepted);
}

// "Automatic" names no colour, so the dialog starts without a preset, and the chosen green comes
// back as "#00ff00". Cancelling returns the text "Automatic" even though the value was "#ff0000",
// so a caller must look at the flag before using the text.
INSTANTIATE_TEST_SUITE_P(
    Colours, ColourEditing,
    ::testing::Values(
        ColourCase{"AutomaticPresetsNothing", "Automatic", QColor(), QColor(0, 255, 0), "#00ff00",
                   true},
        ColourCase{"NamedColourIsPreset", "#ff0000", QColor(255, 0, 0), QColor(0, 0, 255),
                   "#0000ff", true},
        ColourCase{"CancelGivesAutomatic", "#ff0000", QColor(255, 0, 0), QColor(), "Automatic",
                   false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PropertyEditorFactory, AFontComesFromTheFontDialog)
{
    ProjectFixture project;
    QFont initial(FontDialog::lastResortFamily(), 10);
    auto font = project.folderValue(QStringLiteral("Font"), PropertyClass::Font,
                                    initial.toString());
    bool confirm = false;
    QString caption;
    QFont chosen;
    WhenModal<FontDialog> answer([&](FontDialog *dialog) {
        caption = dialog->windowTitle();
        dialog->sizeLineEdit()->setText(QStringLiteral("14"));
        // Called directly, so the new size takes effect without relying on which signal of the
        // line edit the dialog listens to.
        dialog->sizeChanged(QStringLiteral("14"));
        // Read while the dialog is still open, to be compared with the text that edit returns
        // after it has closed.
        chosen = dialog->selectedFont();
        confirm ? dialog->accept() : dialog->reject();
    });
    QString text;
    bool accepted = true;
    font->edit(text, accepted);
    EXPECT_FALSE(accepted);
    // Rejecting gives back the font the value already has, unlike a cancelled colour, which turns
    // into "Automatic".
    EXPECT_EQ(text, font->toFont().toString());
    // Only the end is compared, which leaves room for a prefix in the window title.
    EXPECT_TRUE(caption.endsWith(QStringLiteral("Select Font")));
    confirm = true;
    font->edit(text, accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(text, chosen.toString());
    EXPECT_EQ(answer.seen, 2);
}

// ---- scope lines and macros ---------------------------------------------------

TEST(PropertyEditor, AProjectValueShowsItsScopeAndMacros)
{
    ProjectFixture project;
    MacroExpander *expander = MacroExpander::instance();
    // The expander is shared by the whole process, so its tables are copied here and restored
    // below.
    const MacroMap savedSystem = expander->systemMacros;
    const MacroMap savedGlobal = expander->globalMacros;
    // Each shared name is defined at two levels to show which one wins: ZShared has system and
    // global values and ends up as "global", while ZGlobalOnly has global and host values and ends
    // up as "build". ZSystemOnly has no rival and stays "system".
    expander->systemMacros = { { "ZSystemOnly", "system" }, { "ZShared", "system" } };
    expander->globalMacros = { { "ZShared", "global" }, { "ZGlobalOnly", "global" } };
    project.host.hostMacros = { { "ZGlobalOnly", "build" } };
    auto value = project.folderValue(QStringLiteral("Include"), PropertyClass::Text);
    StringEditor editor(value.get());
    // Restored as soon as the editor exists. The checks below still find the test's macros, so the
    // editor takes its macro text when it is constructed and doesn't look the macros up later.
    expander->systemMacros = savedSystem;
    expander->globalMacros = savedGlobal;

    EXPECT_EQ(gridText(editor.grid(), 0, 0), QStringLiteral("Folder:"));
    EXPECT_EQ(gridText(editor.grid(), 0, 1), QStringLiteral("src"));
    EXPECT_EQ(gridText(editor.grid(), 1, 0), QStringLiteral("Configuration:"));
    EXPECT_EQ(gridText(editor.grid(), 1, 1), QStringLiteral("Debug"));
    // The folder and the configuration take rows 0 and 1, so the editing widgets begin at row 2.
    EXPECT_EQ(editor.firstEditingRow(), 2);
    EXPECT_EQ(gridText(editor.grid(), 2, 0), QStringLiteral("Include:"));
    EXPECT_EQ(editor.headerLabel()->text(), QStringLiteral("Set Include"));
    EXPECT_EQ(editor.descriptionLabel()->text(), QStringLiteral("About Include"));

    ASSERT_NE(editor.macroDisclosure(), nullptr);
    EXPECT_TRUE(editor.macroDisclosure()->isConcealed());
    const QStringList lines = editor.macroText()->toPlainText().split(QLatin1Char('\n'),
                                                                      Qt::SkipEmptyParts);
    // Comparing with a sorted copy checks the order of the whole list without having to know which
    // other macros it holds.
    QStringList sorted = lines;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(lines, sorted);
    EXPECT_TRUE(lines.contains(QStringLiteral("$(ZSystemOnly)=system")));
    EXPECT_TRUE(lines.contains(QStringLiteral("$(ZShared)=global")));
    EXPECT_TRUE(lines.contains(QStringLiteral("$(ZGlobalOnly)=build")));
    EXPECT_TRUE(lines.contains(QStringLiteral("$(ProjectDir)=/p")));
}

TEST(PropertyEditor, RevealingTheMacrosRaisesALowDialog)
{
    ProjectFixture project;
    auto value = project.folderValue(QStringLiteral("Include"), PropertyClass::Text);
    StringEditor editor(value.get());
    editor.show();
    // Squeezes the dialog to a height of 10 so that it is too low for the macro text. After reveal
    // it must be at least as high as its minimum size hint, and the test runs no event loop of its
    // own in between.
    editor.resize(editor.width(), 10);
    editor.macroDisclosure()->reveal();
    EXPECT_FALSE(editor.macroText()->isHidden());
    EXPECT_GE(editor.height(), editor.minimumSizeHint().height());
}

TEST(PropertyEditor, AnEnvironmentValueHasNoScopeAndNoMacros)
{
    testsupport::FindOptions env;
    testsupport::TestOption option(QStringLiteral("Editor/Tab Size"), PropertyClass::Text);
    // The row label comes from this short text and not from the full option name "Editor/Tab
    // Size".
    option.cls.setShortText(QStringLiteral("Tab Size"));
    StringEditor editor(&option.value);
    // An environment option has no folder or configuration to show, so editing starts in the very
    // first row.
    EXPECT_EQ(editor.firstEditingRow(), 0);
    EXPECT_EQ(gridText(editor.grid(), 0, 0), QStringLiteral("Tab Size:"));
    EXPECT_EQ(editor.macroDisclosure(), nullptr);
    EXPECT_EQ(editor.objectName(), QStringLiteral("PropertyEditorDialog"));
}

// ---- lists and integers ---------------------------------------------------------

struct ListCase
{
    const char *name;
    bool script;
    const char *typed;
    // The value text expected back: list items are joined with semicolons, script lines with line
    // breaks.
    const char *edited;
};

class ListEditing : public ::testing::TestWithParam<ListCase>
{
};

TEST_P(ListEditing, GivesTheLinesBack)
{
    const ListCase &c = GetParam();
    ProjectFixture project;
    auto value = project.folderValue(QStringLiteral("List"), c.script ? PropertyClass::Script
                                                                      : PropertyClass::AccumulatingList);
    std::unique_ptr<StringListPropertyEditor> editor;
    if (c.script)
        editor = std::make_unique<JavaScriptPropertyEditor>(value.get());
    else
        editor = std::make_unique<StringListPropertyEditor>(value.get());
    // Called before the widgets are used, as in the other tests that build list, integer and
    // enumeration editors by hand. The flag is true for a list and false for a script, the same as
    // their macros entries in the factory table.
    editor->buildDialog(!c.script);
    editor->listEdit()->textEdit()->setPlainText(QString::fromUtf8(c.typed));
    EXPECT_EQ(editor->editedValue(), QString::fromUtf8(c.edited));
}

// A truly empty line is dropped, but a line of spaces counts as an item: it is trimmed to nothing
// and gives the gap in "a;;b". A semicolon inside an item gets a backslash, so "a;b" and "c"
// become "a\;b;c" and can be told apart again. A script drops empty lines too but keeps the
// spaces, since its lines are not trimmed.
INSTANTIATE_TEST_SUITE_P(
    Lines, ListEditing,
    ::testing::Values(
        ListCase{"TrimmedAndBlankLinesDropped", false, "  a  \n\n  b  ", "a;b"},
        ListCase{"LineOfSpacesIsAnEmptyItem", false, "a\n   \nb", "a;;b"},
        ListCase{"SemicolonsAreEscaped", false, "a;b\nc", "a\\;b;c"},
        ListCase{"ScriptKeepsLinesOfSpaces", true, "x\n   \n\ny", "x\n   \ny"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(StringListPropertyEditor, ShowsEscapedItemsOnePerLine)
{
    ProjectFixture project;
    auto value = project.folderValue(QStringLiteral("List"), PropertyClass::AccumulatingList,
                                     QStringLiteral("a\\;b;;c"));
    StringListPropertyEditor editor(value.get());
    editor.buildDialog(true);
    // The stored text splits into "a;b", an empty item and "c". The escaped semicolon doesn't
    // split, and the empty item isn't shown, so the edited value loses it even when nothing was
    // typed.
    EXPECT_EQ(editor.listEdit()->paths(), QStringList({ "a;b", "c" }));
    EXPECT_EQ(editor.editedValue(), QStringLiteral("a\\;b;c"));
}

struct IntegerCase
{
    const char *name;
    int type;
    int minimum, maximum;
    int typed;
    const char *edited;
};

class IntegerEditing : public ::testing::TestWithParam<IntegerCase>
{
};

TEST_P(IntegerEditing, KeepsTheRange)
{
    const IntegerCase &c = GetParam();
    ProjectFixture project;
    auto value = project.folderValue(QStringLiteral("Number"), c.type, QStringLiteral("5"));
    // The limits are set before the editor is built, so that it can take them up when it sets up
    // its spin box.
    value->propertyClass()->setMinimum(c.minimum);
    value->propertyClass()->setMaximum(c.maximum);
    IntegerEditor editor(value.get());
    editor.buildDialog(false);
    // 5 lies inside both ranges used below, so loading never clamps and a changed result comes
    // from the number set next.
    EXPECT_EQ(editor.spinBox()->value(), 5);
    editor.spinBox()->setValue(c.typed);
    EXPECT_EQ(editor.editedValue(), QString::fromLatin1(c.edited));
}

// For type 1 the limits 0 and 100 are ignored, and even the lowest int, -2147483648, comes back
// unchanged. Type 3 keeps to its limits, so with 1 to 10 an entry of 50 becomes 10 and -3 becomes
// 1.
INSTANTIATE_TEST_SUITE_P(
    Ranges, IntegerEditing,
    ::testing::Values(
        IntegerCase{"FullRangeLowest", 1, 0, 100, std::numeric_limits<int>::min(), "-2147483648"},
        IntegerCase{"FullRangeHighest", 1, 0, 100, std::numeric_limits<int>::max(), "2147483647"},
        IntegerCase{"BoundedAboveTheMaximum", 3, 1, 10, 50, "10"},
        IntegerCase{"BoundedBelowTheMinimum", 3, 1, 10, -3, "1"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(EnumerationEditor, ABooleanOffersNoAndYes)
{
    ProjectFixture project;
    auto value = project.folderValue(QStringLiteral("Flag"), PropertyClass::Boolean,
                                     QStringLiteral("Yes"));
    EnumerationEditor editor(value.get());
    editor.buildDialog(false);
    ASSERT_EQ(editor.comboBox()->count(), 2);
    // "No" comes first, so finding "Yes" in the next check means the stored value was selected and
    // not simply the first row.
    EXPECT_EQ(editor.comboBox()->itemText(0), QStringLiteral("No"));
    EXPECT_EQ(editor.editedValue(), QStringLiteral("Yes"));
    EXPECT_FALSE(editor.comboBox()->isEditable());
}

// ---- the extended enumeration editor -------------------------------------------

class ExtendedEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        value = project.folderValue(QStringLiteral("Device"), PropertyClass::Enumeration,
                                    QStringLiteral("MCU7"));
        // The part after the two tildes is the title a choice is listed under. MCU7-EVAL stands
        // before MCU7 and begins with the same letters, so a search by prefix would stop at the
        // wrong row.
        value->propertyClass()->setEnumerates(
                { "MCU7-EVAL~~Boards", "MCU9~~Chips", "MCU7~~Chips", "Other~~Boards" });
        editor = std::make_unique<ExtendedEnumerationEditor>(value.get());
        editor->buildDialog(false);
        // Shown so that a later check can tell from its visibility whether accept closed it.
        editor->show();
    }

    ProjectFixture project;
    // Declared after project and before editor: destruction runs backwards, so the editor goes
    // before the value it edits, and the value before its project.
    std::unique_ptr<ProjectPropertyValue> value;
    std::unique_ptr<ExtendedEnumerationEditor> editor;
};

TEST_F(ExtendedEditor, TheRowEqualToTheValueBeatsALongerOne)
{
    const ZorvanListBox *list = editor->selector()->listBox();
    // Four choices plus the two titles, Boards and Chips, make six rows.
    ASSERT_EQ(list->count(), 6);
    // Rows below a title are indented by a space, which editedValue takes off again.
    EXPECT_EQ(list->currentText(), QStringLiteral(" MCU7"));
    EXPECT_EQ(editor->editedValue(), QStringLiteral("MCU7"));
    EXPECT_TRUE(okButton(editor.get())->isEnabled());
}

TEST_F(ExtendedEditor, ACurrentTitleCannotBeAccepted)
{
    // Row 0 is a title and no choice, so there is no value to give. The Ok button and the Return
    // shortcut are both disabled.
    editor->selector()->listBox()->setCurrentItem(0);
    EXPECT_TRUE(editor->editedValue().isNull());
    EXPECT_FALSE(okButton(editor.get())->isEnabled());
    EXPECT_FALSE(editor->returnShortcut()->isEnabled());
    // Calling accept directly gets past the disabled button, so accept itself has to refuse and
    // leave the dialog open.
    editor->accept();
    EXPECT_TRUE(editor->isVisible());
    // Row 1 is the first choice below that title; moving to it must enable the button and the
    // shortcut again.
    editor->selector()->listBox()->setCurrentItem(1);
    EXPECT_TRUE(okButton(editor.get())->isEnabled());
    EXPECT_TRUE(editor->returnShortcut()->isEnabled());
    EXPECT_EQ(editor->editedValue(), QStringLiteral("MCU7-EVAL"));
}

} // namespace
