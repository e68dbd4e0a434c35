// The action strip after a mouse selection: its commands by the selection
// and the debug state, its place, and how it goes away.
#include "editor/codeedit.h"
#include "editor/codeeditbufferposition.h"

#include "gui/widgetstrip.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanwindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Answers isDebuggerActive() from a plain flag, so a test can set the debug state without a
// debugger running.
class ActionStripWindow : public ZorvanWindow
{
public:
    bool isDebuggerActive() override { return debugging; }
    bool debugging = false;
};

struct ActionStripRow
{
    const char *name;
    bool multiLine;
    bool debugging;
    QStringList expected;
};

// GoogleTest finds this overload through the namespace of ActionStripRow and prints a failing row
// by its name instead of its raw bytes.
void PrintTo(const ActionStripRow &row, std::ostream *os) { *os << row.name; }

class ActionStrip : public ::testing::Test
{
protected:
    ActionStrip()
    {
        // The editor member is already built when this body runs, so the changed options are
        // announced to it with settingChanged() below.
        CodeEditOptions options;
        options.showActionStrip = true;
        CodeEdit::environmentOptions() = options;
        const char *roles[] = {"EditGoToDefinition", "EditFindReferences", "EditFindInSolution",
                               "DebugQuickWatch", "DebugAddWatch", "DebugAddToLocals",
                               "DebugDisplayFormat", "EditCut", "EditCopy", "EditPaste"};
        for (const char *role : roles)
            track(new ZorvanAction(QLatin1String(role), QIcon(), QLatin1String(role),
                                   QKeySequence(), &window, role));
        const char *numbered[] = {"Indent", "Outdent", "Comment"};
        // The order of the array matters: Indent is set under 87, Outdent under 88 and Comment
        // under 89. These actions are built without a role argument, hence the explicit object
        // name, which track() needs for its record.
        for (int i = 0; i < 3; ++i) {
            auto *action = new ZorvanAction(QLatin1String(numbered[i]), QIcon(),
                                            QLatin1String(numbered[i]), QKeySequence(), &window);
            action->setObjectName(QLatin1String(numbered[i]));
            window.setAction(87 + i, action);
            track(action);
        }
        edit.resize(600, 400);
        edit.settingChanged();
        edit.setText(QStringLiteral("alpha beta\ngamma delta\nepsilon"));
    }
    // The options are shared by the whole process; without this reset the strip would stay
    // switched on for the next test.
    ~ActionStrip() override { CodeEdit::environmentOptions() = CodeEditOptions(); }

    // The strip the editor shows, null when none.
    WidgetStrip *shownStrip()
    {
        // A strip that is closing can still be a child until its deletion has run, so visibility
        // decides and not mere presence.
        for (WidgetStrip *strip : edit.findChildren<WidgetStrip *>(QStringLiteral("EditorHUD")))
            if (strip->isVisible())
                return strip;
        return nullptr;
    }
    // Lets the queued closing and deletion run; true when the strip went.
    static bool goneSoon(const QPointer<QWidget> &strip)
    {
        // Outside a running event loop processEvents() leaves deferred deletions waiting, so they
        // are sent explicitly. The QPointer turns null with the deletion and ends the loop early;
        // after 20 rounds the strip counts as still there.
        for (int i = 0; i < 20 && strip; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return strip.isNull();
    }

    void track(ZorvanAction *action)
    {
        // The name is read when the action fires, and the list keeps the order of activation,
        // repeats included.
        QObject::connect(action, &Q3Action::activated, action,
                         [this, action] { ran << action->objectName(); });
    }
    QPoint pointOf(int line, int column)
    {
        const int x = edit.gutterWidth()
            + edit.columnX(edit.core().displayPosition(CodeEditBufferPosition(line, column)));
        return {x + 1, (line - edit.topLine()) * edit.lineHeight() + edit.lineHeight() / 2};
    }
    // A word chosen with a double click, extended to the next line when
    // asked, and the button let go.
    QPoint selectWithTheMouse(bool multiLine)
    {
        const QPoint start = pointOf(0, 1);
        // The left button stays down from here until the release, so the move in between counts as
        // a drag that extends the selection.
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(start), QPointF(), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &twice);
        const QPoint end = multiLine ? pointOf(1, 2) : start;
        if (multiLine) {
            QMouseEvent move(QEvent::MouseMove, QPointF(end), QPointF(), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&edit, &move);
        }
        QTest::mouseRelease(&edit, Qt::LeftButton, Qt::NoModifier, end);
        return edit.mapToGlobal(end);
    }
    // Clicks every button of the strip in order; the names of the commands
    // that ran.
    QStringList clickAll(WidgetStrip *strip)
    {
        // Clicking closes the strip, but no events are processed inside the loop, so a queued
        // deletion cannot take the remaining buttons away. A disabled button ignores click() and
        // would be missing from the result.
        ran.clear();
        for (QToolButton *button : strip->findChildren<QToolButton *>())
            button->click();
        return ran;
    }

