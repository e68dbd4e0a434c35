/*
 * Drives the editor base class through a minimal editor whose file, modified flag, mode and save
 * result are plain fields that the tests set and read directly. The save question gets scripted
 * answers in place of a user, and the test compares the returned code, the number of saves and the
 * texts shown. Other tests change the permissions of a real temporary file to move the read-only
 * mode, and destroy an editor to see the main window's change counter go up. The last one replaces
 * the window's editor order and reads the files back through the virtual store.
 */
#include "gui/edit.h"

#include "common/scriptedanswers.h"
#include "gui/images/imagecatalogue.h"
#include "gui/virtualstore.h"
#include "mainwindow/zorvanwindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The least an editor must do: a file, a modified flag and a save that can
// be made to fail.
class SketchEdit : public QWidget, public Edit
{
    Q_OBJECT
    Q_INTERFACES(Edit)
public:
    Path fileName() const override { return file; }
    void setReadOnlyMode(ModState m, bool force) override
    {
        // Mode 2 is a lock: an unforced change leaves it as it is, while modes 0 and 1 replace
        // each other freely. The read-only test below relies on this when it refreshes a locked
        // editor.
        if (mode != 2 || force)
            mode = m;
    }
    bool load(const Path &path) override
    {
        file = path;
        return true;
    }
    bool modified() override { return dirty; }
    bool readOnly() override { return mode != 0; }
    void resetModified() override { dirty = false; }
    bool save() override
    {
        // Counted before the outcome is known, so a failed save is still seen as one attempt. The
        // flag stays dirty in that case, as the changes are not on disk.
        ++saves;
        if (saveWorks)
            dirty = false;
        return saveWorks;
    }
    bool close(bool) override { return true; }
    void setCaption(const QString &caption) override { setWindowTitle(caption); }
    bool isCommandEnabled(int) override { return true; }

    // The angle brackets are deliberate: they would be taken as markup in a rich text message
    // unless they are escaped.
    Path file { QStringLiteral("/work/src/a<b>.c") };
    bool dirty = false;
    bool saveWorks = true;
    int saves = 0;
    ModState mode = 0;
};

struct CheckSaveRow
{
    const char *name;
    bool modified;
    const char *button; // null: no question expected
    bool saveWorks;
    // 1 when there was nothing to save or the save worked, 0 when the changes are given up with
    // No, -1 when the user cancels or the save fails.
    int expected;
    int saves;
};

class EditCheckSave : public testing::TestWithParam<CheckSaveRow>
{
};

