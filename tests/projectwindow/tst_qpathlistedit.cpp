/*
 * Checks that QPathListEdit turns the lines of its text edit into a list of paths and back, and
 * that its label follows the label text.
 */
#include "projectwindow/qpathlistedit.h"

#include <QLabel>
#include <QTextEdit>

#include <gtest/gtest.h>

TEST(QPathListEdit, DropsBlankLinesAndKeepsLinesOfSpaces)
{
    QPathListEdit edit;
    // The empty line and the end after the last newline give no path, while the three spaces count
    // as one.
    edit.textEdit()->setPlainText(QStringLiteral("/a\n\n   \n/b\n"));
    EXPECT_EQ(edit.paths(), QStringList({ "/a", "   ", "/b" }));
    edit.setPaths({ "/x", "/y" });
    EXPECT_EQ(edit.textEdit()->toPlainText(), QStringLiteral("/x\n/y"));
}

TEST(QPathListEdit, TheLabelShowsOnlyWithAText)
{
    QPathListEdit edit;
    EXPECT_TRUE(edit.label()->isHidden());
    edit.setLabel(QStringLiteral("&Global Search Path:"));
    EXPECT_FALSE(edit.label()->isHidden());
    EXPECT_EQ(edit.label()->buddy(), edit.textEdit());
    EXPECT_EQ(edit.focusProxy(), edit.textEdit());
}
