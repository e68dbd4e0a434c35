/*
 * Checks the property grid: which values it lists and under which headings, the badges and tips
 * that tell where a value is set, the text shown for each type, the editors placed in a row, and
 * the copy and import commands. The tests follow one path: property classes are made, values for
 * them go into a PropertyValueList, fillPropertyListView builds the rows, and itemForClass finds
 * the row to inspect. Commands such as toggleFavorite work on the current row, so a test makes a
 * row current before calling them. Tests that need the globals mainWindow or projectWindow replace
 * them for their own duration and restore them.
 */
#include "common/qtprinters.h"
#include "gui/qt3/q3header.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "project/projectpropertyvalue.h"
#include "foundation/xml/macroexpander.h"
#include "projectfixture.h"
#include "projectwindow/projectwindow.h"
#include "treefixture.h"
#include "projectwindow/propertylistview.h"
#include "projectwindow/propertylistviewitem.h"
#include "projectwindow/stringeditor.h"
#include "settings/propertyclass.h"
#include "settings/propertyvaluelist.h"
#include "settings/simplepropertyvalue.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using testsupport::ProjectFixture;

QStringList propertylistviewTopLevelTexts(Q3ListView *view)
{
    QStringList texts;
    for (Q3ListViewItem *row = view->firstChild(); row; row = row->nextSibling())
        texts.append(row->text(0));
    return texts;
}

// Visits the whole tree and uses rtti() to leave out heading rows. The result is sorted, so it
// does not depend on the grouping, and the lists it is compared with must be in alphabetical order
// too.
QStringList propertyTexts(Q3ListView *view)
{
    QStringList texts;
    for (Q3ListViewItemIterator it(view); *it; ++it)
        if ((*it)->rtti() == PropertyListViewItem::Rtti)
            texts.append((*it)->text(0));
    texts.sort();
    return texts;
}

// Settings of a project, one set on the project itself, one inherited from
// "Common", two set nowhere, and an environment option beside them.
class GridValues
{
public:
    GridValues()
    {
        stack = makeClass("stack_size", "Stack Size", "Linker", "Memory",
                          "The size of the stack in bytes", PropertyClass::Text);
        heap = makeClass("heap_size", "Heap Size", "Linker", "Memory", "The heap",
                         PropertyClass::Text);
        optimisation = makeClass("optimisation", "Optimization", "Compiler", "Code",
                                 "How to optimise", PropertyClass::Text);
        orphan = makeClass("orphan", "Orphan", "Compiler", "", "Belongs nowhere",
                           PropertyClass::Text);
        environmentClass = std::make_unique<PropertyClass>(
                QStringLiteral("Environment/Option"), QString(), QStringLiteral("Environment"),
                QStringLiteral("Env Option"), QStringLiteral("An option"), QString(),
                PropertyClass::Text);
        // The values below are viewed in "Debug". stack_size is therefore set in the very
        // configuration shown, optimisation reaches it from "Common", and heap_size and orphan
        // have no setting, which is the difference the modified-only filter works on.
        ProjectHost::setValue(project.project, QStringLiteral("Debug"), stack,
                              QStringLiteral("1024"));
        ProjectHost::setValue(project.project, QStringLiteral("Common"), optimisation,
                              QStringLiteral("speedy"));
        for (PropertyClass *cls : { stack, heap, optimisation, orphan })
            values.append(new ProjectPropertyValue(cls, QStringLiteral("Debug"), project.project));
        // This value is not a ProjectPropertyValue, so it stands for the rows that project
        // commands and the modified-only filter must treat differently.
        values.append(new SimplePropertyValue(environmentClass.get(), QStringLiteral("x")));
    }

    PropertyClass *makeClass(const char *name, const char *shortText, const char *page,
                             const char *group, const char *longText, int type)
    {
        PropertyClass *cls = project.host.newClass(QString::fromLatin1(name), type);
        cls->setShortText(QString::fromLatin1(shortText));
        cls->setPage(QString::fromLatin1(page));
        cls->setGroup(QString::fromLatin1(group));
        cls->setLongText(QString::fromLatin1(longText));
        return cls;
    }

    // The order of these members matters. They are destroyed from the last to the first, so values
    // goes before the environment class and the project that its entries refer to.
    ProjectFixture project;
    PropertyClass *stack, *heap, *optimisation, *orphan;
    std::unique_ptr<PropertyClass> environmentClass;
    PropertyValueList values;
};

