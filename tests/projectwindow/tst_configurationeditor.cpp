/*
 * Tests the configuration, inherited-configuration and dependency editors against a small solution
 * built in memory. A shared fixture creates the solution, swaps in its own main window and counts
 * change signals; the tests then build an editor on a property value and call its handlers
 * directly instead of sending mouse or key events. Results are read back from the tree rows, from
 * the solution's stored properties or from the editor's edited value. Where a message box is
 * expected, the scripted answers must exist before the call that opens it, and they also record
 * the headings and messages shown.
 */
#include "common/qtprinters.h"
#include "common/scriptedanswers.h"
#include "gui/lists/titleitemwithbuttons.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/zorvantoolbutton.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "project/projectpropertyvalue.h"
#include "projectfixture.h"
#include "projectwindow/configurationeditor.h"
#include "projectwindow/inheritedconfigurationeditor.h"
#include "projectwindow/projectdependencyeditor.h"

#include <QTextDocumentFragment>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using testsupport::ProjectFixture;

// The boxes' messages are rich text.
QStringList plain(const QStringList &messages)
{
    QStringList texts;
    // Going through a document fragment drops tags and decodes entities, so the expectations
    // compare what a user reads and don't depend on the markup.
    for (const QString &message : messages)
        texts.append(QTextDocumentFragment::fromHtml(message).toPlainText());
    return texts;
}

// Lets a test switch the debugger state by setting a flag, with no real debug session; the fixture
// installs it as the global main window.
class DebuggingWindow : public ZorvanWindow
{
public:
    bool isDebuggerActive() override { return debugging; }
    bool debugging = false;
};

// Collects column 0 of the direct children in sibling order, without descending further. Comparing
// the result with a list therefore checks the order of the rows as well as their presence.
QStringList childTexts(Q3ListViewItem *parent)
{
    QStringList texts;
    for (Q3ListViewItem *row = parent->firstChild(); row; row = row->nextSibling())
        texts.append(row->text(0));
    return texts;
}

// Looks at direct children only and returns the first exact match, or null. The level matters: "A"
// exists both under the private title and under each public configuration, so the parent passed in
// decides which row is meant.
Q3ListViewItem *child(Q3ListViewItem *parent, const QString &text)
{
    for (Q3ListViewItem *row = parent->firstChild(); row; row = row->nextSibling())
        if (row->text(0) == text)
            return row;
    return nullptr;
}

// A solution with public configurations Debug and Release and private
// ones A and B, edited through a setting of the solution.
class ConfigurationFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The previous global window is kept before it is overwritten, so that TearDown can put it
        // back for whatever runs next.
        m_saved = mainWindow;
        mainWindow = &window;
        ProjectHost::addConfiguration(project.solution, QStringLiteral("Debug"));
        ProjectHost::addConfiguration(project.solution, QStringLiteral("Release"));
        // The last argument makes the configuration private; Debug and Release above leave it out
        // and end up public.
        ProjectHost::addConfiguration(project.solution, QStringLiteral("A"), QString(), true);
        ProjectHost::addConfiguration(project.solution, QStringLiteral("B"), QString(), true);
        project.solution->updateInheritedConfigurations();
        cls = project.host.newClass(QStringLiteral("configurations"), PropertyClass::Text);
        value = std::make_unique<ProjectPropertyValue>(cls, QStringLiteral("Common"),
                                                       project.solution);
        // Connected as the last step, so signals sent while the fixture is being filled are not
        // counted and a test body starts with changes at 0.
        QObject::connect(&project.host, &ProjectSystem::configurationsChanged,
                         [this](ProjectElement *) { ++changes; });
    }
    // Runs before the fixture's members are destroyed, so the global pointer has stopped referring
    // to window by the time window goes away.
    void TearDown() override { mainWindow = m_saved; }

    // Reads the raw stored text, a semicolon-separated list such as "B;A". The configuration must
    // exist, because the looked-up pointer is dereferenced without a check.
    QString inherited(const char *configuration)
    {
        return project.solution->configurations.value(QString::fromLatin1(configuration))
                ->property(QStringLiteral("inherited_configurations"));
    }

    // Declared ahead of cls and value because members are destroyed in reverse order: value, which
    // was built from this solution, is gone before the project is.
    ProjectFixture project;
    DebuggingWindow window;
    PropertyClass *cls = nullptr;
    std::unique_ptr<ProjectPropertyValue> value;
    int changes = 0;

