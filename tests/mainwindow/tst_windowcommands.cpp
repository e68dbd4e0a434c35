/*
 * Runs the commands that act on a main window's docks and editors: mirroring, showing and hiding,
 * closing, full screen, resetting window settings, the open-windows list and the switcher popup.
 * Each test builds a host derived from LayoutHost, opens editors or docks through its helpers,
 * runs one command and reads groups, lists or options back. The host's editors list and current
 * pointer are what it reports about the session, so tests change them directly and then call
 * refresh() on the window that lists them. The moc include at the end is needed because a class
 * with Q_OBJECT is defined in this source file.
 */
#include "layoutwidgets.h"
#include "testhostwindow.h"

#include "common/scriptedanswers.h"
#include "foundation/productidentity.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3action.h"
#include "mainwindow/windowaction.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/windowselector.h"
#include "mainwindow/windowswindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// An editor that can be told to refuse closing, as one whose user
// cancelled the save question.
class ClosableEdit : public TestEdit
{
    Q_OBJECT
public:
    using TestEdit::TestEdit;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Follows the latest close event: an accepted one sets closed, a refused one clears it. An
        // editor that was never asked also stays false, so a test tells "refused" from "not asked"
        // by the refuse flag.
        closed = !refuse;
        event->setAccepted(closed);
    }

public:
    // Goes through QWidget::close(), which sends the event handled above and returns whether it
    // was accepted. The bool argument is ignored, so refuse alone decides the outcome.
    bool close(bool) override { return QWidget::close(); }
    int numberOfLines() override { return lines; }
    int sizeOnDisk() override { return size; }
    bool refuse = false;
    bool closed = false;
    // Both counts stay at -1 unless a test sets them, and that has to happen before the list
    // showing them is refreshed.
    int lines = -1;
    int size = -1;
};

// The layout host with the open editors it reports in order.
struct CommandHost : LayoutHost
{
    QList<QWidget *> editorOrder() override { return editors; }
    QWidget *currentEditor() override { return current; }
    // Adds the editor to the edit group as its current window, then lists it, so editorOrder()
    // follows the order of opening. The last editor opened is also the host's current one; a test
    // that wants another must assign current afterwards.
    ClosableEdit *open(const QString &path)
    {
        auto *editor = new ClosableEdit(path, this);
        edit->addWidget(editor, WindowGroup::Current);
        editors.append(editor);
        current = editor;
        return editor;
    }
    // The state lets a test start with the dock current, shown or hidden in its group. Docks are
    // not entered in editors, so editorOrder() never reports them.
    TestDockWindow *dock(const QString &caption, WindowGroup *group, int state)
    {
        auto *window = new TestDockWindow(caption, {}, this);
        group->addWidget(window, state);
        return window;
    }
    QList<QWidget *> editors;
    QWidget *current = nullptr;
};

} // namespace

TEST(WindowCommands, ReverseLayoutMirrorsLeftAndRight)
{
    CommandHost host;
    host.show();
    TestDockWindow *a = host.dock("A", host.left, WindowGroup::Current);
    TestDockWindow *b = host.dock("B", host.left, WindowGroup::Shown);
    TestDockWindow *hidden = host.dock("Hidden", host.left, WindowGroup::Hidden);
    TestDockWindow *c = host.dock("C", host.right, WindowGroup::Current);
    TestDockWindow *d = host.dock("D", host.right, WindowGroup::Shown);
    ClosableEdit *editor = host.open("/src/main.c");
    host.left->setWidgetState(a, WindowGroup::Current);
    // D was added as merely shown after C was current. Making it current here means the right
    // side's current window is not its first one, so the mirror has to carry over the choice
    // itself.
    host.right->setWidgetState(d, WindowGroup::Current);

    host.reverseLayout();
    EXPECT_EQ(host.windowGroupOf(a), host.right);
    EXPECT_EQ(host.windowGroupOf(hidden), host.right);
    EXPECT_EQ(host.windowGroupOf(c), host.left);
    // Only the two side groups trade windows; the edit group keeps its own.
    EXPECT_EQ(host.windowGroupOf(editor), host.edit);
    // The hidden dock moved along but stayed hidden: the group has A, B and Hidden as members, yet
    // only two are shown.
    EXPECT_EQ(host.right->shownWindows().size(), 2);
    EXPECT_TRUE(host.right->shownWindows().contains(a));
    EXPECT_TRUE(host.right->shownWindows().contains(b));
    EXPECT_FALSE(host.right->shownWindows().contains(hidden));
    EXPECT_EQ(host.right->currentWindow(), a);
    EXPECT_EQ(host.left->currentWindow(), d);
}

