/*
 * Checks how a chosen device turns into stored project properties, and how devices are read,
 * listed and accepted. TargetSelection holds a project and a probe library, and its dialogs work
 * on both. A test first defines the property classes it needs, then calls applyDevice(), which
 * takes the device's data from the library and writes to the project's configurations, where
 * stored() reads it back. The order matters because a property whose class is missing is skipped.
 * The DeviceList tests need neither project nor library.
 */
#include "common/whenmodal.h"
#include "gui/lists/zorvanlistbox.h"
#include "platform/probelibrary.h"
#include "projectfixture.h"
#include "settings/propertyclass.h"
#include "projectwindow/targetselectiondialog.h"
#include "projectwindow/targetselectionwidget.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testsupport::ProjectFixture;

namespace {

const QString Debug = QStringLiteral("Debug");
const QString Gnu = QStringLiteral("External GNU");

class TargetSelection : public ::testing::Test
{
protected:
    TargetSelection() { library.loadProbeLibrary(QStringLiteral(PROBE_LIBRARY)); }

    void defineClasses(const QStringList &names)
    {
        for (const QString &name : names)
            project.host.newClass(name, PropertyClass::Text);
    }
    // The device name and the armgnu_cl_ properties are not among these classes, although the
    // tests expect them to be written.
    void defineAllClasses()
    {
        defineClasses({ "arm_core_type", "arm_endian", "arm_architecture", "arm_fpu_type",
                        "linker_section_placements_segments",
                        "arm_simulator_memory_simulation_parameter" });
    }
    // The dialog keeps working on the fixture's project and library, so it must not outlive the
    // fixture. What it writes stays in the project, so a temporary dialog is enough to apply a
    // device.
    std::unique_ptr<TargetSelectionDialog> dialog(const TargetSelectionDialog::DeviceList &devices = {})
    {
        auto made = std::make_unique<TargetSelectionDialog>(nullptr, project.project, Debug, devices,
                                                            nullptr, &library);
        made->setLibraryPath(QStringLiteral(PROBE_LIBRARY));
        return made;
    }
    QString stored(const QString &configuration, const QString &name) const
    {
        ProjectElement *child = project.project->configurations.value(configuration);
        return child ? child->properties.value(name, QStringLiteral("<none>")) : QStringLiteral("<none>");
    }

