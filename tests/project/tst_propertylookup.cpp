/*
 * Checks how a property value is found for a project element and a configuration. A fixture builds
 * one small solution tree in memory; each test stores values on chosen elements under chosen
 * configurations, then asks the host for the value seen from some element. A single-valued class
 * stops at the nearest value, while an accumulating one joins the values met from the solution
 * down to the file. Later tests split a value into a list and expand macros in it. The tree must
 * be mapped after it is built or extended and before lookups.
 */
#include "project/projectsystem.h"

#include "project/host/projecthost.h"
#include "settings/propertyclass.h"

#include "foundation/xml/macroexpander.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Solution S (Release inherits A;B, A inherits B), project P, folder, file F,
// a single-valued class and an accumulating one.
class LookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT instead of EXPECT: after a fatal failure in SetUp GoogleTest skips the test body,
        // which would otherwise use element pointers that were never set.
        ASSERT_TRUE(dir.isValid());
        root = QDir(dir.path()).canonicalPath();
        solution = host.newSolution(root + "/s.hvProject", "S");
        ProjectHost::addConfiguration(solution, "Debug");
        // B is named here as well as A because a configuration's list is not followed further:
        // that A inherits B would not bring B into Release.
        ProjectHost::addConfiguration(solution, "Release", "A;B");
        ProjectHost::addConfiguration(solution, "A", "B");
        ProjectHost::addConfiguration(solution, "B");
        project = ProjectHost::addProject(solution, "P");
        folder = ProjectHost::addFolder(project, "src");
        file = ProjectHost::addFile(folder, "src/f.c");
        single = host.newClass("optimisation", PropertyClass::Text, "none");
        list = host.newClass("defines", PropertyClass::AccumulatingList, "DEFAULT");
        // Runs once the whole tree stands. A test that adds another solution afterwards calls it
        // again.
        host.mapProjects();
    }

    QString lookup(ProjectElement *element, const PropertyClass *cls, const QString &configuration,
                   PropertyTrace *trace = nullptr)
    {
        return host.propertyValue(element, cls, configuration, trace);
    }

    // Declared first so that it is destroyed last: the host is gone before the directory is
    // removed.
    QTemporaryDir dir;
    QString root;
    ProjectHost host;
    // Set in SetUp and never deleted by the fixture.
    ProjectElement *solution, *project, *folder, *file;
    PropertyClass *single, *list;
};

// Where values are stored: element ("S", "P" or "F"), configuration, text.
struct Stored
{
    const char *element;
    const char *configuration;
    const char *value;
};

struct LookupCase
{
    // Becomes the test name's suffix, so it must be unique within the table and hold only letters,
    // digits and underscores.
    const char *name;
    // The order of storing has no influence: inherited_in_listed_order stores B before A and still
    // expects A's value, because Release lists A first.
    std::vector<Stored> stored;
    bool accumulating;
    const char *configuration;
    const char *expected;
};

class Lookup : public LookupTest, public ::testing::WithParamInterface<LookupCase> {};

} // namespace

TEST_P(Lookup, FindsTheValueThatApplies)
{
    const auto &c = GetParam();
    const PropertyClass *cls = c.accumulating ? list : single;
    for (const Stored &s : c.stored) {
        // Wrapping the name in QByteArray compares the text; comparing two const char pointers
        // would compare addresses. A name other than "S" or "P" selects the file.
        ProjectElement *element = QByteArray(s.element) == "S" ? solution
                : QByteArray(s.element) == "P"                 ? project
                                                               : file;
        ProjectHost::setValue(element, s.configuration, cls, s.value);
    }
    const QString value = lookup(file, cls, c.configuration);
    EXPECT_EQ(value, QString::fromUtf8(c.expected));
    // Needed beside the comparison because a null QString equals an empty one. It tells a stored
    // empty value, as in empty_value_counts, from no answer.
    EXPECT_FALSE(value.isNull());
}

