// The editor of a project's target device: the devices of the installation's
// list, grouped and searchable; choosing one writes the device name and,
// from the probe library's database, the core, byte order, architecture,
// FPU, the external GNU options, the linker's memory segments and the
// simulator's memory map.
#pragma once

#include "projectwindow/propertyeditor.h"

#include <QStringList>

class ProbeLibrary;
class ProjectElement;
class QShortcut;
class TargetSelectionWidget;

class TargetSelectionDialog : public PropertyEditor
{
    Q_OBJECT
public:
    // A forged list cannot make the chooser unusable.
    static constexpr int MaxDevices = 100000;
    static constexpr qint64 MaxListSize = 16 * 1024 * 1024;

    struct DeviceList
    {
        QStringList names;
        QStringList groups; // one per name; empty: listed before every title
        QString problem; // why the file could not be read; empty when it was
    };
    // UTF-8, one "group<TAB>name" per line (a line without a tab has no
    // group); blank and "#" lines skipped, order kept, a repeated name
    // dropped. A missing file is an empty list.
    static DeviceList readDeviceList(const QString &path);
    // $(ZorvanDir)/data/devices.txt and $(ZorvanDir)/lib/libtrevik_x64.so.
    static QString defaultDeviceListPath();
    static QString defaultLibraryPath();

    // value: the edited project value, whose element and configuration are
    // used; without one, those given. library: the process-wide binding
    // when null.
    TargetSelectionDialog(PropertyValue *value, ProjectElement *element,
                          const QString &configuration, const DeviceList &devices,
                          QWidget *parent = nullptr, ProbeLibrary *library = nullptr);

    void setLibraryPath(const QString &path) { m_libraryPath = path; }
    // The current device row's name; null for a title row or none.
    QString editedValue() override;
    void createEditingWidget(QGridLayout *grid, int row) override;
    TargetSelectionWidget *selector() const { return m_selector; }

    // Writes the device's properties; false (nothing written) when the
    // database does not know the device or its core.
    bool applyDevice(ProjectElement *element, const QString &configuration, const QString &device);

public slots:
    // Accepts on a device row and applies the device.
    void accept2();
    void accept() override { accept2(); }
    void listBoxCurrentChanged(int index);

private:
    ProbeLibrary *m_library;
    QString m_libraryPath;
    ProjectElement *m_element;
    QString m_configuration;
    DeviceList m_devices;
    TargetSelectionWidget *m_selector = nullptr;
    QShortcut *m_returnShortcut = nullptr;
};
