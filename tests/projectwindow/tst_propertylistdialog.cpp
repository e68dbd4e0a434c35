/*
 * Checks the options dialog for a project element through what its title, buttons, configuration
 * box, group tree, property list and description pane show. DialogFixture sets up a solution with
 * the project "Blinky", the file main.c and six text settings, and installs its own window as the
 * global mainWindow, whose configuration applies when the dialog has none chosen. The tests put
 * further configurations and values in place first, then build a dialog, call it directly and read
 * its widgets back.
 */
#include "common/qtprinters.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "projectfixture.h"
#include "projectwindow/configurationcombobox.h"
#include "projectwindow/propertylistdialog.h"
#include "projectwindow/propertylistviewitem.h"
#include "settings/propertyclass.h"

#include <QApplication>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using testsupport::ProjectFixture;

QStringList comboTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// Walks the siblings of the first row without descending, so a page such as "Linker" is listed but
// its group "Memory" is not.
QStringList topLevelTexts(Q3ListView *view)
{
    QStringList texts;
    for (Q3ListViewItem *row = view->firstChild(); row; row = row->nextSibling())
        texts.append(row->text(0));
    return texts;
}

// A project "Blinky" with a file, its settings on a few pages, and a main
// window whose build configuration is "Debug".
class DialogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The global must be put back in TearDown, because window is a member of this fixture and
        // dies with it; a later test would otherwise meet a dangling pointer.
        m_saved = mainWindow;
        mainWindow = &window;
        window.setBuildConfiguration(QStringLiteral("Debug"));
        // The host's own classes have no page here, so no group is chosen
        // at first.
        project.host.hostNote->setPage(QString());
        for (int role = 0; role < ProjectSystem::PropertyRoleCount; ++role)
            if (PropertyClass *cls = project.host.roleClass(ProjectSystem::PropertyRole(role)))
                cls->setPage(QString());
        blinky = ProjectHost::addProject(project.solution, QStringLiteral("Blinky"));
        file = ProjectHost::addFile(blinky, QStringLiteral("main.c"));
        // stack is registered before heap, and Linker before General and Compiler, so a test that
        // expects another order proves that the dialog sorts. "Properties" is the page that must
        // not get a row in the group tree.
        for (auto [name, page, group] : { std::tuple { "stack", "Linker", "Memory" },
                                          std::tuple { "heap", "Linker", "Memory" },
                                          std::tuple { "map", "Linker", "Output" },
                                          std::tuple { "name", "General", "Naming" },
                                          std::tuple { "hidden", "Properties", "Internal" },
                                          std::tuple { "warnings", "Compiler", "Diagnostics" } }) {
            PropertyClass *cls = project.host.newClass(QString::fromLatin1(name),
                                                       PropertyClass::Text);
            cls->setShortText(QString::fromLatin1(name).toUpper());
            cls->setPage(QString::fromLatin1(page));
            cls->setGroup(QString::fromLatin1(group));
            project.host.furtherClasses[ProjectElement::Project].append(cls);
            project.host.furtherClasses[ProjectElement::File].append(cls);
        }
    }
    void TearDown() override { mainWindow = m_saved; }

    ProjectFixture project;
    ZorvanWindow window;
    ProjectElement *blinky = nullptr;
    ProjectElement *file = nullptr;

private:
    ZorvanWindow *m_saved = nullptr;
};

TEST_F(DialogFixture, CaptionNamesTheElementAndUpIsDisabledOnASolution)
{
    PropertyListDialog dialog(nullptr, blinky, QStringLiteral("Debug"));
    EXPECT_EQ(dialog.titleLabel()->text(), QStringLiteral("Project 'Blinky' Options"));
    EXPECT_TRUE(dialog.upButton()->isEnabled());
    EXPECT_EQ(dialog.upButton()->toolTip(), QStringLiteral("Show Options for Solution 'board'"));
    EXPECT_FALSE(dialog.downButton()->isEnabled());

    PropertyListDialog onSolution(nullptr, project.solution, QString());
    EXPECT_EQ(onSolution.titleLabel()->text(), QStringLiteral("Solution 'board' Options"));
    EXPECT_FALSE(onSolution.upButton()->isEnabled());
    EXPECT_EQ(onSolution.upButton()->toolTip(), QString());
}

