// The code editor's context menu as a whole: every entry in its order, with
// the code model, a debugger, user tools and a file the project explorer
// has selected, and each entry running its command.
#include "editor/codeedit.h"
#include "editor/codeeditmenuproject.h"
#include "editortesthost.h"

#include "foundation/productidentity.h"
#include "gui/popupmenuchooser.h"
#include "gui/qt3/q3popupmenu.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/guibuilder.h"
#include "mainwindow/tool.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "projectwindow/projectselector.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"
#include "editor/codeedit_p.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QWidgetAction>

#include <gtest/gtest.h>

namespace {

// Lists the menu ("Sub/Item" inside sub-menus, "[title]" for title rows,
// "<selector>" for the project chooser; separators left out) and triggers
// the entry at the chosen path, or picks the chosen project in the chooser,
// while the menu is up (it goes when the chooser returns).
class ContextMenuWalker : public PopupMenuChooser
{
public:
    // Stands in for the popup on screen: the whole walk runs inside this call, so a chosen entry
    // has been triggered before the editor gets its answer. The result is -1 even then, so a
    // command under test has to run through its action's signal and not through the returned
    // number.
    int choose(Q3PopupMenu *menu, const QPoint &) override
    {
        // The lists describe one opening only; without the reset a second opening would add its
        // entries to those of the first.
        entries.clear();
        checked.clear();
        subMenus.clear();
        selector = nullptr;
        walk(menu, QString());
        // The project is picked after the walk, when the list of entries is complete. With an
        // empty project nothing is emitted, so tests that only read the menu add no file.
        if (selector && !project.isEmpty())
            emit selector->projectSelected(project);
        // The chooser sits inside the menu, so this pointer must not be kept beyond the call.
        selector = nullptr;
        return -1;
    }
    QStringList entries;
    QStringList checked;
    // Only to compare: the menu and its own sub-menus are gone once the
    // chooser has returned.
    QMap<QString, QMenu *> subMenus;
    QString choice;
    QString project;

private:
    ProjectSelector *selector = nullptr;

private:
    // Goes depth first and builds each path from the prefix: an entry "&Lint" met under the prefix
    // "&Tools/" is listed as "&Tools/&Lint". A sub-menu's own entry is listed before its contents,
    // so the list keeps the order in which a reader would meet the rows.
    void walk(QMenu *menu, const QString &prefix)
    {
        for (QAction *action : menu->actions()) {
            // Rows that hold a widget are told apart by the widget's type and not by the action's
            // text. One that holds neither a label nor a project chooser leaves no entry.
            if (auto *widgetAction = qobject_cast<QWidgetAction *>(action)) {
                if (auto *label = qobject_cast<QLabel *>(widgetAction->defaultWidget()))
                    entries << prefix + QLatin1Char('[') + label->text() + QLatin1Char(']');
                else if (auto *chooser = qobject_cast<ProjectSelector *>(widgetAction->defaultWidget())) {
                    entries << prefix + QStringLiteral("<selector>");
                    selector = chooser;
                }
                // Leaves before the comparison with the choice, so a title row or the chooser is
                // not triggered even if its path is asked for.
                continue;
            }
            if (action->isSeparator())
                continue;
            // The text is taken with its mnemonic mark, so expected paths must spell "&Tools" or
            // "Option&s" just as the menu does.
            const QString path = prefix + action->text();
            entries << path;
            if (action->isChecked())
                checked << path;
            // Only entries without a sub-menu can be triggered; a choice that names a sub-menu is
            // listed but runs nothing.
            if (QMenu *sub = action->menu()) {
                subMenus.insert(path, sub);
                walk(sub, path + QLatin1Char('/'));
            } else if (path == choice) {
                // Each entry at the chosen path is triggered. A command listed twice under one
                // path would run twice and fail the tests that expect exactly one run.
                action->trigger();
            }
        }
    }
};

// A main window that records the tools it runs.
class ContextMenuWindow : public ZorvanWindow
{
public:
    // Replaces the running of the tool by a note of its object name, which for the fixture's tool
    // is "Lint", without the mark of its "&Lint" text.
    void runTool(Tool *tool) override { ran.append(tool->objectName()); }
    QStringList ran;
};

// A solution whose project explorer has the file's element selected.
class ContextMenuProject : public CodeEditMenuProject
{
public:
    // Registers itself as the project that the menu asks. The destructor clears the registration,
    // so no pointer to a destroyed fixture is left for the next test.
    ContextMenuProject() { CodeEditMenuProject::setInstance(this); }
    ~ContextMenuProject() override { CodeEditMenuProject::setInstance(nullptr); }
    // This and the selected element are the same pointer, so setting it to null takes the file out
    // of the project and out of the selection at once.
    ProjectElement *fileElement(const Path &) override { return element; }
    ProjectElement *selectedFileElement(const Path &) override { return element; }
    bool solutionHasProjects() override { return true; }
    // The null check matters when a test clears the element: null would otherwise equal null and
    // report a build step for no file.
    bool hasOwnBuildStep(ProjectElement *e) override { return e && e == element; }
    ProjectElement *element = nullptr;
};

// An editor with the code model and a debugger; its own commands are
// recorded.
class ContextMenuEdit : public CodeEdit
{
public:
    QStringList calls;

