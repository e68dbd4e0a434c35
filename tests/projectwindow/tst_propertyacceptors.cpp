/*
 * Tests the two ways a settings widget is tied to an option. Acceptors load the option when they
 * are built, keep edits to themselves and write when acceptPropertyAcceptors runs over their page.
 * PropertyCheckBox, PropertyHistoryComboBox and PropertyAction are bound live and follow the
 * option as it changes. Signal spies on the option's changed signal tell a real write from an edit
 * still held in the widget. OpeningWindow has Q_OBJECT inside this source file, so the generated
 * moc file has to be included after its definition.
 */
#include "common/debugprintcapture.h"
#include "common/findoptions.h"
#include "gui/edit.h"
#include "gui/filedialog.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/zorvanwindow.h"
#include "projectwindow/booleancheckboxpropertyacceptor.h"
#include "projectwindow/integerspinboxpropertyacceptor.h"
#include "projectwindow/patheditpropertyacceptor.h"
#include "projectwindow/propertyaction.h"
#include "projectwindow/propertycheckbox.h"
#include "projectwindow/propertyhistorycombobox.h"
#include "projectwindow/stringcomboboxpropertyacceptor.h"
#include "projectwindow/stringlineeditpropertyacceptor.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

namespace {

using testsupport::TestOption;

// An options page on the real environment settings: the options live in
// real settings files, so "written" means the text went to the store.
class AcceptorTest : public ::testing::Test
{
protected:
    // Declared before page, so the page and the acceptors it owns as child widgets are destroyed
    // before these options.
    testsupport::FindOptions env;
    QWidget page;
};

// ---- the four acceptors -------------------------------------------------------

struct ComboCase
{
    const char *name;
    QStringList choices;
    // value is what the option holds before the widget is built, current the index then selected,
    // and written the text stored by accepting without any edit.
    const char *value;
    int current;
    const char *written;
};

class StringComboAcceptor : public AcceptorTest, public ::testing::WithParamInterface<ComboCase>
{
};

TEST_P(StringComboAcceptor, ShowsAndWritesTheChoice)
{
    const ComboCase &c = GetParam();
    TestOption option(QStringLiteral("Page/Choice"));
    // The choices and the value have to be set before the acceptor is built, since nothing here
    // tells it to load them again.
    option.cls.setEnumerates(c.choices);
    option.value.setValue(QString::fromUtf8(c.value));
    auto *box = new StringComboBoxPropertyAcceptor(&page, &option.value);
    EXPECT_EQ(box->currentIndex(), c.current);
    EXPECT_EQ(box->objectName(), QStringLiteral("string-combo-property-acceptor:flat"));
    EXPECT_FALSE(box->isEditable());
    EXPECT_EQ(box->whatsThis(), QStringLiteral("About Page/Choice"));
    // Returns how many acceptors were found below the page, here the single combo box.
    EXPECT_EQ(acceptPropertyAcceptors(&page), 1);
    EXPECT_EQ(option.value.value(), QString::fromUtf8(c.written));
}

// Accepting an untouched box can still change the option. "other" is not among the choices, so
// index 0 is shown and "low" replaces it; with no choices the index is -1 and "kept" becomes
// empty. Of two equal choices at 0 and 2 the later is selected. The lambda names each case from
// its name field, which googletest needs to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Options, StringComboAcceptor,
    ::testing::Values(
        ComboCase{"ValueAmongChoices", {"low", "mid", "high"}, "mid", 1, "mid"},
        ComboCase{"ValueNotAmongChoices", {"low", "mid", "high"}, "other", 0, "low"},
        ComboCase{"EqualChoicesLastWins", {"same", "x", "same"}, "same", 2, "same"},
        ComboCase{"NoChoicesWritesEmpty", {}, "kept", -1, ""}),
    [](const auto &info) { return std::string(info.param.name); });

struct SpinCase
{
    const char *name;
    int type;
    // Equal limits of 0 and 0 stand for no limit, as the case with 123456 and -5 shows.
    int minimum, maximum;
    const char *value;
    int shown;
    // edited is set through setValue after loading, so it may lie outside the range; written is
    // the stored text once the page is accepted.
    int edited;
    const char *written;
};

class IntegerSpinAcceptor : public AcceptorTest, public ::testing::WithParamInterface<SpinCase>
{
};

