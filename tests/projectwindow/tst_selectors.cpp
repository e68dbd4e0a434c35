/*
 * Checks that the project and configuration choosers preselect the current entry, pass on a choice
 * and open from the window. The selectors work on the global mainWindow, so the tests point it at
 * a window of their own and put the old pointer back afterwards. SelectorFixture also fills a
 * solution with two projects and two configurations. A test sets the window's current project or
 * configuration, builds a selector, and then reads its selected row or clicks one through
 * itemClicked(). The last test does without this fixture and goes through the window's own find
 * functions.
 */
#include "common/qtprinters.h"
#include "gui/activemenu.h"
#include "gui/fontscale.h"
#include "gui/lists/match.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/qt3/q3popupmenu.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "projectfixture.h"
#include "projectwindow/configurationselector.h"
#include "projectwindow/projectselector.h"
#include "treefixture.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace {

using testsupport::ProjectFixture;

class SelectorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = mainWindow;
        mainWindow = &window;
        // One name is the beginning of the other, so a preselection that compared only prefixes
        // could pick the wrong project.
        ProjectHost::addProject(project.solution, QStringLiteral("Blinky Test"));
        ProjectHost::addProject(project.solution, QStringLiteral("Blinky"));
        project.host.mapProjects();
        ProjectHost::addConfiguration(project.solution, QStringLiteral("Debug"));
        ProjectHost::addConfiguration(project.solution, QStringLiteral("Release"));
    }
    void TearDown() override
    {
        // The popup menu test installs a hider that refers to a local list, which is gone by now.
        // This one captures nothing and looks up mainWindow at each call, so it also copes with a
        // null pointer.
        ActiveMenu::setHider([] {
            if (mainWindow)
                mainWindow->hideActiveMenu();
        });
        // TearDown() runs before the members are destroyed, so the global no longer points at
        // window when window goes away.
        mainWindow = m_saved;
    }

    // Clicks the first row whose whole text matches. Rows that are not match items fail the cast
    // and are passed over. A missing entry is recorded as a failure but does not end the calling
    // test.
    static void clickEntry(ChoiceNarrowingWidget *selector, const QString &text)
    {
        ZorvanListBox *list = selector->listBox();
        for (int i = 0; i < list->count(); ++i) {
            auto *row = dynamic_cast<MatchListBoxItem *>(list->item(i));
            if (row && row->match().text == text) {
                selector->itemClicked(row);
                return;
            }
        }
        ADD_FAILURE() << "no entry " << text.toStdString();
    }

    // Gives a null string when nothing is selected or the selected row is not a match item.
    QString currentText(ChoiceNarrowingWidget &selector)
    {
        auto *row = dynamic_cast<MatchListBoxItem *>(selector.listBox()->selectedItem());
        return row ? row->match().text : QString();
    }

    ProjectFixture project;
    ZorvanWindow window;

private:
    ZorvanWindow *m_saved = nullptr;
};

TEST_F(SelectorFixture, ProjectPreselectionComparesWholeTexts)
{
    window.setActiveProject(QStringLiteral("Blinky"));
    ProjectSelector selector;
    EXPECT_EQ(currentText(selector), QStringLiteral("Blinky"));
    window.setActiveProject(QStringLiteral("Blinky Test"));
    // A new selector is built because the first one was made while the other project was active.
    ProjectSelector other;
    EXPECT_EQ(currentText(other), QStringLiteral("Blinky Test"));
}

TEST_F(SelectorFixture, ChoosingAProjectReportsItsEntry)
{
    ProjectSelector selector;
    QStringList chosen;
    QObject::connect(&selector, &ProjectSelector::projectSelected,
                     [&](const QString &name) { chosen.append(name); });
    clickEntry(&selector, QStringLiteral("Blinky Test"));
    EXPECT_EQ(chosen, QStringList { "Blinky Test" });
}

TEST_F(SelectorFixture, ConfigurationPreselectionComparesWholeTexts)
{
    window.setBuildConfiguration(QStringLiteral("Release"));
    ConfigurationSelector selector;
    EXPECT_EQ(currentText(selector), QStringLiteral("Release"));
}

TEST_F(SelectorFixture, AChoiceInsideAPopupMenuClosesTheMenuFirst)
{
    window.setBuildConfiguration(QStringLiteral("Debug"));
    QStringList seenWhenClosing;
    // Records the configuration in force at the moment the menu is asked to close. A single
    // "Debug" in the list proves that closing comes before the change to "Release" and happens
    // once.
    ActiveMenu::setHider([&] { seenWhenClosing.append(window.buildConfiguration()); });
    Q3PopupMenu menu;
    auto *selector = new ConfigurationSelector(&menu);
    clickEntry(selector, QStringLiteral("Release"));
    EXPECT_EQ(seenWhenClosing, QStringList { "Debug" });
    EXPECT_EQ(window.buildConfiguration(), QStringLiteral("Release"));
}

TEST_F(SelectorFixture, OtherRowsAreIgnored)
{
    window.setBuildConfiguration(QStringLiteral("Debug"));
    ConfigurationSelector selector;
    // A null row must be neither dereferenced nor taken as a choice.
    selector.itemClicked(nullptr);
    EXPECT_EQ(window.buildConfiguration(), QStringLiteral("Debug"));
}

} // namespace

TEST(MainWindowChoosers, TheProjectWindowInstallsThem)
{
    testsupport::TreeFixture tree;
    ZorvanWindow *saved = mainWindow;
    mainWindow = &tree.host;
    // Without a current editor in the main group nothing opens.
    EXPECT_EQ(tree.host.findProject(), nullptr);
    auto *group = new WindowGroup(&tree.host, "EditGroup");
    tree.host.setMainEditorGroup(group);
    auto *editor = new QWidget;
    editor->resize(600, 400);
    group->addWidget(editor, WindowGroup::Current);
    // Nor a configuration chooser without a solution.
    EXPECT_EQ(tree.host.findBuildConfiguration(), nullptr);
    ProjectElement *solution = tree.project.newSolution(tree.root + QStringLiteral("/s.emProject"),
                                                        QStringLiteral("s"));
    ProjectHost::addProject(solution, QStringLiteral("Blinky"));
    tree.project.mapProjects();
    // The top right corner of the editor in global coordinates. Both choosers keep a gap of 30 to
    // it before font scaling: 380 - 350 for configurations and 400 - 370 for projects.
    const QPoint corner = editor->mapToGlobal(QPoint(editor->width(), 0));
    // A QPointer becomes null if the chooser is deleted, for instance on closing, where a plain
    // pointer would dangle.
    QPointer<QWidget> configurations = tree.host.findBuildConfiguration();
    ASSERT_TRUE(qobject_cast<ConfigurationSelector *>(configurations));
    EXPECT_EQ(configurations->width(), scaledToFont(350, configurations.data()));
    EXPECT_EQ(configurations->pos(), corner - QPoint(scaledToFont(380, configurations.data()), 0));
    configurations->close();
    QPointer<QWidget> projects = tree.host.findProject();
    auto *selector = qobject_cast<ProjectSelector *>(projects);
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->width(), scaledToFont(370, selector));
    EXPECT_EQ(selector->pos(), corner - QPoint(scaledToFont(400, selector), 0));
    ASSERT_GT(selector->listBox()->count(), 0);
    // Follows a choice all the way back: the clicked row has to change the active project of the
    // window that opened the chooser.
    selector->itemClicked(selector->listBox()->item(0));
    EXPECT_EQ(tree.host.activeProject(), QStringLiteral("Blinky"));
    mainWindow = saved;
}