    void compareToDisk() override { calls << QStringLiteral("compareToDisk"); }
    void editBreakpoint() override { calls << QStringLiteral("editBreakpoint"); }
    // Keeps the project's name in the record, so choosing "App" leaves "addFileToProject App" and
    // a wrong name shows up in the comparison.
    void addFileToProject(const QString &project) override
    {
        calls << QStringLiteral("addFileToProject ") + project;
    }

protected:
    bool codeModelUsable() const override { return true; }
    bool hasDebuggerInterface() const override { return true; }
};

// The window's actions the menu names, each one counting its runs.
const char *const contextMenuRoles[] = {
    "EditGoToDefinition", "EditGoToDeclaration", "EditFindInSolution", "EditFindInFiles",
    "HelpFindHelp", "EditFindReferences", "ViewProperties", "DebugQuickWatch", "DebugAddWatch",
    "ProjectElementProperties", "ProjectExcludeFromBuild", "ProjectDeleteElement",
    "BuildCheckSyntax", "BuildSelection", "EditCut", "EditCopy", "EditPaste", "ViewWhitespace",
    "ToolsOptions",
};

// Sets up a window with named actions, one tool, a project and an editor, and puts the walker in
// the popup's place. A test sets the walker's choice or the project's element first, then opens
// the menu and reads the walker's lists, the action runs and the editor's calls. Google Test
// builds a new fixture for each test, so these records start empty.
class CodeEditContextMenu : public ::testing::Test
{
protected:
    CodeEditContextMenu()
    {
        // The chooser is set for the whole program and not for one editor. The destructor takes it
        // back before the members are destroyed, so it does not point at a dead walker.
        setCodeEditMenuChooser(&walker);
        auto &e = host.settings.editorOptions;
        // Each option made here starts as "Yes", and the pointer is put into the editor options by
        // hand so that the menu and the test share one value.
        const auto boolean = [this](const char *key) {
            return host.addOption(QLatin1String(key), PropertyClass::Boolean, QStringLiteral("Yes"));
        };
        e.completeWholeIdentifier = boolean("Editor/Complete Whole Identifier");
        e.codeModelCompletionOption = boolean("Editor/Code Model Completion");
        e.suggestCodeTemplates = boolean("Editor/Suggest Code Templates");
        e.spaceBeforeParenthesis = boolean("Editor/Space Before Parenthesis");
        e.showCodeModelTips = boolean("Editor/Code Model Tips");
        e.formatterStyle = host.addOption(QStringLiteral("Editor/Formatter Style"),
                                          PropertyClass::Enumeration, QStringLiteral("LLVM"));
        // The class is handed out as const, but the test must supply the names that the formatting
        // sub-menu lists. Their order here is the order expected there, and "LLVM" is the checked
        // one as it is the current value.
        const_cast<PropertyClass *>(e.formatterStyle->propertyClass())
            ->setEnumerates({QStringLiteral("LLVM"), QStringLiteral("Google"), QStringLiteral("GNU")});
        for (const char *role : contextMenuRoles) {
            // The role serves as text and name alike, so a path in the walker's list is the role
            // itself, such as "EditCut", and can be compared with the recorded run directly.
            auto *action = new ZorvanAction(QLatin1String(role), QIcon(), QLatin1String(role),
                                            QKeySequence(), &window, role);
            // The role is captured by value. It points to a string literal, which lives as long as
            // the program, so the handler may run at any later time.
            QObject::connect(action, &Q3Action::activated, [this, role] { runs << QLatin1String(role); });
        }
        // This one tool shows up in two places, under "&Tools" and among the web entries of "Find
        // E&xtras", and both are tested.
        window.addTool(new Tool(QStringLiteral("Lint"), QStringLiteral("&Lint"), QKeySequence(),
                                &window, "Lint"));
        project.element = &file;
        // Called once the options exist, so that the editor works with the values set above.
        edit.settingChanged();
        edit.setText(QStringLiteral("counter = 1;"));
        // Column 2 lies inside the word "counter", so the caret stands on an identifier when the
        // menu opens.
        edit.setCaret({0, 2});
    }
    ~CodeEditContextMenu() override { setCodeEditMenuChooser(nullptr); }

