/*
 * Checks how the find-in-files dialog and the find window present their options and pass a search
 * from one to the other. The chosen scope decides whether the dialog's options are revealed, and a
 * concealed header sums them up in its title instead. Stored options are set before the dialog or
 * window is built, and each title is read from the header's label.
 */
#include "editortools/findfilesdialog.h"
#include "editortools/findwindow.h"

#include "common/findoptions.h"
#include "editortools/findcombobox.h"
#include "gui/disclosurepanel.h"
#include "gui/disclosurewidget.h"
#include "gui/titlelabel.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class FindFilesDialogTest : public ::testing::Test
{
protected:
    testsupport::FindOptions env;
};

struct ScopeCase
{
    const char *name;
    // Index into the look-in combo; the test selects it directly, so the numbers depend on the
    // order of the combo's entries.
    int scope;
    bool revealed;
};

class FindFilesDialogScopes : public FindFilesDialogTest,
                              public ::testing::WithParamInterface<ScopeCase>
{
};

TEST_P(FindFilesDialogScopes, OnlyTheFolderScopesRevealTheOptions)
{
    FindFilesDialog dialog;
    dialog.lookInCombo()->setCurrentIndex(GetParam().scope);
    EXPECT_EQ(!dialog.extension()->header()->isConcealed(), GetParam().revealed);
}

INSTANTIATE_TEST_SUITE_P(Scopes, FindFilesDialogScopes,
                         ::testing::Values(ScopeCase {"openDocuments", 1, false},
                                           ScopeCase {"solution", 3, false},
                                           ScopeCase {"folder", 4, true},
                                           ScopeCase {"subfolders", 5, true},
                                           ScopeCase {"global", 6, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FindFilesDialogTest, TheTitleSummarisesTheStoredOptionsWhileConcealed)
{
    env.filesMatchCase.value.setValue(true);
    env.filesDependencies.value.setValue(true);
    FindFilesDialog dialog;
    // This scope conceals the options, so the title has to list the ones that are on; the folder
    // scope below reveals them and the list disappears.
    dialog.lookInCombo()->setCurrentIndex(FindWindow::Solution);
    dialog.updateTitle();
    EXPECT_EQ(dialog.extension()->header()->titleLabel()->m_title,
              "Fin&d options: match case, dependencies");
    dialog.lookInCombo()->setCurrentIndex(FindWindow::Folder);
    EXPECT_EQ(dialog.extension()->header()->titleLabel()->m_title, "Fin&d options:");
}

TEST_F(FindFilesDialogTest, OkNeedsATextAndStartsTheWindowsSearch)
{
    // The dialog is not handed this window, yet accept() passes the text and scope on to it, so
    // the window has to exist by then.
    FindWindow window;
    FindFilesDialog dialog;
    QPushButton *ok = dialog.button(0);
    EXPECT_FALSE(ok->isEnabled());
    dialog.findCombo()->setCurrentText("needle");
    EXPECT_TRUE(ok->isEnabled());
    dialog.lookInCombo()->setCurrentIndex(FindWindow::OpenDocuments);
    dialog.accept();
    EXPECT_EQ(window.readParameters().findText, "needle");
    EXPECT_EQ(window.lookInCombo()->currentIndex(), FindWindow::OpenDocuments);
    EXPECT_TRUE(env.filesHistory.value.value().contains("needle"));
}

TEST_F(FindFilesDialogTest, TheWindowsOptionsHeaderNamesOptionsAndPattern)
{
    env.filesWholeWord.value.setValue(true);
    FindWindow window;
    // Only the part in parentheses reaches the title, with the semicolon turned into a blank: "*.c
    // *.h".
    window.fileTypeCombo()->setEditText("C (*.c;*.h)");
    window.updateTitle();
    EXPECT_EQ(window.optionsHeader()->titleLabel()->m_title,
              "Additional options: whole word, *.c *.h");
    window.optionsHeader()->reveal();
    EXPECT_EQ(window.optionsHeader()->titleLabel()->m_title, "Replace with:");
}

} // namespace
