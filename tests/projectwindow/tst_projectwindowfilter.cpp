/*
 * Checks which rows the project window shows while its name filter or source control filter is on,
 * and how the filter bar, the column header and the current row follow. The fixture closes the
 * rows after filling the tree, so an open row was opened by the filter. After setting or typing a
 * filter text, a test calls processFiltering itself to have it applied at once, while the source
 * control action takes effect as soon as it is toggled. The last test covers the commands that use
 * the selected file as linker script or section placement file.
 */
#include "common/scriptedanswers.h"
#include "gui/qt3/q3header.h"
#include "project/projectsystem.h"
#include "projectwindow/vcsrecords.h"
#include "treefixture.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using testsupport::TestOption;
using testsupport::TreeFixture;

namespace {

// app/src/deep/main.c and app/src/util.c below the solution S.
class FilterTest : public ::testing::Test, public TreeFixture
{
protected:
    FilterTest()
    {
        env.settings.projectTree.showCodeAndDataSizes = &sizes.value;
        env.settings.projectTree.showFourthColumn = &fourth.value;
        solution = project.newSolution(root + QStringLiteral("/s.hvProject"), QStringLiteral("S"));
        app = ProjectHost::addProject(solution, QStringLiteral("app"));
        src = ProjectHost::addFolder(app, QStringLiteral("src"));
        deep = ProjectHost::addFolder(src, QStringLiteral("deep"));
        // Absolute names, so these paths do not depend on a project directory, which this fixture
        // does not set.
        mainFile = ProjectHost::addFile(deep, root + QStringLiteral("/src/deep/main.c"));
        util = ProjectHost::addFile(src, root + QStringLiteral("/src/util.c"));
        fillTree(solution);
        for (ProjectItem *item : window.allItems())
            item->setOpen(false);
    }

    static ProjectItem *itemOf(ProjectElement *element)
    {
        return dynamic_cast<ProjectItem *>(element->listItem);
    }

