/*
 * Follows NewFileDialog from its template list to the file it makes. Templates are added first and
 * fillTemplates() then builds the rows; the typed name, the chosen template's extension and the
 * location together give the target path. Given a project's row, the dialog starts in that
 * project's folder and the new file joins the project; without one it starts in the folder from
 * the settings. Further tests walk the keyboard focus and open the dialog in several font sizes.
 */
#include "common/dialogfit.h"
#include "common/dialogkeys.h"
#include "common/scriptedanswers.h"
#include "common/whenmodal.h"
#include "gui/fileselectorcombobox.h"
#include "gui/lists/zorvanlistbox.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/qt3/q3listviewitem.h"
#include "gui/zorvanlineedit.h"
#include "project/projectsystem.h"
#include "projectwindow/newfiledialog.h"
#include "projectwindow/newfiletemplate.h"
#include "treefixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::TestOption;
using testsupport::TreeFixture;

namespace {

// The option and the templates are members because the settings and the dialogs are given only
// their addresses: they have to outlive every dialog a test body makes.
class NewFileDialogTest : public ::testing::Test, public TreeFixture
{
protected:
    NewFileDialogTest()
    {
        // The dialog takes its location from this option when it is given no row.
        env.settings.myProjectsFolder = &projects.value;
        projects.value.setValue(root + QStringLiteral("/projects"));
    }

    void addTemplates(NewFileDialog &dialog)
    {
        // C++ goes in ahead of C, so a test that finds C current cannot pass merely because C was
        // added first.
        dialog.addTemplate(&cpp);
        dialog.addTemplate(&c);
        // Comes last, since the rows are built from the templates added so far.
        dialog.fillTemplates();
    }
    void choose(NewFileDialog &dialog, const QString &text)
    {
        // Compares the whole text of column 0, such as "C File (.c)", which is the template's
        // title with its extension in brackets. A text that matches no row leaves the current row
        // as it was.
        for (Q3ListViewItem *row = dialog.templateList()->firstChild(); row; row = row->nextSibling())
            if (row->text(0) == text)
                dialog.templateList()->setCurrentItem(row);
    }

