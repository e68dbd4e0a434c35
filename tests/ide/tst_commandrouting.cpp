#include "kindparser.h"
#include "scriptedcodeedit.h"
#include "testidewindow.h"

#include "common/picturechecks.h"
#include "editor/codeedit.h"
#include "editor/codeeditbuffer.h"
#include "editor/codeeditparser.h"
#include "fakecodemodel.h"
#include "mainwindow/statusbarsections.h"
#include "mainwindow/windowgroup.h"
#include "mainwindow/zorvanaction.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/zorvanlineedit.h"
#include "help/helpcontentswindow.h"
#include "ide/commandrouting.h"
#include "projectwindow/projectwindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPointer>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

// A compare document's surface: the difference commands as slots.
class DifferenceView : public QWidget
{
    Q_OBJECT
public slots:
    void nextDifference() { }
    void prevDifference() { }
    void viewSideBySide() { }
    void viewAboveAndBelow() { }
    void recompare() { }
    void swapFiles() { }
};

// The project explorer with the answers its commands give.
class TestExplorer : public ProjectWindow
{
    Q_OBJECT
    Q_PROPERTY(bool canCut MEMBER cut)
    Q_PROPERTY(bool canUndo MEMBER undo)
public:
    using ProjectWindow::ProjectWindow;
    bool cut = false;
    bool undo = false;
};

// The actions routing touches, each numbered in the window.
struct RoutedWindow
{
    RoutedWindow()
    {
        for (int index : {11, 13, 14, 15, 16, 37, 38, 41, 42, 48, 55, 63, 68, 73, 76, 137, 252,
                          253, 254, 255, 256, 257}) {
            const QByteArray name = "Routed" + QByteArray::number(index);
            auto *action = new ZorvanAction(QStringLiteral("Command%1").arg(index), QIcon(),
                                            QStringLiteral("Command%1").arg(index),
                                            QKeySequence(), &window, name.constData());
            window.setAction(index, action);
        }
        window.action(13)->setMenuText(QStringLiteral("&Save%1"));
        window.show();
    }
    bool on(int index) { return window.action(index)->isEnabled(); }

    IdeTestSettings settings;
    TestIdeWindow window;
};

} // namespace

TEST(CommandRouting, ProjectExplorerDecidesByItsProperties)
{
    RoutedWindow routed;
    TestExplorer explorer(routed.window.edit);
    explorer.cut = true;
    routed.window.action(37)->setEnabled(true);
    routed.window.action(42)->setEnabled(true);
    routed.window.updateGUI(&explorer);
    EXPECT_TRUE(routed.on(41));
    EXPECT_FALSE(routed.on(48)); // no canCopy: off
    // Undo follows the explorer too: the later rows ask the chain, where
    // its property is.
    EXPECT_FALSE(routed.on(37));
    // Rows without an explorer column keep their state.
    EXPECT_TRUE(routed.on(42));
    explorer.undo = true;
    routed.window.updateGUI(explorer.tree());
    EXPECT_TRUE(routed.on(37));
}

TEST(CommandRouting, DifferenceCommandsFollowTheirSlots)
{
    RoutedWindow routed;
    DifferenceView view;
    routed.window.updateGUI(&view);
    for (int index : {252, 253, 254, 255, 256, 257})
        EXPECT_TRUE(routed.on(index)) << index;
    CodeEdit *edit = routed.window.openTextFile(
        Path(routed.window.writeFile(QStringLiteral("x.c"))), 0);
    routed.window.updateGUI(edit);
    for (int index : {252, 253, 254, 255, 256, 257})
        EXPECT_FALSE(routed.on(index)) << index;
}

TEST(CommandRouting, PlainLineEditGetsCopyButNoEditorCommands)
{
    RoutedWindow routed;
    QLineEdit line;
    routed.window.action(42)->setEnabled(true);
    routed.window.updateGUI(&line);
    EXPECT_TRUE(routed.on(48));
    EXPECT_TRUE(routed.on(41));
    EXPECT_FALSE(routed.on(42));
    EXPECT_FALSE(routed.on(13)); // no save() slot
}

