#include "layoutwidgets.h"
#include "editor/codeedit.h"
#include "testhostwindow.h"

#include "gui/qt3/q3popupmenu.h"
#include "gui/widgetstrip.h"
#include "mainwindow/actionkinds.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanstatusbar.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A member action with texts of its own, named by one letter.
ZorvanAction *member(QObject *parent, const QString &letter, int key)
{
    // The key is an offset from the digit 0, so 1 gives Ctrl+1 and 3 gives Ctrl+3. It has to stay
    // within 0 to 9 to name a digit.
    auto *action = new ZorvanAction(letter, QIcon(), "&" + letter,
                                    QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + key)), parent);
    action->setObjectName(letter);
    action->setStatusTip("status " + letter);
    action->setWhatsThis("what " + letter);
    // Members start disabled, so a row begins with none enabled and lists just the ones it
    // switches on.
    action->setEnabled(false);
    return action;
}

// Focus is given to a widget of the shown and active window.
void focusIn(QWidget *widget)
{
    widget->setFocus(Qt::OtherFocusReason);
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but runs
    // on.
    ASSERT_EQ(QApplication::focusWidget(), widget);
}

void activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    // Activation is granted by the window system some time after the request. Until then a widget
    // given the focus does not become the application's focus widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

struct MultiCase
{
    const char *name;
    const char *defaultMember; // "" for none
    // The order may differ from the order of the members: enabling c before a shows that the list
    // decides, not the time of enabling.
    QStringList enabled;       // members enabled one after another
    QStringList disabledAfter; // then disabled one after another
    const char *shown;
    bool shownEnabled;
};

class MultiActionRows : public testing::TestWithParam<MultiCase>
{
};

} // namespace

// The members a, b and c are added in that order while disabled. They are switched only
// afterwards, so the multi action has to follow its members' changes and cannot rely on the state
// it saw when they were added.
TEST_P(MultiActionRows, ShowsTheFirstEnabledElseTheDefault)
{
    const MultiCase &row = GetParam();
    TestHostWindow window;
    QMap<QString, ZorvanAction *> members;
    auto *multi = new MultiAction(&window);
    for (int i = 0; i < 3; ++i) {
        const QString letter = QString(QChar('a' + i));
        members[letter] = member(&window, letter, i + 1);
        multi->addMember(members[letter]);
    }
    // An empty name leaves the default unset; with nothing enabled the first member is then
    // expected.
    if (*row.defaultMember)
        multi->setDefaultMember(members[row.defaultMember]);
    for (const QString &letter : row.enabled)
        members[letter]->setEnabled(true);
    for (const QString &letter : row.disabledAfter)
        members[letter]->setEnabled(false);

    const QString shown = row.shown;
    EXPECT_EQ(multi->selectedMember(), members[shown]);
    EXPECT_EQ(multi->text(), shown);
    EXPECT_EQ(multi->menuText(), "&" + shown);
    // The members are given no tool tip of their own, so the plain text is expected as the tip.
    EXPECT_EQ(multi->toolTip(), shown);
    EXPECT_EQ(multi->statusTip(), "status " + shown);
    EXPECT_EQ(multi->whatsThis(), "what " + shown);
    EXPECT_EQ(multi->accel(), members[shown]->accel());
    EXPECT_EQ(multi->isEnabled(), row.shownEnabled);
}

// In the row DisablingShownMovesOn a and c are enabled and a is shown. Disabling a leaves c as the
// first enabled member, so c is shown and the default b is not. In AllDisabledAgain nothing stays
// enabled, and b comes back, shown as disabled.
INSTANTIATE_TEST_SUITE_P(
    Table, MultiActionRows,
    testing::Values(MultiCase { "AllDisabledShowDefault", "b", {}, {}, "b", false },
                    MultiCase { "AllDisabledNoDefaultShowFirst", "", {}, {}, "a", false },
                    MultiCase { "EnabledOneShown", "b", { "c" }, {}, "c", true },
                    MultiCase { "FirstEnabledInListOrder", "b", { "c", "a" }, {}, "a", true },
                    MultiCase { "DisablingShownMovesOn", "b", { "a", "c" }, { "a" }, "c", true },
                    MultiCase { "AllDisabledAgain", "b", { "a" }, { "a" }, "b", false }),
    [](const testing::TestParamInfo<MultiCase> &info) { return info.param.name; });

