/*
 * Checks the functions that describe the Linux machine: its architecture, the name of the system
 * and the kind of a drive. Expected values stand beside fixed inputs, and the os-release samples
 * come from the test data folder, so apart from one call to operatingSystemName the results do not
 * depend on the host.
 */
#include "common/testsupport.h"
#include "platform/linuxsystem.h"

#include <gtest/gtest.h>

namespace {

struct ArchitectureCase
{
    const char *machine;
    const char *expected;
};

class Architecture : public ::testing::TestWithParam<ArchitectureCase>
{
};

TEST_P(Architecture, MapsUnameWords)
{
    EXPECT_EQ(architectureName(QString::fromLatin1(GetParam().machine)).toStdString(),
        GetParam().expected);
}

// Only known words are mapped. "i786" looks like the x86 names but gives "unknown", so the match
// is not by pattern.
INSTANTIATE_TEST_SUITE_P(Table, Architecture,
    ::testing::Values(ArchitectureCase { "x86_64", "x64" }, ArchitectureCase { "aarch64", "arm64" },
        ArchitectureCase { "i386", "x86" }, ArchitectureCase { "i686", "x86" },
        ArchitectureCase { "armv7l", "arm" }, ArchitectureCase { "arm", "arm" },
        ArchitectureCase { "riscv64", "unknown" }, ArchitectureCase { "i786", "unknown" },
        ArchitectureCase { "", "unknown" }),
    [](const auto &info) {
        // GoogleTest does not accept an empty test name, so the row with no machine word needs one
        // of its own.
        const std::string m = info.param.machine;
        return m.empty() ? std::string("empty") : m;
    });

QString fixture(const char *name)
{
    return testsupport::sourceDir() + QStringLiteral("/tests/platform/data/") + QLatin1String(name);
}

TEST(OsRelease, PrettyName)
{
    EXPECT_EQ(osReleasePrettyName(fixture("os-release-quoted")),
        QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
    EXPECT_EQ(osReleasePrettyName(fixture("os-release-plain")), QStringLiteral("Plain Linux"));
    // Single quotes around the value are removed, while the double quotes inside it stay.
    EXPECT_EQ(osReleasePrettyName(fixture("os-release-single")),
        QStringLiteral("Single \"quoted\" name"));
    // A file without a pretty name gives "Linux", but a file that can't be read gives "Unknown".
    EXPECT_EQ(osReleasePrettyName(fixture("os-release-without-pretty")), QStringLiteral("Linux"));
    EXPECT_EQ(osReleasePrettyName(fixture("missing")), QStringLiteral("Unknown"));
    EXPECT_FALSE(operatingSystemName().isEmpty());
}

TEST(DriveKind, FromFileSystemType)
{
    EXPECT_EQ(driveKindForFileSystem(QStringLiteral("nfs4"), QStringLiteral("srv:/x")), 3);
    EXPECT_EQ(driveKindForFileSystem(QStringLiteral("iso9660"), QStringLiteral("/dev/sr0")), 4);
    // Here and for overlay the device text only repeats the type, so the type's name has to
    // decide.
    EXPECT_EQ(driveKindForFileSystem(QStringLiteral("tmpfs"), QStringLiteral("tmpfs")), 5);
    EXPECT_EQ(driveKindForFileSystem(QStringLiteral("ext4"), QStringLiteral("/dev/sda1")), 2);
    EXPECT_EQ(driveKindForFileSystem(QStringLiteral("overlay"), QStringLiteral("overlay")), 0);
}

} // namespace
