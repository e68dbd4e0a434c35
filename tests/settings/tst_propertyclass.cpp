/*
 * Checks how a property class gets its texts, type, choices and limits from its different
 * constructors. One constructor takes a name and looks the rest up in the installed GUI text
 * table; the others are given the texts directly. Tests in the catalogue fixture install such a
 * table, while the remaining ones run without one. Captured debug output shows which lookups warn
 * and at which level.
 */
#include "settings/propertyclass.h"

#include "common/debugprintcapture.h"
#include "settings/guitexttable.h"

#include <gtest/gtest.h>

struct NormaliseCase
{
    const char *name;
    const char *group, *page;
    const char *expectedGroup, *expectedPage;
};

class NormaliseGroup : public ::testing::TestWithParam<NormaliseCase> {};

// The constructor used here leaves group and page as given, so the explicit call is what changes
// them.
TEST_P(NormaliseGroup, CutsGroupAndFoldsPages)
{
    const auto &c = GetParam();
    PropertyClass cls("Environment/X", c.page, c.group, {}, {}, {}, PropertyClass::Text);
    cls.normaliseGroup();
    EXPECT_EQ(cls.group(), QString::fromUtf8(c.expectedGroup));
    EXPECT_EQ(cls.page(), QString::fromUtf8(c.expectedPage));
}

// "A Settings B Options" loses its last word but keeps the "Settings" in the middle, and lower
// case "options" is no match. Of the pages, General, C/C++ and Linker fold into Code and Debugging
// into Debug; others stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Table, NormaliseGroup,
    ::testing::Values(
        NormaliseCase{"options_suffix", "Editor Options", "Text Editor", "Editor", "Text Editor"},
        NormaliseCase{"settings_suffix", "Perspective Settings", "", "Perspective", ""},
        NormaliseCase{"options_before_settings", "A Settings B Options", "", "A Settings B", ""},
        NormaliseCase{"case_sensitive", "Editor options", "", "Editor options", ""},
        NormaliseCase{"internal_kept", "(Internal)", "(Internal)", "(Internal)", "(Internal)"},
        NormaliseCase{"general_page", "", "General", "", "Code"},
        NormaliseCase{"cpp_page", "", "C/C++", "", "Code"},
        NormaliseCase{"linker_page", "", "Linker", "", "Code"},
        NormaliseCase{"debugging_page", "", "Debugging", "", "Debug"}),
    [](const auto &info) { return std::string(info.param.name); });

// The order matters as well as the words: "No" is at index 0 and "Yes" at 1. Other types get no
// choices of their own.
TEST(PropertyClass, BooleanWithoutChoicesAnswersNoYes)
{
    PropertyClass boolean("b", {}, {}, {}, {}, "No", PropertyClass::Boolean);
    EXPECT_EQ(boolean.enumerates(), QStringList({ "No", "Yes" }));
    PropertyClass text("t", {}, {}, {}, {}, {}, PropertyClass::Text);
    EXPECT_TRUE(text.enumerates().isEmpty());
}

namespace {

// A GUI text table holding the texts of the classes these tests make.
class CatalogueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A table left over from an earlier test would change the results, here and in the tests
        // that expect none to be installed.
        ASSERT_EQ(GuiTextTable::installed(), nullptr);
        table.install();
        // Keys are the class name, a dot and the field. The second class has no page entry on
        // purpose, for the warning test.
        table.setEntries({
                { "Build Options/Level.page", "Debugging" },
                { "Build Options/Level.group", "Build Options Settings" },
                { "Build Options/Level.short", "Level" },
                { "Build Options/Level.long", "How much to optimise" },
                { "Build Options/Level.default", "b" },
                { "Build Options/Level.enumerates", "a;;b;" },
                { "Build Options/Level.suffix", "steps" },
                { "Build Options/Level.minimum", "0x10" },
                { "Build Options/Level.maximum", "250" },
                { "Unpaged.group", "Editor Options" },
        });
    }

    GuiTextTable table;
};

} // namespace

// The texts come out normalised: "Debugging" becomes "Debug" and "Build Options Settings" becomes
// "Build". The choices "a;;b;" give a and b, as empty parts are dropped. Fields that the table
// lacks keep their defaults without a warning.
TEST_F(CatalogueTest, TakesTextsChoicesAndLimitsFromTheTable)
{
    DebugPrintCapture capture(DebugPrint::Warnings);
    PropertyClass cls("Build Options/Level", PropertyClass::Enumeration, 7);
    EXPECT_EQ(cls.name(), "Build Options/Level");
    EXPECT_EQ(cls.page(), "Debug");
    EXPECT_EQ(cls.group(), "Build");
    EXPECT_EQ(cls.shortText(), "Level");
    EXPECT_EQ(cls.longText(), "How much to optimise");
    EXPECT_EQ(cls.defaultValue(), "b");
    EXPECT_EQ(cls.enumerates(), QStringList({ "a", "b" }));
    EXPECT_TRUE(cls.enumerateNotes().isEmpty());
    EXPECT_EQ(cls.suffix(), "steps");
    EXPECT_EQ(cls.minimum(), 0); // limits are read in decimal only
    EXPECT_EQ(cls.maximum(), 250);
    EXPECT_EQ(cls.sortRank(), 7);
    EXPECT_EQ(cls.type(), PropertyClass::Enumeration);
    EXPECT_FALSE(cls.readOnly());
    EXPECT_TRUE(cls.perConfiguration());
    EXPECT_FALSE(cls.editable());
    EXPECT_EQ(cls.linkedClass(), nullptr);
    EXPECT_FALSE(cls.changesConfigurations());
    EXPECT_TRUE(cls.specialValueText().isEmpty());
    EXPECT_EQ(capture.output(), QByteArray());
}