    // Asks for the menu as a right click would. The event is sent and not posted, so it has been
    // handled, and the walker's lists are filled, when this returns.
    void openMenu()
    {
        edit.resize(400, 200);
        // The point is counted from the gutter's width, so the click lands in the text and not in
        // the gutter, however wide that is.
        const QPoint at(edit.gutterWidth() + 20, 5);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, edit.mapToGlobal(at));
        QApplication::sendEvent(&edit, &event);
    }
    // Returns the entries below a prefix with the prefix cut off, deeper levels included. The
    // prefix needs its closing slash: "&Tools/" gives "&Lint" but leaves out "&Tools" itself. No
    // match gives an empty list.
    QStringList entriesUnder(const QString &prefix) const
    {
        QStringList under;
        for (const QString &entry : walker.entries)
            if (entry.startsWith(prefix))
                under << entry.mid(prefix.size());
        return under;
    }
    // Takes an entry without a slash as top level, which holds only while no top-level text has a
    // slash of its own.
    QStringList topLevel() const
    {
        QStringList top;
        for (const QString &entry : walker.entries)
            if (!entry.contains(QLatin1Char('/')))
                top << entry;
        return top;
    }

    // Members are destroyed in reverse order, so the editor goes before the project, the walker,
    // the window and the host declared above it.
    EditorTestHost host;
    GUIBuilder builder;
    ContextMenuWindow window;
    ContextMenuWalker walker;
    ProjectElement file {"file"};
    ContextMenuProject project;
    ContextMenuEdit edit;
    QStringList runs;
};

} // namespace

TEST_F(CodeEditContextMenu, EntriesStandInTheirOrder)
{
    openMenu();
    // The full list is compared, so an extra, missing or moved entry fails; the walked entries are
    // printed to show which one it was.
    EXPECT_EQ(topLevel(), (QStringList {
        "EditGoToDefinition", "EditGoToDeclaration", "Go to &Included File", "Go to &Function",
        "EditFindReferences", "Find E&xtras", "ViewProperties", "Edit Breakpoint...",
        "DebugQuickWatch", "DebugAddWatch", "ProjectElementProperties",
        "ProjectExcludeFromBuild", "ProjectDeleteElement", "BuildCheckSyntax", "BuildSelection",
        "Compare To Dis&k Copy", "&Add File to Project", "EditCut", "EditCopy", "EditPaste",
        "&Tools", "Option&s"}))
        << walker.entries.join(QLatin1Char('|')).toStdString();
    const QString product = QString::fromUtf8(productName());
    EXPECT_EQ(entriesUnder(QStringLiteral("Find E&xtras/")),
              (QStringList {"[In " + product + "...]", "EditFindInSolution", "EditFindInFiles",
                            "HelpFindHelp", "[On the Web...]", "&Lint"}));
    EXPECT_EQ(entriesUnder(QStringLiteral("&Add File to Project/")), QStringList {"<selector>"});
    EXPECT_EQ(entriesUnder(QStringLiteral("&Tools/")), QStringList {"&Lint"});
    // The Options menu's own rows: its sub-menus' entries left out (an
    // option's name, "Editor/...", holds a slash of its own).
    QStringList options;
    const QString optionsPrefix = QStringLiteral("Option&s/");
    for (const QString &entry : entriesUnder(optionsPrefix)) {
        bool inSubMenu = false;
        // Compares each row with the sub-menus' names. "Code &Formatting/LLVM" begins with the
        // sub-menu "Code &Formatting" and a slash and is dropped, while "Editor/Code Model Tips"
        // matches no sub-menu and stays.
        for (const QString &sub : walker.subMenus.keys())
            if (sub.startsWith(optionsPrefix) && entry.startsWith(sub.mid(optionsPrefix.size()) + QLatin1Char('/')))
                inSubMenu = true;
        if (!inSubMenu)
            options << entry;
    }
    QStringList bound;
    for (const QString &entry : options)
        if (entry.startsWith(QLatin1String("Editor/")))
            bound << entry;
    EXPECT_EQ(bound, (QStringList {"Editor/Suggest While Typing", "Editor/Complete Whole Identifier",
                                   "Editor/Code Model Completion", "Editor/Suggest Code Templates",
                                   "Editor/Space Before Parenthesis", "Editor/Diagnostic Popups",
                                   "Editor/Shade Skipped Ranges", "Editor/Code Model Tips",
                                   "Editor/Highlight Selected Text"}));
    EXPECT_EQ(options.first(), QStringLiteral("ViewWhitespace"));
    EXPECT_EQ(options.last(), QStringLiteral("ToolsOptions"));
    const qsizetype formatting = options.indexOf(QStringLiteral("Code &Formatting"));
    // Has to stop the test: for a missing row indexOf gives -1, and the next line would then look
    // at row 0.
    ASSERT_GE(formatting, 0);
    EXPECT_EQ(options.at(formatting + 1), QStringLiteral("Text Encoding"));
    EXPECT_EQ(entriesUnder(QStringLiteral("Option&s/Code &Formatting/")),
              (QStringList {"LLVM", "Google", "GNU"}));
    EXPECT_TRUE(walker.checked.contains(QStringLiteral("Option&s/Code &Formatting/LLVM")));
}

