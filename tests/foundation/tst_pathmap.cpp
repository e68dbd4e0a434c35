#include "foundation/pathmap.h"

#include <gtest/gtest.h>

namespace {

PathMap sampleMap()
{
    PathMap map;
    map.fileMappings.insert(Path("/build/main.c"), Path("/home/ann/main.c"));
    map.fileMappings.insert(Path("/build/gone.c"), Path());
    map.directoryMappings.append({ { "", "Work", "Src" }, { "", "home", "ann", "src" } });
    map.directoryMappings.append({ { "", "Work", "Src" }, { "", "second" } });
    map.directoryMappings.append({ { "", "Work", "Lib" }, { "", "lib" } });
    return map;
}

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
    ASSERT_EQ(map.directoryMappings.size(), c.directories);
    EXPECT_EQ(map.directoryMappings.first().second.join('/'),
              QString::fromUtf8(c.firstDirectoryTarget));
}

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

TEST(PathMap, ClearEmptiesBothParts)
{
    PathMap map = sampleMap();
    map.clear();
    EXPECT_TRUE(map.fileMappings.isEmpty());
    EXPECT_TRUE(map.directoryMappings.isEmpty());
}

} // namespace
