/*
 * Sets paths on a FileSystemLocationSelectorComboBox and compares them with what its line edit
 * shows. For a project's value, a path below the project directory is rewritten to start with a
 * path macro, while text() gives the expanded path back. Each test makes the selector after the
 * value it points to, so the selector is destroyed first.
 */
#include "gui/zorvanlineedit.h"
#include "projectfixture.h"
#include "projectwindow/filesystemlocationselectorcombobox.h"

#include <gtest/gtest.h>

namespace {

struct DisplayCase
{
    // Becomes the end of the test's name through the lambda below, so it has to be unique and made
    // of letters, digits or underscores.
    const char *name;
    // True binds the selector to a project's value, false to an environment option, for which
    // paths stay absolute.
    bool projectValue;
    const char *path;
    const char *shown;
};

class LocationDisplay : public ::testing::TestWithParam<DisplayCase>
{
};

TEST_P(LocationDisplay, ShowsPathsThroughTheProjectDirectory)
{
    const DisplayCase &c = GetParam();
    testsupport::ProjectFixture project;
    auto projectValue = project.folderValue(QStringLiteral("File"), PropertyClass::ExistingFile);
    testsupport::TestOption option(QStringLiteral("Environment/File"), PropertyClass::ExistingFile);
    PropertyValue *value = c.projectValue ? static_cast<PropertyValue *>(projectValue.get())
                                          : &option.value;
    FileSystemLocationSelectorComboBox selector(0, value);
    selector.setText(QString::fromUtf8(c.path));
    EXPECT_EQ(selector.lineEdit()->text(), QString::fromUtf8(c.shown));
}

// The directory is /p. "/px/x.c" begins with the same characters but lies outside it, so a plain
// prefix match would be wrong. "/p/src/../lib/./x.c" is first reduced to /p/lib/x.c.
INSTANTIATE_TEST_SUITE_P(
    Paths, LocationDisplay,
    ::testing::Values(
        DisplayCase{"InASubfolder", true, "/p/src/main.c", "$(ProjectDir)/src/main.c"},
        DisplayCase{"DirectlyInIt", true, "/p/main.c", "$(ProjectDir)/main.c"},
        DisplayCase{"Normalised", true, "/p/src/../lib/./x.c", "$(ProjectDir)/lib/x.c"},
        DisplayCase{"OutsideStaysAbsolute", true, "/q/x.c", "/q/x.c"},
        DisplayCase{"NeighbourWithTheSamePrefix", true, "/px/x.c", "/px/x.c"},
        DisplayCase{"AlreadyThroughAMacro", true, "$(ProjectDir)/a.c", "$(ProjectDir)/a.c"},
        DisplayCase{"RelativeStays", true, "src/a.c", "src/a.c"},
        DisplayCase{"EnvironmentValueStays", false, "/p/src/main.c", "/p/src/main.c"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FileSystemLocationSelectorComboBox, TriesTheListedPathMacrosFirst)
{
    testsupport::ProjectFixture project;
    testsupport::TestOption names(QStringLiteral("Environment/Path Macro Names"));
    // "Unset" has no value and is passed over. SourceDir is /p/src, so it wins over ProjectDir for
    // uart.c; board.c is not below it and falls back to ProjectDir.
    names.value.setValue(QStringList{ "Unset", "SourceDir" });
    project.env.settings.pathMacroNames = &names.value;
    project.host.hostMacros = { { "SourceDir", "/p/src" } };
    auto value = project.folderValue(QStringLiteral("File"), PropertyClass::ExistingFile);
    FileSystemLocationSelectorComboBox selector(0, value.get());
    selector.setText(QStringLiteral("/p/src/drivers/uart.c"));
    EXPECT_EQ(selector.lineEdit()->text(), QStringLiteral("$(SourceDir)/drivers/uart.c"));
    selector.setText(QStringLiteral("/p/board.c"));
    EXPECT_EQ(selector.lineEdit()->text(), QStringLiteral("$(ProjectDir)/board.c"));
    // The settings hold a bare pointer to a local, so it is cleared before that local is
    // destroyed.
    project.env.settings.pathMacroNames = nullptr;
}

TEST(FileSystemLocationSelectorComboBox, BrowsesFromTheExpandedPath)
{
    testsupport::ProjectFixture project;
    auto value = project.folderValue(QStringLiteral("File"), PropertyClass::ExistingFile);
    FileSystemLocationSelectorComboBox selector(0, value.get());
    selector.setText(QStringLiteral("$(ProjectDir)/a.c"));
    EXPECT_EQ(selector.text(), QStringLiteral("/p/a.c"));
    EXPECT_EQ(selector.lineEdit()->text(), QStringLiteral("$(ProjectDir)/a.c"));
}

} // namespace
