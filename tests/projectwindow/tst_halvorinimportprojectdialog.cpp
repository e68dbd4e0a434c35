/*
 * Drives browse() with a scripted file dialog: a picked folder enters the list at the top with
 * forward slashes and becomes current, while a cancelled pick changes nothing.
 */
#include "common/findoptions.h"
#include "gui/filedialog.h"
#include "projectwindow/halvorinimportprojectdialog.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

TEST(HalvorinImportProjectDialogTest, ABrowsedFolderGoesOnTopWithSlashes)
{
    // Each browse() takes one entry off the front, so there must be as many entries as calls.
    QStringList chosen { QStringLiteral("C:\\Tools\\Edition"), QString(),
                         QStringLiteral("C:\\Tools\\Edition") };
    setFileDialogRunner([&](const FileDialogRequest &request) {
        EXPECT_TRUE(request.directory);
        EXPECT_EQ(request.title, "Installation directory");
        FileDialogAnswer answer;
        const QString next = chosen.takeFirst();
        answer.accepted = !next.isEmpty();
        if (answer.accepted)
            answer.files = QStringList { next };
        return answer;
    });
    testsupport::FindOptions env; // the dialog's geometry option
    HalvorinImportProjectDialog dialog;
    dialog.directories()->addItem(QStringLiteral("/opt/older"));
    dialog.browse();
    EXPECT_EQ(dialog.directories()->itemText(0), "C:/Tools/Edition");
    EXPECT_EQ(dialog.directory(), "C:/Tools/Edition");
    dialog.browse(); // cancelled
    EXPECT_EQ(dialog.directories()->count(), 2);
    dialog.browse();
    // Picking the same folder again adds a second row, so the count goes from 2 to 3.
    EXPECT_EQ(dialog.directories()->count(), 3);
    EXPECT_EQ(dialog.directories()->currentIndex(), 0);
    EXPECT_EQ(dialog.directories()->itemText(2), "/opt/older");
    // The runner refers to locals of this test and must not outlive them.
    setFileDialogRunner({});
}

} // namespace