TEST(CommandRouting, EditorIsAskedByNumberAndNamesTheSaveCommands)
{
    RoutedWindow routed;
    auto *edit = qobject_cast<ScriptedCodeEdit *>(
        routed.window.openTextFile(Path(routed.window.writeFile(QStringLiteral("x.c"))), 0));
    edit->enabledCommands = {2, 17};
    routed.window.updateGUI(edit);
    EXPECT_TRUE(routed.on(13));
    EXPECT_TRUE(routed.on(48));
    EXPECT_FALSE(routed.on(41));
    EXPECT_TRUE(routed.on(76)); // select all with any code editor
    EXPECT_TRUE(routed.on(11)); // the group has a current window
    EXPECT_EQ(routed.window.action(13)->menuText(), "&Save x.c");
    EXPECT_EQ(routed.window.action(13)->nameArgument(), "x.c");
}

// A host runs each routed command by calling the slot of its name on the
// focused widget. Every slot named for an editor command, and every slot
// behind a command the routing enables for a focused code editor, is one of
// the code editor's slots: a command that is on must do something.
TEST(CommandRouting, EverySlotRunOnAnEditorIsOneOfItsSlots)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    const QList<RoutedSlot> rows = routedSlots();
    ASSERT_FALSE(rows.isEmpty());
    for (const RoutedSlot &row : rows) {
        if (window.action(row.action))
            continue;
        const QString text = QStringLiteral("Command%1").arg(row.action);
        window.setAction(row.action, new ZorvanAction(text, QIcon(), text, QKeySequence(), &window,
                                                      nullptr));
    }
    window.show();
    auto *edit = qobject_cast<ScriptedCodeEdit *>(
        window.openTextFile(Path(window.writeFile(QStringLiteral("x.c"))), 0));
    ASSERT_NE(edit, nullptr);
    for (int command = 1; command < 256; ++command)
        edit->enabledCommands.insert(command);
    window.updateGUI(edit);
    const QMetaObject &editor = CodeEdit::staticMetaObject;
    int checked = 0;
    for (const RoutedSlot &row : rows) {
        if (row.command == 0 && !window.action(row.action)->isEnabled())
            continue;
        ++checked;
        const int index = editor.indexOfSlot(row.slot);
        EXPECT_GE(index, 0) << "action " << row.action << " runs " << row.slot
                            << ", which the code editor lacks as a slot";
        if (index >= 0)
            EXPECT_EQ(editor.method(index).access(), QMetaMethod::Public) << row.slot;
    }
    // Save, its kin, Cut, Copy, Paste, Find... and Delete, Select All.
    EXPECT_GE(checked, 20);
}

TEST(CommandRouting, DialogAndMenuFocusLeaveTheCommandsAlone)
{
    RoutedWindow routed;
    QLineEdit line;
    routed.window.updateGUI(&line);
    ASSERT_TRUE(routed.on(48));
    QDialog dialog;
    QLineEdit inDialog(&dialog);
    routed.window.updateGUI(&inDialog);
    EXPECT_TRUE(routed.on(48));
}

namespace {

// The window active, with an open editor in the main group and the help
// window's search field docked below it, as the user has them.
struct FocusedWindow : RoutedWindow
{
    FocusedWindow()
        : tools(new WindowGroup(&window, "Tools"))
        , help(new HelpContentsWindow(tools))
    {
        window.addWindowGroup(tools, Qt::BottomDockWidgetArea);
        tools->addWidget(help, WindowGroup::Focused);
        QApplication::setActiveWindow(&window);
        edit = qobject_cast<ScriptedCodeEdit *>(
            window.openTextFile(Path(window.writeFile(QStringLiteral("x.c"))), 0));
    }
    // Gives the widget the focus and lets the event loop turn, as a click
    // does.
    void focus(QWidget *widget)
    {
        widget->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }

    WindowGroup *tools;
    HelpContentsWindow *help;
    QPointer<ScriptedCodeEdit> edit;
};

struct FollowRow
{
    const char *name;
    int action;
    QSet<int> editorCommands; // what the editor answers it can do
    bool inEditor;
    bool inField;
};

class CommandsFollowTheFocus : public testing::TestWithParam<FollowRow>
{
};

} // namespace