TEST_P(IntegerSpinAcceptor, KeepsTheRangeAndWritesTheNumber)
{
    const SpinCase &c = GetParam();
    TestOption option(QStringLiteral("Page/Number"), c.type);
    option.cls.setMinimum(c.minimum);
    option.cls.setMaximum(c.maximum);
    option.cls.setSuffix(QStringLiteral("KB"));
    option.value.setValue(QString::fromUtf8(c.value));
    auto *spin = new IntegerSpinBoxPropertyAcceptor(&page, &option.value);
    EXPECT_EQ(spin->value(), c.shown);
    // The class holds the bare unit and the spin box puts a space before it, giving for example
    // "42 KB".
    EXPECT_EQ(spin->suffix(), QStringLiteral(" KB"));
    spin->setValue(c.edited);
    acceptPropertyAcceptors(&page);
    EXPECT_EQ(option.value.value(), QString::fromUtf8(c.written));
}

// 99 in the range 1 to 10 is clamped to 10 before it is stored. "0x0010" is read as 16, and 255
// goes back in hexadecimal with four digits as "0x00ff". 0x80000000 is 2147483648, one more than
// the largest int, so the box shows 0; setting 0 again changes nothing, and accepting must then
// keep the old text instead of storing the 0.
INSTANTIATE_TEST_SUITE_P(
    Options, IntegerSpinAcceptor,
    ::testing::Values(
        SpinCase{"Decimal", PropertyClass::Integer, 0, 100, "42", 42, 7, "7"},
        SpinCase{"ClampedToTheRange", PropertyClass::BoundedInteger, 1, 10, "5", 5, 99, "10"},
        SpinCase{"Hexadecimal", PropertyClass::HexInteger, 0, 0xffff, "0x0010", 16, 255,
                 "0x00ff"},
        SpinCase{"NoRangeMeansEveryInt", PropertyClass::Integer, 0, 0, "123456", 123456, -5,
                 "-5"},
        SpinCase{"UnchangedHexAboveIntIsKept", PropertyClass::HexInteger, 0, 0, "0x80000000", 0,
                 0, "0x80000000"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AcceptorTest, CancelledPageWritesNothing)
{
    TestOption flag(QStringLiteral("Page/Flag"), false);
    TestOption text(QStringLiteral("Page/Text"));
    TestOption choice(QStringLiteral("Page/Choice"));
    choice.cls.setEnumerates({QStringLiteral("a"), QStringLiteral("b")});
    text.value.setValue(QStringLiteral("before"));
    // The spies are attached after "before" was stored, so their counts start from the state the
    // page opens with.
    QSignalSpy writes(&flag.value, &EnvironmentPropertyValue::changed);
    QSignalSpy textWrites(&text.value, &EnvironmentPropertyValue::changed);
    auto *box = new BooleanCheckBoxPropertyAcceptor(QStringLiteral("Flag"), &page, &flag.value);
    auto *edit = new StringLineEditPropertyAcceptor(&page, &text.value);
    auto *combo = new StringComboBoxPropertyAcceptor(&page, &choice.value);
    EXPECT_EQ(edit->objectName(), QStringLiteral("acceptor:flat"));
    EXPECT_EQ(edit->text(), QStringLiteral("before"));
    box->setChecked(true);
    edit->setText(QStringLiteral("after"));
    combo->setCurrentIndex(1);
    // The page is closed without being applied.
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(textWrites.count(), 0);
    EXPECT_FALSE(flag.value.toBool());
    EXPECT_EQ(text.value.value(), QStringLiteral("before"));

    // The same edits are still held in the widgets, so one call now writes all three. This shows
    // that the silence above came from not accepting and not from lost edits.
    EXPECT_EQ(acceptPropertyAcceptors(&page), 3);
    EXPECT_TRUE(flag.value.toBool());
    EXPECT_EQ(text.value.value(), QStringLiteral("after"));
    EXPECT_EQ(choice.value.value(), QStringLiteral("b"));
}

TEST_F(AcceptorTest, CheckBoxOnANumberClassWarnsAndWrites)
{
    TestOption number(QStringLiteral("Page/Number"), PropertyClass::Integer);
    BooleanCheckBoxPropertyAcceptor box(QStringLiteral("Flag"), nullptr, &number.value);
    box.setChecked(true);
    // Capturing starts just before accept, so the output can't hold warnings from building the
    // option or the box.
    DebugPrintCapture capture(DebugPrint::Warnings);
    box.accept();
    EXPECT_TRUE(capture.output().contains(
        "PropertyValue::setValue(int): Setting a non-Boolean property"));
    // The write goes through in spite of the warning, as the number 1 and not as the "Yes" that a
    // Boolean option stores.
    EXPECT_EQ(number.value.value(), QStringLiteral("1"));

    BooleanCheckBoxPropertyAcceptor unbound(QStringLiteral("Flag"), nullptr, nullptr);
    unbound.accept(); // nothing to write, no crash
}

// ---- bound widgets ------------------------------------------------------------

TEST_F(AcceptorTest, PropertyCheckBoxFollowsWithoutEcho)
{
    // Unlike an acceptor, this box writes to its option at once: the click alone makes the first
    // write, with no accept call.
    QSignalSpy writes(&env.matchCase.value, &EnvironmentPropertyValue::changed);
    PropertyCheckBox box(&env.matchCase.value, QStringLiteral("Match &case"), nullptr);
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(box.whatsThis(), QStringLiteral("About Find/Match Case"));
    box.show();
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_TRUE(env.matchCase.value.toBool());
    EXPECT_EQ(writes.count(), 1);

    // Attached after the click, so it counts just what the option's own change causes. The box
    // unchecks itself without emitting toggled, which is what keeps the change from being written
    // back.
    QSignalSpy toggles(&box, &QCheckBox::toggled);
    env.matchCase.value.setValue(false);
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(writes.count(), 2); // the option's own write, none echoed back
    EXPECT_EQ(toggles.count(), 0);
}

TEST_F(AcceptorTest, HistoryComboBoxOverAnEmptyListHasNoCurrentItem)
{
    PropertyHistoryComboBox box(&env.findHistory.value, nullptr, false, "history");
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.currentIndex(), -1);
    // The width hint is 150 even with no entries to measure.
    EXPECT_EQ(box.sizeHint().width(), 150);
    env.findHistory.value.addToHistory(QStringLiteral("one"));
    // Newer entries go to the front, so adding "one" and then "two" leaves "two" at index 0, and
    // the box, built on an empty list, selects it by itself.
    env.findHistory.value.addToHistory(QStringLiteral("two"));
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.currentText(), QStringLiteral("two"));
}