    ProjectFixture project;
    ProbeLibrary library;
};

// One device with its expected outcome. An empty debug map means that applyDevice() must return
// false. Only the keys listed in debug are checked, whereas a key absent from gnu must not have
// been written.
struct ApplyRow
{
    const char *name;
    const char *device;
    bool external;
    QMap<QString, QString> debug; // expected in Debug
    QMap<QString, QString> gnu; // expected in External GNU
};

// TargetSelection is already a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ApplyingADevice : public TargetSelection, public ::testing::WithParamInterface<ApplyRow>
{
};

TEST_P(ApplyingADevice, WritesTheDevicesProperties)
{
    const ApplyRow &row = GetParam();
    defineAllClasses();
    if (row.external)
        ProjectHost::addConfiguration(project.project, Gnu);
    EXPECT_EQ(dialog()->applyDevice(project.project, Debug, QLatin1String(row.device)),
              !row.debug.isEmpty());
    for (auto it = row.debug.cbegin(); it != row.debug.cend(); ++it)
        EXPECT_EQ(stored(Debug, it.key()), it.value()) << it.key().toStdString();
    for (const char *name : { "armgnu_cl_cpu", "armgnu_cl_endian", "armgnu_cl_fpu" })
        EXPECT_EQ(stored(Gnu, QLatin1String(name)), row.gnu.value(QLatin1String(name), QStringLiteral("<none>")))
            << name;
}

// The stored name is the library's, not the requested one: STM32L476RGTx gives STM32L476RG. A
// region's start and size appear in both region properties, so "FLASH1 RX 0x08000000 0x00100000"
// comes back as "RX 08000000,00100000,FFFFFFFF". The semicolon belongs to the flash part: it stays
// at the end when there is no RAM, and does not appear when there is only RAM. Without regions
// both properties stay unwritten instead of becoming empty.
INSTANTIATE_TEST_SUITE_P(
    Devices, ApplyingADevice,
    ::testing::Values(
        ApplyRow { "FlashAndRam", "STM32L476RGTx", true,
                   { { "arm_target_device_name", "STM32L476RG" },
                     { "arm_core_type", "Cortex-M4" },
                     { "arm_endian", "Little" },
                     { "arm_architecture", "v7EM" },
                     { "arm_fpu_type", "FPv4-SP-D16" },
                     { "linker_section_placements_segments",
                       "FLASH1 RX 0x08000000 0x00100000;RAM1 RWX 0x20000000 0x00020000" },
                     { "arm_simulator_memory_simulation_parameter",
                       "RX 08000000,00100000,FFFFFFFF;RWX 20000000,00020000,CDCDCDCD" } },
                   { { "armgnu_cl_cpu", "cortex-m4" }, { "armgnu_cl_endian", "little" },
                     { "armgnu_cl_fpu", "fpv4-sp-d16" } } },
        ApplyRow { "FlashOnly", "FLASHONLY", false,
                   { { "linker_section_placements_segments", "FLASH1 RX 0x08000000 0x00100000;" },
                     { "arm_simulator_memory_simulation_parameter", "RX 08000000,00100000,FFFFFFFF;" } },
                   {} },
        ApplyRow { "BigEndian", "BIGDEVICE", true,
                   { { "arm_endian", "Big" },
                     { "linker_section_placements_segments", "RAM1 RWX 0x20000000 0x00001000" } },
                   { { "armgnu_cl_cpu", "arm1176jzf-s" }, { "armgnu_cl_endian", "big" },
                     { "armgnu_cl_fpu", "vfp" } } },
        ApplyRow { "NoRegions", "NONAME", false,
                   { { "arm_target_device_name", "NONAME" },
                     { "linker_section_placements_segments", "<none>" },
                     { "arm_simulator_memory_simulation_parameter", "<none>" } },
                   {} },
        ApplyRow { "UnknownDevice", "NOSUCHDEVICE", true, {}, {} },
        ApplyRow { "UnknownCore", "ODDCORE", true, {}, {} }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TargetSelection, AnUnknownDeviceWritesNothing)
{
    defineAllClasses();
    EXPECT_FALSE(dialog()->applyDevice(project.project, Debug, QStringLiteral("ODDCORE")));
    // Not even an empty Debug configuration may be created. This is checked directly because
    // stored() answers the same with and without one.
    EXPECT_EQ(project.project->configurations.value(Debug), nullptr);
}

TEST_F(TargetSelection, AMissingClassIsSkippedButTheNameIsWritten)
{
    // With a single class defined, each other class-bound property is passed over on its own and
    // the call still succeeds.
    defineClasses({ "arm_core_type" });
    ASSERT_TRUE(dialog()->applyDevice(project.project, Debug, QStringLiteral("STM32L476RG")));
    EXPECT_EQ(stored(Debug, "arm_target_device_name"), "STM32L476RG");
    EXPECT_EQ(stored(Debug, "arm_core_type"), "Cortex-M4");
    EXPECT_EQ(stored(Debug, "arm_endian"), "<none>");
    EXPECT_EQ(stored(Debug, "linker_section_placements_segments"), "<none>");
}

TEST_F(TargetSelection, WithoutTheLibraryNothingIsWritten)
{
    defineAllClasses();
    // Used in place of the fixture's loaded library, so a device name that is found in the other
    // tests cannot be found here.
    ProbeLibrary none;
    TargetSelectionDialog editor(nullptr, project.project, Debug, {}, nullptr, &none);
    editor.setLibraryPath(QStringLiteral("/nonexistent/libtrevik_x64.so"));
    EXPECT_FALSE(editor.applyDevice(project.project, Debug, QStringLiteral("STM32L476RG")));
    EXPECT_EQ(project.project->configurations.value(Debug), nullptr);
}

TEST_F(TargetSelection, OkOnlyOnADeviceRowAndAcceptingApplies)
{
    defineAllClasses();
    TargetSelectionDialog::DeviceList devices;
    devices.names = { "STM32L476RG", "FLASHONLY" };
    devices.groups = { "ST", "Other" };
    auto editor = dialog(devices);
    editor->buildDialog(false);
    ZorvanListBox *list = editor->selector()->listBox();
    // Two devices and two group titles. Row 0 is a title and row 3 is STM32L476RG, because the
    // groups are sorted, with "Other" before "ST", whatever their order in the input.
    ASSERT_EQ(list->count(), 4);
    QPushButton *ok = nullptr;
    for (int slot = 0; slot < editor->buttonCount(); ++slot)
        if (editor->buttonCode(slot) == ZorvanDialog::Ok)
            ok = editor->button(slot);
    ASSERT_NE(ok, nullptr);
    list->setCurrentItem(0);
    EXPECT_FALSE(ok->isEnabled());
    // Called directly, past the disabled button, to show that accept2() itself refuses a title
    // row: the result stays 0 and nothing is written.
    editor->accept2();
    EXPECT_EQ(editor->result(), 0);
    EXPECT_EQ(project.project->configurations.value(Debug), nullptr);
    list->setCurrentItem(3);
    EXPECT_TRUE(ok->isEnabled());
    editor->accept2();
    EXPECT_EQ(editor->result(), int(QDialog::Accepted));
    EXPECT_EQ(stored(Debug, "arm_target_device_name"), "STM32L476RG");
}

TEST_F(TargetSelection, TheTargetDeviceSettingOpensTheDeviceChooser)
{
    auto value = project.folderValue(QStringLiteral("arm_target_device_name"), PropertyClass::Text,
                                     QStringLiteral("STM32L476RG"));
    QString shown;
    // Has to be in place before edit(), which does not return until the modal editor is closed.
    // The handler notes the editor's runtime class and rejects it.
    WhenModal<PropertyEditor> answer([&shown](PropertyEditor *editor) {
        shown = QString::fromLatin1(editor->metaObject()->className());
        editor->reject();
    });
    QString text;
    // Starts as true so that the false expected below can only come from edit().
    bool accepted = true;
    value->edit(text, accepted);
    EXPECT_EQ(shown, "TargetSelectionDialog");
    EXPECT_FALSE(accepted);
}

TEST(DeviceList, ReadsGroupsAndKeepsOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("devices.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Comment and blank lines are skipped, and the carriage return is not part of the name. LOOSE
    // has no tab and so gets an empty group. A name that was already read is dropped even under
    // another group, so "OTHER\tLOOSE" changes nothing. Names and groups stay parallel, with four
    // entries each.
    file.write("# devices\nST\tSTM32L476RG\n\nLOOSE\nST\tSTM32F407VG\r\nNXP\tLPC\xC3\xA9\nST\tSTM32L476RG\nOTHER\tLOOSE\n");
    file.close();
    const TargetSelectionDialog::DeviceList list = TargetSelectionDialog::readDeviceList(path);
    EXPECT_EQ(list.names, QStringList({ "STM32L476RG", "LOOSE", "STM32F407VG", QString::fromUtf8("LPC\xC3\xA9") }));
    EXPECT_EQ(list.groups, QStringList({ "ST", "", "ST", "NXP" }));
    EXPECT_TRUE(list.problem.isEmpty());
    // A file that cannot be found gives an empty list.
    EXPECT_TRUE(TargetSelectionDialog::readDeviceList(dir.filePath(QStringLiteral("none.txt"))).names.isEmpty());
}

TEST(DeviceList, UngroupedDevicesListFirstWithoutATitle)
{
    // Each device takes its group from the same position in the second list. Sorted by group this
    // makes five rows: LOOSE without a title, then A, A1, B and B1. Device rows start with a
    // space, titles do not.
    TargetSelectionWidget widget(true, false, false, false, { "B1", "LOOSE", "A1" }, { "B", "", "A" });
    widget.refreshMatches(QString());
    ZorvanListBox *list = widget.listBox();
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->text(0), " LOOSE");
    EXPECT_FALSE(TargetSelectionWidget::isTitle(list->item(0)));
    EXPECT_TRUE(TargetSelectionWidget::isTitle(list->item(1)));
    EXPECT_EQ(list->text(1), "A");
}

} // namespace
