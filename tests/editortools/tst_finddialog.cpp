/*
 * Drives the find dialog through its combo and buttons and checks what reaches the view, the
 * message box and the stored find history. Most cases use a fake view whose lines decide between
 * hit and miss; the last one lets a real text log open the dialog. The fixture holds the options
 * and the view, so both exist before a dialog is built and outlive it.
 */
#include "editortools/finddialog.h"

#include "common/findoptions.h"
#include "common/scriptedanswers.h"
#include "common/whenmodal.h"
#include "editortools/findcombobox.h"
#include "gui/textlog/findinterface.h"
#include "gui/textlog/textlogwidget.h"

#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A view that answers from a list of lines and remembers what it was asked.
class FakeView : public FindInterface
{
public:
    bool search(const QRegularExpression &pattern, bool backwards, bool wholeWords) override
    {
        // The two flags print as 0 or 1, so a backwards search for abc without whole words is
        // noted as "abc 1 0".
        asked << QStringLiteral("%1 %2 %3").arg(pattern.pattern()).arg(backwards).arg(wholeWords);
        for (const QString &line : lines)
            if (pattern.match(line).hasMatch())
                return true;
        return false;
    }
    QStringList lines;
    QStringList asked;
};

class PlainFindDialogTest : public ::testing::Test
{
protected:
    testsupport::FindOptions env;
    FakeView view;
};

TEST_F(PlainFindDialogTest, AnEmptyTextDisablesBothButtons)
{
    FindDialog dialog(&view, nullptr);
    EXPECT_FALSE(dialog.nextButton()->isEnabled());
    EXPECT_FALSE(dialog.previousButton()->isEnabled());
    dialog.findCombo()->setCurrentText("x");
    EXPECT_TRUE(dialog.nextButton()->isEnabled());
    EXPECT_TRUE(dialog.previousButton()->isEnabled());
    EXPECT_TRUE(dialog.nextButton()->isDefault());
}

TEST_F(PlainFindDialogTest, AMissSaysSoAndKeepsTheDialogOpen)
{
    // Must be in place before the click, because the miss raises a message that needs an answer.
    ScriptedAnswers answers("OK");
    FindDialog dialog(&view, nullptr);
    dialog.show();
    dialog.findCombo()->setCurrentText("abc");
    dialog.previousButton()->click();
    ASSERT_EQ(answers.headings, QStringList({"String not found"}));
    EXPECT_TRUE(answers.messages.first().contains("Cannot find the string \"abc\""))
        << answers.messages.first().toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(view.asked, QStringList({"abc 1 0"}));
    EXPECT_TRUE(env.findHistory.value.value().isEmpty());
}

TEST_F(PlainFindDialogTest, AHitRecordsTheTextWithTheFindOptions)
{
    view.lines = {"x A.C"};
    env.wholeWord.value.setValue(true);
    FindDialog dialog(&view, nullptr);
    dialog.findCombo()->setCurrentText("a.c");
    dialog.nextButton()->click();
    // The typed dot arrives escaped, so it matches only a dot; the hit on "x A.C" also shows that
    // case is ignored.
    EXPECT_EQ(view.asked, QStringList({"a\\.c 0 1"}));
    EXPECT_TRUE(env.findHistory.value.value().contains("a.c"));
}

TEST_F(PlainFindDialogTest, TheTextLogsFindOpensThisDialog)
{
    TextLogWidget log;
    log.appendLine("first line");
    log.appendLine("the needle here");
    int seen = 0;
    // Set up before find() is called; the final reject() closes the dialog so that find() can
    // return.
    WhenModal<FindDialog> answer([&seen](FindDialog *dialog) {
        ++seen;
        dialog->findCombo()->setCurrentText("needle");
        dialog->nextButton()->click();
        dialog->reject();
    });
    log.find();
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(log.hasSelection());
    EXPECT_TRUE(env.findHistory.value.value().contains("needle"));
}

} // namespace