TEST(MultiAction, RunsTheShownMemberOnlyWhileItIsEnabled)
{
    TestHostWindow window;
    ZorvanAction *a = member(&window, "a", 1);
    auto *multi = new MultiAction(&window);
    multi->addMember(a);
    // The spy watches the member, not the multi action, so a count means that the run was passed
    // on.
    QSignalSpy runs(a, &Q3Action::activated);

    multi->activateSelected(); // disabled: nothing
    EXPECT_EQ(runs.count(), 0);
    a->setEnabled(true);
    multi->Q3Action::activate();
    EXPECT_EQ(runs.count(), 1);
}

TEST(MultiAction, KeyRunsTheMemberOnce)
{
    TestHostWindow window;
    ZorvanAction *a = member(&window, "a", 1);
    a->setEnabled(true);
    auto *multi = new MultiAction(&window);
    multi->addMember(a);
    QMenu *menu = window.menuBar()->addMenu("&Build");
    a->addTo(menu);
    auto *bar = window.addToolBar("Build");
    // The member is in the menu and the multi action in the tool bar, and both stand for Ctrl+1.
    // If two actions held the same shortcut in one window, Qt would report it as ambiguous and
    // trigger neither, and the count would stay at 0.
    multi->addTo(bar);
    QSignalSpy runs(a, &Q3Action::activated);
    activate(&window);

    QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(runs.count(), 1); // one action serves the key, none is ambiguous
}

TEST(DeferredZorvanAction, OutsideNestedLoopsReportsAtOnce)
{
    TestHostWindow window;
    DeferredZorvanAction action("Go", QIcon(), "&Go", QKeySequence(), &window);
    QSignalSpy deferred(&action, &DeferredZorvanAction::deferredActivated);
    action.Q3Action::activate();
    // No events are processed between the activation and this check, so a report put off to the
    // event loop would be missed here.
    EXPECT_EQ(deferred.count(), 1);
}

TEST(DeferredZorvanAction, ChosenFromAMenuReportsAfterTheMenuHasClosed)
{
    TestHostWindow window;
    DeferredZorvanAction action("Go", QIcon(), "&Go", QKeySequence(), &window);
    Q3PopupMenu menu(&window);
    action.addTo(&menu);
    QEventLoop mainLoop;
    // Minus one stands for a step that never ran and cannot be taken for a real level or count.
    int levelAtReport = -1;
    int reportsWhileOpen = -1;
    QObject::connect(&action, &DeferredZorvanAction::deferredActivated, [&] {
        levelAtReport = QThread::currentThread()->loopLevel();
        mainLoop.quit();
    });
    // Connected after the lambda and so called after it. The lambda's quit() only asks the loop to
    // end, so the spy still records the same report before exec() returns.
    QSignalSpy deferred(&action, &DeferredZorvanAction::deferredActivated);
    // The outer timer fires in mainLoop and opens the menu, whose exec() blocks in a loop of its
    // own. The inner timer is started before that call, so it fires inside the menu's loop, where
    // the action runs and the menu is then closed.
    QTimer::singleShot(0, &menu, [&] {
        QTimer::singleShot(0, &menu, [&] {
            // Inside the menu's own loop.
            action.Q3Action::activate();
            reportsWhileOpen = int(deferred.count());
            menu.close();
        });
        menu.exec(QPoint(0, 0));
    });
    mainLoop.exec();

    EXPECT_EQ(reportsWhileOpen, 0);
    EXPECT_EQ(deferred.count(), 1);
    // Level 1 is mainLoop alone. While the menu was open the level was 2, so a report from inside
    // the menu would give 2 here.
    EXPECT_EQ(levelAtReport, 1);
}

namespace {

// Stand-ins for an editor and its base class: the slots they have are what
// a forwarded command looks for.
class ReformatBase : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    int reformats = 0;
public slots:
    void reformat() { ++reformats; }
};

