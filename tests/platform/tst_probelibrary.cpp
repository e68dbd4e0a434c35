/*
 * Checks how ProbeLibrary loads a probe library and turns a device name into a DeviceCore record.
 * The table rows each look one device up through a new ProbeLibrary, without loading it first, so
 * the lookup has to load the library by itself. The single tests cover failed loading, a library
 * that loads but cannot answer, and the table that maps core codes to names.
 */
#include "platform/probelibrary.h"

#include <gtest/gtest.h>

namespace {

const QString Library = QStringLiteral(PROBE_LIBRARY);

// One lookup and the record it should give. When found is false the fields after it are not
// compared, so those rows leave them empty or zero.
struct LookupRow
{
    const char *name;
    const char *device;
    bool found;
    const char *deviceName;
    const char *core;
    const char *architecture;
    const char *fpu;
    int byteOrder;
    quint32 flashSize;
    quint32 ramSize;
};

class ProbeLookup : public ::testing::TestWithParam<LookupRow>
{
};

TEST_P(ProbeLookup, ReadsTheRecordOfTheDevice)
{
    const LookupRow &row = GetParam();
    ProbeLibrary library;
    const std::optional<DeviceCore> core = library.lookupDeviceCore(Library, QLatin1String(row.device));
    // Has to be an ASSERT: the lines below dereference the optional, which is empty when the
    // lookup fails.
    ASSERT_EQ(core.has_value(), row.found);
    if (!row.found)
        return;
    EXPECT_EQ(core->deviceName, QLatin1String(row.deviceName));
    EXPECT_EQ(core->core, QLatin1String(row.core));
    EXPECT_EQ(core->architecture, QLatin1String(row.architecture));
    EXPECT_EQ(core->fpu, QLatin1String(row.fpu));
    EXPECT_EQ(core->byteOrder, row.byteOrder);
    EXPECT_EQ(core->flashSize, row.flashSize);
    EXPECT_EQ(core->ramSize, row.ramSize);
}

// Suffix rows: STM32L476RGTx is answered as STM32L476RG and STM32H7ZZTxP as STM32H7ZZ, while the
// same Tx on a name without the STM32 prefix finds nothing. NONAME shows that an empty device name
// still counts as found. The first field becomes part of the test name, so it must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Devices, ProbeLookup,
    ::testing::Values(
        LookupRow { "AsListed", "STM32L476RG", true, "STM32L476RG", "Cortex-M4", "v7EM", "FPv4-SP-D16", 0, 0x00100000, 0x00020000 },
        LookupRow { "PackageSuffixDropped", "STM32L476RGTx", true, "STM32L476RG", "Cortex-M4", "v7EM", "FPv4-SP-D16", 0, 0x00100000, 0x00020000 },
        LookupRow { "PackageSuffixWithPDropped", "STM32H7ZZTxP", true, "STM32H7ZZ", "Cortex-M7", "v7EM", "FPv5-SP-D16", 0, 0x00200000, 0 },
        LookupRow { "SuffixOnlyForStm32", "FLASHONLYTx", false, "", "", "", "", 0, 0, 0 },
        LookupRow { "BigEndianWithVfp", "BIGDEVICE", true, "BIGDEVICE", "ARM1176JZF-S", "v6", "VFP", 1, 0, 0x1000 },
        LookupRow { "NullNamePointer", "NONAME", true, "", "Cortex-M0", "v6M", "", 0, 0, 0 },
        LookupRow { "UnlistedCore", "ODDCORE", false, "", "", "", "", 0, 0, 0 },
        LookupRow { "UnknownDevice", "STM32NONE", false, "", "", "", "", 0, 0, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ProbeLibrary, WithoutTheInfoEntryPointNothingIsFound)
{
    ProbeLibrary library;
    // Loading succeeds here, so a true result from it does not promise that a lookup will work.
    EXPECT_TRUE(library.loadProbeLibrary(QStringLiteral(PROBE_LIBRARY_NOINFO)));
    EXPECT_FALSE(library.lookupDeviceCore(QStringLiteral(PROBE_LIBRARY_NOINFO),
                                          QStringLiteral("STM32L476RG")));
}

TEST(ProbeLibrary, AWrongPathFailsAndARightOneLaterSucceeds)
{
    // One object serves all the steps, which shows that a failed load does not block a later one.
    ProbeLibrary library;
    EXPECT_FALSE(library.loadProbeLibrary(QString()));
    EXPECT_FALSE(library.loadProbeLibrary(QStringLiteral("/nonexistent/libtrevik_x64.so")));
    EXPECT_FALSE(library.lookupDeviceCore(QStringLiteral("/nonexistent/libtrevik_x64.so"),
                                          QStringLiteral("STM32L476RG")));
    EXPECT_TRUE(library.loadProbeLibrary(Library));
    // Once loaded the library stays, whatever path is given later.
    EXPECT_TRUE(library.loadProbeLibrary(QStringLiteral("/elsewhere.so")));
    const std::optional<DeviceCore> core = library.lookupDeviceCore(Library, QStringLiteral("STM32L476RG"));
    ASSERT_TRUE(core);
    EXPECT_EQ(core->flashStart, 0x08000000u);
    EXPECT_EQ(core->ramStart, 0x20000000u);
}

TEST(ProbeLibrary, CoreTableKeepsTheVfpWhereTheVendorPutsIt)
{
    // The same object is filled by each call, so the empty fpu after "VFP" also proves that old
    // fields are overwritten. Here the FPU belongs to the first code and not to the one named
    // ARM1136JF-S, so working it out from the core's name would fail.
    DeviceCore core;
    ASSERT_TRUE(ProbeLibrary::coreOfCode(0x0B3602FF, core));
    EXPECT_EQ(core.fpu, "VFP");
    ASSERT_TRUE(ProbeLibrary::coreOfCode(0x0B3606FF, core));
    EXPECT_EQ(core.core, "ARM1136JF-S");
    EXPECT_EQ(core.fpu, "");
    ASSERT_TRUE(ProbeLibrary::coreOfCode(0x13FFFFFF, core));
    EXPECT_EQ(core.architecture, "");
    EXPECT_FALSE(ProbeLibrary::coreOfCode(0x09FF01FF, core));
}

} // namespace
