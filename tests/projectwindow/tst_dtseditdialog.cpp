/*
 * Drives the device tree edit dialog from three sides: its rows and overlay entries, its editing
 * by key and mouse, and the saving of the overlay file from the main window. An edit travels from
 * a row's value column through itemRenamed into an overlay entry, and overlayText writes the
 * entries out, one line each. The file tests load a solution first and install a WhenModal answer
 * before they call editDTSFile, because the dialog runs modally inside that call.
 */
#include "common/dialogkeys.h"
#include "common/keptfile.h"
#include "common/scratchfilesystem.h"
#include "common/scriptedanswers.h"
#include "common/testsupport.h"
#include "common/whenmodal.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qt3/q3header.h"
#include "project/projectsystem.h"
#include "projectwindow/dtseditdialog.h"
#include "projectwindow/dtslistviewitem.h"
#include "recordingloadprogress.h"
#include "treefixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::TreeFixture;

namespace {

// The i2c node has a label and the spi node has none, so both ways of naming a target are reached.
// The values cover the forms an edit must respect: in brackets, in quotes, bare (max-speed) and
// absent (dma-coherent).
const QString Tree = QStringLiteral(
    "/dts-v1/;\n"
    "/ {\n"
    "    model = \"board\";\n"
    "    #address-cells = <1>;\n"
    "    soc {\n"
    "        max-speed = 5;\n"
    "        i2c1: i2c@40005400 {\n"
    "            clock-frequency = <100000>;\n"
    "            status = \"okay\";\n"
    "        };\n"
    "        spi@40013000 {\n"
    "            reg = <0x40013000 0x400>;\n"
    "            dma-coherent;\n"
    "        };\n"
    "    };\n"
    "};\n");

// The row of the property below the node whose row reads `node`.
DTSListViewItem *propertyRow(DTSEditDialog &dialog, const QString &node, const QString &property)
{
    // Top rows have no parent, so that is tested before the parent's text is read. A match that is
    // not a DTSListViewItem comes back null, just like a missing row.
    for (Q3ListViewItemIterator it(dialog.treeView()); *it; ++it)
        if ((*it)->parent() && (*it)->parent()->text(0) == node && (*it)->text(0) == property)
            return dynamic_cast<DTSListViewItem *>(*it);
    return nullptr;
}

// Finds the first row with this text in column 0, where nodes and properties both stand. A
// labelled node is found by its label, so "i2c1" works here and "i2c@40005400" does not.
Q3ListViewItem *row(DTSEditDialog &dialog, const QString &text)
{
    for (Q3ListViewItemIterator it(dialog.treeView()); *it; ++it)
        if ((*it)->text(0) == text)
            return *it;
    return nullptr;
}

// Imitates a finished rename: the new text goes into column 1 first, then itemRenamed makes the
// dialog read it from the row. A missing row ends this helper but not the calling test.
void edit(DTSEditDialog &dialog, const QString &node, const QString &property, const QString &typed)
{
    DTSListViewItem *item = propertyRow(dialog, node, property);
    ASSERT_NE(item, nullptr) << property.toStdString();
    item->setText(1, typed);
    dialog.itemRenamed(item, 1);
}

TEST(DTSEditDialog, ReadsNodesLabelsAndValues)
{
    DTSEditDialog dialog(nullptr, Tree, QString());
    Q3ListViewItem *labelled = row(dialog, "i2c1");
    ASSERT_NE(labelled, nullptr);
    EXPECT_EQ(labelled->text(1), "i2c@40005400");
    ASSERT_NE(row(dialog, "spi@40013000"), nullptr);
    // Values are shown as tokens joined by single spaces, which is why blanks appear inside the
    // brackets that the source does not have.
    EXPECT_EQ(propertyRow(dialog, "spi@40013000", "reg")->text(1), "< 0x40013000 0x400 >");
    EXPECT_EQ(propertyRow(dialog, "spi@40013000", "dma-coherent")->text(1), "");
    EXPECT_EQ(propertyRow(dialog, "/", "model")->text(1), "\"board\"");
    // A label gives the short target &i2c1. Without one the target is the full path in &{...}, and
    // the root is plain "/".
    EXPECT_EQ(dialog.targetOf(labelled), "&i2c1");
    EXPECT_EQ(dialog.targetOf(row(dialog, "spi@40013000")), "&{/soc/spi@40013000}");
    EXPECT_EQ(dialog.targetOf(row(dialog, "/")), "/");
}

// A value is edited as in Qt's item views: F2 on the current row, a click on
// the selected row's value, a double-click; Return ends the edit and keeps
// the dialog open, the next Return presses OK.
enum class EditStart { F2, ClickOnSelected, DoubleClick };

struct EditStartRow
{
    const char *name;
    EditStart start;
};

class DTSEditByKeys : public ::testing::TestWithParam<EditStartRow>
{
};

TEST_P(DTSEditByKeys, AValueIsEditedWhereItStands)
{
    DTSEditDialog dialog(nullptr, Tree, QString());
    ASSERT_NO_FATAL_FAILURE(dialogkeys::showActive(&dialog));
    ZorvanListView *tree = dialog.treeView();
    DTSListViewItem *status = propertyRow(dialog, "i2c1", "status");
    ASSERT_NE(status, nullptr);
    tree->setFocus();
    // A row below a closed node has no place on the screen, so every ancestor is opened before the
    // row is scrolled into view and clicked.
    for (Q3ListViewItem *node = status->parent(); node; node = node->parent())
        node->setOpen(true);
    tree->ensureItemVisible(status);
    // A click on the row selects it, as a person would first; it was not
    // selected, so it arms no edit.
    const QRect rowRect = tree->itemRect(status);
    // The header's section position counts from the left of the contents, so the horizontal scroll
    // is taken off to get a viewport position. The 5 pixels put the click inside the value column
    // instead of on its border.
    const QPoint value(tree->header()->sectionPos(1) + 5 - tree->contentsX(), rowRect.center().y());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, value);
    ASSERT_EQ(tree->currentItem(), status);
    ASSERT_TRUE(status->isSelected());
    ASSERT_FALSE(tree->isRenaming());
    switch (GetParam().start) {
    case EditStart::F2:
        dialogkeys::press(&dialog, Qt::Key_F2);
        break;
    case EditStart::ClickOnSelected:
        // Past the double-click interval since the selecting click.
        QTest::mouseClick(
            tree->viewport(), Qt::LeftButton, {}, value, QApplication::doubleClickInterval() + 50);
        break;
    // The delay is the same as for the single click: without it the selecting click could count as
    // part of this gesture.
    case EditStart::DoubleClick:
        QTest::mouseDClick(
            tree->viewport(), Qt::LeftButton, {}, value, QApplication::doubleClickInterval() + 50);
        break;
    }
    // The edit may begin some time after the click, so the test polls for it. The 60000 ms are a
    // ceiling for slow machines, not a fixed wait.
    ASSERT_TRUE(testsupport::waitUntil([&] { return tree->isRenaming(); }, 60000));
    QWidget *editor = dialogkeys::focus();
    ASSERT_NE(qobject_cast<QLineEdit *>(editor), nullptr);
    // Selects the old value so that the typed text replaces it instead of being added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "\"disabled\"");
    dialogkeys::press(&dialog, Qt::Key_Return);
    EXPECT_FALSE(tree->isRenaming());
    EXPECT_TRUE(dialog.isVisible());
    // The quotes were typed here, and the overlay still has one pair, so quotes already present
    // are not added again.
    EXPECT_EQ(dialog.overlayText(), "&i2c1 { status = \"disabled\"; };\n");
    dialogkeys::press(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

INSTANTIATE_TEST_SUITE_P(Starts, DTSEditByKeys,
    ::testing::Values(EditStartRow { "F2", EditStart::F2 },
        EditStartRow { "ClickOnSelected", EditStart::ClickOnSelected },
        EditStartRow { "DoubleClick", EditStart::DoubleClick }),
    [](const auto &info) { return std::string(info.param.name); });

// An entry is found by target and property name, so <115200> replaces <9600> and the count stays
// 1. An empty value has two meanings: for an existing entry it removes the entry, and for a new
// one it records a property without a value, written as "flow;".
TEST(DTSEditDialog, SettingReplacesEmptyRemovesAndANewEmptyEntryStays)
{
    DTSEditDialog dialog(nullptr, QString(), QString());
    dialog.setPropertyEdit("uart", "speed", "<9600>");
    dialog.setPropertyEdit("uart", "speed", "<115200>");
    ASSERT_EQ(dialog.overlays().size(), 1);
    EXPECT_EQ(dialog.overlays().first().value, "<115200>");
    dialog.setPropertyEdit("uart", "speed", "");
    EXPECT_TRUE(dialog.overlays().isEmpty());
    dialog.setPropertyEdit("uart", "flow", "");
    EXPECT_EQ(dialog.overlayText(), "&uart { flow; };\n");
}

// The second edit of clock-frequency changes the entry where it stands: 400000 becomes 1000000 in
// the first line, and status stays second. The numbers are typed without brackets and get them
// because the tree's value has them.
TEST(DTSEditDialog, TwoEditsKeepOneLineInTheFirstPlace)
{
    DTSEditDialog dialog(nullptr, Tree, QString());
    edit(dialog, "i2c1", "clock-frequency", "400000");
    edit(dialog, "i2c1", "status", "disabled");
    edit(dialog, "i2c1", "clock-frequency", "1000000");
    EXPECT_EQ(dialog.overlayText(), "&i2c1 { clock-frequency = <1000000>; };\n"
                                    "&i2c1 { status = \"disabled\"; };\n");
    // Bold marks a row whose property has an overlay entry.
    EXPECT_TRUE(propertyRow(dialog, "i2c1", "status")->isBold());
}

// The node and property are column 0 texts as propertyRow expects them, and the line is the
// complete overlay text after the one edit.
struct EditRow
{
    const char *name;
    const char *node;
    const char *property;
    const char *typed;
    const char *line;
};

class EditingAValue : public ::testing::TestWithParam<EditRow>
{
};

// The text is also read back by a second dialog, which must produce the same text and mark the
// same row. This catches output that looks right but that the dialog's own reader would not accept
// or would attach to another node.
TEST_P(EditingAValue, WritesAValidOverlayThatReadsBack)
{
    const EditRow &param = GetParam();
    DTSEditDialog dialog(nullptr, Tree, QString());
    edit(dialog, param.node, param.property, param.typed);
    EXPECT_EQ(dialog.overlayText(), QString::fromUtf8(param.line));
    DTSEditDialog again(nullptr, Tree, dialog.overlayText());
    EXPECT_EQ(again.overlayText(), dialog.overlayText());
    ASSERT_NE(propertyRow(again, param.node, param.property), nullptr);
    EXPECT_TRUE(propertyRow(again, param.node, param.property)->isBold());
}

// The form of the value in the tree decides how typed text is written. A bracketed value gets
// brackets, so "3   4" becomes <3 4>; a string gets quotes; the bare max-speed gets neither, and "
// 7   8 " shrinks to 7 8. The empty text for dma-coherent makes an entry because none existed
// before.
INSTANTIATE_TEST_SUITE_P(
    Values, EditingAValue,
    ::testing::Values(
        EditRow { "BracketsKept", "spi@40013000", "reg", "3   4", "&{/soc/spi@40013000} { reg = <3 4>; };\n" },
        EditRow { "QuotesKept", "i2c1", "status", "disabled", "&i2c1 { status = \"disabled\"; };\n" },
        EditRow { "PlainAsTyped", "soc", "max-speed", " 7   8 ", "&{/soc} { max-speed = 7 8; };\n" },
        EditRow { "Root", "/", "model", "my board", "/ { model = \"my board\"; };\n" },
        EditRow { "Valueless", "spi@40013000", "dma-coherent", "", "&{/soc/spi@40013000} { dma-coherent; };\n" }),
    [](const auto &info) { return std::string(info.param.name); });

// Entries that nobody edits must come back character for character, including a comment inside
// brackets and a list of strings. Normalising them on load would rewrite the user's file on the
// next save.
TEST(DTSEditDialog, RawValuesOfTheOverlaySurvive)
{
    const QString overlay = QStringLiteral("&i2c1 { clock-frequency = <0x10 /* fast */ 2>; };\n"
                                           "&{/soc/spi@40013000} { reg = <1 2>; };\n"
                                           "/ { compatible = \"a\", \"b\"; };\n");
    DTSEditDialog dialog(nullptr, Tree, overlay);
    EXPECT_EQ(dialog.overlayText(), overlay);
    EXPECT_TRUE(propertyRow(dialog, "spi@40013000", "reg")->isBold());
    // The overlay sets compatible on the root, and that must not mark another property of the same
    // node.
    EXPECT_FALSE(propertyRow(dialog, "/", "model")->isBold());
}

// "Clock" differs from clock-frequency in case alone and opens nothing at i2c1. "clock" opens the
// whole path /, soc, i2c1 down to the match, while the spi node beside it stays closed. An empty
// search folds the tree back to its first row.
TEST(DTSEditDialog, SearchIsCaseSensitiveAndOpensAncestors)
{
    DTSEditDialog dialog(nullptr, Tree, QString());
    dialog.textChanged("Clock");
    EXPECT_FALSE(row(dialog, "i2c1")->isOpen());
    dialog.textChanged("clock");
    EXPECT_TRUE(row(dialog, "/")->isOpen());
    EXPECT_TRUE(row(dialog, "soc")->isOpen());
    EXPECT_TRUE(row(dialog, "i2c1")->isOpen());
    EXPECT_FALSE(row(dialog, "spi@40013000")->isOpen());
    dialog.textChanged("");
    EXPECT_TRUE(row(dialog, "/")->isOpen());
    EXPECT_FALSE(row(dialog, "soc")->isOpen());
}

// Ticking the box opens the path to the overlaid spi node and leaves i2c1 closed. Clearing it does
// not restore an earlier state: the tree folds up to the first row.
TEST(DTSEditDialog, ClearedShowOverlayedOpensOnlyTheFirstRow)
{
    DTSEditDialog dialog(nullptr, Tree, QStringLiteral("&{/soc/spi@40013000} { reg = <1 2>; };\n"));
    dialog.showOverlayedBox()->setChecked(true);
    EXPECT_TRUE(row(dialog, "spi@40013000")->isOpen());
    EXPECT_FALSE(row(dialog, "i2c1")->isOpen());
    dialog.showOverlayedBox()->setChecked(false);
    EXPECT_TRUE(row(dialog, "/")->isOpen());
    EXPECT_FALSE(row(dialog, "soc")->isOpen());
    EXPECT_FALSE(row(dialog, "spi@40013000")->isOpen());
}

// Removal works on the current row. The clock-frequency row has no entry, so neither the overlay
// nor the view changes; the status row has one, and both the entry and its row go.
TEST(DTSEditDialog, RemovingAnOverlayNeedsItsEntry)
{
    DTSEditDialog dialog(nullptr, Tree, QStringLiteral("&i2c1 { status = \"off\"; };\n"));
    dialog.treeView()->setCurrentItem(propertyRow(dialog, "i2c1", "clock-frequency"));
    dialog.removeOverlay();
    EXPECT_EQ(dialog.overlays().size(), 1);
    EXPECT_NE(propertyRow(dialog, "i2c1", "clock-frequency"), nullptr);
    dialog.treeView()->setCurrentItem(propertyRow(dialog, "i2c1", "status"));
    dialog.removeOverlay();
    EXPECT_TRUE(dialog.overlays().isEmpty());
    EXPECT_EQ(propertyRow(dialog, "i2c1", "status"), nullptr);
}

// Each of the 400 nodes is opened inside the one before and none is closed. The reader must stop
// at its depth limit and say so in problem().
TEST(DTSEditDialog, DeepNestingIsCutWithAReason)
{
    QString deep = QStringLiteral("/ {");
    for (int i = 0; i < 400; ++i)
        deep += QStringLiteral(" n%1 {").arg(i);
    DTSEditDialog dialog(nullptr, deep, QString());
    EXPECT_TRUE(dialog.problem().contains("deeper than"));
}

// A solution naming a compiled tree and an overlay beside it.
class EditingTheDeviceTree : public ::testing::Test, public TreeFixture
{
protected:
    // Writes the tree and the solution naming it, then loads that solution. The overlay itself is
    // not created here: a test that needs one writes it before editDTSFile, which is when the file
    // is read.
    void open(const QString &overlayName)
    {
        write("build/board.dts", Tree.toUtf8());
        QString path = write("s.hvProject",
                             "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"s\""
                             " dts_compiled_file_name=\"build/board.dts\" dts_overlay_file_name=\""
                                 + overlayName.toUtf8() + "\">\n  <project Name=\"app\"/>\n</solution>\n");
        ASSERT_TRUE(window.openSolution(path, &progress, false));
    }
    // A file that cannot be opened reads as empty bytes, so a missing overlay shows up as a failed
    // comparison.
    QByteArray read(const QString &name) const
    {
        QFile file(root + QLatin1Char('/') + name);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    RecordingLoadProgress progress;
};

TEST_F(EditingTheDeviceTree, OkWritesTheHeaderAndTheEntries)
{
    open("board.overlay");
    write("board.overlay", "// Morvec Halvorin auto generated\n&i2c1 { status = \"x\"; };\n");
    WhenModal<DTSEditDialog> answer([](DTSEditDialog *dialog) {
        EXPECT_EQ(dialog->overlays().size(), 1);
        dialog->setPropertyEdit("i2c1", "clock-frequency", "<1>", "&i2c1");
        dialog->accept();
    });
    window.editDTSFile();
    EXPECT_EQ(answer.seen, 1);
    // The header line appears once, not a second time for the save. The old entry keeps its place
    // and the new one follows it.
    EXPECT_EQ(read("board.overlay"), "// Morvec Halvorin auto generated\n&i2c1 { status = \"x\"; };\n"
                                     "&i2c1 { clock-frequency = <1>; };\n");
}

TEST_F(EditingTheDeviceTree, AnUnwritableOverlayIsReportedAndTheDialogStays)
{
    // The folder "gone" is never created, so the overlay has a path that cannot be written.
    open("gone/board.overlay");
    ScriptedAnswers boxes(QStringList { "OK" });
    bool stayed = false;
    WhenModal<DTSEditDialog> answer([&stayed](DTSEditDialog *dialog) {
        dialog->setPropertyEdit("i2c1", "status", "\"x\"");
        dialog->accept();
        // This is read straight after accept(), which must have returned without closing the
        // dialog. The reject() that follows is what ends the modal call.
        stayed = dialog->isVisible();
        dialog->reject();
    });
    window.editDTSFile();
    EXPECT_TRUE(stayed);
    ASSERT_EQ(boxes.headings.size(), 1);
    EXPECT_EQ(boxes.headings.first(), "Can't save device tree overlay");
    EXPECT_FALSE(QFileInfo::exists(root + "/gone/board.overlay"));
}

// The overlay the user keeps behind a link, with mode 0640 and a group of
// its own: OK keeps the link, the mode and the group; on a full disk the
// old overlay stays whole, the box says why and the dialog stays.
TEST_F(EditingTheDeviceTree, OkKeepsTheUsersOverlayAndAFullDiskSaysWhy)
{
    testsupport::ScratchFileSystem disk(root);
    testsupport::KeptFile overlay(disk.filePath(QStringLiteral("board.overlay")),
                                  "// Morvec Halvorin auto generated\n");
    // The solution reaches the scratch file system through the folder name "scratch" below the
    // test's root.
    open("scratch/board.overlay");
    {
        // The block ends the life of this answer, so it cannot also respond to the second dialog
        // further down.
        WhenModal<DTSEditDialog> answer([](DTSEditDialog *dialog) {
            dialog->setPropertyEdit("i2c1", "status", "\"okay\"");
            dialog->accept();
        });
        window.editDTSFile();
    }
    EXPECT_TRUE(overlay.keptWith("status = \"okay\""));

    // The bytes are taken after the first save and before the disk is filled, so the later
    // comparison shows whether the failed save touched the file.
    const QByteArray before = overlay.bytes();
    ASSERT_TRUE(disk.fill());
    ScriptedAnswers boxes(QStringList { "OK" });
    bool stayed = false;
    WhenModal<DTSEditDialog> answer([&stayed](DTSEditDialog *dialog) {
        dialog->setPropertyEdit("i2c1", "status", "\"disabled\"");
        dialog->accept();
        stayed = dialog->isVisible();
        dialog->reject();
    });
    window.editDTSFile();
    // The space is given back before the checks, since an ASSERT among them can leave the test
    // early.
    disk.empty();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(overlay.bytes(), before);
    ASSERT_EQ(boxes.messages.size(), 1);
    // The system's reason depends on how the scratch space is limited: a mounted file system runs
    // out of space, otherwise the write fails as too large.
    const QString reason = disk.mounted() ? QStringLiteral("No space left on device")
                                          : QStringLiteral("File too large");
    // The message must name the link the user knows, not the file behind it. It is compared in
    // escaped form because the box receives HTML.
    EXPECT_TRUE(boxes.messages.first().startsWith(
            QStringLiteral("Cannot write %1: %2.").arg(overlay.link(), reason).toHtmlEscaped()))
        << boxes.messages.first().toStdString();
}

} // namespace