TEST(WindowCommands, WindowOperationsAndActions)
{
    CommandHost host;
    host.show();
    TestDockWindow *tool = host.dock("Tool", host.left, WindowGroup::Hidden);
    WindowAction action(tool, &host);
    action.show();
    EXPECT_EQ(host.left->currentWindow(), tool);
    // Without an argument toggle() flips the state, so the tool just shown is hidden. With true it
    // asks for a state, which shows it again.
    action.toggle();
    EXPECT_FALSE(host.left->shownWindows().contains(tool));
    action.toggle(true);
    EXPECT_TRUE(host.left->shownWindows().contains(tool));
    action.hide();
    EXPECT_FALSE(host.left->shownWindows().contains(tool));
    host.setVisible(tool, true);
    EXPECT_TRUE(host.left->shownWindows().contains(tool));
    host.setVisible(tool, false);
    EXPECT_FALSE(host.left->shownWindows().contains(tool));
}

TEST(WindowCommands, CloseWindowsStopsAtARefusal)
{
    CommandHost host;
    host.show();
    ClosableEdit *first = host.open("/src/a.c");
    ClosableEdit *second = host.open("/src/b.c");
    ClosableEdit *third = host.open("/src/c.c");
    // An empty list must be harmless, with nothing closed and no refusal met.
    host.closeWindows({});
    second->refuse = true;
    host.closeWindows({ first, second, third });
    EXPECT_TRUE(first->closed);
    EXPECT_FALSE(second->closed);
    // The third editor would have accepted, so a false flag here proves it was never asked: the
    // walk ended at the second.
    EXPECT_FALSE(third->closed);
}

TEST(WindowCommands, FullScreenTwiceLeavesOneExitItem)
{
    CommandHost host;
    host.show();
    host.viewFullScreenToggled(true);
    host.viewFullScreenToggled(true);
    int items = 0;
    // The exit item is recognised as a menu bar action with an icon and no text. A second request
    // for full screen must not add another, and leaving must take it away, which leaves the bar
    // empty.
    for (QAction *action : host.menuBar()->actions())
        items += action->text().isEmpty() && !action->icon().isNull() ? 1 : 0;
    EXPECT_EQ(items, 1);
    EXPECT_TRUE(host.isFullScreen());
    host.exitFullScreenMode();
    EXPECT_FALSE(host.isFullScreen());
    EXPECT_TRUE(host.menuBar()->actions().isEmpty());
}