TEST_P(EditCheckSave, AsksOnlyAboutUnsavedChanges)
{
    const CheckSaveRow &row = GetParam();
    // The boxes of earlier rows go first: one still waiting for deletion
    // would be the active window, and so the new box's parent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SketchEdit edit;
    edit.dirty = row.modified;
    edit.saveWorks = row.saveWorks;
    // An empty list goes with the rows that expect no question; the empty headings below then
    // prove that no box came up.
    ScriptedAnswers answers(row.button ? QStringList { row.button } : QStringList());
    EXPECT_EQ(edit.checkSave(), row.expected);
    EXPECT_EQ(edit.saves, row.saves);
    if (!row.button) {
        EXPECT_TRUE(answers.headings.isEmpty());
        return;
    }
    // The heading holds the bare file name with its brackets unescaped, unlike the path in the
    // message.
    ASSERT_EQ(answers.headings, QStringList { "File a<b>.c is modified" });
    // The path is shown as text inside the rich message.
    EXPECT_TRUE(answers.messages.at(0).contains(
        "Do you want to save the changes made to /work/src/a&lt;b&gt;.c?"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, EditCheckSave,
    testing::Values(CheckSaveRow { "Unmodified", false, nullptr, true, 1, 0 },
                    CheckSaveRow { "YesSaves", true, "Yes", true, 1, 1 },
                    CheckSaveRow { "YesButTheSaveFails", true, "Yes", false, -1, 1 },
                    CheckSaveRow { "No", true, "No", true, 0, 0 },
                    CheckSaveRow { "Cancel", true, "Cancel", true, -1, 0 }),
    [](const testing::TestParamInfo<CheckSaveRow> &info) { return std::string(info.param.name); });

TEST(Edit, IsFoundBehindAWidgetAndCountsItsDestructionAtTheWindow)
{
    ZorvanWindow window;
    auto *edit = new SketchEdit;
    QWidget *asWidget = edit;
    // The cast starts from the QWidget pointer, so it succeeds only through the interface that
    // Q_INTERFACES declares. The plain widget below shows that other widgets give null.
    EXPECT_EQ(qobject_cast<Edit *>(asWidget), static_cast<Edit *>(edit));
    QWidget plain;
    EXPECT_EQ(qobject_cast<Edit *>(&plain), nullptr);

    // The count is compared with its value just before the deletion, so changes counted earlier do
    // not matter.
    const int before = window.editorChangeCount();
    delete edit;
    EXPECT_EQ(window.editorChangeCount(), before + 1);
}

TEST(Edit, ReadOnlyModeFollowsTheFileButALockStays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.c");
    // The temporary QFile closes at the end of the statement and leaves an empty file whose
    // permissions can be changed.
    QFile(path).open(QIODevice::WriteOnly);
    SketchEdit edit;
    edit.file = Path(path);

    QFile::setPermissions(path, QFileDevice::ReadOwner);
    edit.updateReadOnlyMode();
    // A file without write bits is protected, for root too.
    EXPECT_EQ(edit.mode, 1);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    edit.updateReadOnlyMode();
    EXPECT_EQ(edit.mode, 0);
    EXPECT_TRUE(edit.canEdit());

    // The file is writable at this point, so an unlocked editor would go back to 0; staying at 2
    // shows that the refresh does not force its change.
    edit.mode = 2;
    edit.updateReadOnlyMode();
    EXPECT_EQ(edit.mode, 2);
    EXPECT_FALSE(edit.canEdit());

    // With no file to ask for permissions the mode must stay as it was. Starting from 1 makes a
    // wrong reset to 0 visible.
    edit.file = Path(dir.filePath("missing.c"));
    edit.mode = 1;
    edit.updateReadOnlyMode();
    EXPECT_EQ(edit.mode, 1);
}

} // namespace

// The open dialogs' "Open Files" place asks the main window's editors for
// their files.
class OrderedWindow : public ZorvanWindow
{
public:
    QList<QWidget *> editorOrder() override { return order; }
    QList<QWidget *> order;
};

TEST(Edit, OpenFilesPlaceListsTheEditorsFilesByName)
{
    OrderedWindow window;
    SketchEdit zeta, alpha;
    zeta.file = Path(QStringLiteral("/src/zeta.c"));
    alpha.file = Path(QStringLiteral("/src/include/Alpha.h"));
    QPixmap red(16, 16);
    red.fill(Qt::red);
    alpha.setWindowIcon(QIcon(red));
    QWidget notAnEditor;
    // The order is neither sorted nor free of other widgets: the result must drop the plain widget
    // and put Alpha.h before zeta.c, although its directory sorts differently.
    window.order = { &zeta, &notAnEditor, &alpha };

    VirtualStore store;
    store.forwardToPlace(WellKnownLocation(WellKnownLocation::OpenFiles));
    ASSERT_EQ(store.entries().size(), 2);
    EXPECT_EQ(store.entries()[0].text, "Alpha.h");
    EXPECT_EQ(store.entries()[0].value, "/src/include/Alpha.h");
    EXPECT_EQ(store.entries()[0].pixmap.toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(store.entries()[1].text, "zeta.c");
    // Without a picture of its own an editor shows the document's.
    EXPECT_EQ(store.entries()[1].pixmap.cacheKey(), documentPixmap()->cacheKey());
}

#include "tst_edit.moc"
