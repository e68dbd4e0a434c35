// The debug probe vendor's device database, a shared library loaded at run
// time: a device name is turned into its canonical name, core, architecture,
// floating-point unit, byte order and first flash and RAM regions. Stands in
// for the vendor's Windows library; on Linux the same two entry points are
// looked for in a shared object, by default $(ZorvanDir)/lib/libtrevik_x64.so.
#pragma once

#include <QLibrary>
#include <QString>

#include <optional>

struct DeviceCore
{
    QString deviceName; // as the database spells it; empty when it has none
    QString core; // "Cortex-M4"
    QString architecture; // "v7EM"; empty for some cores
    QString fpu; // "FPv4-SP-D16"; empty for none
    int byteOrder = 0; // 1: big endian
    quint32 flashStart = 0;
    quint32 flashSize = 0; // 0: no flash region
    quint32 ramStart = 0;
    quint32 ramSize = 0; // 0: no RAM region
};

class ProbeLibrary
{
public:
    // The device information record the library fills, and its fields.
    static constexpr int RecordSize = 2408;
    static constexpr int NameOffset = 8;
    static constexpr int ByteOrderOffset = 28;
    static constexpr int FlashOffset = 48;
    static constexpr int RamOffset = 304;
    static constexpr int CoreOffset = 560;
    // Longest device name read through the record's pointer.
    static constexpr int MaxNameLength = 1023;

    ProbeLibrary() = default;
    ProbeLibrary(const ProbeLibrary &) = delete;
    ProbeLibrary &operator=(const ProbeLibrary &) = delete;

    // The one the dialogs use, kept until the process ends.
    static ProbeLibrary &instance();

    // True when the library is loaded, now or by an earlier call (whatever
    // the path then); an empty path or a failed load fails, and a later call
    // tries again.
    bool loadProbeLibrary(const QString &path);
    bool isLoaded() const { return m_library.isLoaded(); }
    // The device's record; nothing when the library, an entry point, the
    // device or its core is unknown. An STM32 name unknown as given is
    // asked again without its package suffix ("...Tx" loses two characters,
    // "...TxP" three).
    std::optional<DeviceCore> lookupDeviceCore(const QString &path, const QString &device);
    // The core name, architecture and FPU of a core code; false when the
    // code is not listed.
    static bool coreOfCode(quint32 code, DeviceCore &core);

private:
    using GetIndex = int (*)(const char *);
    using GetInfo = int (*)(int, void *);
    QLibrary m_library;
    GetIndex m_getIndex = nullptr;
    GetInfo m_getInfo = nullptr;
};
