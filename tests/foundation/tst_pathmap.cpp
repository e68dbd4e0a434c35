/*
 * Tests PathMap, which keeps exact file mappings beside an ordered list of folder rules, each rule
 * a pair of paths split into components. add() stores a file mapping and, when its last argument
 * is true, may derive a folder rule from it. lookup() answers from the stored mappings, while
 * rewrite() builds a new path from the best matching folder rule. The tests fill the two public
 * containers directly or through add(), then check what is left or what comes back.
 */
#include "foundation/pathmap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

PathMap sampleMap()
{
    PathMap map;
    map.fileMappings.insert(Path("/build/main.c"), Path("/home/ann/main.c"));
    map.fileMappings.insert(Path("/build/gone.c"), Path());
    // An empty first component stands for the leading slash, so joining with "/" gives
    // "/Work/Src". This rule and the next share a source on purpose, to show which of two equals
    // remove() takes.
    map.directoryMappings.append({ { "", "Work", "Src" }, { "", "home", "ann", "src" } });
    map.directoryMappings.append({ { "", "Work", "Src" }, { "", "second" } });
    map.directoryMappings.append({ { "", "Work", "Lib" }, { "", "lib" } });
    return map;
}

// The counts are what remains after the removal; the first remaining target tells which rule went.
struct RemoveCase
{
    const char *name;
    const char *path;
    int files;
    int directories;
    const char *firstDirectoryTarget;
};

class PathMapRemove : public ::testing::TestWithParam<RemoveCase>
{
};

TEST_P(PathMapRemove, RemovesOneMapping)
{
    const RemoveCase &c = GetParam();
    PathMap map = sampleMap();
    map.remove(Path(QString::fromUtf8(c.path)));
    EXPECT_EQ(map.fileMappings.size(), c.files);
    // This must stop the test on a mismatch, since first() needs a list that is not empty.
    ASSERT_EQ(map.directoryMappings.size(), c.directories);
    EXPECT_EQ(map.directoryMappings.first().second.join('/'),
              QString::fromUtf8(c.firstDirectoryTarget));
}

// The key is normalised before comparing, so "/build/./x/../main.c" removes "/build/main.c". A
// folder rule goes only when its whole source is equal, not when the path is a prefix of it.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathMapRemove,
    ::testing::Values(
        RemoveCase{"FileKey", "/build/gone.c", 1, 3, "/home/ann/src"},
        RemoveCase{"FileKeyNormalised", "/build/./x/../main.c", 1, 3, "/home/ann/src"},
        RemoveCase{"FirstEqualDirectoryOnly", "/Work/Src", 2, 2, "/second"},
        RemoveCase{"LetterCaseCounts", "/work/src", 2, 3, "/home/ann/src"},
        RemoveCase{"PrefixIsNotEqual", "/Work", 2, 3, "/home/ann/src"},
        RemoveCase{"Unknown", "/elsewhere/x.c", 2, 3, "/home/ann/src"}),
    [](const auto &info) { return std::string(info.param.name); });

struct DeriveCase
{
    const char *name;
    std::vector<std::pair<const char *, const char *>> mappings;
    // Each rule as "from -> to", in order.
    QStringList rules;
};

class PathMapDerive : public ::testing::TestWithParam<DeriveCase>
{
};

TEST_P(PathMapDerive, DerivesFolderRules)
{
    const DeriveCase &c = GetParam();
    PathMap map;
    for (const auto &[from, to] : c.mappings)
        map.add(Path(QString::fromUtf8(from)), Path(QString::fromUtf8(to)), true);
    QStringList rules;
    for (const auto &rule : std::as_const(map.directoryMappings))
        rules << rule.first.join('/') + QStringLiteral(" -> ") + rule.second.join('/');
    EXPECT_EQ(rules, c.rules);
    EXPECT_EQ(map.fileMappings.size(), qsizetype(c.mappings.size()));
}

// Equal trailing components are stripped from both sides: in the first case "proj/src/main.c"
// goes, leaving "C:/work" and "/home/ann". No rule arises when nothing is shared or when the
// source is used up entirely. In SameRootOnce the second mapping would give "/build -> /srv", but
// "/build" already has a rule, so the first one stays.
INSTANTIATE_TEST_SUITE_P(
    Mappings, PathMapDerive,
    ::testing::Values(
        DeriveCase{"OtherMachine", {{"C:/work/proj/src/main.c", "/home/ann/proj/src/main.c"}},
                   {"C:/work -> /home/ann"}},
        DeriveCase{"SourceIsTailOfTarget", {{"src/main.c", "/home/ann/src/main.c"}}, {}},
        DeriveCase{"NoCommonTail", {{"/build/a.c", "/home/ann/b.c"}}, {}},
        DeriveCase{"TargetLosesNothing", {{"/old/deep/main.c", "/x/main.c"}},
                   {"/old/deep -> /x"}},
        DeriveCase{"SameRootOnce",
                   {{"/build/one/a.c", "/home/ann/one/a.c"}, {"/build/two/b.c", "/srv/two/b.c"}},
                   {"/build -> /home/ann"}},
        DeriveCase{"CaseKept", {{"/Build/Src/Main.c", "/home/Ann/Src/Main.c"}},
                   {"/Build -> /home/Ann"}}),
    [](const auto &info) { return std::string(info.param.name); });