private:
    ZorvanWindow *m_saved = nullptr;
};

// Common was never added by the fixture, yet it is listed last among the private configurations
// and again under Debug. In both places its row is disabled, and under Debug it is ticked as well,
// so its inheritance is shown but can't be switched off.
TEST_F(ConfigurationFixture, TreesListPublicAndPrivateConfigurations)
{
    ConfigurationEditor editor(value.get());
    EXPECT_EQ(childTexts(editor.publicTitle()), QStringList({ "Debug", "Release" }));
    EXPECT_EQ(childTexts(editor.privateTitle()), QStringList({ "A", "B", "Common" }));
    Q3ListViewItem *common = child(editor.privateTitle(), QStringLiteral("Common"));
    EXPECT_FALSE(common->isEnabled());
    Q3ListViewItem *debug = child(editor.publicTitle(), QStringLiteral("Debug"));
    EXPECT_EQ(childTexts(debug), QStringList({ "A", "B", "Common" }));
    // The cast is needed because the tick state is read through ZorvanListViewItem, while child()
    // returns the base item type.
    auto *inheritedCommon = dynamic_cast<ZorvanListViewItem *>(child(debug, "Common"));
    EXPECT_TRUE(inheritedCommon->isChecked());
    EXPECT_FALSE(inheritedCommon->isEnabled());
}

// Uses a second project with only a private configuration, since the fixture's own solution
// already has public ones. The placeholder row must be disabled so that it can't be taken for a
// configuration.
TEST_F(ConfigurationFixture, WithoutPublicConfigurationsNoneIsShown)
{
    ProjectFixture bare;
    ProjectHost::addConfiguration(bare.solution, QStringLiteral("A"), QString(), true);
    ProjectPropertyValue bareValue(cls, QStringLiteral("Common"), bare.solution);
    ConfigurationEditor editor(&bareValue);
    EXPECT_EQ(childTexts(editor.publicTitle()), QStringList { "(None)" });
    EXPECT_FALSE(editor.publicTitle()->firstChild()->isEnabled());
    EXPECT_EQ(childTexts(editor.privateTitle()), QStringList({ "A", "Common" }));
}

TEST_F(ConfigurationFixture, TickingStoresTheOrderOfTicks)
{
    ConfigurationEditor editor(value.get());
    Q3ListViewItem *debug = child(editor.publicTitle(), QStringLiteral("Debug"));
    // B is ticked before A although A comes first in the tree, which tells click order apart from
    // row order: the stored text must be "B;A" and not "A;B".
    editor.doubleClicked(child(debug, "B"));
    editor.doubleClicked(child(debug, "A"));
    EXPECT_EQ(inherited("Debug"), QStringLiteral("B;A"));
    editor.doubleClicked(child(debug, "B"));
    EXPECT_EQ(inherited("Debug"), QStringLiteral("A"));
    // The same state is checked through the solution's parsed list, so the property text and the
    // list can't drift apart unnoticed.
    EXPECT_EQ(project.solution->inheritedConfigurations(QStringLiteral("Debug")),
              QStringList { "A" });
    // Three double clicks on tickable rows, two ticks and one untick, give one change signal
    // apiece.
    EXPECT_EQ(changes, 3);
    // Common and the configuration rows themselves do not tick.
    editor.doubleClicked(child(debug, "Common"));
    editor.doubleClicked(debug);
    EXPECT_EQ(inherited("Debug"), QStringLiteral("A"));
}