// Nothing but the focus moves: no edit, no caret move, no editor opened or
// closed tells the commands that their target changed.
TEST_P(CommandsFollowTheFocus, IntoAToolWindowFieldAndBack)
{
    const FollowRow row = GetParam();
    FocusedWindow routed;
    ASSERT_TRUE(routed.edit);
    routed.edit->enabledCommands = row.editorCommands;
    routed.focus(routed.edit);
    ASSERT_EQ(QApplication::focusWidget(), routed.edit.data());
    EXPECT_EQ(routed.on(row.action), row.inEditor);
    routed.focus(routed.help->searchEdit());
    ASSERT_EQ(QApplication::focusWidget(), routed.help->searchEdit());
    EXPECT_EQ(routed.on(row.action), row.inField);
    routed.focus(routed.edit);
    EXPECT_EQ(routed.on(row.action), row.inEditor);
}

INSTANTIATE_TEST_SUITE_P(
    CommandRouting, CommandsFollowTheFocus,
    testing::Values(
        // A read-only editor cannot cut; the empty field has its cut() slot.
        FollowRow {"CutInTheFieldOnly", 41, {}, false, true},
        FollowRow {"CutAppendInTheEditorOnly", 42, {12}, true, false},
        FollowRow {"UndoInTheEditorOnly", 37, {41}, true, false},
        FollowRow {"SaveInTheEditorOnly", 13, {2}, true, false}),
    [](const testing::TestParamInfo<FollowRow> &info) { return info.param.name; });

namespace {

struct EndRow
{
    const char *name;
    void (*end)(FocusedWindow &);
};

class FocusedEditorEnds : public testing::TestWithParam<EndRow>
{
};

} // namespace

// The focus leaves the editor from inside its destructor; the commands
// follow once it is gone, without asking it anything.
TEST_P(FocusedEditorEnds, CommandsFollowWhatHasTheFocusAfterIt)
{
    FocusedWindow routed;
    ASSERT_TRUE(routed.edit);
    routed.edit->enabledCommands = {2, 12};
    routed.focus(routed.edit);
    ASSERT_TRUE(routed.on(13));
    GetParam().end(routed);
    QCoreApplication::processEvents();
    EXPECT_TRUE(routed.edit.isNull());
    EXPECT_FALSE(routed.on(13));
    EXPECT_FALSE(routed.on(42));
    // The window still routes to what takes the focus next.
    routed.focus(routed.help->searchEdit());
    EXPECT_TRUE(routed.on(41));
}

INSTANTIATE_TEST_SUITE_P(
    CommandRouting, FocusedEditorEnds,
    testing::Values(EndRow {"Deleted", [](FocusedWindow &routed) { delete routed.edit.data(); }},
                    EndRow {"Closed",
                            [](FocusedWindow &routed) {
                                routed.window.fileCloseClicked();
                                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                            }},
                    EndRow {"DeletedLater",
                            [](FocusedWindow &routed) {
                                routed.edit->deleteLater();
                                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                            }}),
    [](const testing::TestParamInfo<EndRow> &info) { return info.param.name; });

// The status-bar sections that describe the routed editor.
struct StatusRow
{
    const char *name;
    int editor; // 0 none, 1 writable, 2 read-only
    const char *caret;
    const char *readOnly;
};

class StatusFields : public testing::TestWithParam<StatusRow>
{
};

TEST_P(StatusFields, DescribeTheRoutedEditor)
{
    const StatusRow row = GetParam();
    RoutedWindow routed;
    QLineEdit line(routed.window.edit);
    QWidget *focus = &line;
    if (row.editor) {
        CodeEdit *edit = routed.window.openTextFile(
            Path(routed.window.writeFile(QStringLiteral("x.c"))), row.editor == 2 ? 2 : 0);
        focus = edit;
    }
    routed.window.updateGUI(focus);
    StatusBarSections *sections = routed.window.statusBarSections();
    // An editor shows its own position text.
    const QString caret = row.editor ? qobject_cast<Edit *>(focus)->statusText()
                                     : QString::fromUtf8(row.caret);
    EXPECT_EQ(sections->text(StatusBarSections::CaretPosition), caret);
    if (row.editor)
        EXPECT_FALSE(caret.isEmpty());
    EXPECT_EQ(sections->text(StatusBarSections::ReadOnly), row.readOnly);
    // The editor's picture beside its position; none without an editor.
    EXPECT_EQ(sections->caretPicture().isNull(), row.editor == 0);
}