TEST_F(CodeEditContextMenu, TheNavigationSubMenusAreTheEditorsOwn)
{
    openMenu();
    // Only the addresses are compared. A path that is not in the map gives null, which differs
    // from the editor's menu.
    EXPECT_EQ(walker.subMenus.value(QStringLiteral("Go to &Included File")),
              static_cast<QMenu *>(edit.includeFilesMenu()));
    EXPECT_EQ(walker.subMenus.value(QStringLiteral("Go to &Function")),
              static_cast<QMenu *>(edit.gotoFunctionMenu()));
}

TEST_F(CodeEditContextMenu, TheToolsActOnTheFilesElement)
{
    openMenu();
    // No entry is chosen in this test, so the element cannot have come from running the tool.
    EXPECT_EQ(window.tools().first()->targetElement(), &file);
}

TEST_F(CodeEditContextMenu, WithoutTheProjectTheProjectEntriesAreAbsent)
{
    // Must be cleared before the menu opens. The solution still reports that it has projects, so
    // only the file's own element is gone, and the syntax check has to stay.
    project.element = nullptr;
    openMenu();
    for (const char *absent : {"ProjectElementProperties", "BuildSelection"})
        EXPECT_FALSE(walker.entries.contains(QLatin1String(absent)));
    EXPECT_TRUE(walker.entries.contains(QStringLiteral("BuildCheckSyntax")));
}

TEST_F(CodeEditContextMenu, ChoosingAProjectAddsTheFileToIt)
{
    walker.project = QStringLiteral("App");
    openMenu();
    // Tells a menu without the chooser apart from a chooser whose signal is not acted on; both
    // would leave the calls empty.
    ASSERT_TRUE(walker.entries.contains(QStringLiteral("&Add File to Project/<selector>")));
    EXPECT_EQ(edit.calls, QStringList {"addFileToProject App"});
}

struct ContextMenuRunRow
{
    // Becomes the end of the test's name, so it must be unique and made of letters and digits.
    const char *name;
    const char *path;
    const char *action; // the window's action that runs, or null
    const char *call; // the editor's or the window's call, or null
};

class ContextMenuEntryRuns : public CodeEditContextMenu,
                             public ::testing::WithParamInterface<ContextMenuRunRow>
{
};

// Chooses one path per row and expects exactly one effect, either an action of the window or a
// recorded call.
TEST_P(ContextMenuEntryRuns, ItsCommand)
{
    const ContextMenuRunRow row = GetParam();
    walker.choice = QLatin1String(row.path);
    openMenu();
    // A path that is misspelt or no longer in the menu fails here, and not later as a command that
    // did not run.
    ASSERT_TRUE(walker.entries.contains(walker.choice));
    if (row.action)
        EXPECT_EQ(runs, QStringList {QLatin1String(row.action)});
    else
        EXPECT_TRUE(runs.isEmpty());
    if (row.call) {
        // Editor calls and tool runs are joined so that one column of the table serves both; an
        // unexpected second call makes the list too long.
        QStringList calls = edit.calls + window.ran;
        EXPECT_EQ(calls, QStringList {QLatin1String(row.call)});
    }
}