TEST_F(ConfigurationFixture, TheSameInheritanceListChangesNothing)
{
    project.host.setInheritedConfigurations(project.solution, QStringLiteral("Debug"),
                                            { QStringLiteral("A") });
    // An assertion rather than an expectation: if the first call had not signalled exactly once,
    // the unchanged count below would prove nothing.
    ASSERT_EQ(changes, 1);
    // The flag is cleared by hand, so if it is set afterwards it can only come from the second,
    // identical call.
    project.solution->configurations.value(QStringLiteral("Debug"))->modified = false;
    project.host.setInheritedConfigurations(project.solution, QStringLiteral("Debug"),
                                            { QStringLiteral("A") });
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(project.solution->configurations.value(QStringLiteral("Debug"))->modified);
}

// One row of the table below. The case typed into the editor is described by underPrivate, oldName
// and typed; the remaining fields after name say what must follow from it.
struct NameCase
{
    // Becomes the suffix of the generated test name, so it has to be unique in the table and made
    // of characters GoogleTest accepts there, with no spaces.
    const char *name;
    bool underPrivate;
    const char *oldName; // empty: a new row
    const char *typed;
    const char *heading; // empty: accepted without a box
    const char *message;
    const char *stored;  // the configuration that exists afterwards
};

// The fixture is rebuilt for every parameter, so a name created or renamed by one case is not
// there for the next.
class CommitName : public ConfigurationFixture, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(CommitName, ChecksAndStoresTheName)
{
    const NameCase &c = GetParam();
    ConfigurationEditor editor(value.get());
    const bool expectBox = *c.heading != '\0';
    // With no box expected the script is empty, and the check on the recorded headings then shows
    // that the name was accepted silently.
    ScriptedAnswers answers(expectBox ? QStringList { "OK" } : QStringList {});
    TitleItemWithButtons *title = c.underPrivate ? editor.privateTitle() : editor.publicTitle();
    // The row carries both sides of a rename: the old name goes to the constructor and the typed
    // one is set as its text. Renames also use a fresh row here rather than the one the editor
    // built.
    auto *row = new ConfigurationListViewItem(title, QString::fromLatin1(c.oldName), &editor);
    row->setText(0, QString::fromLatin1(c.typed));
    editor.commitName(row);
    if (expectBox) {
        EXPECT_EQ(answers.headings, QStringList { c.heading });
        EXPECT_EQ(plain(answers.messages), QStringList { c.message });
    } else {
        EXPECT_TRUE(answers.headings.isEmpty());
    }
    const QString stored = QString::fromLatin1(c.stored);
    // Must stop the test on failure, since the next statement dereferences the configuration found
    // under this name.
    ASSERT_TRUE(project.solution->configurations.contains(stored)) << c.stored;
    const bool hidden =
            project.solution->configurations.value(stored)->hasProperty(QStringLiteral("hidden"));
    EXPECT_EQ(hidden, c.underPrivate);
    // The stored, simplified name has to appear in the tree too, under the title that matches the
    // kind of configuration.
    EXPECT_TRUE(child(c.underPrivate ? editor.privateTitle() : editor.publicTitle(), stored));
}