TEST_F(AcceptorTest, HistoryComboBoxKeepsEmptyEntriesWhenAsked)
{
    env.replaceHistory.value.addToHistory(QStringLiteral("x"));
    // The second argument lets an empty text into the history; the option then holds two entries,
    // the empty one in front.
    env.replaceHistory.value.addToHistory(QString(), true);
    PropertyHistoryComboBox keeping(&env.replaceHistory.value, nullptr, true);
    // Both boxes show the same option and differ only in the third argument: the first keeps the
    // empty entry and has 2 rows, the second skips it and has 1.
    PropertyHistoryComboBox dropping(&env.replaceHistory.value, nullptr, false);
    EXPECT_EQ(keeping.count(), 2);
    EXPECT_EQ(keeping.currentText(), QString());
    EXPECT_EQ(dropping.count(), 1);
}

// ---- the path field -----------------------------------------------------------

class OpeningWindow : public ZorvanWindow
{
    Q_OBJECT
public:
    QStringList opened;

public slots:
    // Records the call instead of opening an editor. Path and mode are joined by a slash, so mode
    // 0 for /chosen/main.c is recorded as "/chosen/main.c/0".
    Edit *openFile(const Path &path, int mode) override
    {
        opened << path.toString() + QLatin1Char('/') + QString::number(mode);
        return nullptr;
    }
};

