/*
 * Lets the user pick a target device from a list read from disk and writes the settings that
 * follow from it into the project. readDeviceList supplies names and groups, createEditingWidget
 * shows them in a TargetSelectionWidget, and both the selector's signal and the Return shortcut
 * end in accept2. That accepts the dialog and then has applyDevice look the device up in the probe
 * library and write its core, memory and tool options. A null editedValue means that no device is
 * chosen and keeps Ok and Return disabled.
 */
#include "projectwindow/targetselectiondialog.h"

#include "foundation/xml/macroexpander.h"
#include "gui/fontscale.h"
#include "gui/lists/zorvanlistbox.h"
#include "platform/probelibrary.h"
#include "project/projectelement.h"
#include "project/projectpropertyvalue.h"
#include "project/projectsystem.h"
#include "projectwindow/targetselectionwidget.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QShortcut>

namespace {

const QString ExternalGnu = QStringLiteral("External GNU");

} // namespace

TargetSelectionDialog::DeviceList TargetSelectionDialog::readDeviceList(const QString &path)
{
    DeviceList list;
    QFile file(path);
    // The problem text stays empty too, so a missing file is not reported as an error.
    if (!file.exists())
        return list;
    if (!file.open(QIODevice::ReadOnly)) {
        list.problem = QStringLiteral("The device list '%1' could not be read: %2.").arg(path, file.errorString());
        return list;
    }
    // Tested before readAll, so an oversized file is refused before it takes up memory; exactly
    // 16777216 bytes still pass.
    if (file.size() > MaxListSize) {
        list.problem = QStringLiteral("The device list '%1' is larger than %2 bytes.").arg(path).arg(MaxListSize);
        return list;
    }
    QSet<QString> seen;
    const QString text = QString::fromUtf8(file.readAll());
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Splits at the first tab: GroupA, tab, X100 gives the group GroupA and the name X100. The
        // line is already trimmed, so a tab at its very start is gone and X100 alone counts as
        // ungrouped.
        const QString name = (tab < 0 ? line : line.mid(tab + 1)).trimmed().toString();
        if (name.isEmpty() || seen.contains(name))
            continue;
        // Comes after the duplicate test, so a repeated name at the limit raises no problem. The
        // first 100000 names are kept along with the message.
        if (list.names.size() >= MaxDevices) {
            list.problem = QStringLiteral("The device list '%1' has more than %2 devices; the rest are left out.")
                               .arg(path).arg(MaxDevices);
            break;
        }
        seen.insert(name);
        list.names.append(name);
        list.groups.append(tab < 0 ? QString() : line.left(tab).trimmed().toString());
    }
    return list;
}

QString TargetSelectionDialog::defaultDeviceListPath()
{
    return MacroExpander::instance()->expand(QStringLiteral("$(ZorvanDir)/data/devices.txt"),
                                             MacroMap(), true, true);
}

QString TargetSelectionDialog::defaultLibraryPath()
{
    return MacroExpander::instance()->expand(QStringLiteral("$(ZorvanDir)/lib/libtrevik_x64.so"),
                                             MacroMap(), true, true);
}

TargetSelectionDialog::TargetSelectionDialog(PropertyValue *value, ProjectElement *element,
                                             const QString &configuration,
                                             const DeviceList &devices, QWidget *parent,
                                             ProbeLibrary *library)
    : PropertyEditor(value, parent, "TargetSelectionDialog")
    , m_library(library ? library : &ProbeLibrary::instance())
    , m_libraryPath(defaultLibraryPath())
    , m_element(element)
    , m_configuration(configuration)
    , m_devices(devices)
{
    // A project value's own element and configuration override the arguments. The cast gives null
    // for a null value or one of another kind, and the arguments then stand.
    if (const auto *projectValue = dynamic_cast<const ProjectPropertyValue *>(value)) {
        m_element = projectValue->element();
        m_configuration = projectValue->configuration();
    }
}

QString TargetSelectionDialog::editedValue()
{
    return m_selector ? m_selector->currentName() : QString();
}