struct RewriteCase
{
    const char *name;
    const char *path;
    const char *rewritten; // null: no rule applies
};

class PathMapRewrite : public ::testing::TestWithParam<RewriteCase>
{
};

TEST_P(PathMapRewrite, TakesTheRuleWithMostLeadingMatches)
{
    const RewriteCase &c = GetParam();
    PathMap map;
    map.directoryMappings.append({{"C:", "work", "proj"}, {"", "home", "ann", "proj"}});
    map.directoryMappings.append({{"C:", "work", "lib"}, {"", "opt", "lib"}});
    map.directoryMappings.append({{"C:", "work", "proj"}, {"", "second"}});
    map.directoryMappings.append({{"D:", "Src"}, {"", "Home", "Src"}});
    const QString result = map.rewrite(Path(QString::fromUtf8(c.path)));
    // QString compares null and empty as equal, so only isNull() can tell that no rule applied.
    if (!c.rewritten)
        EXPECT_TRUE(result.isNull()) << result.toStdString();
    else
        EXPECT_EQ(result, QString::fromUtf8(c.rewritten));
}

// Matching leading components are replaced by the rule's whole target. "C:/work/other/c.c" matches
// two components of several rules, so the earliest gives "/home/ann/proj" plus "other/c.c". One
// matching component is enough, as with "C:/elsewhere/d.c"; none gives null.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathMapRewrite,
    ::testing::Values(
        RewriteCase{"WholePrefix", "C:/work/proj/src/a.c", "/home/ann/proj/src/a.c"},
        RewriteCase{"MoreMatchesWin", "C:/work/lib/b.c", "/opt/lib/b.c"},
        RewriteCase{"EarlierWinsTie", "C:/work/other/c.c", "/home/ann/proj/other/c.c"},
        RewriteCase{"PartialMatchCounts", "C:/elsewhere/d.c", "/home/ann/proj/elsewhere/d.c"},
        RewriteCase{"CaseKept", "D:/Src/Drivers/UART.c", "/Home/Src/Drivers/UART.c"},
        RewriteCase{"CaseSignificant", "d:/src/x.c", nullptr},
        RewriteCase{"NoRule", "E:/x.c", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PathMap, RewrittenPathKeepsItsCaseAndExists)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Project/Src")));
    const QString local = folder.path() + QStringLiteral("/Project/Src/Main.c");
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    PathMap map;
    // The shared tail "Project/Src/Main.c" is stripped, so the derived rule leads from "C:/Build"
    // to the temporary folder.
    map.add(Path("C:/Build/Project/Src/Main.c"), Path(local), true);
    const QString rewritten = map.rewrite(Path("C:/Build/Project/Src/Main.c"));
    EXPECT_EQ(rewritten, local);
    EXPECT_TRUE(Path(rewritten).exists());
}

TEST(PathMap, LookupAnswersMappingsAndRefusals)
{
    PathMap map;
    map.add(Path("/build/gone.c"), Path(), false);
    map.add(Path("/build/main.c"), Path("/home/ann/main.c"), false);
    // The starting text shows that lookup() really writes an empty target: a file mapped to an
    // empty path is still a known answer and returns true.
    Path target("unchanged");
    EXPECT_TRUE(map.lookup(Path("/build/gone.c"), target));
    EXPECT_TRUE(target.isEmpty());
    EXPECT_TRUE(map.lookup(Path("/build/./main.c"), target));
    EXPECT_EQ(target.toString(), QStringLiteral("/home/ann/main.c"));
    EXPECT_FALSE(map.lookup(Path("/build/Main.c"), target));
    EXPECT_TRUE(map.directoryMappings.isEmpty());
}

TEST(PathMap, ClearEmptiesBothParts)
{
    // sampleMap() fills both containers, so neither check can pass by having started empty.
    PathMap map = sampleMap();
    map.clear();
    EXPECT_TRUE(map.fileMappings.isEmpty());
    EXPECT_TRUE(map.directoryMappings.isEmpty());
}

} // namespace
