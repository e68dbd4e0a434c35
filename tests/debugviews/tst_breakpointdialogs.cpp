/*
 * Drives the source line and expression breakpoint dialogs through BreakpointWindow against a
 * simulated debugger. The fixture offers the debugger to the host as an idle engine and makes one
 * project active, so dialogs can be tried without a session; startSession begins one where a test
 * needs it. A command that opens a dialog returns once the dialog is closed, so answer() arms a
 * callback first and then runs the command. Afterwards the tests look at the window's items and at
 * the calls in the debugger's journal, whose order matters in some of them.
 */
#include "debughostwindow.h"
#include "projecthost.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/breakpointgroupitem.h"
#include "debugviews/breakpointlistitem.h"
#include "debugviews/breakpointwindow.h"
#include "debugviews/expressionbreakpointdialog.h"
#include "debugviews/sourcecodebreakpointdialog.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/zorvanlineedit.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectwindow.h"
#include "settings/propertyclass.h"

#include "common/qtprinters.h"
#include "common/whenmodal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

const Path led("led.c");

// Reads the top-level rows in list order, so comparisons against the result check the order as
// well.
QStringList listed(ZorvanListView *list)
{
    QStringList names;
    for (Q3ListViewItem *item = list->firstChild(); item; item = item->nextSibling())
        names.append(item->text(0));
    return names;
}

QStringList boxItems(QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

class BreakpointDialogTest : public testing::Test
{
protected:
    BreakpointDialogTest() : debugger(SimTarget(SimTarget::defaultFixture()))
    {
        // Nothing is debugged: the engine is there, its lists answer once the
        // active project's symbols are loaded.
        host.idleDebugger = &debugger;
        // The role needs its class before the build file's path can be stored through roleClass at
        // the end of the constructor.
        project.setRoleClass(ProjectSystem::ExternalBuildFileRole,
                             project.newClass(QStringLiteral("external_build_file"), PropertyClass::Text));
        solution = project.newSolution(QStringLiteral("/work/s.hvProject"), QStringLiteral("S"));
        app = ProjectHost::addProject(solution, QStringLiteral("app"));
        project.mapProjects();
        int count = 0;
        // Runs before the active item is set, since the next line reads the list item of app.
        projects.buildItems(solution, nullptr, nullptr, 0, count);
        projects.setActiveProjectItem(dynamic_cast<ProjectItem *>(app->listItem));
        project.setPropertyValue(app, project.roleClass(ProjectSystem::ProjectTypeRole), QStringLiteral("Common"),
                                 QStringLiteral("Externally Built Executable"));
        project.setPropertyValue(app, project.roleClass(ProjectSystem::ExternalBuildFileRole),
                                 QStringLiteral("Common"), QStringLiteral("/work/out/app.elf"));
    }

    void startSession()
    {
        // The session is built on demand, which leaves the tests that don't call this with an
        // engine but no session.
        session.emplace(host, debugger);
        session->start();
    }

    template <typename Dialog>
    int answer(const std::function<void(Dialog *)> &action, const std::function<void()> &run)
    {
        // Armed before run, because run blocks in the dialog. The action has to close the dialog
        // by accept or reject, or run does not return. The result is the number of dialogs the
        // action was called for.
        WhenModal<Dialog> answerer(action);
        run();
        return answerer.seen;
    }

    QStringList symbolJournal() const
    {
        return debugger.journal.filter(QRegularExpression("^(loadSymbols|unloadSymbols)"));
    }

    // Members are destroyed in reverse order: window goes first, and session goes before the
    // debugger and the host it was given.
    DebugHostWindow host;
    SimDebugger debugger;
    std::optional<SimDebugSession> session;
    ProjectHost project;
    ProjectElement *solution = nullptr;
    ProjectElement *app = nullptr;
    ProjectWindow projects;
    BreakpointWindow window;
};

} // namespace

// -- the lists and their filter ---------------------------------------------------