// ---- filling ---------------------------------------------------------------

struct FillCase
{
    const char *name;
    // An empty page, search or group means that this filter lets everything through.
    const char *page;
    const char *search;
    const char *group;
    bool modifiedOnly;
    // Texts of the expected rows in sorted order, as propertyTexts() returns them.
    QStringList shown;
};

class Fill : public ::testing::TestWithParam<FillCase>
{
protected:
    GridValues grid;
};

TEST_P(Fill, ListsTheValuesThatPass)
{
    const FillCase &c = GetParam();
    PropertyListView view;
    fillPropertyListView(&view, &grid.values, QString::fromLatin1(c.page),
                         QString::fromLatin1(c.search), true, QString::fromLatin1(c.group),
                         c.modifiedOnly);
    EXPECT_EQ(propertyTexts(&view), c.shown);
    EXPECT_TRUE(view.isFilled());
}

// Search words are matched without regard to case or order, and a row needs all of them: "SIZE
// stack" finds Stack Size but not Heap Size, which lacks "stack". The value is searched as well,
// even an inherited one: "speed" finds Optimization through "speedy" from "Common". Modified-only
// counts an inherited setting as modified and drops just the two rows set nowhere. The function at
// the end turns the case name into the test name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
        PropertyListView, Fill,
        ::testing::Values(
                FillCase { "EverythingWithoutFilters", "", "", "", false,
                           { "Env Option", "Heap Size", "Optimization", "Orphan", "Stack Size" } },
                FillCase { "BothWordsNeeded", "", "stack size", "", false, { "Stack Size" } },
                FillCase { "WordsInAnyOrder", "", "SIZE stack", "", false, { "Stack Size" } },
                FillCase { "OneWordMatchesBoth", "", "size", "", false,
                           { "Heap Size", "Stack Size" } },
                FillCase { "WordOnlyInTheValue", "", "speed", "", false, { "Optimization" } },
                FillCase { "PageOnly", "Linker", "", "", false, { "Heap Size", "Stack Size" } },
                FillCase { "GroupOnly", "", "", "Code", false, { "Optimization" } },
                FillCase { "ModifiedOnlyKeepsEnvironmentValues", "", "", "", true,
                           { "Env Option", "Optimization", "Stack Size" } }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(PropertyListView, AnEmptyGroupGoesUnderMiscellaneous)
{
    GridValues grid;
    PropertyListView view;
    fillPropertyListView(&view, &grid.values, QString(), QString(), true, QString(), false);
    PropertyListViewItem *orphan = view.itemForClass(grid.orphan);
    ASSERT_TRUE(orphan);
    EXPECT_EQ(orphan->Q3ListViewItem::parent()->text(0), QStringLiteral("(Miscellaneous)"));
    EXPECT_EQ(view.itemForClass(grid.stack)->Q3ListViewItem::parent()->text(0), QStringLiteral("Memory"));
}

// Keeps the favourites in a plain member, so that a test can preset the list and read back exactly
// what the view stored, duplicates and order included.
class FavouriteGrid : public PropertyListView
{
public:
    bool favoritesEnabled() const override { return true; }
    QStringList favorites() const override { return m_names; }
    void setFavorites(const QStringList &names) override { m_names = names; }
    QStringList m_names;
};

TEST(PropertyListView, LeadingCategoriesStayFirstAfterAHeaderClick)
{
    GridValues grid;
    // The groups are changed before the fill, since the headings are built from them. By the
    // alphabet "(Build Macro Values)" would precede "(Information)", so the expected order is a
    // fixed one. orphan has an empty group but is a favourite; it moves under "(Favorites)" and no
    // "(Miscellaneous)" heading remains.
    grid.heap->setGroup(QStringLiteral("(Build Macro Values)"));
    grid.optimisation->setGroup(QStringLiteral("(Information)"));
    FavouriteGrid view;
    view.m_names = { QStringLiteral("orphan") };
    fillPropertyListView(&view, &grid.values, QString(), QString(), false, QString(), false);
    const QStringList order = { "(Favorites)", "(Information)", "(Build Macro Values)",
                                "Environment", "Memory" };
    EXPECT_EQ(propertylistviewTopLevelTexts(&view), order);
    // Emitted by hand in place of a mouse click. Neither column may reorder the headings, and
    // after the click on column 1 the view still has to sort by column 0.
    emit view.header()->sectionClicked(0);
    emit view.header()->sectionClicked(1);
    EXPECT_EQ(propertylistviewTopLevelTexts(&view), order);
    EXPECT_EQ(view.sortColumn(), 0);
}

TEST(PropertyListView, TogglingAFavouriteTwiceRemovesEveryCopy)
{
    GridValues grid;
    FavouriteGrid view;
    // The name is stored twice on purpose. The first toggle has to remove both copies, leaving
    // "a"; if one stayed, the row would remain a favourite and the second toggle would remove it
    // instead of adding it.
    view.m_names = { QStringLiteral("a"), QStringLiteral("stack_size"),
                     QStringLiteral("stack_size") };
    fillPropertyListView(&view, &grid.values, QString(), QString(), true, QString(), false);
    view.setCurrentItem(view.itemForClass(grid.stack));
    view.toggleFavorite();
    EXPECT_EQ(view.m_names, QStringList { "a" });
    // No row is made current again here, so the first toggle must have left the same property
    // current, whatever it did to the rows.
    view.toggleFavorite();
    EXPECT_EQ(view.m_names, QStringList({ "a", "stack_size" }));
    // A row whose value is not a project value is left alone.
    view.setCurrentProperty(QStringLiteral("Env Option"));
    view.toggleFavorite();
    EXPECT_EQ(view.m_names, QStringList({ "a", "stack_size" }));
}

TEST(PropertyListView, SelectsByTextAndRefusesToRenameColumnZero)
{
    GridValues grid;
    PropertyListView view;
    fillPropertyListView(&view, &grid.values, QString(), QString(), true, QString(), false);
    // Matches the text of column 0, not the class name "heap_size". A text that no row has leaves
    // the current row as it was, as the next call checks.
    view.setCurrentProperty(QStringLiteral("Heap Size"));
    ASSERT_TRUE(view.currentPropertyItem());
    EXPECT_EQ(view.currentPropertyItem()->value()->propertyClass(), grid.heap);
    view.setCurrentProperty(QStringLiteral("No such option"));
    EXPECT_EQ(view.currentPropertyItem()->value()->propertyClass(), grid.heap);
    view.currentPropertyItem()->setText(0, QStringLiteral("Renamed"));
    EXPECT_EQ(view.currentPropertyItem()->text(0), QStringLiteral("Heap Size"));
}

// ---- badges and origin tips --------------------------------------------------

struct PropertylistviewBadgeCase
{
    const char *name;
    // Decides how settings in several places combine: a text set on the element replaces an
    // inherited one, while an accumulating list takes in both.
    int type;
    const char *own;           // on the value's element in "Debug"; null: none
    const char *projectCommon; // on the project in "Common"
    const char *solutionCommon;
    bool onFile;               // the value belongs to a file whose "Common" holds own
    const char *badge;
    const char *tip;
};

class Badges : public ::testing::TestWithParam<PropertylistviewBadgeCase>
{
protected:
    ProjectFixture project;
};

TEST_P(Badges, NameWhereTheValueIsSet)
{
    const PropertylistviewBadgeCase &c = GetParam();
    PropertyClass *cls = project.host.newClass(QStringLiteral("defines"), c.type);
    cls->setShortText(QStringLiteral("Defines"));
    ProjectElement *element = project.project;
    // Here own must not be null, because it is stored without a check. It goes into the file's
    // "Common" while the value is read in "Debug", so the badge has to say "inherits" although
    // file and value belong to the same element.
    if (c.onFile) {
        element = ProjectHost::addFile(project.folder, QStringLiteral("main.c"));
        ProjectHost::setValue(element, QStringLiteral("Common"), cls, QString::fromLatin1(c.own));
    } else if (c.own) {
        ProjectHost::setValue(element, QStringLiteral("Debug"), cls, QString::fromLatin1(c.own));
    }
    if (c.projectCommon)
        ProjectHost::setValue(project.project, QStringLiteral("Common"), cls,
                              QString::fromLatin1(c.projectCommon));
    if (c.solutionCommon)
        ProjectHost::setValue(project.solution, QStringLiteral("Common"), cls,
                              QString::fromLatin1(c.solutionCommon));
    PropertyValueList values;
    values.append(new ProjectPropertyValue(cls, QStringLiteral("Debug"), element));
    PropertyListView view;
    fillPropertyListView(&view, &values, QString(), QString(), true, QString(), false);
    PropertyListViewItem *row = view.itemForClass(cls);
    ASSERT_TRUE(row);
    // The badge is expected at this one position; the two neighbouring ones stay empty for every
    // case.
    EXPECT_EQ(row->tag(1, 0), QString::fromLatin1(c.badge));
    EXPECT_EQ(row->tag(0, 0), QString());
    EXPECT_EQ(row->tag(1, 1), QString());
    EXPECT_EQ(row->originText(), QString::fromLatin1(c.tip));
}

// With "a" in "Debug" and "b" in "Common", a text shows "modified" and has no tip, because "b" has
// no effect. An accumulating list with the same settings shows "modified;inherits", and its tip
// names "b" alone, since the own part needs no origin. The tip is markup, so each origin line ends
// in a break tag.
INSTANTIATE_TEST_SUITE_P(
        PropertyListView, Badges,
        ::testing::Values(
                PropertylistviewBadgeCase { "SetInItsOwnConfiguration", PropertyClass::Text, "a", nullptr,
                            nullptr, false, "modified", "" },
                PropertylistviewBadgeCase { "OwnSettingHidesTheProjectsCommon", PropertyClass::Text, "a", "b",
                            nullptr, false, "modified", "" },
                PropertylistviewBadgeCase { "ListSetInBothPlaces", PropertyClass::AccumulatingList, "a", "b",
                            nullptr, false, "modified;inherits",
                            "\"b\" from project in Common configuration<br/>" },
                PropertylistviewBadgeCase { "SetOnlyInCommon", PropertyClass::Text, nullptr, "b", nullptr, false,
                            "inherits", "\"b\" from project in Common configuration<br/>" },
                PropertylistviewBadgeCase { "SetOnTheSolution", PropertyClass::Text, nullptr, nullptr, "s", false,
                            "inherits", "\"s\" from solution in Common configuration<br/>" },
                PropertylistviewBadgeCase { "SetOnTheFileItself", PropertyClass::Text, "f", nullptr, nullptr,
                            true, "inherits", "\"f\" from file in Common configuration<br/>" },
                PropertylistviewBadgeCase { "SetNowhere", PropertyClass::Text, nullptr, nullptr, nullptr, false,
                            "", "" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(PropertyListView, UsingTheInheritedValueDropsTheOwnSetting)
{
    ProjectFixture project;
    PropertyClass *cls = project.host.newClass(QStringLiteral("defines"), PropertyClass::Text);
    ProjectHost::setValue(project.project, QStringLiteral("Debug"), cls, QStringLiteral("a"));
    ProjectHost::setValue(project.project, QStringLiteral("Common"), cls, QStringLiteral("b"));
    PropertyValueList values;
    values.append(new ProjectPropertyValue(cls, QStringLiteral("Debug"), project.project));
    PropertyListView view;
    fillPropertyListView(&view, &values, QString(), QString(), true, QString(), false);
    view.setCurrentItem(view.itemForClass(cls));
    // Works on the current row. It takes away "a" from "Debug", so that "b" from "Common" shows
    // through and the badge changes from "modified" to "inherits". The row is looked up again
    // afterwards and not kept across the call.
    view.useInheritedValue();
    EXPECT_EQ(view.itemForClass(cls)->tag(1, 0), QStringLiteral("inherits"));
    EXPECT_EQ(values.first()->toString(), QStringLiteral("b"));
}

// ---- value texts -------------------------------------------------------------

struct ValueCase
{
    const char *name;
    int type;
    // A QString, unlike the other texts, because the font case builds its text at run time.
    QString text;
    const char *suffix;
    const char *special;
    const char *shown;
    // Tells a value without any text from one whose shown text merely happens to be empty.
    bool none;
};

class Values : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(Values, ShowTheValueAsItsTypeDoes)
{
    const ValueCase &c = GetParam();
    // Declared before the value and the view, which refer to it, so that it outlives both.
    PropertyClass cls(QStringLiteral("value"), QString(), QStringLiteral("G"),
                      QStringLiteral("Value"), QString(), QString(), c.type);
    cls.setSuffix(QString::fromLatin1(c.suffix));
    cls.setSpecialValueText(QString::fromLatin1(c.special));
    // The range holds the largest number tested, 1234567, and its minimum lies below zero. The
    // special text must therefore be tied to the value zero; if it were tied to the minimum, as in
    // a Qt spin box, 0 would show as a number.
    cls.setMinimum(-100);
    cls.setMaximum(100000000);
    auto *value = new SimplePropertyValue(&cls, c.text);
    PropertyValueList values;
    values.append(value);
    PropertyListView view;
    fillPropertyListView(&view, &values, QString(), QString(), true, QString(), false);
    PropertyListViewItem *row = view.itemForClass(&cls);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->valueText(), QString::fromLatin1(c.shown));
    EXPECT_EQ(row->showsNone(), c.none);
}

QString boldItalicFont()
{
    // Lets QFont write the text, so the case does not depend on the layout that toString() uses.
    QFont font(QStringLiteral("F"));
    font.setPointSize(10);
    font.setBold(true);
    font.setItalic(true);
    return font.toString();
}

// "1234567" with the suffix "S" becomes "1,234,567 S": grouped digits, then a space and the
// suffix. A special text replaces number and suffix together, so 0 gives "Automatic" and not
// "Automatic S". An empty text counts as none, an empty list does not. Line feeds are dropped
// without a space in their place, which turns two lines into "onetwo".
INSTANTIATE_TEST_SUITE_P(
        PropertyListView, Values,
        ::testing::Values(
                ValueCase { "ThousandsAndSuffix", PropertyClass::Integer, "1234567", "S", "",
                            "1,234,567 S", false },
                ValueCase { "ZeroWithSpecialText", PropertyClass::BoundedInteger, "0", "S",
                            "Automatic", "Automatic", false },
                ValueCase { "HexZeroWithSpecialText", PropertyClass::HexInteger, "0x0", "", "Off",
                            "Off", false },
                ValueCase { "EmptyTextIsNone", PropertyClass::Text, "", "", "", "", true },
                ValueCase { "EmptyListStaysEmpty", PropertyClass::AccumulatingList, "", "", "",
                            "", false },
                ValueCase { "LineFeedsRemoved", PropertyClass::Text, "one\ntwo\n", "", "",
                            "onetwo", false },
                ValueCase { "BoldItalicFont", PropertyClass::Font, boldItalicFont(), "", "",
                            "F, 10pt, Bold Italic", false }),
        [](const auto &info) { return std::string(info.param.name); });

// ---- in-place editors --------------------------------------------------------

class OwnEditorHost : public ZorvanWindow
{
public:
    // Offers an editor for the class named "hosted" alone. Null for any other class leaves the
    // choice to the view, which then goes by the type.
    PropertyEditor *propertyEditor(PropertyClass *cls) override
    {
        ++asked;
        return cls->name() == QLatin1String("hosted") ? new StringEditor(nullptr) : nullptr;
    }
    int asked = 0;
};

struct EditorCase
{
    const char *name;
    const char *className;
    int type;
    bool notes;
    bool readOnly;
    bool lineEdit;
    bool button;
    bool dropDown; // a press on the button opens the list of choices
};

class InPlaceEditors : public ::testing::TestWithParam<EditorCase>
{
protected:
    void SetUp() override
    {
        m_saved = mainWindow;
        // Must happen before a row becomes current, since the view asks this window for an editor.
        // It is undone in TearDown, before host is destroyed.
        mainWindow = &host;
    }
    void TearDown() override { mainWindow = m_saved; }
    OwnEditorHost host;

private:
    ZorvanWindow *m_saved = nullptr;
};

TEST_P(InPlaceEditors, FollowTheType)
{
    const EditorCase &c = GetParam();
    PropertyClass cls(QString::fromLatin1(c.className), QString(), QStringLiteral("G"),
                      QStringLiteral("Setting"), QString(), QString(), c.type);
    // A choice may carry a description after "~~". That form takes precedence here, so an
    // enumeration gets either described or bare choices.
    if (c.notes)
        cls.setEnumerates({ QStringLiteral("one~~First"), QStringLiteral("two~~Second") });
    else if (c.type == PropertyClass::Enumeration)
        cls.setEnumerates({ QStringLiteral("one"), QStringLiteral("two") });
    // "one" is both a valid choice for the enumerations and the text that a line edit must start
    // with.
    auto *value = new SimplePropertyValue(&cls, QStringLiteral("one"));
    value->setReadOnly(c.readOnly);
    PropertyValueList values;
    values.append(value);
    PropertyListView view;
    view.resize(400, 300);
    view.show();
    fillPropertyListView(&view, &values, QString(), QString(), true, QString(), false);
    PropertyListViewItem *row = view.itemForClass(&cls);
    // Making the row current is what creates its editors, so the pointers are read after this
    // line.
    view.setCurrentItem(row);
    EXPECT_EQ(row->lineEdit() != nullptr, c.lineEdit);
    EXPECT_EQ(row->editButton() != nullptr, c.button);
    if (row->lineEdit())
        EXPECT_EQ(row->lineEdit()->text(), QStringLiteral("one"));
    if (row->editButton()) {
        // Uses pressed(), not clicked(), and expects the list to be open as soon as the signal
        // returns. For the other types a press must open no list, and closeListBox() is then
        // called with nothing to close.
        emit row->editButton()->pressed();
        EXPECT_EQ(row->listBox() != nullptr, c.dropDown);
        row->closeListBox();
    }
}

// The host's editor wins over the type: "hosted" is a text, yet it gets a button without a line
// edit. Texts, hexadecimal numbers, files and directories get both. Booleans and bare enumerations
// open a list from their button, but an enumeration with descriptions gets a button that opens no
// list, like integers and lists. A read-only value gets neither editor.
INSTANTIATE_TEST_SUITE_P(
        PropertyListView, InPlaceEditors,
        ::testing::Values(
                EditorCase { "ReadOnlyGetsNone", "plain", PropertyClass::Text, false, true, false,
                             false, false },
                EditorCase { "HostEditorGetsAButtonOnly", "hosted", PropertyClass::Text, false,
                             false, false, true, false },
                EditorCase { "HexInteger", "plain", PropertyClass::HexInteger, false, false, true,
                             true, false },
                EditorCase { "Text", "plain", PropertyClass::Text, false, false, true, true,
                             false },
                EditorCase { "ExistingFile", "plain", PropertyClass::ExistingFile, false, false,
                             true, true, false },
                EditorCase { "ExistingFileAlternative", "plain",
                             PropertyClass::ExistingFileAlternative, false, false, true, true,
                             false },
                EditorCase { "Directory", "plain", PropertyClass::Directory, false, false, true,
                             true, false },
                EditorCase { "NewFileName", "plain", PropertyClass::NewFileName, false, false,
                             true, true, false },
                EditorCase { "BooleanDropsDown", "plain", PropertyClass::Boolean, false, false,
                             false, true, true },
                EditorCase { "EnumerationDropsDown", "plain", PropertyClass::Enumeration, false,
                             false, false, true, true },
                EditorCase { "EnumerationWithDescriptionsGetsAButton", "plain",
                             PropertyClass::Enumeration, true, false, false, true, false },
                EditorCase { "IntegerGetsAButton", "plain", PropertyClass::Integer, false, false,
                             false, true, false },
                EditorCase { "ListGetsAButton", "plain", PropertyClass::AccumulatingList, false,
                             false, false, true, false }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(PropertyListView, TypingStoresTheValue)
{
    PropertyClass cls(QStringLiteral("text"), QString(), QStringLiteral("G"),
                      QStringLiteral("Text"), QString(), QString(), PropertyClass::Text);
    auto *value = new SimplePropertyValue(&cls, QStringLiteral("old"));
    value->setReadOnly(false);
    PropertyValueList values;
    values.append(value);
    PropertyListView view;
    fillPropertyListView(&view, &values, QString(), QString(), true, QString(), false);
    PropertyListViewItem *row = view.itemForClass(&cls);
    view.setCurrentItem(row);
    ASSERT_TRUE(row->lineEdit());
    // The value changes with the text itself; no Return key or loss of focus is needed to store
    // it.
    row->lineEdit()->setText(QStringLiteral("new"));
    EXPECT_EQ(value->toString(), QStringLiteral("new"));
}

// ---- copies ------------------------------------------------------------------

struct PropertylistviewNameCase
{
    const char *name;
    const char *page;
    const char *group;
    const char *copied;
};

class CopyName : public ::testing::TestWithParam<PropertylistviewNameCase>
{
};

TEST_P(CopyName, JoinsTheNonEmptyParts)
{
    const PropertylistviewNameCase &c = GetParam();
    PropertyClass cls(QStringLiteral("n"), QString::fromLatin1(c.page),
                      QString::fromLatin1(c.group), QStringLiteral("S"), QString(), QString(),
                      PropertyClass::Text);
    EXPECT_EQ(PropertyListView::propertyNameText(&cls), QString::fromLatin1(c.copied));
}

// An empty part takes its separator with it: page "P" without a group gives "P > S", not "P >  >
// S".
INSTANTIATE_TEST_SUITE_P(
        PropertyListView, CopyName,
        ::testing::Values(PropertylistviewNameCase { "PageGroupAndText", "P", "G", "P > G > S" },
                          PropertylistviewNameCase { "PageWithoutGroup", "P", "", "P > S" },
                          PropertylistviewNameCase { "TextAlone", "", "", "S" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(PropertyListView, XmlAttributeCopyEscapesTheValue)
{
    ProjectFixture project;
    PropertyClass *cls = project.host.newClass(QStringLiteral("name"), PropertyClass::Text);
    // Holds both a quote, which would end the attribute early, and a less-than sign, which XML
    // forbids inside an attribute value.
    ProjectHost::setValue(project.project, QStringLiteral("Debug"), cls,
                          QStringLiteral("a\"b<c"));
    PropertyValueList values;
    values.append(new ProjectPropertyValue(cls, QStringLiteral("Debug"), project.project));
    PropertyListView view;
    fillPropertyListView(&view, &values, QString(), QString(), true, QString(), false);
    view.setCurrentItem(view.itemForClass(cls));
    view.copyPropertyXMLAttribute();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("name = \"a&quot;b&lt;c\""));
    view.copyPropertySaveName();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("name"));
}

} // namespace

TEST(PropertyListView, ImportCopiesThePackageFileIntoTheProject)
{
    testsupport::TreeFixture tree;
    // Both globals point into tree from here on and are restored at the end. The checks below are
    // EXPECT and not ASSERT, because an early return would skip the restoring and leave dangling
    // pointers for later tests.
    ZorvanWindow *saved = mainWindow;
    mainWindow = &tree.host;
    ProjectWindow *savedWindow = projectWindow;
    projectWindow = &tree.window;
    const QString source = tree.write(QStringLiteral("packages/board/linker.ld"), "MEMORY {}");
    // With this entry the setting "$(PackagesDir)/board/linker.ld" expands to the file just
    // written. The expander is shared by the whole process, so the entry has to be removed again.
    MacroExpander::instance()->systemMacros.insert(QStringLiteral("PackagesDir"),
                                                   tree.root + QStringLiteral("/packages"));
    // The solution file lies directly in the root, and $(ProjectDir) of the project added to it is
    // expected to be that same folder.
    ProjectElement *solution = tree.project.newSolution(tree.root + QStringLiteral("/s.emProject"),
                                                        QStringLiteral("s"));
    ProjectElement *app = ProjectHost::addProject(solution, QStringLiteral("app"));
    PropertyClass *script = tree.project.newClass(QStringLiteral("linker_script"),
                                                  PropertyClass::ExistingFile);
    ProjectHost::setValue(app, QStringLiteral("Common"), script,
                          QStringLiteral("$(PackagesDir)/board/linker.ld"));
    PropertyValueList values;
    values.append(new ProjectPropertyValue(script, QStringLiteral("Common"), app));
    PropertyListView view;
    fillPropertyListView(&view, &values, QString(), QString(), true, QString(), false);
    view.setCurrentItem(view.itemForClass(script));
    // Copies the file the current row names and points the setting at the copy. The subfolder
    // "board" is not carried over: the new value is "$(ProjectDir)/linker.ld".
    view.importFileFromProperty();
    EXPECT_EQ(values.first()->toString(), QStringLiteral("$(ProjectDir)/linker.ld"));
    EXPECT_TRUE(QFile::exists(tree.root + QStringLiteral("/linker.ld")));
    // The import must copy, not move, as other projects may use the same package file.
    EXPECT_TRUE(QFile::exists(source));
    MacroExpander::instance()->systemMacros.remove(QStringLiteral("PackagesDir"));
    projectWindow = savedWindow;
    mainWindow = saved;
}
