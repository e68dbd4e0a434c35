/*
 * Checks the display name that windowsVersionName() gives for a WindowsVersionInfo, one table row
 * per version. Rows build their input with nt(), which fills the common fields, and pass it
 * through with() when a rarer field has to differ. The test body only compares the resulting text,
 * so a new case needs just a new row.
 */
#include "platform/windowsversion.h"

#include <gtest/gtest.h>

namespace {

struct VersionNameCase
{
    const char *name;
    // Held by value, so each row owns its input and no row can affect another.
    WindowsVersionInfo info;
    const char *expected;
};

// Fields without a parameter, such as platform and suiteMask, keep the defaults of
// WindowsVersionInfo.
WindowsVersionInfo nt(int major, int minor, int type = WindowsVersionInfo::Workstation,
    int build = 0, QString releaseId = {})
{
    WindowsVersionInfo v;
    v.valid = true;
    v.major = major;
    v.minor = minor;
    v.productType = type;
    v.build = build;
    v.releaseId = std::move(releaseId);
    return v;
}

// Works on its own copy and returns it. The plain function pointer accepts only lambdas that
// capture nothing.
WindowsVersionInfo with(WindowsVersionInfo v, void (*change)(WindowsVersionInfo &))
{
    change(v);
    return v;
}

class WindowsVersionName : public ::testing::TestWithParam<VersionNameCase>
{
};

TEST_P(WindowsVersionName, Table)
{
    // As a std::string the name is compared with the expected characters by content, and a failure
    // prints readable text.
    EXPECT_EQ(windowsVersionName(GetParam().info).toStdString(), GetParam().expected);
}

constexpr int server = WindowsVersionInfo::Server;

// Several rows fix which field wins. A 6.2 with minorAtLeast3 set is "Windows 8.1" even with the
// server type, and a domain controller is named as a server. For 10.0 workstations the build
// decides: 19045 gives Windows 10, 21996 and 22000 give Windows 11, and a release id is added at
// the end. Unlisted numbers fall back to the plain version, as in "Windows 6.4".
INSTANTIATE_TEST_SUITE_P(Table, WindowsVersionName,
    ::testing::Values(VersionNameCase { "unreadable", WindowsVersionInfo {}, "Unknown" },
        VersionNameCase { "nt351", nt(3, 51), "Windows NT 3.51" },
        VersionNameCase { "nt4", nt(4, 0), "Windows NT 4.0" },
        VersionNameCase { "w2000", nt(5, 0), "Windows 2000" },
        VersionNameCase { "xp", nt(5, 1), "Windows XP" },
        VersionNameCase { "xp_x64", with(nt(5, 2), [](auto &v) { v.processorArchitecture = 9; }),
            "Windows XP Professional x64 Edition" },
        VersionNameCase { "home_server",
            with(nt(5, 2, server), [](auto &v) { v.suiteMask = 0x8000; }), "Windows Home Server" },
        VersionNameCase { "server2003r2",
            with(nt(5, 2, server), [](auto &v) { v.server2003R2 = true; }),
            "Windows Server 2003 R2" },
        VersionNameCase { "server2003", nt(5, 2, server), "Windows Server 2003" },
        VersionNameCase { "vista", nt(6, 0), "Windows Vista" },
        VersionNameCase { "server2008", nt(6, 0, server), "Windows Server 2008" },
        VersionNameCase { "w7", nt(6, 1), "Windows 7" },
        VersionNameCase { "server2008r2", nt(6, 1, server), "Windows Server 2008 R2" },
        VersionNameCase { "w8", nt(6, 2), "Windows 8" },
        VersionNameCase { "w81_reporting_62",
            with(nt(6, 2, server), [](auto &v) { v.minorAtLeast3 = true; }), "Windows 8.1" },
        VersionNameCase { "server2012", nt(6, 2, server), "Windows Server 2012" },
        VersionNameCase { "w81", nt(6, 3), "Windows 8.1" },
        VersionNameCase { "server2012r2", nt(6, 3, server), "Windows Server 2012 R2" },
        VersionNameCase { "w64_workstation", nt(6, 4), "Windows 6.4" },
        VersionNameCase { "w64_server", nt(6, 4, server), "Windows Server 6.4" },
        VersionNameCase { "w10", nt(10, 0, 1, 19045), "Windows 10" },
        VersionNameCase { "w10_release", nt(10, 0, 1, 19045, "2009"), "Windows 10 2009" },
        VersionNameCase { "w11", nt(10, 0, 1, 22000, "2009"), "Windows 11 2009" },
        VersionNameCase { "w11_first_build", nt(10, 0, 1, 21996), "Windows 11" },
        VersionNameCase { "server2016_any_build", nt(10, 0, server, 26100), "Windows Server 2016" },
        VersionNameCase { "domain_controller_is_server",
            nt(6, 1, WindowsVersionInfo::DomainController), "Windows Server 2008 R2" },
        VersionNameCase { "w95", with(nt(4, 0), [](auto &v) { v.platform = 1; }), "Windows 95" },
        VersionNameCase { "w98", with(nt(4, 10), [](auto &v) { v.platform = 1; }), "Windows 98" },
        VersionNameCase {
            "me", with(nt(4, 90), [](auto &v) { v.platform = 1; }), "Windows 9x 4.90" },
        VersionNameCase { "win32s_server", with(nt(3, 1, server), [](auto &v) { v.platform = 0; }),
            "Windows 3.1" }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