struct FilterRow
{
    const char *name;
    const char *pattern;
    bool function;
    QStringList names;
};

class BreakpointDialogFilterTest : public BreakpointDialogTest, public testing::WithParamInterface<FilterRow>
{
};

TEST_P(BreakpointDialogFilterTest, KeepsNamesThePatternMatchesFromTheirStart)
{
    const FilterRow &row = GetParam();
    startSession();
    // The flag chooses the list: true shows functions, false data symbols.
    ExpressionBreakpointDialog dialog(&window, row.function);
    dialog.expressionEdit()->setText(QString::fromUtf8(row.pattern));
    EXPECT_EQ(listed(dialog.listView()), row.names);
}

// The pattern is anchored at the start and open at the end: "ma" finds main, while "in" needs the
// star in front to do so. "?a" takes one character and then an a, so it keeps packet, matrix,
// ratio, pair and value.
INSTANTIATE_TEST_SUITE_P(
    Rows, BreakpointDialogFilterTest,
    testing::Values(FilterRow { "EmptyListsEveryFunction", "", true, { "Reset_Handler", "SysTick_Handler", "main" } },
                    FilterRow { "WordKeepsNamesBeginningWithIt", "ma", true, { "main" } },
                    FilterRow { "StarWordKeepsNamesContainingIt", "*in", true, { "main" } },
                    FilterRow { "BlanksAroundThePatternDoNotCount", "  Sys ", true, { "SysTick_Handler" } },
                    FilterRow { "CaseCounts", "MA", true, {} },
                    FilterRow { "QuestionMarkIsOneCharacter", "?a", false, { "packet", "matrix", "ratio", "pair", "value" } },
                    FilterRow { "DataListsDataSymbols", "li", false, { "list", "listNodes" } }),
    [](const testing::TestParamInfo<FilterRow> &info) { return std::string(info.param.name); });

TEST_F(BreakpointDialogTest, ChoosingAFileFillsItsLinesWithoutNarrowingTheList)
{
    startSession();
    SourceCodeBreakpointDialog dialog(&window);
    EXPECT_EQ(listed(dialog.listView()), QStringList({ "led.c", "main.c" }));
    // Selecting main.c writes its name into the file edit. That text would filter led.c away if it
    // were typed, as the "m" below does, so the list is checked to be whole after the selection.
    dialog.listView()->setSelected(dialog.listView()->firstChild()->nextSibling(), true);
    EXPECT_EQ(dialog.fileEdit()->text(), "main.c");
    EXPECT_EQ(boxItems(dialog.lineBox()), QStringList({ "20", "21", "25" }));
    EXPECT_EQ(listed(dialog.listView()), QStringList({ "led.c", "main.c" }));
    dialog.fileEdit()->setText("m");
    EXPECT_EQ(listed(dialog.listView()), QStringList({ "main.c" }));
}

TEST_F(BreakpointDialogTest, HardwareChoicesFollowTheCheckBoxAndTheLastAction)
{
    startSession();
    SourceCodeBreakpointDialog dialog(&window);
    EXPECT_FALSE(dialog.actionBox()->isEnabled());
    EXPECT_FALSE(dialog.resourceBox()->isEnabled());
    // Filled for the first action when the dialog opens.
    EXPECT_EQ(boxItems(dialog.resourceBox()), QStringList({ "Comparator 0", "Comparator 1" }));
    dialog.hardwareBox()->setChecked(true);
    EXPECT_TRUE(dialog.actionBox()->isEnabled());
    EXPECT_TRUE(dialog.resourceBox()->isEnabled());
    // The second call has to refill the resource box rather than add to it, so Counter 0 is listed
    // once.
    dialog.actionChanged("Count");
    dialog.actionChanged("Count");
    EXPECT_EQ(boxItems(dialog.resourceBox()), QStringList({ "Counter 0" }));
    dialog.hardwareBox()->setChecked(false);
    EXPECT_FALSE(dialog.resourceBox()->isEnabled());
}

