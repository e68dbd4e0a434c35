// A host overrides one of two virtuals whose defaults answer through each
// other and falls back on the other for what it does not know: the project
// system answers, by the file's name, instead of recursing until the stack
// runs out.
#include "project/projectsystem.h"

#include "project/host/projecthost.h"

#include <gtest/gtest.h>

namespace {

// Knows the linker scripts; every other file's type it asks fileLanguage.
class TypeAsksLanguage : public ProjectSystem
{
public:
    QString fileType(ProjectElement *file, const QString &configuration) const override
    {
        if (file && file->getFileName().endsWith(QLatin1String(".ld")))
            return QStringLiteral("Linker Script");
        return fileLanguage(file, configuration);
    }
    QStringList compileArguments(ProjectElement *element, const QString &configuration) override
    {
        QStringList arguments = parserArguments(element, configuration);
        if (arguments.isEmpty())
            arguments << QStringLiteral("-DBOARD=1");
        return arguments;
    }
    QString outputFileName(ProjectElement *element, const QString &configuration, bool) override
    {
        const QStringList all = outputFiles(element, configuration);
        return all.isEmpty() ? QStringLiteral("/out/app.elf") : all.first();
    }
};

// Knows the assembly files' language; every other file's it asks fileType.
class LanguageAsksType : public ProjectSystem
{
public:
    QString fileLanguage(ProjectElement *file, const QString &configuration) const override
    {
        if (file && file->getFileName().endsWith(QLatin1String(".s")))
            return QStringLiteral("Assembly");
        const QString type = fileType(file, configuration);
        return type.isEmpty() ? QStringLiteral("Other") : type;
    }
    QStringList parserArguments(ProjectElement *element, const QString &configuration) override
    {
        return compileArguments(element, configuration) + QStringList{ QStringLiteral("-w") };
    }
};

struct FileCase
{
    const char *name;
    const char *fileName;
    const char *type;
    const char *language;
};

class HostDefaults : public ::testing::TestWithParam<FileCase>
{
protected:
    template<class Host>
    ProjectElement *fileIn(Host &host)
    {
        auto root = std::make_unique<ProjectElement>(QByteArrayLiteral("solution"));
        ProjectElement *solution = root.get();
        solution->properties.insert(QStringLiteral("Name"), QStringLiteral("s"));
        ProjectHost::addConfiguration(solution, QStringLiteral("Debug"));
        ProjectElement *project = ProjectHost::addProject(solution, QStringLiteral("App"));
        ProjectElement *file = ProjectHost::addFile(project, QString::fromUtf8(GetParam().fileName));
        host.setSolution(std::move(root));
        host.mapProjects();
        return file;
    }
};

TEST_P(HostDefaults, TypeThatAsksTheLanguageGetsTheNamesLanguage)
{
    TypeAsksLanguage host;
    ProjectElement *file = fileIn(host);
    EXPECT_EQ(host.fileType(file, "Debug"), QString::fromUtf8(GetParam().type));
    EXPECT_EQ(host.fileLanguage(file, "Debug"), QString::fromUtf8(GetParam().type));
    // The source browser indexes the C and C++ files by these answers.
    ProjectElement *project = host.solution()->projects.value(QStringLiteral("App"));
    const QByteArray type(GetParam().type);
    EXPECT_EQ(host.browsedSourceFiles(project, "Debug").size(), type == "C" || type == "C++" ? 1 : 0);
}

TEST_P(HostDefaults, LanguageThatAsksTheTypeGetsTheDefaultType)
{
    LanguageAsksType host;
    ProjectElement *file = fileIn(host);
    // Without the host's fileType a file has no type: the host's own answer.
    EXPECT_EQ(host.fileType(file, "Debug"), QString());
    EXPECT_EQ(host.fileLanguage(file, "Debug"), QString::fromUtf8(GetParam().language));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostDefaults,
    ::testing::Values(FileCase{ "c_source", "main.c", "C", "Other" },
                      FileCase{ "cpp_source", "board.cpp", "C++", "Other" },
                      FileCase{ "header", "board.h", "Header", "Other" },
                      FileCase{ "assembly", "start.s", "Assembly", "Assembly" },
                      FileCase{ "linker_script", "flash.ld", "Linker Script", "Other" },
                      FileCase{ "unknown", "README", "", "Other" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HostDefaults, ArgumentsAndOutputsThatAskEachOtherEnd)
{
    TypeAsksLanguage typeHost;
    EXPECT_EQ(typeHost.compileArguments(nullptr, "Debug"), QStringList{ "-DBOARD=1" });
    EXPECT_EQ(typeHost.parserArguments(nullptr, "Debug"), QStringList{ "-DBOARD=1" });
    EXPECT_EQ(typeHost.outputFileName(nullptr, "Debug", true), "/out/app.elf");
    EXPECT_EQ(typeHost.outputFiles(nullptr, "Debug"), QStringList{ "/out/app.elf" });

    LanguageAsksType languageHost;
    EXPECT_EQ(languageHost.parserArguments(nullptr, "Debug"), QStringList{ "-w" });
    EXPECT_EQ(languageHost.compileArguments(nullptr, "Debug"), QStringList());
}

} // namespace
