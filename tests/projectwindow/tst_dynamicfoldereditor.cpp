/*
 * Checks the dialog that edits a dynamic folder's path, filter, exclude and recurse settings. Each
 * test builds a property value on the fixture's folder, opens the editor on it, and compares the
 * fields with the folder's properties before or after a button is pressed. The dialog writes the
 * settings into the folder itself, so results are read from the folder and not from the dialog's
 * return code.
 */
#include "common/whenmodal.h"
#include "gui/messageboxtitlelabel.h"
#include "gui/zorvanlineedit.h"
#include "project/dynamicfolderpropertyvalue.h"
#include "projectfixture.h"
#include "projectwindow/dynamicfoldereditor.h"
#include "projectwindow/filesystemlocationselectorcombobox.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DynamicFolderTest : public ::testing::Test
{
protected:
    // Properties are keyed by name, and the name comes from the class the host assigns to the
    // role. Going through the role keeps the tests free of property names.
    QString setting(ProjectSystem::PropertyRole role) const
    {
        return project.folder->property(project.host.roleClass(role)->name());
    }
    // Writes straight into the folder's own property map, so a test can prepare settings without
    // using the editor it is about to check.
    void setSetting(ProjectSystem::PropertyRole role, const QString &text)
    {
        project.folder->properties.insert(project.host.roleClass(role)->name(), text);
    }
    PropertyClass *pathClass() const
    {
        return project.host.roleClass(ProjectSystem::DynamicFolderPathRole);
    }
    // Runs the dialog modally and answers it with the button of the code.
    int run(DynamicFolderEditor &editor, int code)
    {
        // exec() blocks until the dialog closes, so the answer is installed beforehand and clicks
        // from inside the modal loop. Buttons are searched by code because their slots are not
        // assumed.
        WhenModal<DynamicFolderEditor> answer([code](DynamicFolderEditor *dialog) {
            for (int slot = 0; slot < dialog->buttonCount(); ++slot)
                if (dialog->buttonCode(slot) == code)
                    dialog->button(slot)->click();
        });
        return editor.exec();
    }

    testsupport::ProjectFixture project;
};

TEST_F(DynamicFolderTest, AFolderWithoutSettingsShowsEmptyFields)
{
    DynamicFolderPropertyValue value(pathClass(), project.folder);
    DynamicFolderEditor editor(&value);
    EXPECT_EQ(editor.folderSelector()->lineEdit()->text(), QString());
    EXPECT_EQ(editor.folderSelector()->lineEdit()->hintText(),
              QStringLiteral("Where to find the files"));
    EXPECT_EQ(editor.filterEdit()->text(), QString());
    EXPECT_EQ(editor.filterEdit()->hintText(), QStringLiteral("Example: *.c;*.cpp"));
    EXPECT_EQ(editor.excludeEdit()->text(), QString());
    EXPECT_FALSE(editor.recurseBox()->isChecked());
    EXPECT_EQ(editor.headerLabel()->text(), QStringLiteral("Set Dynamic Folder Properties"));
}

TEST_F(DynamicFolderTest, LoadsTheFoldersOwnSettings)
{
    setSetting(ProjectSystem::DynamicFolderPathRole, QStringLiteral("drivers"));
    setSetting(ProjectSystem::DynamicFolderFilterRole, QStringLiteral("*.c"));
    setSetting(ProjectSystem::DynamicFolderRecurseRole, QStringLiteral("Yes"));
    setSetting(ProjectSystem::DynamicFolderExcludeRole, QStringLiteral("test"));
    DynamicFolderPropertyValue value(pathClass(), project.folder);
    DynamicFolderEditor editor(&value);
    EXPECT_EQ(editor.folderSelector()->lineEdit()->text(), QStringLiteral("drivers"));
    EXPECT_EQ(editor.filterEdit()->text(), QStringLiteral("*.c"));
    EXPECT_TRUE(editor.recurseBox()->isChecked());
    EXPECT_EQ(editor.excludeEdit()->text(), QStringLiteral("test"));
    // The edited value is a fixed marker even with all four settings loaded. Callers cannot get
    // the result from it; OK puts the settings into the folder.
    EXPECT_EQ(editor.editedValue(), QStringLiteral("THIS_SHOULD_NOT_HAPPEN"));
}

// The recurse setting is kept as text, so each state of the box is paired with the word expected
// in the folder.
struct StoreCase
{
    const char *name;
    bool recurse;
    const char *recurseText;
};

class DynamicFolderStore : public DynamicFolderTest, public ::testing::WithParamInterface<StoreCase>
{
};

TEST_P(DynamicFolderStore, OkStoresAllFourAndEndsRejected)
{
    const StoreCase &c = GetParam();
    DynamicFolderPropertyValue value(pathClass(), project.folder);
    DynamicFolderEditor editor(&value);
    // This folder need not exist: the path is stored as typed.
    editor.folderSelector()->setText(QStringLiteral("/nowhere/sources"));
    editor.filterEdit()->setText(QStringLiteral("*.c;*.h"));
    editor.excludeEdit()->setText(QStringLiteral("old"));
    editor.recurseBox()->setChecked(c.recurse);
    // OK also ends with Rejected, as the dialog has already done the storing. The return code
    // therefore cannot tell OK from Cancel.
    EXPECT_EQ(run(editor, ZorvanDialog::Ok), int(QDialog::Rejected));
    EXPECT_EQ(setting(ProjectSystem::DynamicFolderPathRole), QStringLiteral("/nowhere/sources"));
    EXPECT_EQ(setting(ProjectSystem::DynamicFolderFilterRole), QStringLiteral("*.c;*.h"));
    EXPECT_EQ(setting(ProjectSystem::DynamicFolderRecurseRole), QString::fromLatin1(c.recurseText));
    EXPECT_EQ(setting(ProjectSystem::DynamicFolderExcludeRole), QStringLiteral("old"));
}

INSTANTIATE_TEST_SUITE_P(Recurse, DynamicFolderStore,
                         ::testing::Values(StoreCase{"Ticked", true, "Yes"},
                                           StoreCase{"Unticked", false, "No"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DynamicFolderTest, CancelStoresNothing)
{
    DynamicFolderPropertyValue value(pathClass(), project.folder);
    DynamicFolderEditor editor(&value);
    editor.filterEdit()->setText(QStringLiteral("*.c"));
    EXPECT_EQ(run(editor, ZorvanDialog::Cancel), int(QDialog::Rejected));
    // The key itself must be missing. Comparing texts would not tell an untouched setting from one
    // stored as empty.
    EXPECT_FALSE(project.folder->properties.contains(
            project.host.roleClass(ProjectSystem::DynamicFolderFilterRole)->name()));
}

// The value is built on a null folder, so OK has nowhere to store the filter and must simply
// close. The fixture's folder is checked as well, to show that the text did not end up there
// instead.
TEST_F(DynamicFolderTest, WithoutAFolderOkOnlyCloses)
{
    DynamicFolderPropertyValue value(pathClass(), nullptr);
    DynamicFolderEditor editor(&value);
    editor.filterEdit()->setText(QStringLiteral("*.c"));
    EXPECT_EQ(run(editor, ZorvanDialog::Ok), int(QDialog::Rejected));
    EXPECT_FALSE(project.folder->properties.contains(
            project.host.roleClass(ProjectSystem::DynamicFolderFilterRole)->name()));
}

} // namespace