TEST_F(BreakpointDialogTest, WithoutADebuggerTheListsStayEmptyAndTypedValuesCount)
{
    // Cleared before the command runs, so the dialog opens with no engine to ask for files, lines
    // or resources.
    host.idleDebugger = nullptr;
    const int seen = answer<SourceCodeBreakpointDialog>(
        [](SourceCodeBreakpointDialog *dialog) {
            EXPECT_TRUE(listed(dialog->listView()).isEmpty());
            EXPECT_EQ(dialog->resourceBox()->count(), 0);
            dialog->fileEdit()->setText("led.c");
            // There is no line to choose, so 77 goes in as typed text; without an engine nothing
            // checks it and the breakpoint ends as Set.
            dialog->lineBox()->setEditText("77");
            dialog->accept();
        },
        [&] { window.newSourceCodeBreakpoint(); });
    EXPECT_EQ(seen, 1);
    BreakpointListItem *item = window.find(led, 77);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->state, BreakpointListItem::Set);
}

// -- the dialogs' picture -----------------------------------------------------------

struct HeadingRow
{
    const char *name;
    const char *heading;
    // The command is a pointer to a member function, so one test body opens the dialog of each
    // row.
    void (BreakpointWindow::*command)();
};

class BreakpointDialogHeading : public BreakpointDialogTest, public testing::WithParamInterface<HeadingRow>
{
};

// Each dialog the breakpoint window's New commands open shows its heading
// band across its top, above the fields and the list.
TEST_P(BreakpointDialogHeading, HeadsTheDialog)
{
    const HeadingRow &row = GetParam();
    startSession();
    QString heading;
    // Both stay at -1 if a frame is not found, which fails the check that bandBottom is at least
    // 0.
    int bandBottom = -1;
    int contentsTop = -1;
    // Waits for the common base class, so the same callback serves the source line and the
    // expression dialogs.
    answer<BreakpointDialog>(
        [&](BreakpointDialog *dialog) {
            auto *band = dialog->findChild<QFrame *>(QStringLiteral("zorvan-dialog-header-frame"));
            QWidget *contents = dialog->findChild<QWidget *>(QStringLiteral("zorvan-dialog-main-frame"));
            if (band && contents) {
                if (auto *label = band->findChild<QLabel *>())
                    heading = label->text();
                // Both edges are mapped into the dialog's coordinates, as positions within their
                // own parents could not be compared.
                bandBottom = band->mapTo(dialog, QPoint(0, band->height())).y();
                contentsTop = contents->mapTo(dialog, QPoint(0, 0)).y();
            }
            dialog->reject();
        },
        [&] { (window.*row.command)(); });
    EXPECT_EQ(heading, QString::fromLatin1(row.heading));
    EXPECT_GE(bandBottom, 0);
    EXPECT_LE(bandBottom, contentsTop);
    EXPECT_EQ(contentsTop, bandBottom) << "nothing between the band and the contents";
}

INSTANTIATE_TEST_SUITE_P(
    NewCommands, BreakpointDialogHeading,
    testing::Values(HeadingRow { "SourceLine", "Break at source line", &BreakpointWindow::newSourceCodeBreakpoint },
                    HeadingRow { "Function", "Break at function", &BreakpointWindow::newFunctionBreakpoint },
                    HeadingRow { "Data", "Break on data breakpoint", &BreakpointWindow::newDataBreakpoint }),
    [](const testing::TestParamInfo<HeadingRow> &info) { return std::string(info.param.name); });

// -- symbols for the dialogs -------------------------------------------------------

