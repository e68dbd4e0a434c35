#include "projectwindow/cmakelistssection.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString writeFile(const QTemporaryDir &dir, const QByteArray &text)
{
    const QString path = dir.filePath(QStringLiteral("CMakeLists.txt"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

const QString Start = QStringLiteral("# BEGIN");
const QString End = QStringLiteral("# END");

struct SectionRow
{
    const char *name;
    QByteArray section;
    QStringList sources;
    QStringList definitions;
    QStringList includes;
    QStringList options;
    QStringList others;
};

class SectionReading : public ::testing::TestWithParam<SectionRow>
{
};

TEST_P(SectionReading, FillsTheListsOfTheTargetApp)
{
    QTemporaryDir dir;
    const SectionRow &row = GetParam();
    CMakeListsSection section;
    ASSERT_TRUE(section.read(writeFile(dir, "project(x)\n# BEGIN\n" + row.section + "\n# END\nrest\n"),
                             Start, End));
    EXPECT_EQ(section.sources, row.sources);
    EXPECT_EQ(section.definitions, row.definitions);
    EXPECT_EQ(section.includeDirectories, row.includes);
    EXPECT_EQ(section.options, row.options);
    EXPECT_EQ(section.otherTokens, row.others);
    EXPECT_EQ(section.head, QStringLiteral("project(x)\n# BEGIN"));
    EXPECT_EQ(section.tail, QStringLiteral("# END\nrest\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Sections, SectionReading,
    ::testing::Values(
        SectionRow { "SourcesAndOptions",
                     "target_sources(app PRIVATE x.c y.c)\ntarget_compile_options(app PRIVATE -O2)",
                     { "x.c", "y.c" }, {}, {}, { "-O2" }, {} },
        SectionRow { "EveryList",
                     "target_compile_definitions(app PRIVATE A=1 B)\n"
                     "target_include_directories(app PRIVATE inc ${X}/inc)",
                     {}, { "A=1", "B" }, { "inc", "${X}/inc" }, {}, {} },
        SectionRow { "OtherTargetStopsTheWalk",
                     "target_sources(app PRIVATE a.c)\ntarget_sources(lib PRIVATE z.c)\n"
                     "target_compile_options(app PRIVATE -O2)",
                     { "a.c" }, {}, {}, {},
                     { "target_sources", "(", "lib", "PRIVATE", "z.c", ")", "target_compile_options",
                       "(", "app", "PRIVATE", "-O2", ")" } },
        SectionRow { "CommentSplits", "# keep\ntarget_sources(app PRIVATE m.c)", { "m.c" }, {}, {},
                     {}, { "#", "keep" } },
        SectionRow { "QuotedArgumentSplitsAtItsQuotes",
                     "target_compile_definitions(app PRIVATE \"N=2\")", {}, { "\"", "N=2", "\"" },
                     {}, {}, {} },
        SectionRow { "MissingCloseKeepsTheArguments", "target_sources(app PRIVATE a.c b.c",
                     { "a.c", "b.c" }, {}, {}, {}, {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CMakeListsSection, WritesTheSectionBetweenTheUnchangedText)
{
    QTemporaryDir dir;
    const QString path = writeFile(
        dir, "caf\xE9 first\n# BEGIN\ntarget_include_directories(app PRIVATE inc)\n"
             "set(X 1)\ntarget_sources(app PRIVATE main.c util.c)\n# END\nr\xE9sum\xE9\n");
    CMakeListsSection section;
    ASSERT_TRUE(section.read(path, Start, End));
    section.definitions = QStringList { QStringLiteral("D") };
    QString error;
    ASSERT_TRUE(section.write(path, &error)) << error.toStdString();
    EXPECT_EQ(readFile(path),
              QByteArray("caf\xE9 first\n# BEGIN\n"
                         "target_sources(app PRIVATE main.c util.c)\n"
                         "target_compile_definitions(app PRIVATE D)\n"
                         "target_include_directories(app PRIVATE inc)\n"
                         "set\n(\nX\n1\n)\n"
                         "# END\nr\xE9sum\xE9\n"));
}

TEST(CMakeListsSection, AnEmptySourceListStillWritesItsCommand)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "# BEGIN\ntarget_sources(app PRIVATE a.c)\n# END\n");
    CMakeListsSection section;
    ASSERT_TRUE(section.read(path, Start, End));
    section.sources.clear();
    ASSERT_TRUE(section.write(path, nullptr));
    EXPECT_EQ(readFile(path), QByteArray("# BEGIN\ntarget_sources(app PRIVATE )\n\n# END\n"));
}

TEST(CMakeListsSection, AForeignCommandSurvivesAWrite)
{
    QTemporaryDir dir;
    const QString path = writeFile(
        dir, "# BEGIN\ntarget_sources(lib PRIVATE z.c)\ntarget_sources(app PRIVATE a.c)\n# END\n");
    CMakeListsSection section;
    ASSERT_TRUE(section.read(path, Start, End));
    EXPECT_TRUE(section.sources.isEmpty());
    ASSERT_TRUE(section.write(path, nullptr));
    CMakeListsSection again;
    ASSERT_TRUE(again.read(path, Start, End));
    EXPECT_EQ(again.otherTokens, section.otherTokens);
    EXPECT_TRUE(readFile(path).contains("lib\nPRIVATE\nz.c"));
}

struct RefusalRow
{
    const char *name;
    QByteArray text; // empty: no file
    const char *said;
};

class SectionRefusal : public ::testing::TestWithParam<RefusalRow>
{
};

TEST_P(SectionRefusal, WritesNothingAndSaysWhy)
{
    QTemporaryDir dir;
    const RefusalRow &row = GetParam();
    const QString path = row.text.isEmpty() ? dir.filePath(QStringLiteral("CMakeLists.txt"))
                                            : writeFile(dir, row.text);
    CMakeListsSection section;
    EXPECT_FALSE(section.read(path, Start, End));
    EXPECT_FALSE(section.writable());
    QString error;
    EXPECT_FALSE(section.write(path, &error));
    EXPECT_TRUE(error.contains(QLatin1String(row.said))) << error.toStdString();
    EXPECT_EQ(readFile(path), row.text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SectionRefusal,
    ::testing::Values(
        RefusalRow { "NoEndMarker", "# BEGIN\ntarget_sources(app PRIVATE a.c)\nmore text\n", "no end marker" },
        RefusalRow { "EndBeforeStart", "# END\n# BEGIN\ntarget_sources(app PRIVATE a.c)\n", "no end marker" },
        RefusalRow { "NoStartMarker", "target_sources(app PRIVATE a.c)\n# END\n", "no start marker" },
        RefusalRow { "NoFile", "", "could not be read" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CMakeListsSection, WithoutAStartMarkerTheTopIsRead)
{
    QTemporaryDir dir;
    CMakeListsSection section;
    section.read(writeFile(dir, "target_sources(app PRIVATE a.c)\n# END\n"), Start, End);
    EXPECT_EQ(section.sources, QStringList { QStringLiteral("a.c") });
}

struct ArgumentsRow
{
    const char *name;
    QStringList tokens;
    bool result;
    qsizetype position;
    QStringList arguments;
};

class ReadingArguments : public ::testing::TestWithParam<ArgumentsRow>
{
};

TEST_P(ReadingArguments, FollowsTheCommandShape)
{
    const ArgumentsRow &row = GetParam();
    qsizetype position = 0;
    QStringList arguments;
    EXPECT_EQ(CMakeListsSection::readCMakeArguments(row.tokens, position, arguments), row.result);
    EXPECT_EQ(position, row.position);
    EXPECT_EQ(arguments, row.arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ReadingArguments,
    ::testing::Values(
        ArgumentsRow { "Complete", { "c", "(", "app", "PRIVATE", "a", "b", ")", "next" }, true, 7, { "a", "b" } },
        ArgumentsRow { "OtherTarget", { "c", "(", "lib", "PRIVATE", "a", ")" }, false, 2, {} },
        ArgumentsRow { "NoVisibility", { "c", "(", "app", "PUBLIC", "a", ")" }, false, 3, {} },
        ArgumentsRow { "NoParenthesis", { "c", "app" }, false, 1, {} },
        ArgumentsRow { "EndsEarly", { "c", "(" }, false, 2, {} },
        ArgumentsRow { "NoClose", { "c", "(", "app", "PRIVATE", "a" }, true, 5, { "a" } }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CMakeListsSection, TokensAreRunsOrSingleCharacters)
{
    const QString text = QStringLiteral("  set(X \"a b\")#c\n${Y}/z-1.c ");
    EXPECT_EQ(CMakeListsSection::tokenize(text, 0, text.size()),
              (QStringList { "set", "(", "X", "\"", "a", "b", "\"", ")", "#", "c", "${Y}/z-1.c" }));
}

} // namespace