// Offers the three cases a lookup by name has to tell apart: indent is a slot of its own, reformat
// is inherited, and outdent is a signal with the same kind of signature.
class TestEditor : public ReformatBase
{
    Q_OBJECT
public:
    using ReformatBase::ReformatBase;
    int indents = 0;
public slots:
    void indent() { ++indents; }
signals:
    void outdent();
};

} // namespace

TEST(ProxyAction, SlotOnlyTheCurrentEditorHasIsReachedWhileFocusIsElsewhere)
{
    TestHostWindow window;
    auto *editor = new TestEditor(&window);
    // The editor is recorded by hand and the real focus then goes to a separate window, so the
    // editor can be reached only through the host's record.
    window.setTrackedFocusWidget(editor);
    QWidget elsewhere;
    auto *field = new QLineEdit(&elsewhere);
    activate(&elsewhere);
    focusIn(field);

    // The slot is given as text and looked up when the proxy runs, so a misspelled name still
    // compiles and simply finds nothing.
    ProxyAction indent(SLOT(indent()), &window);
    indent.activated();
    ProxyAction reformat(SLOT(reformat()), &window); // declared by the base class
    reformat.activated();
    EXPECT_EQ(editor->indents, 1);
    EXPECT_EQ(editor->reformats, 1);
    EXPECT_EQ(window.trackedFocusWidget(), editor); // another window's focus is not tracked
}