TEST_F(BreakpointDialogTest, SymbolsOfTheActiveProjectLoadBeforeAndUnloadAfterTheDialog)
{
    QStringList listedThen;
    answer<ExpressionBreakpointDialog>(
        [&](ExpressionBreakpointDialog *dialog) {
            // Taken while the dialog is open, because the symbols are unloaded again once it
            // closes.
            listedThen = listed(dialog->listView());
            dialog->reject();
        },
        [&] { window.newFunctionBreakpoint(); });
    EXPECT_EQ(listedThen, QStringList({ "Reset_Handler", "SysTick_Handler", "main" }));
    EXPECT_EQ(symbolJournal(), QStringList({ "loadSymbols(/work/out/app.elf, 0)", "unloadSymbols(/work/out/app.elf)" }));
    EXPECT_TRUE(window.symbolFileForEditing.isEmpty());
    // Cancelling adds neither a breakpoint nor a group to the list.
    EXPECT_EQ(window.listView()->childCount(), 0);
}

TEST_F(BreakpointDialogTest, NothingIsLoadedWhileDebuggingOrWithoutAnActiveProject)
{
    // The global pointer is put back after the first check, so that the second refusal comes from
    // the running session and not from a missing project window.
    ProjectWindow *const shown = projectWindow;
    projectWindow = nullptr;
    EXPECT_FALSE(window.loadSymbolsForEditing());
    projectWindow = shown;
    startSession();
    EXPECT_FALSE(window.loadSymbolsForEditing());
    EXPECT_TRUE(symbolJournal().isEmpty());
}

// -- new and edited breakpoints ------------------------------------------------------

TEST_F(BreakpointDialogTest, ANewSourceBreakpointTakesTheDialogsChoices)
{
    startSession();
    // Starting the session may add calls of its own; clearing them makes the count of set calls
    // below mean this breakpoint.
    debugger.journal.clear();
    answer<SourceCodeBreakpointDialog>(
        [](SourceCodeBreakpointDialog *dialog) {
            EXPECT_EQ(dialog->fileEdit()->text(), "led.c");
            EXPECT_EQ(dialog->lineBox()->currentText(), "40");
            dialog->hardwareBox()->setChecked(true);
            dialog->actionBox()->setCurrentText("Count");
            // Fills the resource box for Count, so that accepting stores Counter 0 with the item.
            dialog->actionChanged("Count");
            dialog->accept();
        },
        [&] { window.newSourceCodeBreakpointAt(led, 40); });
    BreakpointListItem *item = window.find(led, 40);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->hardware);
    EXPECT_EQ(item->action, "Count");
    EXPECT_EQ(item->hardwareResource, "Counter 0");
    EXPECT_EQ(window.listView()->currentItem(), item);
    EXPECT_TRUE(host.requests.contains("locateSourceFile led.c 1"));
    // A single set call shows that the item had its hardware choices before it was sent to the
    // target.
    EXPECT_EQ(debugger.journal.filter(QRegularExpression("^set")).size(), 1);
}

TEST_F(BreakpointDialogTest, AnExpressionBreakpointNeedsAnExpressionAndStoresDefaultTriggerEmpty)
{
    answer<ExpressionBreakpointDialog>([](ExpressionBreakpointDialog *dialog) { dialog->accept(); },
                                       [&] { window.newDataBreakpoint(); });
    EXPECT_EQ(window.findByExpression(QString()), nullptr);

    answer<ExpressionBreakpointDialog>(
        [](ExpressionBreakpointDialog *dialog) {
            EXPECT_FALSE(dialog->isFunction());
            EXPECT_EQ(dialog->triggerBox()->currentText(), "Default");
            // Selecting a row fills in the expression; the first data symbol is counter, as the
            // lookup below shows.
            dialog->listView()->setSelected(dialog->listView()->firstChild(), true);
            dialog->accept();
        },
        [&] { window.newDataBreakpoint(); });
    BreakpointListItem *item = window.findByExpression("counter");
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->isFunction);
    EXPECT_TRUE(item->triggerType.isEmpty());
    EXPECT_EQ(item->state, BreakpointListItem::Set);
}

