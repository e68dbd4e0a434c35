/*
 * Runs the quick watch dialog against a simulated debugger: an expression entered in the edit or
 * set on the view becomes one top-level row, which later updates refresh in place. The host
 * supplies the selected frame, so a test that wants values starts a session before it builds the
 * dialog. Evaluation problems appear as text and an error state on the row itself.
 */
#include "debughostwindow.h"
#include "simdebugger.h"
#include "simdebugsession.h"

#include "debugviews/quickwatchdialog.h"
#include "debugviews/quickwatchvariableview.h"
#include "debugviews/variableviewitem.h"
#include "gui/zorvanlineedit.h"

#include "common/dialogkeys.h"
#include "common/qtprinters.h"

#include <QPushButton>

#include <gtest/gtest.h>

TEST(QuickWatchDialog, ReturnEvaluatesTheStrippedTextAndOpensItsRow)
{
    DebugHostWindow host;
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    SimDebugSession session(host, debugger);
    session.start();
    QuickWatchDialog dialog(nullptr, "/src/main.c", 12);
    EXPECT_EQ(dialog.objectName(), "Quick Watch Dialog");
    EXPECT_EQ(dialog.view()->file(), Path("main.c")) << "the name the debug information uses";

    // Blanks alone strip to nothing, so no row is made and nothing is evaluated into the view.
    dialog.expressionEdit()->setText("   ");
    emit dialog.expressionEdit()->returnPressed();
    EXPECT_EQ(dialog.view()->firstChild(), nullptr);

    dialog.expressionEdit()->setText(" pt ");
    emit dialog.expressionEdit()->returnPressed();
    EXPECT_EQ(dialog.expressionEdit()->text(), "pt");
    EXPECT_EQ(dialog.expressionEdit()->selectedText(), "pt");
    auto *row = static_cast<VariableViewItem *>(dialog.view()->firstChild());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->expression(), "pt");
    EXPECT_TRUE(row->isOpen());
    EXPECT_EQ(row->childCount(), 2);
    EXPECT_TRUE(debugger.journal.contains("evaluateInto(frame 0 main.c:12, pt, pt)"))
            << debugger.journal.join('\n').toStdString();

    // The row pointer is compared after the step because an update must reuse the row; a rebuilt
    // one would lose its open state and leave this pointer dangling.
    session.step();
    dialog.view()->updateValues(host.selectedFrame());
    EXPECT_EQ(dialog.view()->firstChild(), row);
    EXPECT_EQ(row->findChild("pt.y")->text(1), "9");
}

TEST(QuickWatchDialog, WithoutAFrameTheRowSaysSo)
{
    DebugHostWindow host;
    // No session was started, so there is no frame to evaluate in; the row is still created and
    // carries the reason in its value column.
    QuickWatchDialog dialog(nullptr, QString(), 0);
    dialog.view()->setExpression("pt");
    auto *row = static_cast<VariableViewItem *>(dialog.view()->firstChild());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(0), "pt");
    EXPECT_EQ(row->text(1), "(no context to evaluate expression)");
    EXPECT_EQ(row->state, VariableViewItem::Error);
}

TEST(QuickWatchDialog, AnErrorRowRecoversWhenTheExpressionEvaluatesAgain)
{
    DebugHostWindow host;
    SimDebugger debugger{SimTarget(SimTarget::defaultFixture())};
    SimDebugSession session(host, debugger);
    session.start();
    QuickWatchDialog dialog(nullptr, QString(), 0);
    dialog.view()->setExpression("counter");
    auto *row = static_cast<VariableViewItem *>(dialog.view()->firstChild());
    // The failure stays in force until clearKnobs(), so the first update puts its message in the
    // row and the second one evaluates normally again.
    debugger.fail("evaluateInto", SimDebugger::Failure::Parser, "target lost");
    dialog.view()->updateValues(host.selectedFrame());
    EXPECT_EQ(row->state, VariableViewItem::Error);
    EXPECT_EQ(row->text(1), "target lost");
    debugger.clearKnobs();
    dialog.view()->updateValues(host.selectedFrame());
    EXPECT_EQ(dialog.view()->firstChild(), row);
    EXPECT_EQ(row->text(1), "42");
}

// Close, reached by Tab, answers Return as any focused button does, though
// it is no auto-default button.
TEST(QuickWatchDialog, ReturnOnTheFocusedCloseClosesIt)
{
    DebugHostWindow host;
    SimDebugger debugger { SimTarget(SimTarget::defaultFixture()) };
    SimDebugSession session(host, debugger);
    session.start();
    QuickWatchDialog dialog(nullptr, "/src/main.c", 12);
    // A fatal assertion inside a helper only leaves the helper; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(dialogkeys::showActive(&dialog));
    QPushButton *close = dialog.button(0);
    ASSERT_NE(close, nullptr);
    // The bound of 10 keeps a broken tab order from looping forever; the assertion after the loop
    // then reports it.
    for (int i = 0; i < 10 && dialogkeys::focus() != close; ++i)
        dialogkeys::press(&dialog, Qt::Key_Tab);
    ASSERT_EQ(dialogkeys::focus(), close);
    dialogkeys::press(&dialog, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}
