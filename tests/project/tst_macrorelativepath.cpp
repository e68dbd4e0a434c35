/*
 * Checks how a folder or file path is rewritten in terms of a named macro, for example /work/m/sub
 * to $(M)/sub. The fixture puts known macros into the shared MacroExpander before a test and
 * restores the saved maps afterwards. A table drives the folder function and a plain test on the
 * same fixture drives the file function; both also look at the output text after a refusal.
 */
#include "foundation/xml/macroexpander.h"
#include "project/macrorelativepath.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

struct MacroPathCase
{
    const char *name;
    const char *macro;
    const char *directory;
    bool expected;
    const char *text; // what the out text holds afterwards
};

class RelativePathUnder : public ::testing::TestWithParam<MacroPathCase>
{
protected:
    void SetUp() override
    {
        auto *expander = MacroExpander::instance();
        savedGlobal = expander->globalMacros;
        savedSystem = expander->systemMacros;
        expander->globalMacros.insert(QStringLiteral("M"), QStringLiteral("/work/m"));
        expander->systemMacros.insert(QStringLiteral("S"), QStringLiteral("/opt/s"));
        // M is in both maps with different values, so the rows that expect $(M) for /work/m pass
        // only if the global value wins over the system one.
        expander->systemMacros.insert(QStringLiteral("M"), QStringLiteral("/elsewhere"));
    }
    void TearDown() override
    {
        // The expander is one instance for the whole process, so M and S would otherwise leak into
        // later tests.
        MacroExpander::instance()->globalMacros = savedGlobal;
        MacroExpander::instance()->systemMacros = savedSystem;
    }
    MacroMap savedGlobal, savedSystem;
};

TEST_P(RelativePathUnder, GivesTheMacroFormOrLeavesTheText)
{
    const MacroPathCase &c = GetParam();
    // A preset text shows that a refusal leaves the caller's string alone instead of clearing it.
    QString text = QStringLiteral("unchanged");
    EXPECT_EQ(relativePathUnder(QString::fromLatin1(c.macro), QString::fromUtf8(c.directory), text),
              c.expected);
    EXPECT_EQ(text, QString::fromUtf8(c.text));
}

// NameStartsAlike guards the folder boundary: /work/mm begins with the characters of /work/m but
// lies beside it.
INSTANTIATE_TEST_SUITE_P(
    Macros, RelativePathUnder,
    ::testing::Values(
        MacroPathCase {"OwnFolder", "M", "/work/m", true, "$(M)"},
        MacroPathCase {"Subfolder", "M", "/work/m/sub", true, "$(M)/sub"},
        MacroPathCase {"DeeperSubfolder", "M", "/work/m/a/b", true, "$(M)/a/b"},
        MacroPathCase {"SystemMacro", "S", "/opt/s/x", true, "$(S)/x"},
        MacroPathCase {"Sibling", "M", "/work/other", false, "unchanged"},
        MacroPathCase {"Parent", "M", "/work", false, "unchanged"},
        MacroPathCase {"NameStartsAlike", "M", "/work/mm", false, "unchanged"},
        MacroPathCase {"UnknownMacro", "Nope", "/work/m", false, "unchanged"}),
    [](const auto &info) { return std::string(info.param.name); });

// This runs without a table row, so GetParam must not be called here.
TEST_F(RelativePathUnder, FilesDirectlyInAndBelowTheFolder)
{
    QString text;
    EXPECT_TRUE(relativeFilePathUnder(QStringLiteral("M"), QFileInfo(QStringLiteral("/work/m/a.c")),
                                      text));
    EXPECT_EQ(text, QStringLiteral("$(M)/a.c"));
    EXPECT_TRUE(relativeFilePathUnder(QStringLiteral("M"),
                                      QFileInfo(QStringLiteral("/work/m/sub/a.c")), text));
    EXPECT_EQ(text, QStringLiteral("$(M)/sub/a.c"));
    // The text still holds the previous result, which the refusal must not touch.
    EXPECT_FALSE(relativeFilePathUnder(QStringLiteral("M"),
                                       QFileInfo(QStringLiteral("/work/x/a.c")), text));
    EXPECT_EQ(text, QStringLiteral("$(M)/sub/a.c"));
}

} // namespace