// Refused cases name a configuration that existed beforehand in their last field, as nothing new
// is stored. Accepted names lose outer blanks and have inner runs collapsed: " Fast  Debug "
// becomes "Fast Debug". A name counts as taken when another configuration has it, so a new
// "Release" is refused while renaming Debug to "Debug" passes.
INSTANTIATE_TEST_SUITE_P(
        ConfigurationEditor, CommitName,
        ::testing::Values(
                NameCase { "SlashRefused", false, "", "x/y", "Invalid Configuration",
                           "The character '/' is not allowed in configuration names", "Debug" },
                NameCase { "SemicolonRefused", false, "", "x;y", "Invalid Configuration",
                           "The character ';' is not allowed in configuration names", "Debug" },
                NameCase { "ExistingRefused", false, "", "Release", "Configuration exists",
                           "The configuration 'Release' already exists in solution board",
                           "Release" },
                NameCase { "CommonRefused", false, "Debug", "Common", "Configuration exists",
                           "The configuration 'Common' already exists in solution board",
                           "Debug" },
                NameCase { "NewPrivateSimplifiedAndHidden", true, "", " Fast  Debug ", "", "",
                           "Fast Debug" },
                NameCase { "NewPublicNotHidden", false, "", "Size", "", "", "Size" },
                NameCase { "RenameStoresTheSimplifiedName", false, "Release", "Fast   Release",
                           "", "", "Fast Release" },
                NameCase { "RenameToItselfIsAcceptedSilently", false, "Debug", "Debug", "", "",
                           "Debug" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(ConfigurationFixture, ARenameFollowsIntoInheritedLists)
{
    // Two entries are needed to see that a rename replaces the name in place: "A;B" becomes "Thumb
    // Mode;B", with the position kept and the double blank already collapsed.
    project.host.setInheritedConfigurations(project.solution, QStringLiteral("Debug"),
                                            { QStringLiteral("A"), QStringLiteral("B") });
    ConfigurationEditor editor(value.get());
    auto *row = static_cast<ConfigurationListViewItem *>(child(editor.privateTitle(), "A"));
    row->setText(0, QStringLiteral("Thumb  Mode"));
    editor.commitName(row);
    EXPECT_EQ(inherited("Debug"), QStringLiteral("Thumb Mode;B"));
}

TEST_F(ConfigurationFixture, DeletingWhileDebuggingIsRefused)
{
    // Debugging leads to a single refusal box in place of the usual confirmation, so the one
    // scripted "OK" only dismisses it and Release stays.
    window.debugging = true;
    ConfigurationEditor editor(value.get());
    // removeConfiguration() takes no argument and works on the selected row, so the selection has
    // to be made first.
    editor.listView()->setSelected(child(editor.publicTitle(), "Release"), true);
    ScriptedAnswers answers(QStringList { "OK" });
    editor.removeConfiguration();
    EXPECT_EQ(answers.headings, QStringList { "Can't delete configuration" });
    EXPECT_EQ(plain(answers.messages),
              QStringList { "You cannot delete a configuration when debugging" });
    EXPECT_TRUE(project.solution->configurations.contains(QStringLiteral("Release")));
}

TEST_F(ConfigurationFixture, DeletingAsksFirst)
{
    ConfigurationEditor editor(value.get());
    editor.listView()->setSelected(child(editor.privateTitle(), "B"), true);
    // Answers are used in order: the first removal is cancelled and must leave B in place, the
    // second is confirmed and must delete both the configuration and its row.
    ScriptedAnswers answers(QStringList { "Cancel", "OK" });
    editor.removeConfiguration();
    EXPECT_TRUE(project.solution->configurations.contains(QStringLiteral("B")));
    // Selected again so that the second attempt doesn't depend on what the cancelled one did to
    // the selection.
    editor.listView()->setSelected(child(editor.privateTitle(), "B"), true);
    editor.removeConfiguration();
    EXPECT_EQ(answers.headings,
              QStringList({ "Delete private configuration", "Delete private configuration" }));
    EXPECT_EQ(plain(answers.messages).first(),
              QStringLiteral("Are you sure you wish to delete the private configuration 'B'?"));
    EXPECT_FALSE(project.solution->configurations.contains(QStringLiteral("B")));
    EXPECT_EQ(childTexts(editor.privateTitle()), QStringList({ "A", "Common" }));
}

TEST_F(ConfigurationFixture, RemoveButtonsFollowTheCurrentRow)
{
    ConfigurationEditor editor(value.get());
    // Index 1 under a title is its remove button and index 0 its add button.
    QWidget *removePublic = editor.publicTitle()->button(1);
    QWidget *removePrivate = editor.privateTitle()->button(1);
    editor.currentChanged(child(editor.privateTitle(), "A"));
    EXPECT_TRUE(removePrivate->isEnabled());
    EXPECT_FALSE(removePublic->isEnabled());
    editor.currentChanged(child(editor.publicTitle(), "Debug"));
    EXPECT_FALSE(removePrivate->isEnabled());
    EXPECT_TRUE(removePublic->isEnabled());
    // A title is itself a row that can become current but is no configuration, so neither remove
    // button may stay enabled.
    editor.currentChanged(editor.publicTitle());
    EXPECT_FALSE(removePrivate->isEnabled());
    EXPECT_FALSE(removePublic->isEnabled());
    EXPECT_EQ(editor.publicTitle()->button(0)->toolTip(), QStringLiteral("Add Public Configuration"));
    // The button is still the same widget after the updates above, which means that pointers taken
    // at the start remain usable.
    EXPECT_EQ(editor.publicTitle()->button(1), removePublic);
}

TEST_F(ConfigurationFixture, InheritedEditorJoinsTheTicksInOrder)
{
    ProjectHost::addConfiguration(project.solution, QStringLiteral("C"), QString(), true);
    auto *inheritedClass =
            project.host.newClass(QStringLiteral("inherits"), PropertyClass::Text);
    // Stored before the editor is built, because the tick on B that is checked first has to come
    // from this existing value.
    ProjectHost::setValue(project.solution, QStringLiteral("Common"), inheritedClass,
                          QStringLiteral("B"));
    ProjectPropertyValue list(inheritedClass, QStringLiteral("Common"), project.solution);
    InheritedConfigurationEditor editor(&list);
    EXPECT_TRUE(editor.row(QStringLiteral("B"))->isChecked());
    // A is appended after the B that was already there, giving "B;A" against the row order;
    // unticking B then leaves "A". C is never ticked and so never appears.
    editor.doubleClicked(editor.row(QStringLiteral("A")));
    EXPECT_EQ(editor.editedValue(), QStringLiteral("B;A"));
    editor.doubleClicked(editor.row(QStringLiteral("B")));
    EXPECT_EQ(editor.editedValue(), QStringLiteral("A"));
    // Public configurations can't be inherited, so row() has nothing to return for Debug and gives
    // null.
    EXPECT_FALSE(editor.row(QStringLiteral("Debug")));
}

TEST_F(ConfigurationFixture, OrderButtonsAreDisabledAtTheEnds)
{
    for (const char *name : { "boot", "lib", "app2" })
        ProjectHost::addProject(project.solution, QString::fromLatin1(name));
    project.host.mapProjects();
    PropertyClass *dependencies =
            project.host.newClass(QStringLiteral("dependencies"), PropertyClass::Text);
    ProjectPropertyValue deps(dependencies, QStringLiteral("Common"), project.project);
    ProjectDependencyEditor editor(&deps);
    ZorvanListView *list = editor.listView();
    // Three rows are required before going on, as the walk to the last row follows two sibling
    // pointers without checking them.
    ASSERT_EQ(list->childCount(), 3);
    Q3ListViewItem *first = list->firstChild();
    Q3ListViewItem *last = first->nextSibling()->nextSibling();
    list->setCurrentItem(first);
    EXPECT_FALSE(editor.earlierButton()->isEnabled());
    EXPECT_TRUE(editor.laterButton()->isEnabled());
    list->setCurrentItem(last);
    EXPECT_TRUE(editor.earlierButton()->isEnabled());
    EXPECT_FALSE(editor.laterButton()->isEnabled());
    // Moving the last row earlier swaps it with the one above.
    const QString lastName = last->text(0);
    // Ticked so that its name shows up in the edited value; the other rows stay unticked and are
    // left out of it. The row is still the current one from the check above, and buildEarlier()
    // moves it from third place to second.
    editor.doubleClicked(last);
    editor.buildEarlier();
    EXPECT_EQ(list->firstChild()->nextSibling()->text(0), lastName);
    EXPECT_EQ(editor.editedValue(), lastName);
}

} // namespace