// A single value is sought on the file first, then on its parents. On each element the order is
// own configuration, inherited ones as listed, then Common. Accumulation joins in the reverse
// direction: for Release, S gives SC, SI, SK, then P gives PC, then F gives FC, FI, FK. Empty
// values leave a gap between others (x;;y), but two empty values alone give an empty text, not
// ";". The class default appears only when nothing was stored.
INSTANTIATE_TEST_SUITE_P(
    Table, Lookup,
    ::testing::Values(
        LookupCase{ "default", {}, false, "Debug", "none" },
        LookupCase{ "project_common_for_every_configuration", { { "P", "Common", "O1" } }, false,
                    "Release", "O1" },
        LookupCase{ "own_configuration_first",
                    { { "F", "Common", "c" }, { "F", "Debug", "d" }, { "P", "Debug", "p" } }, false,
                    "Debug", "d" },
        LookupCase{ "inherited_before_common",
                    { { "F", "B", "b" }, { "F", "Common", "c" } }, false, "Release", "b" },
        LookupCase{ "inherited_in_listed_order",
                    { { "F", "B", "b" }, { "F", "A", "a" } }, false, "Release", "a" },
        LookupCase{ "nearer_element_wins", { { "P", "Debug", "p" }, { "F", "Common", "f" } }, false,
                    "Debug", "f" },
        LookupCase{ "inherited_directly", { { "F", "B", "b" } }, false, "A", "b" },
        LookupCase{ "empty_value_counts", { { "F", "Debug", "" }, { "P", "Debug", "p" } }, false,
                    "Debug", "" },
        LookupCase{ "common_asks_common_only", { { "F", "B", "b" }, { "S", "Common", "s" } }, false,
                    "Common", "s" },
        LookupCase{ "accumulates_most_general_first",
                    { { "S", "Common", "x" }, { "F", "Debug", "y" } }, true, "Debug", "x;y" },
        LookupCase{ "accumulates_every_level",
                    { { "S", "Common", "SC" }, { "S", "B", "SI" }, { "S", "Release", "SK" },
                      { "P", "Common", "PC" }, { "F", "Common", "FC" }, { "F", "B", "FI" },
                      { "F", "Release", "FK" } },
                    true, "Release", "SC;SI;SK;PC;FC;FI;FK" },
        LookupCase{ "accumulating_default", {}, true, "Debug", "DEFAULT" },
        LookupCase{ "accumulating_only_empty_values",
                    { { "S", "Common", "" }, { "F", "Debug", "" } }, true, "Debug", "" },
        LookupCase{ "accumulating_empty_value_leaves_a_gap",
                    { { "S", "Common", "x" }, { "P", "Common", "" }, { "F", "Debug", "y" } }, true,
                    "Debug", "x;;y" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LookupTest, InheritanceIsNotTransitive)
{
    // Nightly inherits A, and A inherits B: a value under B only is seen for
    // A but not for Nightly.
    ProjectHost::addConfiguration(solution, "Nightly", "A");
    ProjectHost::setValue(file, "B", single, "b");
    EXPECT_EQ(lookup(file, single, "A"), "b");
    // For Nightly each element is asked for Nightly, A and Common. None holds a value, so the
    // search ends at the class default.
    EXPECT_EQ(lookup(file, single, "Nightly"), "none");
}

TEST_F(LookupTest, TraceRecordsEveryValueMetAndTheDefault)
{
    ProjectHost::setValue(solution, "Common", list, "x");
    ProjectHost::setValue(file, "Debug", list, "y");
    PropertyTrace trace;
    EXPECT_EQ(lookup(file, list, "Debug", &trace), "x;y");
    // Entries come in search order, file before solution, the opposite of the joined text "x;y".
    // The size is asserted because the indexing below depends on it.
    ASSERT_EQ(trace.size(), 2);
    EXPECT_EQ(trace[0].element, file);
    EXPECT_EQ(trace[0].configuration, "Debug");
    EXPECT_EQ(trace[0].value, "y");
    EXPECT_EQ(trace[1].element, solution);
    EXPECT_EQ(trace[1].configuration, "Common");

    // With nothing stored for the class, the default is still recorded, as one entry with a null
    // element and an empty configuration.
    PropertyTrace defaultTrace;
    EXPECT_EQ(lookup(file, single, "Debug", &defaultTrace), "none");
    ASSERT_EQ(defaultTrace.size(), 1);
    EXPECT_EQ(defaultTrace[0].element, nullptr);
    EXPECT_TRUE(defaultTrace[0].configuration.isEmpty());
    EXPECT_EQ(defaultTrace[0].value, "none");
}

TEST_F(LookupTest, ImportedSolutionUsesTheImportingSolutionsInheritance)
{
    ProjectElement *lib = ProjectHost::addSolution(solution, root + "/lib/lib.hvProject", "lib");
    // The library knows neither Release nor B. The lookup can reach the value under B only through
    // the Release list "A;B" of the importing solution.
    ProjectHost::addConfiguration(lib, "Debug");
    ProjectElement *libProject = ProjectHost::addProject(lib, "L");
    host.mapProjects();
    ProjectHost::setValue(libProject, "B", single, "from B");
    EXPECT_EQ(lookup(libProject, single, "Release"), "from B");
}

TEST_F(LookupTest, NullArgumentsAnswerQuietly)
{
    // A null element still has a class to take the default from; a null class has none, so the
    // answer is a null string.
    EXPECT_EQ(lookup(nullptr, single, "Debug"), "none");
    EXPECT_TRUE(lookup(file, nullptr, "Debug").isNull());
}

TEST_F(LookupTest, ConfigurationPropertyValueIsExactlyThatChild)
{
    ProjectHost::setValue(project, "Common", single, "c");
    // Reads one configuration of one element with no fallback: Debug does not fall back to Common,
    // and the file does not climb to the project.
    EXPECT_EQ(configurationPropertyValue(project, single, "Common"), "c");
    EXPECT_TRUE(configurationPropertyValue(project, single, "Debug").isNull());
    EXPECT_TRUE(configurationPropertyValue(file, single, "Common").isNull());
    // Gives the project a Debug value of another class. The answer for the first class must stay
    // null, so the class is matched as well as the configuration.
    ProjectHost::setValue(project, "Debug", list, "l");
    EXPECT_TRUE(configurationPropertyValue(project, single, "Debug").isNull());
    EXPECT_TRUE(configurationPropertyValue(nullptr, single, "Debug").isNull());
}

namespace {

struct ListCase
{
    const char *name;
    const char *stored;
    // When set, a backslash before a semicolon keeps the semicolon inside the item.
    bool escaped;
    const char *prefix;
    QStringList expected;
};

class ValueList : public LookupTest, public ::testing::WithParamInterface<ListCase> {};

} // namespace

TEST_P(ValueList, SplitsIntoItems)
{
    const auto &c = GetParam();
    // Stored under Common but read for Debug, so the list goes through the same fallback as a
    // plain lookup.
    ProjectHost::setValue(file, "Common", single, c.stored);
    EXPECT_EQ(host.propertyValueList(c.prefix, file, single, "Debug", false, c.escaped), c.expected);
}

// The stored text a\;b;c gives "a;b" and "c" when escaped. Unescaped, a\;b is cut at the semicolon
// and the first item keeps its backslash. Empty items are dropped in both modes, and the prefix
// goes on each remaining item, so an empty value gives an empty list and no bare "-D".
INSTANTIATE_TEST_SUITE_P(
    Table, ValueList,
    ::testing::Values(ListCase{ "escaped", "a\\;b;c", true, "", { "a;b", "c" } },
                      ListCase{ "escaped_empty_items", ";;", true, "", {} },
                      ListCase{ "plain_drops_empty", ";a;;b;", false, "", { "a", "b" } },
                      ListCase{ "plain_keeps_backslash", "a\\;b", false, "", { "a\\", "b" } },
                      ListCase{ "prefixed", "X;Y", false, "-D", { "-DX", "-DY" } },
                      ListCase{ "empty", "", false, "-D", {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LookupTest, ListsAndValuesExpandMacros)
{
    ProjectHost::setValue(file, "Common", single, "$(Configuration)/x;y");
    // The fifth argument switches macro expansion on: $(Configuration) becomes Debug here and
    // stays as written in the next call.
    EXPECT_EQ(host.propertyValueList("-I", file, single, "Debug", true, false),
              QStringList({ "-IDebug/x", "-Iy" }));
    EXPECT_EQ(host.propertyValueList("", file, single, "Debug", false, false),
              QStringList({ "$(Configuration)/x", "y" }));
    // Expands the value as one text: the semicolon stays and nothing is split.
    EXPECT_EQ(host.expandedPropertyValue(file, single, "Release"), "Release/x;y");
    const QStringList plain{ "a", "b" };
    EXPECT_EQ(host.expandListMacros(file, plain, "Debug"), plain);
}