TEST_F(BreakpointDialogTest, EditingASetExpressionBreakpointSetsTheNewOneBeforeDeletingTheOld)
{
    startSession();
    // An expression breakpoint has an empty path and line -1.
    window.setBreakpoint(Path(), -1, QStringLiteral("counter"), BreakpointListItem::Set);
    BreakpointListItem *old = window.findByExpression("counter");
    ASSERT_NE(old, nullptr);
    old->isFunction = false;
    // Kept now because the edit replaces old; the group has to stay the same for the new item.
    BreakpointGroupItem *group = static_cast<BreakpointGroupItem *>(old->parent());
    debugger.journal.clear();
    answer<ExpressionBreakpointDialog>(
        [](ExpressionBreakpointDialog *dialog) {
            EXPECT_EQ(dialog->expressionEdit()->text(), "counter");
            dialog->expressionEdit()->setText("x");
            dialog->triggerBox()->setCurrentText("Write");
            dialog->accept();
        },
        [&] { window.editBreakpointItem(old); });
    BreakpointListItem *replacement = window.findByExpression("x");
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement->parent(), group);
    EXPECT_EQ(replacement->triggerType, "Write");
    const QStringList calls = debugger.journal.filter(QRegularExpression("^(set|delete)"));
    // Two calls in this order: the new breakpoint is set while the old one is still there, so the
    // target is at no time without either.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls[0].startsWith("setExpressionBreakpoint")) << calls[0].toStdString();
    EXPECT_TRUE(calls[1].startsWith("deleteBreakpoint")) << calls[1].toStdString();
}

TEST_F(BreakpointDialogTest, EditingAtAnUnbreakableLineShowsItTypedAndCancelChangesNothing)
{
    startSession();
    // Built by hand as Disabled: 43 is not among the lines led.c offers, and a disabled item needs
    // no set call.
    auto *item = new BreakpointListItem(window.activeGroup(), true);
    item->path = led;
    item->line = 43;
    window.changeState(item, BreakpointListItem::Disabled);
    debugger.journal.clear();
    answer<SourceCodeBreakpointDialog>(
        [](SourceCodeBreakpointDialog *dialog) {
            EXPECT_EQ(dialog->fileEdit()->text(), "led.c");
            EXPECT_EQ(boxItems(dialog->lineBox()), QStringList({ "12", "40", "41", "45" }));
            // 43 is not in the list, so the box has to show it as typed text instead of jumping to
            // a listed line.
            EXPECT_EQ(dialog->lineBox()->currentText(), "43");
            dialog->reject();
        },
        [&] { window.editBreakpoint(led, 43); });
    EXPECT_EQ(window.find(led, 43), item);
    EXPECT_EQ(item->state, BreakpointListItem::Disabled);
    EXPECT_TRUE(debugger.journal.filter(QRegularExpression("^(set|delete)")).isEmpty());
}

TEST_F(BreakpointDialogTest, EditingADisabledBreakpointWhileNotDebuggingEnablesItAtTheChosenLine)
{
    auto *item = new BreakpointListItem(window.activeGroup(), true);
    item->path = led;
    item->line = 40;
    window.changeState(item, BreakpointListItem::Disabled);
    // editBreakpoint without arguments works on the current item.
    window.listView()->setCurrentItem(item);
    answer<SourceCodeBreakpointDialog>(
        [](SourceCodeBreakpointDialog *dialog) {
            EXPECT_EQ(dialog->lineBox()->currentText(), "40");
            dialog->lineBox()->setCurrentText("45");
            dialog->accept();
        },
        [&] { window.editBreakpoint(); });
    // With no session the item itself is changed, where an edit while debugging makes a new one.
    EXPECT_EQ(window.find(led, 45), item);
    EXPECT_EQ(window.find(led, 40), nullptr);
    EXPECT_EQ(item->state, BreakpointListItem::Set);
    // One load when the dialog opens and one unload after it.
    EXPECT_EQ(symbolJournal().size(), 2);
}