TEST_F(AcceptorTest, PathFieldBrowsesOpensAndEnablesTogether)
{
    TestOption path(QStringLiteral("Page/Path"));
    path.value.setValue(QStringLiteral("/start/here"));
    auto *field = new PathEditPropertyAcceptor(&page, &path.value,
                                               PathEditPropertyAcceptor::ChooseFile,
                                               QStringLiteral("C Files (*.c)"),
                                               QStringLiteral("Choose a file"));
    QList<FileDialogRequest> asked;
    // One answer for each browse, used up from the front; the empty one makes the runner report a
    // cancelled dialog.
    QStringList answers = {QStringLiteral("/chosen/main.c"), QString()};
    // The runner holds references to the local lists, so it has to be cleared before they go out
    // of scope.
    setFileDialogRunner([&](const FileDialogRequest &request) {
        asked << request;
        FileDialogAnswer answer;
        answer.accepted = !answers.first().isEmpty();
        if (answer.accepted)
            answer.files << answers.first();
        answers.removeFirst();
        return answer;
    });
    QTest::mouseClick(field->browseButton(), Qt::LeftButton);
    QTest::mouseClick(field->browseButton(), Qt::LeftButton); // cancelled
    setFileDialogRunner({});
    ASSERT_EQ(asked.size(), 2);
    EXPECT_FALSE(asked.first().directory);
    // The dialog starts from the text in the field, which is still the option's value at the first
    // browse.
    EXPECT_EQ(asked.first().folder, QStringLiteral("/start/here"));
    EXPECT_EQ(asked.first().title, QStringLiteral("Choose a file"));
    EXPECT_EQ(asked.first().filters, QStringList{QStringLiteral("C Files (*.c)")});
    // The second, cancelled browse leaves the first choice in the field, while the option keeps
    // its old value until the page is accepted.
    EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("/chosen/main.c"));
    EXPECT_EQ(path.value.value(), QStringLiteral("/start/here"));
    acceptPropertyAcceptors(&page);
    EXPECT_EQ(path.value.value(), QStringLiteral("/chosen/main.c"));

    OpeningWindow window;
    // mainWindow is global and the field opens files through it. It is restored before any
    // assertion runs, so it can't be left pointing at the local window.
    ZorvanWindow *saved = mainWindow;
    mainWindow = &window;
    field->open();
    field->lineEdit()->clear();
    field->open(); // nothing to open
    mainWindow = saved;
    EXPECT_EQ(window.opened, QStringList{QStringLiteral("/chosen/main.c/0")});

    // The field has to pass its enabled state on to the line edit and both buttons, so that they
    // change together.
    field->setEnabled(false);
    EXPECT_FALSE(field->lineEdit()->isEnabled());
    EXPECT_FALSE(field->browseButton()->isEnabled());
    EXPECT_FALSE(field->openButton()->isEnabled());
    field->setEnabled(true);
    EXPECT_TRUE(field->openButton()->isEnabled());
}

TEST_F(AcceptorTest, PathFieldAsksForAFolder)
{
    // Built with no option and no parent: browsing still fills in the text, and a folder request
    // drops the file filter given here.
    PathEditPropertyAcceptor field(nullptr, nullptr, PathEditPropertyAcceptor::ChooseDirectory,
                                   QStringLiteral("ignored (*)"), QStringLiteral("Folder"));
    FileDialogRequest asked;
    setFileDialogRunner([&](const FileDialogRequest &request) {
        asked = request;
        FileDialogAnswer answer;
        answer.accepted = true;
        answer.files << QStringLiteral("/a/folder");
        return answer;
    });
    field.browse();
    setFileDialogRunner({});
    EXPECT_TRUE(asked.directory);
    EXPECT_TRUE(asked.filters.isEmpty());
    EXPECT_EQ(field.lineEdit()->text(), QStringLiteral("/a/folder"));
    field.accept(); // unbound: writes nothing
}

} // namespace

#include "tst_propertyacceptors.moc"

TEST_F(AcceptorTest, PropertyActionWritesAndFollowsItsOption)
{
    PropertyAction action(&env.wholeWord.value, nullptr, "whole-word");
    EXPECT_TRUE(action.isToggleAction());
    EXPECT_FALSE(action.isOn());
    // Triggering writes to the option directly, and a Boolean true is stored as the text "Yes".
    action.trigger();
    EXPECT_TRUE(action.isOn());
    EXPECT_EQ(env.wholeWord.value.value(), QStringLiteral("Yes"));
    EXPECT_TRUE(env.wholeWord.value.toBool());
    QSignalSpy toggles(&action, &Q3Action::toggled);
    env.wholeWord.value.setValue(false);
    EXPECT_FALSE(action.isOn());
    // In contrast to PropertyCheckBox, the action does emit toggled when it follows its option,
    // once for the change.
    EXPECT_EQ(toggles.count(), 1);
    EXPECT_FALSE(env.wholeWord.value.toBool());
}

