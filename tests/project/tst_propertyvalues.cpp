/*
 * Exercises the kinds of property value: how they convert between text and booleans, numbers,
 * rectangles, fonts and lists, who owns them, and how they drive menu actions. A value pairs a
 * property class, which supplies type, default and choices, with a text. Simple values keep the
 * text themselves, environment options write to settings files and announce changes, and folder
 * values read from a project element. Ownership runs through the tests: lists delete simple values
 * but must leave options alone. Most conversions are table-driven, with one row per input.
 */
#include "project/dynamicfolderpropertyvalue.h"
#include "project/projectpropertyvalue.h"
#include "settings/environmentaction.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyvaluelist.h"
#include "settings/simplepropertyvalue.h"

#include "project/host/projecthost.h"

#include "common/debugprintcapture.h"
#include "foundation/xml/settingsfile.h"
#include "settings/environmentsettings.h"

#include <QActionGroup>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Environment settings over two real settings files in a temp dir.
class OptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        first = std::make_unique<SettingsFile>(Path(dir.filePath("first.xml")));
        second = std::make_unique<SettingsFile>(Path(dir.filePath("second.xml")));
        settings.setStores(first.get(), second.get());
    }
    // Detaches the files first. Members are destroyed in reverse order, so the settings object
    // outlives both files and would otherwise be left with pointers to destroyed stores.
    void TearDown() override { settings.setStores(nullptr, nullptr); }

    QTemporaryDir dir;
    EnvironmentSettings settings;
    std::unique_ptr<SettingsFile> first, second;
};

} // namespace