void TargetSelectionDialog::createEditingWidget(QGridLayout *grid, int row)
{
    QWidget *page = grid->parentWidget();
    const PropertyClass *propertyClass = m_value ? m_value->propertyClass() : nullptr;
    grid->addWidget(new QLabel((propertyClass ? propertyClass->shortText() : QStringLiteral("Target Device"))
                                   + QLatin1Char(':'),
                               page),
                    row, 0, 1, 2);
    // With hover selection off, a click only marks a device; a double click emits selected, which
    // accepts the dialog.
    m_selector = new TargetSelectionWidget(true, false, false, false, m_devices.names,
                                           m_devices.groups, page);
    m_selector->setMinimumWidth(scaledToFont(500, m_selector));
    grid->addWidget(m_selector, row + 1, 0, 1, 2);
    grid->setRowStretch(row + 1, 100);
    m_editingWidget = m_selector;
    m_returnShortcut = new QShortcut(QKeySequence(Qt::Key_Return), this);
    connect(m_returnShortcut, &QShortcut::activated, this, &TargetSelectionDialog::accept2);
    connect(m_selector, &TargetSelectionWidget::selected, this, &TargetSelectionDialog::accept2);
    connect(m_selector->listBox(), qOverload<int>(&Q3ListBox::highlighted), this,
            &TargetSelectionDialog::listBoxCurrentChanged);
    m_selector->refreshMatches(m_value ? m_value->value() : QString());
    // Called by hand because an empty list makes no row current, and Ok would then keep its
    // initial state.
    listBoxCurrentChanged(m_selector->listBox()->currentItem());
}

void TargetSelectionDialog::listBoxCurrentChanged(int)
{
    // Asks for the name instead of using the index, since a title row has an index too but names
    // no device.
    const bool choosable = !editedValue().isNull();
    for (int slot = 0; slot < buttonCount(); ++slot)
        if (buttonCode(slot) == Ok)
            button(slot)->setEnabled(choosable);
    if (m_returnShortcut)
        m_returnShortcut->setEnabled(choosable);
}

void TargetSelectionDialog::accept2()
{
    const QString device = editedValue();
    if (device.isNull())
        return;
    // Qualified because the virtual accept leads back here and would recurse without end.
    // applyDevice follows, so its device name is written last; its result is not used, and a
    // device the database does not know is still accepted.
    PropertyEditor::accept();
    applyDevice(m_element, m_configuration, device);
}

bool TargetSelectionDialog::applyDevice(ProjectElement *element, const QString &configuration,
                                        const QString &device)
{
    if (!element || !projectSystem)
        return false;
    // Looked up before the first write, so a failed lookup leaves the project as it was.
    const std::optional<DeviceCore> core = m_library->lookupDeviceCore(m_libraryPath, device);
    if (!core || core->core.isEmpty())
        return false;
    // A record without a name keeps the name the user chose rather than
    // clearing the setting.
    projectSystem->setConfigurationProperty(element, QStringLiteral("arm_target_device_name"),
                                            configuration,
                                            core->deviceName.isEmpty() ? device : core->deviceName);
    auto setIfDefined = [&](const char *name, const QString &text) {
        if (const PropertyClass *cls = projectSystem->findPropertyClass(QLatin1String(name)))
            projectSystem->setPropertyValue(element, cls, configuration, text);
    };
    const bool big = core->byteOrder == 1;
    setIfDefined("arm_core_type", core->core);
    setIfDefined("arm_endian", big ? QStringLiteral("Big") : QStringLiteral("Little"));
    setIfDefined("arm_architecture", core->architecture);
    setIfDefined("arm_fpu_type", core->fpu);
    // These go to the External GNU configuration, not the edited one, and only when the element
    // has it.
    if (ProjectSystem::configurationElement(element, ExternalGnu)) {
        projectSystem->setConfigurationProperty(element, QStringLiteral("armgnu_cl_cpu"), ExternalGnu,
                                                core->core.toLower());
        projectSystem->setConfigurationProperty(element, QStringLiteral("armgnu_cl_endian"), ExternalGnu,
                                                big ? QStringLiteral("big") : QStringLiteral("little"));
        projectSystem->setConfigurationProperty(element, QStringLiteral("armgnu_cl_fpu"), ExternalGnu,
                                                core->fpu.toLower());
    }
    QString segments;
    QString simulator;
    // A region of size zero is left out. Flash at 0 of size 0x80000 and RAM at 0x20000000 of size
    // 0x10000 give "FLASH1 RX 0x00000000 0x00080000;RAM1 RWX 0x20000000 0x00010000". The semicolon
    // belongs to the flash part, so RAM alone starts without one.
    if (core->flashSize) {
        segments = QString::asprintf("FLASH1 RX 0x%08x 0x%08x;", core->flashStart, core->flashSize);
        simulator = QString::asprintf("RX %08x,%08x,FFFFFFFF;", core->flashStart, core->flashSize);
    }
    if (core->ramSize) {
        segments += QString::asprintf("RAM1 RWX 0x%08x 0x%08x", core->ramStart, core->ramSize);
        simulator += QString::asprintf("RWX %08x,%08x,CDCDCDCD", core->ramStart, core->ramSize);
    }
    // When both sizes are zero the strings are empty, and the project keeps its earlier linker and
    // simulator settings.
    if (!segments.isEmpty())
        setIfDefined("linker_section_placements_segments", segments);
    if (!simulator.isEmpty())
        setIfDefined("arm_simulator_memory_simulation_parameter", simulator);
    return true;
}