namespace {

// The warnings printed while it lives.
class ProxyWarnings
{
public:
    // The message handler belongs to the whole process, and the one it replaces is kept in a
    // single static. Two of these objects must not live at the same time, or the first handler is
    // lost.
    ProxyWarnings() { s_previous = qInstallMessageHandler(&ProxyWarnings::record); }
    ~ProxyWarnings()
    {
        qInstallMessageHandler(s_previous);
        // The list outlives the object, so it is emptied for the next row.
        texts().clear();
    }
    static QStringList &texts()
    {
        static QStringList list;
        return list;
    }

private:
    // Qt takes a plain function here, which is why the list it fills is static. Messages of other
    // types are dropped, and warnings are recorded without being passed on to the former handler.
    static void record(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg)
            texts().append(text);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

struct ProxyConnectionRow
{
    const char *name;
    bool connected;
    // Has an effect only when connected is true.
    bool queued;
};

class ProxyConnection : public ::testing::TestWithParam<ProxyConnectionRow>
{
};

} // namespace

// Save as a host offers it: a command whose proxy is its child. A proxy its
// host never connected warns on the debug output the first time the
// command runs, once; a connected one, directly or queued, runs the slot
// and warns of nothing.
TEST_P(ProxyConnection, AProxyNeverConnectedIsToldAtTheCommandsFirstUse)
{
    const ProxyConnectionRow &row = GetParam();
    QWidget top;
    auto *editor = new TestEditor(&top);
    activate(&top);
    focusIn(editor);
    auto *command = new ZorvanAction(QStringLiteral("Indent"), QIcon(), QStringLiteral("&Indent"),
                                     QKeySequence(), &top);
    command->setObjectName(QStringLiteral("EditIndent"));
    auto *proxy = new ProxyAction(SLOT(indent()), command);
    if (row.connected)
        QObject::connect(command, &Q3Action::activated, proxy, &ProxyAction::activated,
                         row.queued ? Qt::QueuedConnection : Qt::AutoConnection);
    // Made after the window is shown and the command is set up, so warnings printed by those steps
    // are not counted.
    ProxyWarnings warnings;
    // The second use tells a warning given once from one given at each use; a connected proxy has
    // to indent both times.
    for (int use = 0; use < 2; ++use) {
        command->trigger();
        // A queued call runs only when events are processed, so the loop turns a few times before
        // the next use.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
    }
    EXPECT_EQ(editor->indents, row.connected ? 2 : 0);
    if (row.connected) {
        EXPECT_EQ(ProxyWarnings::texts(), QStringList());
    } else {
        ASSERT_EQ(ProxyWarnings::texts().size(), 1) << ProxyWarnings::texts().join('\n').toStdString();
        // The warning has to name the slot and the command, so that a reader can tell which
        // connection is absent.
        EXPECT_TRUE(ProxyWarnings::texts().first().contains(QStringLiteral("indent()")));
        EXPECT_TRUE(ProxyWarnings::texts().first().contains(QStringLiteral("EditIndent")));
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, ProxyConnection,
                         ::testing::Values(ProxyConnectionRow { "NeverConnected", false, false },
                                           ProxyConnectionRow { "Connected", true, false },
                                           ProxyConnectionRow { "ConnectedQueued", true, true }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ProxyAction, WalksUpFromTheFocusWidgetToAParentWithTheSlot)
{
    QWidget top;
    auto *editor = new TestEditor(&top);
    auto *field = new QLineEdit(editor);
    activate(&top);
    focusIn(field);

    // The line edit has no indent slot, so the search has to go on to its parent, the editor.
    ProxyAction indent(SLOT(indent()), &top);
    indent.activated();
    EXPECT_EQ(editor->indents, 1);
    // A signal of that signature is not a slot, and an unknown slot runs
    // nothing.
    QSignalSpy outdents(editor, &TestEditor::outdent);
    ProxyAction outdent(SLOT(outdent()), &top);
    outdent.activated();
    ProxyAction unknown(SLOT(unknown()), &top);
    unknown.activated();
    EXPECT_EQ(outdents.count(), 0);
    EXPECT_EQ(editor->indents, 1);
}

namespace {

class ReformatEdit : public TestEdit
{
    Q_OBJECT
public:
    using TestEdit::TestEdit;
    int reformats = 0;
public slots:
    void reformat() { ++reformats; }
};

} // namespace

TEST(ProxyAction, ReachesTheCurrentWindowOfTheGroupHoldingTheFocus)
{
    LayoutHost window;
    auto *editor = new ReformatEdit("/src/main.c", &window);
    // Keeps the editor from taking the focus by a click or the Tab key, so that the title button
    // remains the tracked widget.
    editor->setFocusPolicy(Qt::NoFocus);
    window.edit->addWidget(editor, WindowGroup::Current);
    activate(&window);
    focusIn(window.edit->titleButton());
    ASSERT_EQ(window.trackedFocusWidget(), window.edit->titleButton());

    // The tracked widget is the group's title button and not the editor, so the slot is found by
    // way of the group's current window.
    ProxyAction reformat(SLOT(reformat()), &window);
    reformat.activated();
    EXPECT_EQ(editor->reformats, 1);
}

TEST(ZorvanWindow, CurrentCodeEditorOfTheFocusedOrLastActiveGroup)
{
    LayoutHost window;
    auto *code = new CodeEdit(&window);
    code->setFocusPolicy(Qt::NoFocus); // never focused: only its group knows it
    window.edit->addWidget(code, WindowGroup::Current);
    auto *outside = new QLineEdit(&window);
    window.statusBar()->addWidget(outside);
    activate(&window);

    focusIn(window.edit->titleButton());
    EXPECT_EQ(window.currentCodeEdit(0), code);
    focusIn(outside);
    // The field is in the status bar and so in no group. With 0 only the group holding the focus
    // counts, which gives null; with 1 the group that was active last is used.
    EXPECT_EQ(window.currentCodeEdit(0), nullptr);
    EXPECT_EQ(window.currentCodeEdit(1), code);
}

TEST(ZorvanWindow, TracksFocusAndTheCurrentCodeEditor)
{
    TestHostWindow window;
    auto *central = new QWidget(&window);
    window.setCentralWidget(central);
    auto *codeEdit = new CodeEdit(central);
    auto *inside = new QLineEdit(codeEdit);
    auto *other = new QLineEdit(central);
    activate(&window);

    focusIn(inside);
    // The child that has the focus is tracked as it is; the editor around it is what
    // currentCodeEdit reports.
    EXPECT_EQ(window.trackedFocusWidget(), inside);
    EXPECT_EQ(window.currentCodeEdit(), codeEdit); // the last focused code editor
    focusIn(codeEdit);
    EXPECT_EQ(window.currentCodeEdit(), codeEdit); // the tracked widget itself
    focusIn(other);
    EXPECT_EQ(window.trackedFocusWidget(), other);
    EXPECT_EQ(window.currentCodeEdit(), codeEdit);

    QDialog dialog(&window);
    auto *dialogField = new QLineEdit(&dialog);
    activate(&dialog);
    focusIn(dialogField);
    EXPECT_EQ(window.trackedFocusWidget(), other); // a dialog's focus is passing

    QList<CodeEdit *> changes;
    QObject::connect(&window, &ZorvanWindow::currentCodeEditChanged,
                     [&changes](CodeEdit *edit) { changes.append(edit); });
    delete codeEdit;
    // One entry with null shows that the loss is told once. The window must also stop handing out
    // the pointer to the deleted editor.
    EXPECT_EQ(changes, QList<CodeEdit *> { nullptr });
    EXPECT_EQ(window.currentCodeEdit(), nullptr);
}

TEST(DropdownAction, InAPopupMenuIsASubmenu)
{
    TestHostWindow window;
    // Declared before the action that uses it, so it is destroyed after the action.
    QMenu dropped;
    DropdownAction action("Build", QIcon(), "&Build", QKeySequence(), &window, &dropped);
    Q3PopupMenu menu(&window);
    action.addTo(&menu);
    ASSERT_EQ(menu.actions().size(), 1);
    QAction *item = menu.actions().first();
    // The popup menu gets an item made for it and not the action itself; that item carries the
    // dropped menu and the action's menu text.
    EXPECT_NE(item, &action);
    EXPECT_EQ(item->menu(), &dropped);
    EXPECT_EQ(item->text(), "&Build");
}

TEST(DropdownAction, ButtonsDropTheMenuAndFollowEnabledAndVisible)
{
    TestHostWindow window;
    QMenu dropped;
    DropdownAction action("Build", QIcon(), "&Build", QKeySequence(), &window, &dropped);
    auto *bar = window.addToolBar("Build");
    action.addTo(bar);
    auto *strip = new WidgetStrip(&window);
    strip->newRow();
    action.addTo(strip);
    // The buttons are listed in the order they were added, the tool bar's first and the strip's
    // second.
    ASSERT_EQ(action.dropdownButtons().size(), 2);
    QToolButton *inBar = action.dropdownButtons().at(0);
    QToolButton *inStrip = action.dropdownButtons().at(1);
    // In the tool bar the button has an arrow of its own for the menu and can be clicked beside
    // it. In the strip a press anywhere on the button opens the menu.
    EXPECT_EQ(inBar->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(inStrip->popupMode(), QToolButton::InstantPopup); // delay 0
    EXPECT_EQ(inBar->menu(), &dropped);
    EXPECT_EQ(inStrip->menu(), &dropped);

    action.setToolTip("Builds it");
    EXPECT_EQ(inStrip->toolTip(), "Build"); // buttons keep their tip
    action.setEnabled(false);
    EXPECT_FALSE(inBar->isEnabled());
    EXPECT_FALSE(inStrip->isEnabled());
    // A widget in a hidden window never counts as visible, so without this the later check for a
    // visible button would fail.
    window.show();
    action.setVisible(false);
    EXPECT_FALSE(inStrip->isVisible());
    action.setVisible(true);
    EXPECT_TRUE(inStrip->isVisible());

    delete inStrip;
    action.setEnabled(true); // a gone button is left out
    EXPECT_EQ(action.dropdownButtons().size(), 1);
    EXPECT_TRUE(inBar->isEnabled());
}

TEST(ZorvanComboAction, CombosShareItemsAndChoiceAndLeaveWhenDestroyed)
{
    TestHostWindow window;
    ZorvanComboAction action("Target", QIcon(), "&Target", QKeySequence(), &window, "target");
    action.setItems({ "Debug", "Release" });
    auto *bar = window.addToolBar("Target");
    action.addTo(bar);
    // Added twice to the same bar on purpose: each call makes another combo box.
    action.addTo(bar);
    ASSERT_EQ(action.comboBoxes().size(), 2);
    QComboBox *first = action.comboBoxes().at(0);
    QComboBox *second = action.comboBoxes().at(1);
    EXPECT_EQ(first->count(), 2);
    QSignalSpy chosen(&action, qOverload<int>(&ZorvanComboAction::activated));

    // The signal is sent by hand in place of a user's choice and does not move the second box
    // itself. The action has to take the index 1, report it once and pass it on to the first box.
    emit second->activated(1);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().toInt(), 1);
    EXPECT_EQ(first->currentIndex(), 1);
    EXPECT_EQ(action.currentItem(), 1);

    action.setEnabled(false);
    EXPECT_FALSE(second->isEnabled());
    delete first;
    // The deleted box has to leave the list by itself, without a call to the action.
    EXPECT_EQ(action.comboBoxes(), QList<QComboBox *> { second });
}

TEST(FluentAction, ButtonsRunToggleAndFollowTheAction)
{
    TestHostWindow window;
    FluentAction plain("Run", QIcon(), "&Run", QKeySequence(), &window);
    FluentAction toggle("Wrap", QIcon(), "&Wrap", QKeySequence(), &window, nullptr, true);
    auto *runButton = new QToolButton(&window);
    auto *wrapButton = new QToolButton(&window);
    plain.addToolButton(runButton);
    toggle.addToolButton(wrapButton);
    EXPECT_EQ(runButton->text(), "Run");
    EXPECT_TRUE(wrapButton->isCheckable());
    QSignalSpy runs(&plain, &Q3Action::activated);
    // Watched from before the click, so the count of 0 further on covers both the button's click
    // and the direct activate().
    QSignalSpy wrapRuns(&toggle, &Q3Action::activated);
    QSignalSpy enables(&plain, &FluentAction::enableChanged);

    runButton->click();
    EXPECT_EQ(runs.count(), 1);
    wrapButton->click();
    EXPECT_TRUE(toggle.isOn());
    toggle.activate(); // a toggle action runs by its toggling only
    EXPECT_EQ(wrapRuns.count(), 0);

    plain.setEnabled(false);
    EXPECT_EQ(enables.count(), 1);
    EXPECT_FALSE(runButton->isEnabled());
    // A disabled action ignores the call, so the count stays at the 1 from the click.
    plain.activate();
    EXPECT_EQ(runs.count(), 1);
    delete runButton;
    EXPECT_TRUE(plain.toolButtons().isEmpty());
}

namespace {

// Writes the two opening calls down as text and opens nothing, so that a test can compare the
// whole sequence with its arguments.
class OpeningWindow : public TestHostWindow
{
public:
    Edit *openFile(const Path &file, int mode) override
    {
        calls << QString("open %1 %2").arg(file.toString()).arg(mode);
        return nullptr;
    }
    CodeEdit *openTextFile(const Path &file, int mode, const QString &codec,
                           const QPixmap &icon, WindowGroup *group) override
    {
        // A null codec, a null picture and an absent group are spelled out as words, so each
        // default shows in the comparison. A codec that is empty but not null would leave a gap
        // instead.
        calls << QString("text %1 %2 %3 %4 %5")
                     .arg(file.toString())
                     .arg(mode)
                     .arg(codec.isNull() ? "null" : codec)
                     .arg(icon.isNull() ? "none" : "icon")
                     .arg(group ? "group" : "nogroup");
        return nullptr;
    }
    QStringList calls;
};

} // namespace

TEST(FileAction, OpensItsFileByItsAbsolutePath)
{
    OpeningWindow window;
    // Nothing creates this file; only its path in the window's temporary folder matters.
    const QString file = window.folder.filePath("main.c");
    FileAction action(QFileInfo(file), "main.c", &window);
    action.open();
    action.openWithTextEditor();
    // Both calls get the full path and the mode 0, and the short name given to the action appears
    // in neither.
    EXPECT_EQ(window.calls, QStringList({ "open " + file + " 0",
                                          "text " + file + " 0 null none nogroup" }));
}

#include "tst_actionkinds.moc"