// Several other texts are missing for this class too, yet the exact output holds one line, for the
// page. The group is still normalised, and at the Errors level nothing is printed.
TEST_F(CatalogueTest, MissingPageWarnsOnceAndOnlyWhenWarningsAreOn)
{
    {
        DebugPrintCapture capture(DebugPrint::Warnings);
        PropertyClass cls("Unpaged", PropertyClass::Text, 0);
        EXPECT_TRUE(cls.page().isEmpty());
        EXPECT_EQ(cls.group(), "Editor");
        EXPECT_EQ(capture.output(),
                  "warning: PropertyClass::PropertyClass GUIBuilder message Unpaged.page not found\n");
    }
    DebugPrintCapture quiet(DebugPrint::Errors);
    PropertyClass cls("Unpaged", PropertyClass::Text, 0);
    EXPECT_EQ(quiet.output(), QByteArray());
}

// Without a table there is nothing to look up, so no warning appears even though warnings are on.
// The sort rank comes from the argument and is kept.
TEST(PropertyClass, WithoutTextTableKeepsEmptyTextsAndStaysUnnormalised)
{
    ASSERT_EQ(GuiTextTable::installed(), nullptr);
    DebugPrintCapture capture(DebugPrint::Warnings);
    PropertyClass cls("Anything", PropertyClass::Integer, 3);
    EXPECT_TRUE(cls.page().isNull());
    EXPECT_TRUE(cls.defaultValue().isEmpty());
    EXPECT_EQ(cls.sortRank(), 3);
    EXPECT_EQ(capture.output(), QByteArray());
}

// BooleanDefault is a type of its own and selects this constructor, which, unlike the one taking
// all texts, normalises at once: "Linker" becomes "Code" and "Output Options" becomes "Output".
TEST(PropertyClass, BooleanConstructorGivesNoYesAndItsDefault)
{
    PropertyClass yes("b", "Linker", "Output Options", "s", "l", PropertyClass::BooleanDefault(true),
                      4);
    EXPECT_EQ(yes.type(), PropertyClass::Boolean);
    EXPECT_EQ(yes.defaultValue(), "Yes");
    EXPECT_EQ(yes.enumerates(), QStringList({ "No", "Yes" }));
    EXPECT_EQ(yes.page(), "Code");
    EXPECT_EQ(yes.group(), "Output");
    EXPECT_EQ(yes.sortRank(), 4);
    EXPECT_TRUE(yes.suffix().isEmpty());
    PropertyClass no("b", {}, {}, {}, {}, PropertyClass::BooleanDefault(false), 0);
    EXPECT_EQ(no.defaultValue(), "No");
}

TEST(PropertyClass, AllTextsConstructorKeepsWhatItIsGiven)
{
    // A text in the default's place must not pick the Boolean constructor.
    PropertyClass cls("Environment/X", "General", "A Options", "s", "l", "Yes", PropertyClass::Text);
    EXPECT_EQ(cls.type(), PropertyClass::Text);
    EXPECT_EQ(cls.defaultValue(), "Yes");
    EXPECT_EQ(cls.page(), "General");
    // Empty braces in the default's place must not be taken for a Boolean default either.
    PropertyClass braces("Environment/Y", {}, {}, {}, {}, {}, PropertyClass::Text);
    EXPECT_EQ(braces.type(), PropertyClass::Text);
}

// A false result leaves the output string alone, so a caller must look at the result before using
// it.
TEST(PropertyClass, LinkedValueIsOffForPlainClasses)
{
    PropertyClass cls("x", {}, {}, {}, {}, {}, PropertyClass::Text);
    QString linked = "untouched";
    EXPECT_FALSE(cls.linkedValue("v", linked));
    EXPECT_EQ(linked, "untouched");
}

struct EnumeratesCase
{
    const char *name;
    QStringList given;
    QStringList choices;
    // Either empty or as long as choices, with the note for a choice at the same index.
    QStringList notes;
};

class SetEnumerates : public ::testing::TestWithParam<EnumeratesCase> {};

TEST_P(SetEnumerates, SplitsNotesWhenTheFirstEntryHasThem)
{
    const auto &c = GetParam();
    PropertyClass cls("e", {}, {}, {}, {}, {}, PropertyClass::Enumeration);
    // Sets a list with a note first, so that the cases also show that old choices and notes are
    // replaced.
    cls.setEnumerates({ "old~~note" });
    cls.setEnumerates(c.given);
    EXPECT_EQ(cls.enumerates(), c.choices);
    EXPECT_EQ(cls.enumerateNotes(), c.notes);
}

// The first entry decides for the whole list. In "plain" it has no "~~", so "b~~x" stays whole and
// there are no notes. In "notes" it has one, so all entries are split, and "b" and "c~~" both get
// an empty note.
INSTANTIATE_TEST_SUITE_P(
    Table, SetEnumerates,
    ::testing::Values(
        EnumeratesCase{ "plain", { "a", "b~~x" }, { "a", "b~~x" }, {} },
        EnumeratesCase{ "notes", { "a~~first", "b", "c~~" }, { "a", "b", "c" }, { "first", "", "" } },
        EnumeratesCase{ "empty", {}, {}, {} }),
    [](const auto &info) { return std::string(info.param.name); });