    TestOption projects { QStringLiteral("Environment/My Projects"), PropertyClass::Text };
    NewFileTemplate c { nullptr, QStringLiteral("C"), QStringLiteral("C File"),
                        QStringLiteral("Creates a C source file."), QStringLiteral("c"), QPixmap() };
    NewFileTemplate cpp { nullptr, QStringLiteral("C++"), QStringLiteral("C++ File"),
                          QStringLiteral("Creates a C++ source file."), QStringLiteral("cpp"),
                          QPixmap() };
};

TEST_F(NewFileDialogTest, WithoutARowTheDefaultLocationIsUsed)
{
    NewFileDialog dialog(nullptr, nullptr);
    addTemplates(dialog);
    EXPECT_EQ(dialog.headerLabel()->text(), "New File");
    EXPECT_EQ(dialog.location()->text(), root + "/projects");
    EXPECT_EQ(dialog.templateList()->currentItem()->text(0), "C File (.c)");
    EXPECT_EQ(dialog.descriptionLabel()->text(), "Creates a C source file.");
}

TEST_F(NewFileDialogTest, WithoutTheCTemplateTheFirstIsCurrent)
{
    NewFileDialog dialog(nullptr, nullptr);
    dialog.addTemplate(&cpp);
    // This template's first string and its description are empty, and it gets no row: two
    // templates are added but the list has one child.
    NewFileTemplate hidden(nullptr, QString(), QStringLiteral("Hidden"), QString(),
                           QStringLiteral("h"), QPixmap());
    dialog.addTemplate(&hidden);
    dialog.fillTemplates();
    EXPECT_EQ(dialog.templateList()->childCount(), 1);
    EXPECT_EQ(dialog.templateList()->currentItem()->text(0), "C++ File (.cpp)");
}

struct NameRow
{
    const char *name;
    const char *typed;
    // Has to equal the row's text exactly, because choose() does not report a miss.
    const char *templateRow;
    bool ok;
    // Read only when ok is true, so the refused names leave it empty.
    const char *file; // below the location
};

class NewFileNameTest : public NewFileDialogTest, public ::testing::WithParamInterface<NameRow>
{
};

TEST_P(NewFileNameTest, NameAndExtension)
{
    NewFileDialog dialog(nullptr, nullptr);
    addTemplates(dialog);
    // The row is chosen before the name is typed, and its extension is the one a bare name
    // receives.
    choose(dialog, QString::fromUtf8(GetParam().templateRow));
    dialog.nameEdit()->setText(QString::fromUtf8(GetParam().typed));
    EXPECT_EQ(dialog.okEnabled(), GetParam().ok);
    if (GetParam().ok)
        EXPECT_EQ(dialog.targetPath(), root + "/projects/" + GetParam().file);
}

// With the C++ row chosen, "main" becomes main.cpp, but "main.c" already has an extension and
// keeps it. A slash, a star, blanks alone and no name at all each leave OK disabled.
INSTANTIATE_TEST_SUITE_P(
    Names, NewFileNameTest,
    ::testing::Values(NameRow { "CppExtensionAdded", "main", "C++ File (.cpp)", true, "main.cpp" },
                      NameRow { "OwnExtensionKept", "main.c", "C++ File (.cpp)", true, "main.c" },
                      NameRow { "CExtension", "board", "C File (.c)", true, "board.c" },
                      NameRow { "Slash", "a/b", "C File (.c)", false, "" },
                      NameRow { "Star", "a*", "C File (.c)", false, "" },
                      NameRow { "OnlyBlanks", "   ", "C File (.c)", false, "" },
                      NameRow { "Empty", "", "C File (.c)", false, "" }),
    [](const auto &info) { return std::string(info.param.name); });

// How the user ends the dialog once the name is typed.
struct EndRow
{
    const char *name;
    enum End { OkClicked, ReturnInName, ReturnInTemplateList, ReturnInLocation } end;
};

class NewFileEnd : public NewFileDialogTest, public ::testing::WithParamInterface<EndRow>
{
};

// However the dialog is ended, the outcome has to be the same: it is accepted, main.c exists on
// disk, the host has opened it and the project has it as a child.
TEST_P(NewFileEnd, MakesTheFileInTheRowsProject)
{
    ProjectElement *solution = project.newSolution(root + QStringLiteral("/s.hvProject"),
                                                   QStringLiteral("S"));
    ProjectElement *app = ProjectHost::addProject(solution, QStringLiteral("app"));
    project.mapProjects();
    int count = 0;
    // Creates the list items, so app->listItem is read only after this call.
    window.buildItems(solution, nullptr, nullptr, 0, count);
    // A failed cast would give null, and the dialog would then behave as if it had no row; the
    // header text checked below would show that.
    auto *row = dynamic_cast<ProjectItem *>(app->listItem);
    NewFileDialog dialog(nullptr, row);
    addTemplates(dialog);
    EXPECT_EQ(dialog.headerLabel()->text(), "New File in app");
    EXPECT_EQ(dialog.location()->text(), root);
    const EndRow::End end = GetParam().end;
    bool openAfterEnd = false;
    // exec() does not return until the dialog closes, so the user's steps are prepared here and
    // run while it is modal.
    WhenModal<NewFileDialog> answer([end, &openAfterEnd](NewFileDialog *shown) {
        // No template is chosen in most of these cases: C is current from the start, so "main"
        // becomes main.c.
        QTest::keyClicks(shown->nameEdit(), QStringLiteral("main"));
        switch (end) {
        case EndRow::ReturnInName:
            QTest::keyClick(shown->nameEdit(), Qt::Key_Return);
            break;
        case EndRow::ReturnInLocation:
            // Its list of matches closed: Return is the dialog's.
            shown->location()->lineEdit()->setFocus();
            ASSERT_FALSE(shown->location()->listBox()->isVisible());
            QTest::keyClick(shown->location()->lineEdit(), Qt::Key_Return);
            break;
        case EndRow::ReturnInTemplateList: {
            // A click on the C template's row, then Return in the list.
            ZorvanListView *list = shown->templateList();
            Q3ListViewItem *row = list->firstChild();
            while (row && row->text(0) != QStringLiteral("C File (.c)"))
                row = row->nextSibling();
            ASSERT_NE(row, nullptr);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->itemRect(row).center());
            // The click must really have made this row current, or Return would be tried on a
            // different one.
            ASSERT_EQ(list->currentItem(), row);
            QTest::keyClick(list, Qt::Key_Return);
            break;
        }
        case EndRow::OkClicked:
            // OK is found by its code, so the test does not depend on the order of the buttons.
            for (int slot = 0; slot < shown->buttonCount(); ++slot)
                if (shown->buttonCode(slot) == ZorvanDialog::Ok)
                    QTest::mouseClick(shown->button(slot), Qt::LeftButton);
            break;
        }
        // If the key or click did not end the dialog, reject() does, so the test fails at the
        // checks below instead of waiting in exec() for good.
        openAfterEnd = shown->isVisible();
        if (openAfterEnd)
            shown->reject();
    });
    EXPECT_EQ(dialog.exec(), int(QDialog::Accepted));
    // Shows that the steps above ran, and ran once.
    EXPECT_EQ(answer.seen, 1);
    EXPECT_FALSE(openAfterEnd);
    EXPECT_TRUE(QFileInfo(root + "/main.c").isFile());
    EXPECT_EQ(host.opened, QStringList({ root + "/main.c" }));
    // Stops here when the project has no child, as the next line dereferences it.
    ASSERT_NE(app->firstChildElement(), nullptr);
    EXPECT_EQ(app->firstChildElement()->getFileName(), "main.c");
}

