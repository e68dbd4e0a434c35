#include "common/scriptedanswers.h"
#include "gui/fileselectorcombobox.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3listviewitem.h"
#include "gui/zorvanlineedit.h"
#include "project/projectsystem.h"
#include "projectwindow/newprojectdialog.h"
#include "treefixture.h"

#include <QFile>

#include <gtest/gtest.h>

using testsupport::TreeFixture;

namespace {

class NewProjectDialogTest : public ::testing::Test, public TreeFixture
{
protected:
    NewProjectDialogTest()
    {
        env.settings.myProjectsFolder = &projects.value;
        projects.value.setValue(root);
        templates = write(QStringLiteral("packages/board/projectTemplates.xml"),
                          "<templates>"
                          "<project template_name=\"Blink\" title=\"Blink a LED\" vendor=\"Acme\" "
                          "family=\"STM32_EK\" project_name=\"Blink LED\" order=\"1\">"
                          "<file name=\"main.c\"/>"
                          "</project>"
                          "<project template_name=\"Lib\" project_name=\"C++ Library\" "
                          "category=\"Libraries\" vendor=\"Libraries\">"
                          "<properties><property name=\"heap_size\" default_value=\"256\"/>"
                          "</properties></project>"
                          "</templates>");
        entries = NewProjectDialog::readEntries(templates);
    }

    static int visibleRows(Q3ListView *list)
    {
        int count = 0;
        for (Q3ListViewItem *group = list->firstChild(); group; group = group->nextSibling())
            for (Q3ListViewItem *row = group->firstChild(); row; row = row->nextSibling())
                count += row->isVisible() && group->isVisible() ? 1 : 0;
        return count;
    }

    testsupport::TestOption projects { QStringLiteral("Environment/My Projects"),
                                       PropertyClass::Text };
    QString templates;
    QList<NewProjectDialog::Entry> entries;
};

TEST_F(NewProjectDialogTest, TemplateFilesGiveTheEntries)
{
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].title, "Blink a LED");
    EXPECT_EQ(entries[0].category, "Generic");
    EXPECT_TRUE(entries[0].propertyNames.isEmpty());
    EXPECT_EQ(entries[1].title, "Lib");
    EXPECT_EQ(entries[1].propertyNames, QStringList({ "heap_size" }));
}

TEST_F(NewProjectDialogTest, NamesAreProposedUntilTheUserTypesOne)
{
    ProjectElement *solution = project.newSolution(root + "/s.hvProject", QStringLiteral("S"));
    ProjectHost::addProject(solution, QStringLiteral("Blink_LED_1"));
    project.mapProjects();
    NewProjectDialog dialog(nullptr, entries);
    ASSERT_TRUE(dialog.selectTemplate("Blink"));
    EXPECT_EQ(dialog.nameEdit()->text(), "Blink_LED_2");
    EXPECT_EQ(dialog.location()->text(), root + "/Blink_LED_2");
    ASSERT_TRUE(dialog.selectTemplate("Lib"));
    EXPECT_EQ(dialog.nameEdit()->text(), "Cpp_Library_1");
    dialog.nameEdit()->setText(QStringLiteral("mine"));
    emit dialog.nameEdit()->textEdited(QStringLiteral("mine"));
    dialog.selectTemplate("Blink");
    EXPECT_EQ(dialog.nameEdit()->text(), "mine");
}

TEST_F(NewProjectDialogTest, AnEntryWhoseVendorIsNotItsCategoryIsListedTwice)
{
    NewProjectDialog dialog(nullptr, entries);
    EXPECT_EQ(visibleRows(dialog.templateList()), 3);
    QStringList groups;
    for (Q3ListViewItem *group = dialog.templateList()->firstChild(); group;
         group = group->nextSibling())
        groups.append(group->text(0));
    groups.sort();
    EXPECT_EQ(groups, QStringList({ "Acme", "Generic", "Libraries" }));
}

TEST_F(NewProjectDialogTest, EmptyListsSayWhy)
{
    NewProjectDialog dialog(nullptr, entries);
    dialog.searchBox()->lineEdit()->setText(QStringLiteral("nothing like it"));
    EXPECT_EQ(visibleRows(dialog.templateList()), 0);
    EXPECT_EQ(dialog.templateList()->emptyMessage(), "No matches");
    dialog.searchBox()->lineEdit()->setText(QStringLiteral("stm32-ek"));
    EXPECT_EQ(visibleRows(dialog.templateList()), 2);
    NewProjectDialog none(nullptr, {});
    EXPECT_EQ(none.templateList()->emptyMessage(), "No packages installed");
}

TEST_F(NewProjectDialogTest, FinishingANewSolutionWritesAndOpensIt)
{
    NewProjectDialog dialog(nullptr, entries);
    dialog.selectTemplate("Blink");
    ScriptedAnswers answers("Yes"); // the new folder is made
    const QString path = dialog.finish();
    EXPECT_EQ(path, root + "/Blink_LED_1/Blink_LED_1.hvProject");
    EXPECT_EQ(host.solutionsOpened, QStringList({ path }));
    // Loading expands the templated project.
    project.loadSolution(path, nullptr, nullptr, nullptr, false);
    ASSERT_NE(project.solution(), nullptr);
    ProjectElement *blink = project.solution()->firstChildElement();
    while (blink && blink->kind != ProjectElement::Project)
        blink = blink->nextSiblingElement();
    ASSERT_NE(blink, nullptr);
    EXPECT_EQ(blink->name(), "Blink_LED_1");
    ProjectElement *main = blink->firstChildElement();
    while (main && main->kind != ProjectElement::File)
        main = main->nextSiblingElement();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getFileName(), "main.c");
}

TEST_F(NewProjectDialogTest, AddingToTheSolutionGrowsTheTree)
{
    ProjectElement *solution = project.newSolution(root + "/s.hvProject", QStringLiteral("S"));
    int count = 0;
    window.buildItems(solution, nullptr, nullptr, 0, count);
    NewProjectDialog dialog(nullptr, entries);
    dialog.selectTemplate("Blink");
    dialog.addToSolutionButtonClicked();
    EXPECT_FALSE(dialog.newSolution());
    EXPECT_TRUE(dialog.finish().isEmpty());
    ProjectElement *added = solution->firstChildElement();
    while (added && added->name() != "Blink_LED_1")
        added = added->nextSiblingElement();
    ASSERT_NE(added, nullptr);
    ProjectElement *main = added->firstChildElement();
    while (main && main->kind != ProjectElement::File)
        main = main->nextSiblingElement();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getFileName(), "main.c");
    ASSERT_NE(added->listItem, nullptr);
    EXPECT_EQ(added->listItem->parent(), solution->listItem);
    EXPECT_TRUE(solution->projects.contains("Blink_LED_1"));
}

} // namespace