    TestOption sizes { QStringLiteral("Project Explorer/Show Sizes"), true };
    TestOption fourth { QStringLiteral("Project Explorer/Show Fourth Column"), false };
    ProjectElement *solution = nullptr;
    ProjectElement *app = nullptr;
    ProjectElement *src = nullptr;
    ProjectElement *deep = nullptr;
    ProjectElement *mainFile = nullptr;
    ProjectElement *util = nullptr;
};

// The text is trimmed and compared without regard to case, so "  MAIN " marks 4 characters of
// main.c from position 0. The folders above must be opened too, or the matching row would stay out
// of sight. A start of -1 means that nothing is marked.
TEST_F(FilterTest, ADeepMatchOpensItsAncestors)
{
    window.setFilterText(QStringLiteral("  MAIN "));
    window.processFiltering();
    EXPECT_TRUE(itemOf(mainFile)->isVisible());
    EXPECT_FALSE(itemOf(util)->isVisible());
    for (ProjectElement *up : { deep, src, app })
        EXPECT_TRUE(itemOf(up)->isVisible() && itemOf(up)->isOpen()) << up->name().toStdString();
    EXPECT_EQ(itemOf(mainFile)->m_highlightStart, 0);
    EXPECT_EQ(itemOf(mainFile)->m_highlightLength, 4);
    window.setFilterText(QString());
    window.processFiltering();
    EXPECT_TRUE(itemOf(util)->isVisible());
    EXPECT_EQ(itemOf(mainFile)->m_highlightStart, -1);
}

struct StatusRow
{
    const char *name;
    int flags;
    bool shown;
};

class SourceControlFilterTest : public FilterTest, public ::testing::WithParamInterface<StatusRow>
{
};

TEST_P(SourceControlFilterTest, OnlyChangedFilesStay)
{
    // Set before the filter goes on, because switching it on is what evaluates the flags.
    itemOf(mainFile)->editVcs().flags = GetParam().flags;
    window.sourceControlFilterAction()->setChecked(true);
    EXPECT_EQ(itemOf(mainFile)->isVisible(), GetParam().shown);
    // deep has no other file, so it is shown or hidden together with main.c.
    EXPECT_EQ(itemOf(deep)->isVisible(), GetParam().shown);
    EXPECT_FALSE(itemOf(util)->isVisible());
    window.sourceControlFilterAction()->setChecked(false);
    EXPECT_TRUE(itemOf(util)->isVisible());
}

// Controlled says that the file is known to source control, not that it changed, so it is the one
// flag in the table that hides the row.
INSTANTIATE_TEST_SUITE_P(
    Flags, SourceControlFilterTest,
    ::testing::Values(StatusRow { "Controlled", SourceControlStatus::Controlled, false },
                      StatusRow { "Modified", SourceControlStatus::Modified, true },
                      StatusRow { "UpdateAvailable", SourceControlStatus::UpdateAvailable, true },
                      StatusRow { "Conflict", SourceControlStatus::Conflict, true },
                      StatusRow { "Removed", SourceControlStatus::Removed, true },
                      StatusRow { "Added", SourceControlStatus::Added, true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FilterTest, AHiddenCurrentRowYieldsToTheRowAbove)
{
    // In tree order: S, app, src, deep, main.c, util.c.
    window.tree()->setCurrentItem(itemOf(util));
    window.setFilterText(QStringLiteral("main"));
    window.processFiltering();
    EXPECT_EQ(window.tree()->currentItem(), itemOf(mainFile));
    window.tree()->setCurrentItem(itemOf(mainFile));
    window.setFilterText(QStringLiteral("util"));
    window.processFiltering();
    // From main.c the way up passes deep, which is hidden because nothing in it matches, and stops
    // at src, kept visible as the folder of util.c.
    EXPECT_EQ(window.tree()->currentItem(), itemOf(src));
}

TEST_F(FilterTest, NoMatchesSaysSo)
{
    window.setFilterText(QStringLiteral("nothing-like-this"));
    window.processFiltering();
    for (ProjectItem *item : window.allItems())
        EXPECT_FALSE(item->isVisible());
}

TEST_F(FilterTest, CancellingShowsEverythingAndSwitchesTheFilterOff)
{
    window.startNameFiltering();
    EXPECT_TRUE(window.nameFilterAction()->isChecked());
    window.setFilterText(QStringLiteral("main"));
    window.processFiltering();
    window.cancelNameFiltering();
    EXPECT_FALSE(window.nameFilterAction()->isChecked());
    EXPECT_TRUE(window.filterText().isEmpty());
    EXPECT_TRUE(itemOf(util)->isVisible());
}

// The filter switched on as its command does it, a name typed, then the
// edit's clear button pressed: every file shows again.
TEST_F(FilterTest, TheClearButtonEmptiesTheFilter)
{
    // A child widget does not count as visible while its window is hidden, so the checks on the
    // edit need the window shown.
    window.show();
    window.nameFilterAction()->trigger();
    auto *edit = window.filterBar()->findChild<QLineEdit *>();
    ASSERT_TRUE(edit);
    ASSERT_TRUE(edit->isVisible());
    QTest::keyClicks(edit, QStringLiteral("main"));
    window.processFiltering();
    EXPECT_FALSE(itemOf(util)->isVisible());
    auto *clear = edit->findChild<QToolButton *>();
    ASSERT_TRUE(clear) << "the edit has its clear button";
    clear->click();
    EXPECT_TRUE(edit->text().isEmpty());
    window.processFiltering();
    EXPECT_TRUE(itemOf(util)->isVisible());
    EXPECT_TRUE(window.nameFilterAction()->isChecked()) << "clearing keeps the filter on";
}

// The filter bar sits between the window's tool strip and the tree, the
// strip shown before the filter was ever switched on.
TEST_F(FilterTest, TheFilterBarOpensBetweenTheToolStripAndTheTree)
{
    window.resize(300, 400);
    window.show();
    QWidget *strip = window.dockToolbar();
    strip->show();
    window.nameFilterAction()->trigger();
    // Lets the pending layout work run, so that the positions compared below are the final ones.
    QCoreApplication::processEvents();
    QWidget *bar = window.filterBar();
    ASSERT_TRUE(bar->isVisible());
    // In QRect, bottom is top + height - 1, so a bar placed directly below the strip already
    // starts one beyond it.
    EXPECT_GE(bar->geometry().top(), strip->geometry().bottom());
    EXPECT_GE(window.tree()->geometry().top(), bar->geometry().bottom());
}

// The header is needed as long as one of the two columns is on: it goes with the sizes, returns
// with the fourth column and goes again with that.
TEST_F(FilterTest, TheHeaderGoesWithTheSizeAndFourthColumns)
{
    window.show();
    sizes.value.setValue(QStringLiteral("No"));
    // Writing the value does not tell the window anything; it learns of the change by the
    // setting's name.
    window.settingChanged(sizes.cls.name());
    EXPECT_FALSE(window.tree()->header()->isVisibleTo(window.tree()));
    fourth.value.setValue(QStringLiteral("Yes"));
    window.settingChanged(fourth.cls.name());
    EXPECT_TRUE(window.tree()->header()->isVisibleTo(window.tree()));
    fourth.value.setValue(QStringLiteral("No"));
    window.settingChanged(fourth.cls.name());
    EXPECT_FALSE(window.tree()->header()->isVisibleTo(window.tree()));
}

// The two commands write different properties, so choosing main.c as linker script must leave
// util.c as section placement file and also set linker_script_in_use to Yes.
TEST_F(FilterTest, LinkerScriptAfterSectionPlacementKeepsBoth)
{
    const struct
    {
        ProjectSystem::PropertyRole role;
        const char *name;
    } roles[] = { { ProjectSystem::LinkerScriptInUseRole, "linker_script_in_use" },
                  { ProjectSystem::SectionPlacementFileRole, "section_placement_file" },
                  { ProjectSystem::LinkerScriptFileRole, "linker_script_file" } };
    // The values are stored under property classes, so the three roles need theirs before the
    // commands run.
    for (const auto &role : roles)
        project.setRoleClass(role.role, project.newClass(role.name, PropertyClass::Text));
    window.tree()->setCurrentItem(itemOf(util));
    ASSERT_EQ(window.selectedElement(), util);
    window.useForSectionPlacement();

    window.tree()->setCurrentItem(itemOf(mainFile));
    window.useForLinkerScript();
    const QString configuration = QStringLiteral("Common"); // the host names no configuration
    const auto valueOf = [&](const char *name) {
        return project.propertyValue(app, project.findPropertyClass(name), configuration);
    };
    EXPECT_EQ(valueOf("section_placement_file"), root + "/src/util.c");
    EXPECT_EQ(valueOf("linker_script_file"), root + "/src/deep/main.c");
    EXPECT_EQ(valueOf("linker_script_in_use"), "Yes");
}

} // namespace