INSTANTIATE_TEST_SUITE_P(Ends, NewFileEnd,
    ::testing::Values(EndRow { "OkClicked", EndRow::OkClicked },
        EndRow { "ReturnInTheName", EndRow::ReturnInName },
        EndRow { "ReturnInTheTemplateList", EndRow::ReturnInTemplateList },
        EndRow { "ReturnInTheLocation", EndRow::ReturnInLocation }),
    [](const auto &info) { return std::string(info.param.name); });

// Tab and Shift+Tab from the name visit the name, the location, OK, Cancel
// and the templates above them, each once; the location keeps Tab only while its
// list of matches is open, and Alt+L reaches its field.
TEST_F(NewFileDialogTest, TabVisitsEveryControlOnceAndTheLocationsListKeepsItWhileOpen)
{
    NewFileDialog dialog(nullptr, nullptr);
    addTemplates(dialog);
    // Keyboard focus needs an active window, so the test ends here if the dialog cannot be shown
    // as one.
    ASSERT_NO_FATAL_FAILURE(dialogkeys::showActive(&dialog));
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
    for (int slot = 0; slot < dialog.buttonCount(); ++slot) {
        if (dialog.buttonCode(slot) == ZorvanDialog::Ok)
            ok = dialog.button(slot);
        if (dialog.buttonCode(slot) == ZorvanDialog::Cancel)
            cancel = dialog.button(slot);
    }
    ASSERT_TRUE(ok && cancel);
    // A name makes OK a control to reach.
    dialog.nameEdit()->setFocus();
    QTest::keyClicks(dialog.nameEdit(), QStringLiteral("main"));
    const QList<QWidget *> expected { dialog.nameEdit(), dialog.location()->lineEdit(), ok, cancel,
        dialog.templateList() };
    const QList<QWidget *> forward = dialogkeys::tabWalk(&dialog, true);
    EXPECT_EQ(dialogkeys::describeAll(forward), dialogkeys::describeAll(expected));
    dialog.nameEdit()->setFocus();
    const QList<QWidget *> backward = dialogkeys::tabWalk(&dialog, false);
    // The backward walk also starts at the name, so the name stays first and only the rest is
    // turned round: templates, Cancel, OK, location. The loop stops before index 0 to avoid
    // listing the name twice.
    QList<QWidget *> reversed { dialog.nameEdit() };
    for (qsizetype i = expected.size() - 1; i > 0; --i)
        reversed << expected[i];
    EXPECT_EQ(dialogkeys::describeAll(backward), dialogkeys::describeAll(reversed));

    // Typing opens the list of matches: Tab then moves in the list, and
    // Escape closes the list and leaves the dialog open.
    dialogkeys::press(&dialog, Qt::Key_L, Qt::AltModifier);
    ASSERT_EQ(dialogkeys::focus(), dialog.location()->lineEdit());
    // The two folders give the list of matches entries to move between once the root's path is
    // typed.
    QDir(root).mkpath(QStringLiteral("one"));
    QDir(root).mkpath(QStringLiteral("two"));
    // Selects the location already in the field, so the typed path replaces it instead of being
    // added to it.
    QTest::keyClick(dialog.location()->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog.location()->lineEdit(), root + QStringLiteral("/"));
    ASSERT_TRUE(dialog.location()->listBox()->isVisible());
    // Remembered so that the check after Tab can tell a move within the list from a key that did
    // nothing.
    const int current = dialog.location()->listBox()->currentItem();
    QTest::keyClick(dialog.location()->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(dialogkeys::focus(), dialog.location()->lineEdit());
    EXPECT_NE(dialog.location()->listBox()->currentItem(), current);
    QTest::keyClick(dialog.location()->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.location()->listBox()->isVisible());
    EXPECT_TRUE(dialog.isVisible());
    // With the list closed, the same key leaves the field and goes on to OK, as in the forward
    // walk.
    dialogkeys::press(&dialog, Qt::Key_Tab);
    EXPECT_EQ(dialogkeys::focus(), ok);
}

// The dialog opens whole in the machine's font and in a large one: its
// texts uncut, its template list showing several rows.
class NewFileDialogFont : public NewFileDialogTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(NewFileDialogFont, OpensWithItsTextsAndRowsWhole)
{
    // Set before the dialog is built, so that its layout is made with this size, and declared
    // first so that it outlasts the dialog.
    testsupport::ApplicationFontSize font(GetParam());
    NewFileDialog dialog(nullptr, nullptr);
    addTemplates(dialog);
    dialog.show();
    // Lets the pending layout and paint events run before the dialog is measured.
    QCoreApplication::processEvents();
    // Compared with an empty list so that a failure prints the faults found.
    EXPECT_EQ(testsupport::dialogFaults(&dialog), QStringList());
    testsupport::saveDialogPicture(&dialog, QStringLiteral("newfile-") + QString::fromStdString(
                                                    testsupport::fontRowName(GetParam())));
}

// The test's name and the saved picture's name come from the same function, so a picture can be
// matched to its test.
INSTANTIATE_TEST_SUITE_P(Fonts, NewFileDialogFont, ::testing::ValuesIn(testsupport::dialogFontSizes),
                         [](const auto &info) { return testsupport::fontRowName(info.param); });

} // namespace