TEST_F(DialogFixture, UpFromAFileKeepsTheConfigurationAndDownNamesTheFile)
{
    // The main window stays on "Debug". A dialog that lost its choice on the way up and fell back
    // to the main window would report "Debug" instead of "Release".
    ProjectHost::addConfiguration(project.solution, QStringLiteral("Release"));
    PropertyListDialog dialog(nullptr, file, QStringLiteral("Release"));
    ASSERT_EQ(dialog.effectiveConfiguration(), QStringLiteral("Release"));
    dialog.up();
    EXPECT_EQ(dialog.element(), blinky);
    EXPECT_EQ(dialog.titleLabel()->text(), QStringLiteral("Project 'Blinky' Options"));
    EXPECT_TRUE(dialog.downButton()->isEnabled());
    EXPECT_EQ(dialog.downButton()->toolTip(), QStringLiteral("Show Options for File 'main.c'"));
    EXPECT_EQ(dialog.effectiveConfiguration(), QStringLiteral("Release"));
    // Goes back to the element that up() left, which is why the button names main.c until then and
    // is disabled again afterwards.
    dialog.down();
    EXPECT_EQ(dialog.element(), file);
    EXPECT_FALSE(dialog.downButton()->isEnabled());
    EXPECT_EQ(dialog.downButton()->toolTip(), QString());
}

TEST_F(DialogFixture, GeneralComesFirstAndPropertiesNeverShows)
{
    PropertyListDialog dialog(nullptr, blinky, QStringLiteral("Debug"));
    EXPECT_EQ(topLevelTexts(dialog.groupsView()),
              QStringList({ "General", "Compiler", "Linker" }));
    // No group chosen at first: every setting is listed.
    EXPECT_TRUE(dialog.propertyList()->itemForClass(project.host.findPropertyClass("hidden")));
    EXPECT_TRUE(dialog.propertyList()->itemForClass(project.host.findPropertyClass("stack")));
}

TEST_F(DialogFixture, CommonIsUnderBothTitlesWithoutPublicConfigurations)
{
    PropertyListDialog dialog(nullptr, blinky, QString());
    EXPECT_EQ(comboTexts(dialog.configurationBox()),
              QStringList({ "Public Configurations", "Common", "Private Configurations",
                            "Common" }));
    // The first title is current: the main window's configuration applies.
    EXPECT_EQ(dialog.configurationBox()->currentIndex(), 0);
    EXPECT_EQ(dialog.effectiveConfiguration(), QStringLiteral("Debug"));
}

TEST_F(DialogFixture, PublicAndPrivateConfigurationsAreSortedUnderTheirTitles)
{
    // Added out of order, so the sorted result is no accident. The last argument of the third call
    // puts THUMB under the private title. With two public configurations present, "Common" appears
    // once, among the private ones.
    ProjectHost::addConfiguration(project.solution, QStringLiteral("Release"));
    ProjectHost::addConfiguration(project.solution, QStringLiteral("Debug"));
    ProjectHost::addConfiguration(project.solution, QStringLiteral("THUMB"), QString(), true);
    PropertyListDialog dialog(nullptr, blinky, QStringLiteral("Release"));
    EXPECT_EQ(comboTexts(dialog.configurationBox()),
              QStringList({ "Public Configurations", "Debug", "Release", "Private Configurations",
                            "Common", "THUMB" }));
    EXPECT_EQ(dialog.configurationBox()->currentText(), QStringLiteral("Release"));
}

