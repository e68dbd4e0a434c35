/*
 * Looks a device up in a library loaded at run time and turns the raw record it fills into a
 * DeviceCore. lookupDeviceCore drives the rest: it has loadProbeLibrary load the library and
 * resolve two entry points, asks one for the device's index, has the other fill a byte buffer, and
 * reads that buffer at fixed offsets. The record holds only a numeric core code, which coreOfCode
 * translates through a built-in table. The loaded library and its entry points stay in the object,
 * so later lookups reuse them.
 */
#include "platform/probelibrary.h"

#include <cstring>

namespace {

struct CoreRow
{
    // Compared whole, with no mask, so each revision that should be recognised needs its own row,
    // as the five Cortex-M3 rows show.
    quint32 code;
    const char *core;
    const char *architecture;
    const char *fpu;
};

// "VFP" goes with ARM1136J-S and ARM1176JZF-S, not with ARM1136JF-S: the
// vendor's table says so.
const CoreRow coreTable[] = {
    { 0x010000FF, "Cortex-M1", "v6M", "" },
    { 0x03000010, "Cortex-M3", "v7M", "" },
    { 0x03000011, "Cortex-M3", "v7M", "" },
    { 0x03000020, "Cortex-M3", "v7M", "" },
    { 0x03000021, "Cortex-M3", "v7M", "" },
    { 0x030000FF, "Cortex-M3", "v7M", "" },
    { 0x060000FF, "Cortex-M0", "v6M", "" },
    { 0x060100FF, "Cortex-M23", "v8M_Baseline", "" },
    { 0x0E0000FF, "Cortex-M4", "v7EM", "FPv4-SP-D16" },
    { 0x0E0100FF, "Cortex-M7", "v7EM", "FPv5-SP-D16" },
    { 0x0E0200FF, "Cortex-M33", "v8M_Mainline", "FPv5-SP-D16" },
    { 0x0E0400FF, "Cortex-M33", "v8M_Mainline", "FPv5-SP-D16" },
    { 0x0E0300FF, "Cortex-M55", "v8.1M_Mainline", "FPv5-SP-D16" },
    { 0x0700003F, "ARM7TDMI", "v4T", "" },
    { 0x0700004F, "ARM7TDMI", "v4T", "" },
    { 0x070000FF, "ARM7TDMI", "v4T", "" },
    { 0x07FFFFFF, "ARM7TDMI", "v4T", "" },
    { 0x0700013F, "ARM7TDMI-S", "v4T", "" },
    { 0x0700014F, "ARM7TDMI-S", "v4T", "" },
    { 0x070001FF, "ARM7TDMI-S", "v4T", "" },
    { 0x090001FF, "ARM920T", "v4T", "" },
    { 0x092000FF, "ARM920T", "v4T", "" },
    { 0x092200FF, "ARM920T", "v4T", "" },
    { 0x09FFFFFF, "ARM920T", "v4T", "" },
    { 0x092601FF, "ARM926EJ-S", "v5TE", "" },
    { 0x094601FF, "ARM946E-S", "v5TE", "" },
    { 0x096601FF, "ARM966E-S", "v5TE", "" },
    { 0x096801FF, "ARM968E-S", "v5TE", "" },
    { 0x0B3602FF, "ARM1136J-S", "v6", "VFP" },
    { 0x0B3603FF, "ARM1136J-S", "v6", "VFP" },
    { 0x0B36FFFF, "ARM1136J-S", "v6", "VFP" },
    { 0x0BFFFFFF, "ARM1136J-S", "v6", "VFP" },
    { 0x0B3606FF, "ARM1136JF-S", "v6", "" },
    { 0x0B3607FF, "ARM1136JF-S", "v6", "" },
    { 0x0B56FFFF, "ARM1176JZ-S", "v6", "" },
    { 0x0B7602FF, "ARM1176JZ-S", "v6", "" },
    { 0x0B7603FF, "ARM1176JZ-S", "v6", "" },
    { 0x0B76FFFF, "ARM1176JZ-S", "v6", "" },
    { 0x0B7606FF, "ARM1176JZF-S", "v6", "VFP" },
    { 0x0B7607FF, "ARM1176JZF-S", "v6", "VFP" },
    { 0x080000FF, "Cortex-A8", "v7A", "VFPv3-D32" },
    { 0x080800FF, "Cortex-A7", "v7A", "VFPv3-D16" },
    { 0x080900FF, "Cortex-A9", "v7A", "VFPv3-D32" },
    { 0x080A00FF, "Cortex-A12", "v7A", "VFPv4-D32" },
    { 0x080B00FF, "Cortex-A15", "v7A", "VFPv4-D32" },
    { 0x080C00FF, "Cortex-A17", "v7A", "VFPv4-D32" },
    { 0x0F0000FF, "Cortex-A5", "v7A", "VFPv4-D16" },
    { 0x0C0000FF, "Cortex-R4", "v7R", "VFPv3-D16" },
    { 0x0C0100FF, "Cortex-R5", "v7R", "VFPv3-D16" },
    { 0x0C0200FF, "Cortex-R8", "v7R", "VFPv3-D16" },
    { 0x1400FFFF, "Cortex-A53", "v8A", "FP-ARMv8" },
    { 0x1401FFFF, "Cortex-A57", "v8A", "FP-ARMv8" },
    { 0x1402FFFF, "Cortex-A72", "v8A", "FP-ARMv8" },
    { 0x1403FFFF, "Cortex-A35", "v8A", "FP-ARMv8" },
    { 0x1405FFFF, "Cortex-A55", "v8A", "FP-ARMv8" },
    { 0x1406FFFF, "Cortex-A32", "v8A", "FP-ARMv8" },
    { 0x1404FFFF, "Cortex-R52", "v8R", "FPv5-SP-D16" },
    { 0x13FFFFFF, "RISC-V", "", "" },
};

// Copies the bytes out rather than casting the pointer, so no offset has to be aligned for T. T
// must be trivially copyable, and offset plus its size must stay within the record, since nothing
// checks it here.
template <typename T>
T field(const unsigned char *record, int offset)
{
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

} // namespace

ProbeLibrary &ProbeLibrary::instance()
{
    static ProbeLibrary library;
    return library;
}

bool ProbeLibrary::loadProbeLibrary(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (m_library.isLoaded())
        return true;
    m_library.setFileName(path);
    if (!m_library.load())
        return false;
    // A symbol that is not found resolves to null and the load still counts as a success, so
    // callers must test both pointers before use, as lookupDeviceCore does.
    m_getIndex = reinterpret_cast<GetIndex>(m_library.resolve("TREVIKARM_DEVICE_GetIndex"));
    m_getInfo = reinterpret_cast<GetInfo>(m_library.resolve("TREVIKARM_DEVICE_GetInfo"));
    return true;
}

// Writes only the three text fields, and only on a match, so what the caller already put in core
// survives. Code 0x0E0000FF gives "Cortex-M4", "v7EM" and "FPv4-SP-D16".
bool ProbeLibrary::coreOfCode(quint32 code, DeviceCore &core)
{
    for (const CoreRow &row : coreTable)
        if (row.code == code) {
            core.core = QLatin1String(row.core);
            core.architecture = QLatin1String(row.architecture);
            core.fpu = QLatin1String(row.fpu);
            return true;
        }
    return false;
}

std::optional<DeviceCore> ProbeLibrary::lookupDeviceCore(const QString &path, const QString &device)
{
    if (!loadProbeLibrary(path) || !m_getIndex || !m_getInfo)
        return std::nullopt;
    // The byte array is kept in a variable because the pointer passed on is valid only while it
    // lives.
    const QByteArray name = device.left(MaxNameLength).toUtf8();
    int index = m_getIndex(name.constData());
    if (index < 0) {
        if (!name.contains("STM32"))
            return std::nullopt;
        // "STM32F407VGTx" is asked again as "STM32F407VG". The suffix test is case-sensitive, and
        // a name with neither ending is asked again unchanged.
        QByteArray shortened = name;
        if (shortened.endsWith('x'))
            shortened.chop(2);
        else if (shortened.endsWith("xP"))
            shortened.chop(3);
        index = m_getIndex(shortened.constData());
        if (index < 0)
            return std::nullopt;
    }
    // Zeroed so that a field the library leaves alone reads as 0 or null, and aligned to 8 because
    // the record holds a pointer.
    alignas(8) unsigned char record[RecordSize] = {};
    const quint32 size = RecordSize;
    // The record's first four bytes carry its own size, 2408, and must be set before the call.
    std::memcpy(record, &size, sizeof size);
    // The call's result is not used. A record left unfilled has core code 0, which no table row
    // lists, so the lookup then returns nothing.
    m_getInfo(index, record);

    DeviceCore result;
    result.byteOrder = field<qint8>(record, ByteOrderOffset);
    result.flashStart = field<quint32>(record, FlashOffset);
    // Each region is a start address followed by its size four bytes later: flash at 48 and 52,
    // RAM at 304 and 308.
    result.flashSize = field<quint32>(record, FlashOffset + 4);
    result.ramStart = field<quint32>(record, RamOffset);
    result.ramSize = field<quint32>(record, RamOffset + 4);
    // The text is in memory the record only points to, so it is copied, reading at most
    // MaxNameLength bytes even if no terminator comes.
    if (const char *text = field<const char *>(record, NameOffset))
        result.deviceName = QString::fromUtf8(text, qsizetype(strnlen(text, MaxNameLength)));
    // An unlisted core discards the whole result, including the memory regions already read.
    if (!coreOfCode(field<quint32>(record, CoreOffset), result))
        return std::nullopt;
    return result;
}
