/*
 * Answers dialogs from a script, one prepared answer per call in order, and checks the returned
 * values, the ok flag and the recorded questions.
 */
#include "common/scriptedinput.h"

#include "gui/inputdialog.h"

#include <gtest/gtest.h>

TEST(InputDialog, AsksTheRunnerAndKeepsTheAnswerInRange)
{
    ScriptedInput input({ ScriptedInput::number(500), ScriptedInput::cancel(), ScriptedInput::text("main") });
    bool ok = false;
    // 500 is above the maximum of 100, so 100 comes back; the cancelled call below returns its
    // starting value 10.
    EXPECT_EQ(InputDialog::getInteger(nullptr, "Elements", "Count:", 10, 1, 100, 1, &ok), 100);
    EXPECT_TRUE(ok);
    EXPECT_EQ(InputDialog::getInteger(nullptr, "Elements", "Count:", 10, 1, 100, 1, &ok), 10);
    EXPECT_FALSE(ok);
    EXPECT_EQ(InputDialog::getText(nullptr, "Watch", "Expression:", QString(), &ok), "main");
    EXPECT_TRUE(ok);
    ASSERT_EQ(input.questions.size(), 3);
    EXPECT_EQ(input.questions.at(0).kind, InputDialogRequest::Integer);
    EXPECT_EQ(input.questions.at(0).label, "Count:");
    EXPECT_EQ(input.questions.at(2).kind, InputDialogRequest::Text);
}