INSTANTIATE_TEST_SUITE_P(
    CommandRouting, StatusFields,
    testing::Values(StatusRow {"NoEditor", 0, "(No editor)", ""},
                    StatusRow {"Writable", 1, "", "R+W"},
                    StatusRow {"ReadOnly", 2, "", "R/O"}),
    [](const testing::TestParamInfo<StatusRow> &info) { return info.param.name; });

// With the focus in a tool window outside the editor groups, the bar still
// describes the editor the main editor group shows.
TEST(StatusFieldsShot, DescribeTheShownEditorWhileAToolHasTheFocus)
{
    RoutedWindow routed;
    routed.window.statusBar()->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    CodeEdit *edit = routed.window.openTextFile(Path(routed.window.writeFile(QStringLiteral("main.c"))), 0);
    ASSERT_NE(edit, nullptr);
    QLineEdit tool(&routed.window);
    routed.window.updateGUI(&tool);
    QCoreApplication::processEvents();
    StatusBarSections *sections = routed.window.statusBarSections();
    const QImage image = routed.window.statusBar()->grab().toImage();
    EXPECT_TRUE(image.save(testsupport::artifactFile(QStringLiteral("statusbar-shown-editor.png"))));

    EXPECT_EQ(sections->text(StatusBarSections::CaretPosition), edit->statusText());
    EXPECT_NE(sections->text(StatusBarSections::CaretPosition), QStringLiteral("(No editor)"));
    EXPECT_EQ(sections->text(StatusBarSections::ReadOnly), QStringLiteral("R+W"));
    // The read-only section is drawn: "(No editor)" leaves it blank.
    QWidget *readOnly = sections->section(StatusBarSections::ReadOnly);
    const QRect readOnlyRect = testsupport::rectIn(readOnly, routed.window.statusBar());
    EXPECT_GT(testsupport::inkCount(image, readOnlyRect,
                                  image.pixelColor(readOnlyRect.topLeft() + QPoint(1, 1))),
              15);
}

namespace {

struct CodeModelRow
{
    const char *name;
    bool model;
    bool busy;
    CodeEditParser::Kind kind;
    bool on;
};

class CodeModelCommands : public testing::TestWithParam<CodeModelRow>
{
};

} // namespace

TEST_P(CodeModelCommands, NeedAFreeCodeModelAndACParsedEditor)
{
    const CodeModelRow row = GetParam();
    RoutedWindow routed;
    FakeCodeModel model;
    model.busy = row.busy;
    codeModel = row.model ? &model : nullptr;
    KindParser parser(row.kind);
    CodeEdit *edit =
        routed.window.openTextFile(Path(routed.window.writeFile(QStringLiteral("x.c"))), 0);
    ASSERT_NE(edit, nullptr);
    edit->core().buffer().setParser(&parser);
    EXPECT_EQ(routed.window.isCParsed(edit), row.kind == CodeEditParser::CKind);
    routed.window.updateGUI(edit);
    EXPECT_EQ(routed.on(137), row.on);
    edit->core().buffer().setParser(nullptr);
    codeModel = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    CommandRouting, CodeModelCommands,
    testing::Values(CodeModelRow {"CParser", true, false, CodeEditParser::CKind, true},
                    CodeModelRow {"BusyModel", true, true, CodeEditParser::CKind, false},
                    CodeModelRow {"NoModel", false, false, CodeEditParser::CKind, false},
                    CodeModelRow {"AssemblyParser", true, false, CodeEditParser::AssemblyKind, false},
                    CodeModelRow {"OtherParser", true, false, CodeEditParser::OtherKind, false}),
    [](const testing::TestParamInfo<CodeModelRow> &info) { return info.param.name; });

#include "tst_commandrouting.moc"
