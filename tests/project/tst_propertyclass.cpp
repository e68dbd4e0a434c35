/*
 * Checks how a property class tidies its group and page names and which choices it offers when it
 * was given none. Each table row builds a text class, calls normaliseGroup() and compares both
 * names; a separate test sets a boolean class against a text class.
 */
#include "project/propertyclass.h"

#include <gtest/gtest.h>

struct NormaliseCase
{
    const char *name;
    const char *group, *page;
    const char *expectedGroup, *expectedPage;
};

class NormaliseGroup : public ::testing::TestWithParam<NormaliseCase> {};

TEST_P(NormaliseGroup, CutsGroupAndFoldsPages)
{
    const auto &c = GetParam();
    PropertyClass cls("Environment/X", c.page, c.group, {}, {}, {}, PropertyClass::Text);
    cls.normaliseGroup();
    EXPECT_EQ(cls.group(), QString::fromUtf8(c.expectedGroup));
    EXPECT_EQ(cls.page(), QString::fromUtf8(c.expectedPage));
}

// A suffix is cut once and with case respected: "A Settings B Options" loses " Options" but keeps
// the inner " Settings", while "Editor options" stays whole. General, C/C++ and Linker all fold
// into Code, and Debugging becomes Debug.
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

TEST(PropertyClass, BooleanWithoutChoicesAnswersNoYes)
{
    PropertyClass boolean("b", {}, {}, {}, {}, "No", PropertyClass::Boolean);
    EXPECT_EQ(boolean.enumerates(), QStringList({ "No", "Yes" }));
    PropertyClass text("t", {}, {}, {}, {}, {}, PropertyClass::Text);
    EXPECT_TRUE(text.enumerates().isEmpty());
}