TEST_F(OptionTest, StoredOnlyWhenDifferentFromTheDefaultAndToldOnce)
{
    // The "No" is the default that decides below whether a value is stored at all.
    PropertyClass cls("Environment/Editor/Wrap", "(Internal)", {}, {}, {}, "No",
                      PropertyClass::Boolean);
    EnvironmentPropertyValue option(&cls, 1);
    QSignalSpy spy(&settings, &EnvironmentSettings::settingChanged);
    option.setValue("Yes");
    // The option was made with 1, and its value lands in the second file; the first must stay
    // untouched.
    EXPECT_EQ(second->value("Environment/Editor/Wrap"), "Yes");
    EXPECT_FALSE(first->entries().contains("Environment/Editor/Wrap"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "Environment/Editor/Wrap");
    // Setting the current value again must not emit a second signal.
    option.setValue("Yes");
    EXPECT_EQ(spy.count(), 1);
    option.setValue("No");
    EXPECT_EQ(spy.count(), 2);
    // Going back to the default removes the entry instead of storing "No", so the fallback passed
    // here comes back.
    EXPECT_EQ(second->value("Environment/Editor/Wrap", "absent"), "absent");

}

TEST_F(OptionTest, CloneIsTheOptionItselfAndListsLeaveItAlive)
{
    PropertyClass optionClass("Environment/A", "(Internal)", {}, {}, {}, {}, PropertyClass::Text);
    PropertyClass simpleClass("simple", {}, {}, {}, {}, {}, PropertyClass::Text);
    ProjectHost host;
    ProjectElement *solution = host.newSolution(dir.filePath("s.hvProject"));
    PropertyClass *projectClass = host.newClass("defines", PropertyClass::Text);

    EnvironmentPropertyValue option(&optionClass, 1);
    // An option has no copies: clone returns the same object. This is why ownedByList must be
    // false; a list that deleted its "copy" would destroy the option itself.
    EXPECT_EQ(option.clone(), &option);
    EXPECT_FALSE(option.ownedByList());
    {
        PropertyValueList list;
        list.appendUnique(&option);
        list.appendUnique(new SimplePropertyValue(&simpleClass, "x"));
        list.appendUnique(new ProjectPropertyValue(projectClass, "Debug", solution));
        // Shares its class with "x", which is already listed, so appendUnique refuses it. The list
        // holds three values and this one still belongs to the caller.
        auto *sameClass = new SimplePropertyValue(&simpleClass, "y");
        list.appendUnique(sameClass);
        EXPECT_EQ(list.size(), 3);
        delete sameClass; // not taken by the list
        list.sortByClassName();
        // The order is by character code, in which capital letters come before small ones, so
        // "Environment/A" precedes "defines".
        EXPECT_EQ(list.at(0), &option); // "Environment/A" < "defines" < "simple"
    }
    // The list has been destroyed by now. Using the option, a stack object here, shows that the
    // list did not delete it.
    option.setValue("still here");
    EXPECT_EQ(option.toString(), "still here");
}

TEST(PropertyValueList, RefusesNullValuesOnTheErrorChannel)
{
    DebugPrintCapture capture(DebugPrint::Errors);
    PropertyValueList list;
    list.appendUnique(nullptr);
    // A value without a class is refused like a null pointer. It lives on the stack, so the list
    // must not keep it either.
    SimplePropertyValue classless(nullptr, "x");
    list.appendUnique(&classless);
    EXPECT_TRUE(list.isEmpty());
    // One message per refused value.
    EXPECT_EQ(capture.output(), "error: Bad property value in PropertyValueList::appendUnique\n"
                                "error: Bad property value in PropertyValueList::appendUnique\n");
}

namespace {

struct HistoryCase
{
    const char *name;
    QStringList before;
    const char *added;
    // Lets an empty text into the history; without it an empty text is ignored.
    bool force;
    QStringList after; // read back keeping empty entries
};

class History : public ::testing::TestWithParam<HistoryCase> {};

// Both ends are included: numbered(1, 10) holds ten entries.
QStringList numbered(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list.append(QString::number(i));
    return list;
}

} // namespace

TEST_P(History, KeepsTenMostRecentEntries)
{
    const auto &c = GetParam();
    PropertyClass cls("find", {}, {}, {}, {}, {}, PropertyClass::Text);
    SimplePropertyValue value(&cls, QString());
    // The list is joined into one text with its semicolons escaped, and the read below reverses
    // that. This is how "a;b" stays one entry in the escapes row.
    value.setValue(c.before);
    value.addToHistory(c.added, c.force);
    EXPECT_EQ(value.toStringList(true), c.after);
}

// Re-adding "5" to 1..10 takes it from its old place and puts it in front, so ten entries remain.
// Adding "new" would make eleven, and the last one, "10", is dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, History,
    ::testing::Values(
        HistoryCase{ "moves_to_front", numbered(1, 10), "5", false,
                     QStringList{ "5", "1", "2", "3", "4", "6", "7", "8", "9", "10" } },
        HistoryCase{ "drops_the_oldest", numbered(1, 10), "new", false,
                     QStringList{ "new" } + numbered(1, 9) },
        HistoryCase{ "empty_ignored", { "a" }, "", false, { "a" } },
        HistoryCase{ "empty_forced", { "a" }, "", true, { "", "a" } },
        HistoryCase{ "escapes", { "a;b" }, "c\\d", false, { "c\\d", "a;b" } }),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

struct ConversionCase
{
    const char *name;
    // Holds one of the PropertyClass type constants.
    int type;
    const char *text;
    const char *defaultValue;
    bool asBool;
    int asInt;
};

class Conversions : public ::testing::TestWithParam<ConversionCase> {};

} // namespace

TEST_P(Conversions, ReadBoolAndInt)
{
    const auto &c = GetParam();
    PropertyClass cls("c", {}, {}, {}, {}, c.defaultValue, c.type);
    // Only the enumeration rows get choices here. Boolean rows still read "Yes" as 1, so their No
    // and Yes do not come from this call.
    cls.setEnumerates(c.type == PropertyClass::Enumeration ? QStringList{ "a", "b", "c" }
                                                           : QStringList{});
    SimplePropertyValue value(&cls, c.text);
    EXPECT_EQ(value.toBool(), c.asBool);
    EXPECT_EQ(value.toInt(), c.asInt);
}

