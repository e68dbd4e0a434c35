/*
 * Tests the choice of a replacement project template, first in the dialog itself and then through
 * the error handler that shows it. Templates come from a small XML file written by the fixture.
 * For the handler, a WhenModal object must exist before chooseTemplate is called, since it answers
 * the modal dialog while that call is still running.
 */
#include "common/qtprinters.h"
#include "common/whenmodal.h"
#include "gui/lists/choicenarrowingwidget.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/zorvanlineedit.h"
#include "project/projecttemplates.h"
#include "projectwindow/projecttemplatechooserdialog.h"
#include "projectwindow/projectwindowtemplatenotfounderrorhandler.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TemplateChooserTest : public ::testing::Test
{
protected:
    TemplateChooserTest()
    {
        QFile file(dir.filePath(QStringLiteral("t.xml")));
        file.open(QIODevice::WriteOnly);
        file.write(R"xml(<templates>
            <project template_name="Blinky" description="Blinks a light"/>
            <project template_name="Console" description="Prints hello"/>
        </templates>)xml");
        // Closing flushes the buffered text, so the file is complete before ProjectTemplates is
        // given its name.
        file.close();
        templates = std::make_unique<ProjectTemplates>(file.fileName());
    }

    QTemporaryDir dir;
    std::unique_ptr<ProjectTemplates> templates;
};

TEST_F(TemplateChooserTest, ListsTheNamedTemplatesByNameOrDescription)
{
    ProjectTemplateChooserDialog dialog(nullptr, *templates, QStringLiteral("app"), QString(),
                                        templates->nonEmptyNames());
    EXPECT_EQ(dialog.chooser()->listBox()->count(), 2);
    // "hello" occurs only in the description of Console, so a match on names alone would leave the
    // list empty.
    dialog.chooser()->lineEdit()->setText(QStringLiteral("hello"));
    ASSERT_EQ(dialog.chooser()->listBox()->count(), 1);
    EXPECT_EQ(dialog.chosenName(), "Console");
}

TEST_F(TemplateChooserTest, ReturnWithNothingToChooseDoesNotAccept)
{
    ProjectTemplateChooserDialog dialog(nullptr, *templates, QStringLiteral("app"),
                                        QStringLiteral("nothing like it"),
                                        templates->nonEmptyNames());
    dialog.show();
    EXPECT_EQ(dialog.chooser()->listBox()->count(), 0);
    QTest::keyClick(dialog.chooser()->lineEdit(), Qt::Key_Return);
    // Calling accept directly shows that the refusal does not depend on the key press: with no row
    // to choose, the dialog stays open.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
}

TEST_F(TemplateChooserTest, ChoiceForAllProjectsIsNotAskedAgain)
{
    ProjectWindowTemplateNotFoundErrorHandler handler;
    WhenModal<ProjectTemplateChooserDialog> answer([](ProjectTemplateChooserDialog *dialog) {
        dialog->chooser()->lineEdit()->setText(QStringLiteral("blink"));
        QTest::keyClick(dialog->chooser()->lineEdit(), Qt::Key_Return);
    });
    QString name;
    ASSERT_TRUE(handler.chooseTemplate(*templates, QStringLiteral("first"), name));
    EXPECT_EQ(name, "Blinky");
    // The name is emptied so that the second "Blinky" must come from the handler. The dialog count
    // stays at 1 because the first choice holds for all projects.
    name.clear();
    ASSERT_TRUE(handler.chooseTemplate(*templates, QStringLiteral("second"), name));
    EXPECT_EQ(name, "Blinky");
    EXPECT_EQ(answer.seen, 1);
}

TEST_F(TemplateChooserTest, CancelAnswersFalseAndAsksAgainWithTheLastChoice)
{
    ProjectWindowTemplateNotFoundErrorHandler handler;
    QStringList typed;
    int round = 0;
    WhenModal<ProjectTemplateChooserDialog> answer([&](ProjectTemplateChooserDialog *dialog) {
        typed.append(dialog->chooser()->lineEdit()->text());
        // The first round unticks the box for all projects and picks Console, so the handler has
        // to ask again. The second dialog starts with "Console" as its text, and rejecting it
        // makes chooseTemplate return false.
        if (round++ == 0) {
            dialog->useForAllBox()->setChecked(false);
            dialog->chooser()->lineEdit()->setText(QStringLiteral("console"));
            dialog->accept();
        } else {
            dialog->reject();
        }
    });
    QString name;
    ASSERT_TRUE(handler.chooseTemplate(*templates, QStringLiteral("first"), name));
    EXPECT_EQ(name, "Console");
    EXPECT_FALSE(handler.chooseTemplate(*templates, QStringLiteral("second"), name));
    EXPECT_EQ(typed, QStringList({ "", "Console" }));
}

} // namespace