namespace {

struct RestoreCase
{
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores
    // and must be unique in the suite.
    const char *name;
    QStringList answers; // the buttons clicked, box by box
    bool saveAgrees;
    // Expected outcome for the settings, the restart request and the closing state together; the
    // three must agree.
    bool removed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RestoreCase. Without it a failure would print the raw bytes of the parameter.
void PrintTo(const RestoreCase &c, std::ostream *out)
{
    *out << c.name;
}

struct RestoreHost : CommandHost
{
    // Stands for the user's reply to saving modified files: false means the save was cancelled,
    // and the reset must then not go ahead.
    bool querySaveModified(const QString &) override { return saveAgrees; }
    bool saveAgrees = true;
};

class RestoreWindowSettings : public ::testing::TestWithParam<RestoreCase>
{
};

} // namespace

TEST_P(RestoreWindowSettings, RemovesWindowSettingsOnly)
{
    const RestoreCase &c = GetParam();
    RestoreHost host;
    host.saveAgrees = c.saveAgrees;
    // The first three keys are window settings and the last is not, although all share the
    // Environment prefix. The checks below go by position, so a new window key belongs before the
    // last one and the loop bound must grow with it.
    const char *keys[] = { "Environment/Main Window/Geometry", "Environment/HUD 1/Perspectives/Debug",
                           "Environment/Output/Perspectives/Debug/State",
                           "Environment/Text Editor/Tab Size" };
    std::vector<EnvironmentPropertyValue *> values;
    for (const char *key : keys) {
        values.push_back(host.addOption(nullptr, QLatin1String(key), PropertyClass::Text,
                                        QStringLiteral("default")));
        // The value set differs from the default, so a removed setting shows up as "default"
        // again.
        values.back()->setValue(QStringLiteral("set"));
    }
    // Must exist before the command runs, since the boxes the command opens take their answers
    // from it.
    ScriptedAnswers answers(c.answers);
    host.restoreDefaultWindowSettingsClicked();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(values[i]->value(), c.removed ? QStringLiteral("default") : QStringLiteral("set"))
                << keys[i];
    EXPECT_EQ(values[3]->value(), QStringLiteral("set"));
    EXPECT_EQ(host.restartRequested(), c.removed);
    EXPECT_EQ(host.isClosing(), c.removed);
    // One heading per scripted answer, so a box too many or too few fails. With "Yes" and a
    // cancelled save, only the first box appears and the restart box is never reached.
    EXPECT_EQ(answers.headings.size(), c.answers.size());
    EXPECT_EQ(answers.headings.value(0), QStringLiteral("Restoring Default Window Settings"));
    if (c.removed)
        EXPECT_EQ(answers.headings.value(1),
                  QStringLiteral("Restarting ") + QString::fromUtf8(applicationTitle()));
}

INSTANTIATE_TEST_SUITE_P(
        Answers, RestoreWindowSettings,
        ::testing::Values(RestoreCase{ "yes_and_saved", { "Yes", "OK" }, true, true },
                          RestoreCase{ "no", { "No" }, true, false },
                          RestoreCase{ "save_cancelled", { "Yes" }, false, false }),
        [](const auto &info) { return std::string(info.param.name); });

namespace {

struct WindowsHost : CommandHost
{
    WindowsHost()
    {
        // Both options are registered before the WindowsWindow is made, so it starts grouped by
        // type with details on.
        arrangement = addOption(&EnvironmentSettings::windowsArrangement,
                                QStringLiteral("Environment/Windows/Arrangement"),
                                PropertyClass::Integer, QStringLiteral("0"));
        details = addOption(&EnvironmentSettings::windowsDetails,
                            QStringLiteral("Environment/Windows/Details"), PropertyClass::Boolean,
                            QStringLiteral("Yes"));
        fileTypeNames.insert(QStringLiteral("c"), QStringLiteral("C Source Files"));
        windows = new WindowsWindow(this);
        right->addWidget(windows, WindowGroup::Current);
    }
    // The type table is shared by the whole test program, so the entry has to go or later tests
    // would see "c" as a known type.
    ~WindowsHost() override { fileTypeNames.remove(QStringLiteral("c")); }
    EnvironmentPropertyValue *arrangement;
    EnvironmentPropertyValue *details;
    WindowsWindow *windows;
};

// Flattens the list to two levels, indenting children by two spaces. Grouped rows thus read as
// heading then "  main.c", while an ungrouped list gives rows without indent.
QStringList tree(Q3ListView *list)
{
    QStringList rows;
    for (Q3ListViewItem *top = list->firstChild(); top; top = top->nextSibling()) {
        rows << top->text(0);
        for (Q3ListViewItem *child = top->firstChild(); child; child = child->nextSibling())
            rows << QStringLiteral("  ") + child->text(0);
    }
    return rows;
}

} // namespace

TEST(WindowsWindow, GroupsByTypeOrListsAlphabetically)
{
    WindowsHost host;
    host.show();
    ClosableEdit *main = host.open("/src/main.c");
    host.open("/src/makefile");
    host.open("/src/notes.zz");
    main->m_modified = true;
    // Opening notes.zz last made it current; main is put back because refresh() selects the host's
    // current editor.
    host.current = main;
    host.windows->refresh();
    // A name without an extension and one with an unregistered extension both land under "(Other
    // Files)". The modified editor carries " *".
    EXPECT_EQ(tree(host.windows->listView()),
              QStringList({ "(Other Files)", "  makefile", "  notes.zz", "C Source Files", "  main.c *" }));
    EXPECT_EQ(host.windows->selectedWindows(), QList<QWidget *>{ main });
    EXPECT_TRUE(host.windows->activateAction()->isEnabled());

    // Writing the option is enough to rebuild the list; no refresh() is called. Below, the action
    // works the other way and writes the option.
    host.arrangement->setValue(QStringLiteral("1"));
    EXPECT_FALSE(host.windows->isGrouped());
    EXPECT_TRUE(host.windows->sortAlphabeticallyAction()->isOn());
    EXPECT_EQ(tree(host.windows->listView()), QStringList({ "main.c *", "makefile", "notes.zz" }));

    host.windows->groupByTypeAction()->setOn(true);
    EXPECT_EQ(host.arrangement->value(), QStringLiteral("0"));
    EXPECT_TRUE(host.windows->isGrouped());
}

TEST(WindowsWindow, ClosingThreeSelectedStopsAtARefusal)
{
    WindowsHost host;
    host.show();
    host.arrangement->setValue(QStringLiteral("1"));
    ClosableEdit *a = host.open("/src/a.c");
    ClosableEdit *b = host.open("/src/b.c");
    ClosableEdit *c = host.open("/src/c.c");
    b->refuse = true;
    host.windows->refresh();
    host.windows->listView()->selectAll(true);
    EXPECT_EQ(host.windows->selectedWindows().size(), 3);
    // Activating needs a single target, so three selected windows disable it.
    EXPECT_FALSE(host.windows->activateAction()->isEnabled());
    // Closes the selected editors, in list order, not the list window itself: a goes, b refuses, c
    // is left alone.
    host.windows->close();
    EXPECT_TRUE(a->closed);
    EXPECT_FALSE(b->closed);
    EXPECT_FALSE(c->closed);
}

TEST(WindowsWindow, DetailsColumnsFollowTheOption)
{
    WindowsHost host;
    host.show();
    ClosableEdit *big = host.open("/src/big.c");
    big->lines = 12345;
    big->size = 2048;
    host.open("/src/small.c");
    host.windows->refresh();
    ZorvanListView *list = host.windows->listView();
    EXPECT_EQ(list->columns(), 3);
    Q3ListViewItem *bigItem = WindowsWindow::findWindowItem(list->firstChild(), big);
    ASSERT_TRUE(bigItem);
    // The line count is shown with a thousands separator and a trailing space, so 12345 reads
    // "12,345 ".
    EXPECT_EQ(bigItem->text(1), QStringLiteral("12,345 "));
    EXPECT_FALSE(bigItem->text(2).isEmpty());
    EXPECT_TRUE(list->listOptions() & ZorvanListView::ColumnGrid);
    // Turning the option off drops the list from three columns to one and takes the grid away,
    // again without a refresh.
    host.details->setValue(QStringLiteral("No"));
    EXPECT_EQ(list->columns(), 1);
    EXPECT_FALSE(list->listOptions() & ZorvanListView::ColumnGrid);
}

namespace {

struct TypeCase
{
    const char *name;
    const char *extension;
    const char *description;
};

void PrintTo(const TypeCase &c, std::ostream *out)
{
    *out << c.name;
}

class SelectorFileType : public ::testing::TestWithParam<TypeCase>
{
};

} // namespace

TEST_P(SelectorFileType, FewestPatternsWin)
{
    // Each filter is a name, a bar and patterns parted by semicolons. "c" is claimed by ten
    // patterns and by two, so the two win; "h" is claimed by two filters of two patterns, so the
    // earlier wins.
    const QStringList filters { "Everything|c;h;cpp;hpp;s;asm;txt;md;xml;json",
                                "C Files|c;h", "Assembler Files|s;;asm", "Header Files|h;hpp" };
    // The winning name loses its plural, "C Files" becoming "C File". An extension no filter
    // claims gives a dot, the extension and " File", and "C" does not match "c".
    EXPECT_EQ(WindowSelector::fileTypeDescription(filters, QLatin1String(GetParam().extension)),
              QLatin1String(GetParam().description));
}

INSTANTIATE_TEST_SUITE_P(
        Extensions, SelectorFileType,
        ::testing::Values(TypeCase{ "two_beat_ten", "c", "C File" },
                          TypeCase{ "tie_takes_the_earlier", "h", "C File" },
                          TypeCase{ "empty_parts_dropped", "asm", "Assembler File" },
                          TypeCase{ "case_sensitive", "C", ".C File" },
                          TypeCase{ "unclaimed", "zz", ".zz File" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(WindowSelector, ShowsTheWindowUnderConsiderationAndSwitches)
{
    CommandHost host;
    host.show();
    ClosableEdit *first = host.open("/src/first.c");
    ClosableEdit *second = host.open("/src/second.c");
    TestDockWindow *tool = host.dock("Tool", host.left, WindowGroup::Hidden);
    WindowSelector selector;
    selector.setWindows({ first, second, tool });
    EXPECT_EQ(selector.captionLabel()->text(), QStringLiteral("first.c"));
    EXPECT_EQ(selector.directoryLabel()->text(), QStringLiteral("/src"));
    // The labels describe the window under consideration, which starts as the first one. A dock
    // has no file behind it, so directory and type are blank.
    selector.setCurrentIndex(2);
    EXPECT_EQ(selector.captionLabel()->text(), QStringLiteral("Tool"));
    EXPECT_TRUE(selector.directoryLabel()->text().isEmpty());
    EXPECT_TRUE(selector.typeLabel()->text().isEmpty());

    selector.show();
    // Choosing by button closes the selector and brings up the tool, although it was hidden in its
    // group.
    selector.buttons()[2]->click();
    EXPECT_FALSE(selector.isVisible());
    EXPECT_EQ(host.left->currentWindow(), tool);
}

TEST(WindowSelector, KeysMoveThroughTheButtonsAndEscapeCloses)
{
    CommandHost host;
    host.show();
    ClosableEdit *first = host.open("/src/first.c");
    ClosableEdit *second = host.open("/src/second.h");
    WindowSelector selector;
    selector.setWindows({ first, second });
    selector.show();
    QTest::keyClick(&selector, Qt::Key_Down);
    EXPECT_EQ(selector.currentIndex(), 1);
    EXPECT_EQ(selector.captionLabel()->text(), QStringLiteral("second.h"));
    QTest::keyClick(&selector, Qt::Key_Down);
    EXPECT_EQ(selector.currentIndex(), 0); // wraps round
    // Up from index 0 wraps to the last button, index 1, as Down wrapped from 1 to 0.
    QTest::keyClick(&selector, Qt::Key_Up);
    EXPECT_EQ(selector.currentIndex(), 1);
    QTest::keyClick(&selector, Qt::Key_Escape);
    EXPECT_FALSE(selector.isVisible());
}

TEST(WindowsWindow, SwitchingTheArrangementKeepsOnlyTheCurrentSelected)
{
    WindowsHost host;
    host.show();
    ClosableEdit *a = host.open("/src/a.c");
    host.open("/src/b.c");
    // Opening b.c made it current, so a is set back; after the switch only the current editor
    // stays selected, although all were selected before.
    host.current = a;
    host.windows->refresh();
    host.windows->listView()->selectAll(true);
    host.arrangement->setValue(QStringLiteral("1"));
    EXPECT_EQ(host.windows->selectedWindows(), QList<QWidget *>{ a });
    // Branch marks at the root go with the type headings, so they appear only when the list is
    // grouped.
    EXPECT_FALSE(host.windows->listView()->rootIsDecorated());
    host.arrangement->setValue(QStringLiteral("0"));
    EXPECT_TRUE(host.windows->listView()->rootIsDecorated());
    EXPECT_EQ(host.windows->selectedWindows(), QList<QWidget *>{ a });
}

#include "tst_windowcommands.moc"