// toBool and toInt judge the text separately. For Boolean, "TRUE", "yes" and "1" are true, but
// toInt gives the index of the exactly spelled choice, so they read 0 and only "Yes" reads 1. An
// enumeration reads as its index, 0 if unknown, and is true at index 1. Integers follow C
// prefixes: 0x1F is 31 and 017 is 8 + 7 = 15. Trailing letters make the whole number 0, and an
// empty text reads the default.
INSTANTIATE_TEST_SUITE_P(
    Table, Conversions,
    ::testing::Values(
        ConversionCase{ "empty_reads_default_no", PropertyClass::Boolean, "", "No", false, 0 },
        ConversionCase{ "yes_choice", PropertyClass::Boolean, "Yes", "No", true, 1 },
        ConversionCase{ "true_upper", PropertyClass::Boolean, "TRUE", "No", true, 0 },
        ConversionCase{ "yes_lower", PropertyClass::Boolean, "yes", "No", true, 0 },
        ConversionCase{ "one", PropertyClass::Boolean, "1", "No", true, 0 },
        ConversionCase{ "two", PropertyClass::Boolean, "2", "No", false, 0 },
        ConversionCase{ "enumeration_second", PropertyClass::Enumeration, "b", "", true, 1 },
        ConversionCase{ "enumeration_third", PropertyClass::Enumeration, "c", "", false, 2 },
        ConversionCase{ "enumeration_unknown", PropertyClass::Enumeration, "z", "", false, 0 },
        ConversionCase{ "hexadecimal", PropertyClass::Integer, "0x1F", "", false, 31 },
        ConversionCase{ "octal", PropertyClass::Integer, "017", "", false, 15 },
        ConversionCase{ "decimal_one", PropertyClass::Integer, "1", "", true, 1 },
        ConversionCase{ "not_a_number", PropertyClass::Integer, "12ab", "", false, 0 },
        ConversionCase{ "empty_reads_default", PropertyClass::Integer, "", "42", false, 42 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Conversions, RectanglesFontsListsAndNumbers)
{
    PropertyClass text("t", {}, {}, {}, {}, {}, PropertyClass::Text);
    SimplePropertyValue value(&text, "10,20,30,40");
    EXPECT_EQ(value.toRect().topLeft(), QPoint(10, 20));
    // The text is x, y, width, height. QRect's right and bottom lie inside the rectangle: 10 + 30
    // - 1 = 39 and 20 + 40 - 1 = 59.
    EXPECT_EQ(value.toRect().bottomRight(), QPoint(39, 59));
    value.setValue("10,20,30");
    // Too few fields, or fields that are not numbers, give a null rectangle.
    EXPECT_TRUE(value.toRect().isNull());
    value.setValue("a,b,c,d");
    EXPECT_TRUE(value.toRect().isNull());
    // Built from two corners, both inside: the width is 10 - 1 + 1 = 10 and the height 20 - 2 + 1
    // = 19.
    value.setValue(QRect(QPoint(1, 2), QPoint(10, 20)));
    EXPECT_EQ(value.toString(), "1,2,10,19");

    // The four semicolons delimit five fields, three of them empty. Only the read that keeps empty
    // entries sees all five.
    value.setValue(";a;;b;");
    EXPECT_EQ(value.toStringList(false), QStringList({ "a", "b" }));
    EXPECT_EQ(value.toStringList(true).size(), 5);
    value.setValue(QStringList{ "x;y", "z" });
    EXPECT_EQ(value.toString(), "x\\;y;z");

    QFont fallback;
    // An unusual size, so that the fallback can be told from a system default font.
    fallback.setPointSize(31);
    value.setValue("");
    EXPECT_EQ(value.toFont(fallback).pointSize(), 31);
    // Qt's own font text, with the point size in the second field.
    value.setValue("Sans Serif,13,-1,5,50,0,0,0,0,0");
    EXPECT_EQ(value.toFont(fallback).pointSize(), 13);
}

namespace {

struct HexCase
{
    const char *name;
    int value;
    // Sets the minimum width only; it does not limit the value.
    int maximum;
    const char *expected;
};

class FormatHex : public ::testing::TestWithParam<HexCase> {};

} // namespace

TEST_P(FormatHex, PadsToTheDigitsOfTheMaximum)
{
    const auto &c = GetParam();
    // The same expectation is checked twice: on the free function, and on a value whose class
    // carries the maximum.
    EXPECT_EQ(formatHexValue(c.value, c.maximum), c.expected);
    PropertyClass cls("h", {}, {}, {}, {}, {}, PropertyClass::HexInteger);
    cls.setMaximum(c.maximum);
    SimplePropertyValue value(&cls, {});
    value.setValue(c.value);
    EXPECT_EQ(value.toString(), c.expected);
}

// The width is the number of hexadecimal digits in the maximum: 65535 is ffff, four digits, so 10
// becomes 0x000a. A longer value is not cut: 4660 with maximum 255 stays 0x1234. Negative numbers
// count as unsigned 32-bit, so a maximum of -1 asks for eight digits and the value -1 prints as
// 0xffffffff.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatHex,
    ::testing::Values(HexCase{ "four_digits", 10, 65535, "0x000a" },
                      HexCase{ "never_cut", 4660, 255, "0x1234" },
                      HexCase{ "one_digit", 7, 15, "0x7" },
                      HexCase{ "two_digits", 7, 255, "0x07" },
                      HexCase{ "seven_digits", 1, 0xFFFFFFF, "0x0000001" },
                      HexCase{ "eight_digits_for_negative_maximum", 1, -1, "0x00000001" },
                      HexCase{ "negative_value_unsigned", -1, 255, "0xffffffff" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SetInt, ChoicesNumbersAndNothingElse)
{
    PropertyClass enumeration("e", {}, {}, {}, {}, {}, PropertyClass::Enumeration);
    enumeration.setEnumerates({ "a", "b", "c" });
    SimplePropertyValue choice(&enumeration, "a");
    // For an enumeration the number is an index into the choices, counted from 0.
    choice.setValue(2);
    EXPECT_EQ(choice.toString(), "c");
    // An index past the last choice replaces the old text with a null string; "c" is not kept.
    choice.setValue(5);
    EXPECT_TRUE(choice.toString().isNull());

    PropertyClass integer("i", {}, {}, {}, {}, {}, PropertyClass::BoundedInteger);
    SimplePropertyValue number(&integer, {});
    number.setValue(-12);
    EXPECT_EQ(number.toString(), "-12");

    PropertyClass boolean("b", {}, {}, {}, {}, PropertyClass::BooleanDefault(false), 0);
    SimplePropertyValue flag(&boolean, {});
    flag.setValue(true);
    // The boolean is written as its choice text, not as a number.
    EXPECT_EQ(flag.toString(), "Yes");
}

TEST(ValueKinds, ReadOnlyOwnershipAndInheritance)
{
    PropertyClass cls("k", {}, {}, {}, {}, "d", PropertyClass::Text);
    // Set on the class, so the simple value below reports it; the folder value does not.
    cls.setReadOnly(true);
    SimplePropertyValue simple(&cls, "s");
    EXPECT_TRUE(simple.isReadOnly());
    EXPECT_TRUE(simple.ownedByList());
    EXPECT_TRUE(simple.isInherited());
    // A simple value's clone is a new object that the caller must delete, unlike an option's,
    // which is the option itself.
    std::unique_ptr<PropertyValue> copy(simple.clone());
    EXPECT_EQ(copy->value(), "s");

    ProjectElement folder("folder");
    folder.properties.insert("k", "from folder");
    DynamicFolderPropertyValue dynamic(&cls, &folder);
    EXPECT_FALSE(dynamic.isReadOnly());
    EXPECT_EQ(dynamic.value(), "from folder");
    // The edit stays in this object. The folder keeps its text, and a clone reads the folder
    // again, so the edit is lost there.
    dynamic.setValue("edited");
    EXPECT_EQ(folder.property("k"), "from folder");
    std::unique_ptr<PropertyValue> reread(dynamic.clone());
    EXPECT_EQ(reread->value(), "from folder");
    // Without a folder the value is empty, not the class default "d".
    DynamicFolderPropertyValue none(&cls, nullptr);
    EXPECT_TRUE(none.value().isEmpty());

    PropertyClass writable("w", {}, {}, {}, {}, {}, PropertyClass::Text);
    EnvironmentPropertyValue option(&writable, 1);
    EXPECT_FALSE(option.isReadOnly());
    EXPECT_EQ(option.description(), writable.longText());
}

TEST(ActionGroup, OneCheckableActionPerChoice)
{
    PropertyClass boolean("Environment/Flag", "(Internal)", {}, {}, {}, "No", PropertyClass::Boolean);
    EnvironmentPropertyValue option(&boolean, 1);
    QActionGroup *group = option.action();
    ASSERT_NE(group, nullptr);
    // The group is made once; later calls return the same one.
    EXPECT_EQ(option.action(), group);
    EXPECT_TRUE(group->isExclusive());
    const QList<QAction *> actions = group->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "No");
    EXPECT_EQ(actions[1]->text(), "Yes");
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_FALSE(actions[1]->isChecked());

    // Works in both directions: checking the action sets the option, and the exclusive group
    // unchecks the other action.
    actions[1]->setChecked(true);
    EXPECT_EQ(option.value(), "Yes");
    EXPECT_FALSE(actions[0]->isChecked());

    option.setValue("No"); // the value drives the actions too
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_FALSE(actions[1]->isChecked());

    PropertyClass integer("Environment/Count", "(Internal)", {}, {}, {}, {}, PropertyClass::Integer);
    EnvironmentPropertyValue count(&integer, 1);
    // An integer class without choices has nothing to offer, so there is no group.
    EXPECT_EQ(count.action(), nullptr);
}

TEST(ActionGroup, SettingChangedFollowsValuesThatDoNotDriveTheirActions)
{
    PropertyClass enumeration("pick", {}, {}, {}, {}, {}, PropertyClass::Enumeration);
    enumeration.setEnumerates({ "red", "green" });
    SimplePropertyValue value(&enumeration, "red");
    QActionGroup *group = value.action();
    auto *green = qobject_cast<EnvironmentAction *>(group->actions().at(1));
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->choice(), "green");
    EXPECT_EQ(green->propertyValue(), &value);
    value.setValue("green");
    // A simple value does not tell its actions about a change. The action is stale until
    // settingChanged makes it compare itself with the value again.
    EXPECT_FALSE(green->isChecked());
    green->settingChanged();
    EXPECT_TRUE(green->isChecked());
    // A QPointer becomes null when its object is deleted, which makes the end of the group visible
    // after the scope below.
    QPointer<QActionGroup> watch(group);
    {
        SimplePropertyValue shortLived(&enumeration, "red");
        watch = shortLived.action();
    }
    EXPECT_TRUE(watch.isNull()); // the group goes with its value
}

TEST(EnvironmentPropertyValue, MethodsKeepTheirOrder)
{
    const QMetaObject &meta = EnvironmentPropertyValue::staticMetaObject;
    // methodOffset is the index of the first method the class adds itself. Reordering or inserting
    // signals or slots shifts these indexes, which code that calls methods by number would notice.
    EXPECT_EQ(meta.indexOfSignal("changed(EnvironmentPropertyValue*)"), meta.methodOffset());
    EXPECT_EQ(meta.indexOfSlot("setPropertyValue(QString)"), meta.methodOffset() + 1);
    EXPECT_EQ(meta.indexOfSlot("propertyValue()"), meta.methodOffset() + 2);
    EXPECT_EQ(EnvironmentAction::staticMetaObject.indexOfSlot("settingChanged()"),
              EnvironmentAction::staticMetaObject.methodOffset());
}