// Each row fills either the action or the call and leaves the other null. The tool has two rows,
// as it is reached by two paths.
INSTANTIATE_TEST_SUITE_P(
    Entries, ContextMenuEntryRuns,
    ::testing::Values(
        ContextMenuRunRow {"GoToDefinition", "EditGoToDefinition", "EditGoToDefinition", nullptr},
        ContextMenuRunRow {"GoToDeclaration", "EditGoToDeclaration", "EditGoToDeclaration", nullptr},
        ContextMenuRunRow {"FindReferences", "EditFindReferences", "EditFindReferences", nullptr},
        ContextMenuRunRow {"FindInSolution", "Find E&xtras/EditFindInSolution", "EditFindInSolution", nullptr},
        ContextMenuRunRow {"FindInFiles", "Find E&xtras/EditFindInFiles", "EditFindInFiles", nullptr},
        ContextMenuRunRow {"FindHelp", "Find E&xtras/HelpFindHelp", "HelpFindHelp", nullptr},
        ContextMenuRunRow {"WebTool", "Find E&xtras/&Lint", nullptr, "Lint"},
        ContextMenuRunRow {"General", "ViewProperties", "ViewProperties", nullptr},
        ContextMenuRunRow {"EditBreakpoint", "Edit Breakpoint...", nullptr, "editBreakpoint"},
        ContextMenuRunRow {"QuickWatch", "DebugQuickWatch", "DebugQuickWatch", nullptr},
        ContextMenuRunRow {"AddWatch", "DebugAddWatch", "DebugAddWatch", nullptr},
        ContextMenuRunRow {"ElementProperties", "ProjectElementProperties", "ProjectElementProperties", nullptr},
        ContextMenuRunRow {"Exclude", "ProjectExcludeFromBuild", "ProjectExcludeFromBuild", nullptr},
        ContextMenuRunRow {"Remove", "ProjectDeleteElement", "ProjectDeleteElement", nullptr},
        ContextMenuRunRow {"CheckSyntax", "BuildCheckSyntax", "BuildCheckSyntax", nullptr},
        ContextMenuRunRow {"Build", "BuildSelection", "BuildSelection", nullptr},
        ContextMenuRunRow {"CompareToDisk", "Compare To Dis&k Copy", nullptr, "compareToDisk"},
        ContextMenuRunRow {"Cut", "EditCut", "EditCut", nullptr},
        ContextMenuRunRow {"Copy", "EditCopy", "EditCopy", nullptr},
        ContextMenuRunRow {"Paste", "EditPaste", "EditPaste", nullptr},
        ContextMenuRunRow {"Tool", "&Tools/&Lint", nullptr, "Lint"},
        ContextMenuRunRow {"ViewWhitespace", "Option&s/ViewWhitespace", "ViewWhitespace", nullptr},
        ContextMenuRunRow {"Options", "Option&s/ToolsOptions", "ToolsOptions", nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

struct ContextMenuOptionRow
{
    const char *name;
    // Serves both as the key that finds the value and as the entry's text in the menu.
    const char *key;
};

class ContextMenuOptionToggles : public CodeEditContextMenu,
                                 public ::testing::WithParamInterface<ContextMenuOptionRow>
{
};

TEST_P(ContextMenuOptionToggles, TheOption)
{
    EnvironmentPropertyValue *value = host.option(QLatin1String(GetParam().key));
    ASSERT_NE(value, nullptr);
    // Read before the menu opens, so the test asks only for a change and holds whether the option
    // starts on or off.
    const bool before = value->toBool();
    // The key brings its own slash, giving for example "Option&s/Editor/Code Model Tips". The
    // walker joins the same parts, so the two strings match.
    walker.choice = QStringLiteral("Option&s/") + QLatin1String(GetParam().key);
    openMenu();
    EXPECT_NE(value->toBool(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Options, ContextMenuOptionToggles,
    ::testing::Values(ContextMenuOptionRow {"CompleteWholeIdentifier", "Editor/Complete Whole Identifier"},
                      ContextMenuOptionRow {"CodeModelCompletion", "Editor/Code Model Completion"},
                      ContextMenuOptionRow {"CodeTemplates", "Editor/Suggest Code Templates"},
                      ContextMenuOptionRow {"SpaceBeforeParenthesis", "Editor/Space Before Parenthesis"},
                      ContextMenuOptionRow {"DiagnosticPopups", "Editor/Diagnostic Popups"},
                      ContextMenuOptionRow {"CodeModelTips", "Editor/Code Model Tips"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CodeEditContextMenu, CodeFormattingChoosesTheFormattersStyle)
{
    // The fixture starts with "LLVM", so finding "GNU" afterwards shows that the entry wrote the
    // option.
    walker.choice = QStringLiteral("Option&s/Code &Formatting/GNU");
    openMenu();
    EXPECT_EQ(host.settings.editorOptions.formatterStyle->value(), QStringLiteral("GNU"));
}