    ActionStripWindow window;
    CodeEdit edit;
    QStringList ran;
};

class ActionStripSelection : public ActionStrip,
                             public ::testing::WithParamInterface<ActionStripRow>
{
};

} // namespace

TEST_P(ActionStripSelection, OffersTheCommandsOfTheSelection)
{
    const ActionStripRow row = GetParam();
    // The debug state has to be in place before the mouse selection brings up the strip.
    window.debugging = row.debugging;
    const QPoint at = selectWithTheMouse(row.multiLine);
    ASSERT_TRUE(edit.hasSelection());
    auto *strip = shownStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->objectName(), QStringLiteral("EditorHUD"));
    // The strip sits 46 pixels above the point of release: a release at (40, 100) puts it at (40,
    // 54).
    EXPECT_EQ(strip->pos(), QPoint(at.x(), at.y() - 46));
    EXPECT_EQ(clickAll(strip), row.expected);
}

// With several lines selected the debugger makes no difference. On one line it replaces the two
// find commands with four debugging commands, while going to the definition and the clipboard
// commands stay.
INSTANTIATE_TEST_SUITE_P(
    Selections, ActionStripSelection,
    ::testing::Values(
        ActionStripRow {"SeveralLines", true, false,
                        {"Indent", "Outdent", "Comment", "EditCut", "EditCopy", "EditPaste"}},
        ActionStripRow {"SeveralLinesWhileDebugging", true, true,
                        {"Indent", "Outdent", "Comment", "EditCut", "EditCopy", "EditPaste"}},
        ActionStripRow {"OneLine", false, false,
                        {"EditGoToDefinition", "EditFindReferences", "EditFindInSolution",
                         "EditCut", "EditCopy", "EditPaste"}},
        ActionStripRow {"OneLineWhileDebugging", false, true,
                        {"EditGoToDefinition", "DebugQuickWatch", "DebugAddWatch",
                         "DebugAddToLocals", "DebugDisplayFormat", "EditCut", "EditCopy",
                         "EditPaste"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ActionStrip, AClickOnAButtonClosesItAfterTheCommand)
{
    selectWithTheMouse(false);
    QPointer<QWidget> strip = shownStrip();
    ASSERT_TRUE(strip);
    strip->findChildren<QToolButton *>().first()->click();
    // Checked before any events are processed, so the command has to run within the click itself.
    EXPECT_EQ(ran, QStringList {"EditGoToDefinition"});
    EXPECT_TRUE(goneSoon(strip));
}

TEST_F(ActionStrip, TheNextKeyClosesIt)
{
    selectWithTheMouse(true);
    QPointer<QWidget> strip = shownStrip();
    ASSERT_TRUE(strip);
    QTest::keyClick(&edit, Qt::Key_Right);
    EXPECT_TRUE(goneSoon(strip));
    // The key may close the strip but must not set off one of its commands.
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(ActionStrip, WithTheOptionOffThereIsNone)
{
    CodeEditOptions options;
    options.showActionStrip = false;
    CodeEdit::environmentOptions() = options;
    // The fixture has already switched the strip on, so the editor must be told of the change
    // before the selection is made.
    edit.settingChanged();
    selectWithTheMouse(true);
    EXPECT_EQ(shownStrip(), nullptr);
}