TEST_F(DialogFixture, AGroupRowSelectsItsFirstProperty)
{
    PropertyListDialog dialog(nullptr, blinky, QStringLiteral("Debug"));
    Q3ListViewItem *linker = dialog.groupsView()->firstChild()->nextSibling()->nextSibling();
    ASSERT_EQ(linker->text(0), QStringLiteral("Linker"));
    Q3ListViewItem *memory = linker->firstChild();
    ASSERT_EQ(memory->text(0), QStringLiteral("Memory"));
    dialog.groupsView()->setSelected(memory, true);
    PropertyListViewItem *current = dialog.propertyList()->currentPropertyItem();
    ASSERT_TRUE(current);
    // HEAP comes first by its text, although stack was registered before it.
    EXPECT_EQ(current->text(0), QStringLiteral("HEAP"));
    // map shares the page Linker but lies in the group Output, so its absence shows that choosing
    // a group row filters more finely than by page.
    EXPECT_FALSE(dialog.propertyList()->itemForClass(project.host.findPropertyClass("map")));
    // The choice of group survives a change of configuration.
    dialog.configurationChanged();
    ASSERT_TRUE(dialog.groupsView()->selectedItem());
    EXPECT_EQ(dialog.groupsView()->selectedItem()->text(0), QStringLiteral("Memory"));
}

TEST_F(DialogFixture, TheDescriptionFollowsTheRow)
{
    PropertyClass *stack = project.host.findPropertyClass("stack");
    stack->setLongText(QStringLiteral("Bytes of stack"));
    // Set in "Common" while the dialog shows "Debug", so the pane has to report the value as
    // inherited and name the element and configuration it comes from.
    ProjectHost::setValue(blinky, QStringLiteral("Common"), stack, QStringLiteral("512"));
    PropertyListDialog dialog(nullptr, blinky, QStringLiteral("Debug"));
    PropertyListViewItem *row = dialog.propertyList()->itemForClass(stack);
    dialog.propertySelected(row);
    EXPECT_EQ(dialog.descriptionPane()->toPlainText(),
              QStringLiteral("STACK\nBytes of stack\nInherits\n\"512\" from project in Common "
                             "configuration\n"));
    // The qualified call yields the parent in the tree, here the heading of a group. Such a row
    // has no property, so the pane shows a placeholder, whose bold type can be seen in the HTML
    // but not in the plain text.
    dialog.propertySelected(row->Q3ListViewItem::parent());
    EXPECT_EQ(dialog.descriptionPane()->toPlainText(), QStringLiteral("(No Property)"));
    EXPECT_TRUE(dialog.descriptionPane()->toHtml().contains(QStringLiteral("font-weight:700")));
}

TEST_F(DialogFixture, TypingKeepsTheFocusInTheSearchBox)
{
    PropertyListDialog dialog(nullptr, blinky, QStringLiteral("Debug"));
    dialog.show();
    // The keyboard focus belongs to the active window, so without this line field might not count
    // as focused and the check below could fail for the wrong reason.
    QApplication::setActiveWindow(&dialog);
    ZorvanLineEdit *field = dialog.searchBox()->lineEdit();
    field->setFocus();
    // Filters at once: the list is checked below without running the event loop. Refilling it must
    // not move the focus to a row, or the next key typed would miss the box.
    field->setText(QStringLiteral("stack"));
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(dialog.propertyList()->itemForClass(project.host.findPropertyClass("stack")));
    EXPECT_FALSE(dialog.propertyList()->itemForClass(project.host.findPropertyClass("heap")));
}

TEST_F(DialogFixture, ARefreshingSettingReloadsAfterTheEdit)
{
    PropertyClass *name = project.host.findPropertyClass("name");
    name->setChangesConfigurations(true);
    PropertyListDialog dialog(nullptr, blinky, QStringLiteral("Debug"));
    PropertyListViewItem *row = dialog.propertyList()->itemForClass(name);
    row->setValue(QStringLiteral("renamed"));
    // The reload waits for the event loop: the row is still there now.
    EXPECT_EQ(dialog.propertyList()->itemForClass(name), row);
    // Runs the deferred reload. From here on row may no longer exist, so the checks look the item
    // up by its class again. The delay matters because the edit starts in a call on a row that the
    // reload may replace.
    QApplication::processEvents();
    EXPECT_NE(dialog.propertyList()->itemForClass(name), nullptr);
    EXPECT_EQ(dialog.propertyList()->itemForClass(name)->value()->toString(),
              QStringLiteral("renamed"));
}

} // namespace
