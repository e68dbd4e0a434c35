/*
 * A release list in XML is read, one release is chosen against the installed version, and the
 * choice must show alike in the icon and in the shared releaseUpdate(). Most tests hand the icon a
 * file written to a temporary folder; one lets refresh() fetch it from the loopback server, and
 * the last covers the icon for outdated packages. The product identity and the release update are
 * global state, so they are set before a test and put back after it.
 */
#include "downloadtestsupport.h"

#include "downloads/packageupdateicon.h"
#include "downloads/releaseupdate.h"
#include "downloads/releaseupdateicon.h"
#include "foundation/productidentity.h"
#include "packages/packagesystem.h"
#include "packages/productidentityrecord.h"
#include "platform/shellopener.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace downloadtest;

namespace {

// Missing parent folders are created first. A failed assertion returns from this helper only, so
// the calling test runs on with the failure recorded. The file is flushed and closed when it goes
// out of scope.
void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The installed version is 3.20 throughout. The icon is a member, so it is constructed before
// SetUp sets that identity, and the choice has to rest on the identity in force when a file is
// read.
class ReleaseFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setProductIdentityRecord(ProductIdentityRecord::make(8, QStringLiteral("Halvorin"), QStringLiteral("3.20")));
        setReleaseUpdate(ReleaseUpdate());
    }
    void TearDown() override
    {
        setProductIdentityRecord(ProductIdentityRecord::fromBuild());
        setReleaseUpdate(ReleaseUpdate());
    }
    QString write(const QStringList &versions)
    {
        QByteArray text = "<?xml version=\"1.0\"?><releases><group>";
        for (const QString &version : versions)
            text += "<download version=\"" + version.toUtf8() + "\" url=\"http://dl/" + version.toUtf8() + "\"/>";
        text += "</group></releases>";
        const QString path = temp.path() + "/release.xml";
        writeText(path, text);
        return path;
    }

    QTemporaryDir temp;
    ReleaseUpdateIcon icon;
};

struct ReleaseCase
{
    const char *name;
    QStringList versions;
    const char *offered; // empty: none
};

class ReleaseChoice : public ReleaseFile, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleaseChoice, OffersTheRightRelease)
{
    icon.readReleaseFile(write(GetParam().versions));
    const QString offered = QString::fromLatin1(GetParam().offered);
    EXPECT_EQ(icon.releaseVersion().toString(), offered);
    EXPECT_EQ(icon.releaseUrl(), offered.isEmpty() ? QString() : "http://dl/" + offered);
    // The shared record has to agree with the icon even when nothing is offered and both addresses
    // are empty.
    EXPECT_EQ(releaseUpdate().url, icon.releaseUrl());
    EXPECT_EQ(icon.isVisibleTo(nullptr), !offered.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
        Releases, ReleaseChoice,
        ::testing::Values(ReleaseCase{ "SameMajorFirst", { "3.25", "4.01" }, "3.25" },
                          ReleaseCase{ "HighestOtherMajor", { "4.01", "5.00" }, "5.00" },
                          ReleaseCase{ "LastSameMajorWins", { "3.25", "3.22" }, "3.22" },
                          ReleaseCase{ "RevisionLetterIsNewer", { "3.20a" }, "3.20a" },
                          ReleaseCase{ "MajorAloneNever", { "3" }, "" },
                          ReleaseCase{ "OlderNever", { "3.10", "2.99" }, "" },
                          ReleaseCase{ "NoVersionSkipped", { "", "x" }, "" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReleaseFile, TooltipNamesTheProductAndTheVersion)
{
    icon.readReleaseFile(write({ "3.25" }));
    EXPECT_TRUE(icon.toolTip().contains("Halvorin for " + QString::fromUtf8(targetFamilyName()) + " Version 3.25 Available"))
            << icon.toolTip().toStdString();
}

TEST_F(ReleaseFile, AMalformedOrMissingFileChangesNothing)
{
    icon.readReleaseFile(write({ "3.25" }));
    const QString broken = temp.path() + "/broken.xml";
    // The download element is never closed, so the error comes after its attributes could already
    // have been read. Version 9.00 is newer than 3.20 and would replace 3.25 if it were taken.
    writeText(broken, "<releases><download version=\"9.00\" url=\"http://dl/9\"></releases>");
    icon.readReleaseFile(broken);
    icon.readReleaseFile(temp.path() + "/none.xml");
    EXPECT_EQ(icon.releaseUrl(), "http://dl/3.25");
    EXPECT_EQ(releaseUpdate().version.toString(), "3.25");
}

// Makes activate() public, so a test can trigger the click action without a mouse event.
class ClickableReleaseIcon : public ReleaseUpdateIcon
{
public:
    using ReleaseUpdateIcon::activate;
};

TEST_F(ReleaseFile, AClickOpensTheReleaseAddress)
{
    ShellOpenerRecorder recorder;
    ClickableReleaseIcon clickable;
    // No release has been read yet, so there is no address to open.
    clickable.activate();
    EXPECT_TRUE(recorder.opened.isEmpty());
    clickable.readReleaseFile(write({ "3.30" }));
    clickable.activate();
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened.first(), QUrl("http://dl/3.30"));
}

// Adds a redirected downloads folder and a product identity to the downloads fixture. The base is
// set up first and torn down last.
class ReleaseRefresh : public DownloadsFixture
{
protected:
    void SetUp() override
    {
        DownloadsFixture::SetUp();
        // The user's downloads folder, as the desktop's user folders name it.
        savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        // QStandardPaths looks for this file under XDG_CONFIG_HOME, so the user's downloads folder
        // resolves inside the temporary one and the real folder stays untouched.
        writeText(temp.path() + "/config/user-dirs.dirs",
                  "XDG_DOWNLOAD_DIR=\"" + QFile::encodeName(temp.path()) + "/user-downloads\"\n");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(temp.path() + "/config"));
        setProductIdentityRecord(ProductIdentityRecord::make(8, QStringLiteral("Halvorin"), QStringLiteral("3.20")));
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_HOME", savedConfigHome);
        setProductIdentityRecord(ProductIdentityRecord::fromBuild());
        setReleaseUpdate(ReleaseUpdate());
        DownloadsFixture::TearDown();
    }
    QByteArray savedConfigHome;
};

TEST_F(ReleaseRefresh, FetchesTheReleaseFileHiddenIntoTheUsersDownloads)
{
    ReleaseUpdateIcon icon;
    icon.refresh();
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty()) << "no address, no fetch";

    server.setContent("<releases><download version=\"3.40\" url=\"http://dl/3.40\"/></releases>");
    InternetOptions::instance().releaseUpdateUrl()->setValue(server.url("/release.xml").toString());
    // A file of the same name is already there; the fetch has to replace it.
    writeText(temp.path() + "/user-downloads/release.xml", "older");
    icon.refresh();
    // Waits for the icon's address, which is set only after the fetched file has been read.
    ASSERT_TRUE(waitUntil([&] { return !icon.releaseUrl().isEmpty(); }));
    EXPECT_EQ(releaseUpdate().version.toString(), "3.40");
    EXPECT_FALSE(fileBytes(temp.path() + "/user-downloads/release.xml").startsWith("older"));
    // The download is still listed in the window, but its item is hidden.
    ASSERT_EQ(window->listView()->items().size(), 1);
    EXPECT_FALSE(window->listView()->items().first()->isVisible());
}

TEST(PackageUpdateIcon, ShowsWhileAnInstalledPackageIsOutdated)
{
    setProductIdentityRecord(ProductIdentityRecord::make(8, QStringLiteral("Halvorin"), QStringLiteral("5.30")));
    QTemporaryDir temp;
    PackageSystem system(temp.path());
    PackageUpdateIcon icon;
    writeText(temp.path() + "/packages/a_package.xml", "<package name=\"a\" version=\"1.0\"/>");
    writeText(temp.path() + "/packages/b_package.xml", "<package name=\"b\" version=\"2.0\"/>");
    // Package a is outdated, 1.0 against 1.5; b is current at 2.0; c is available but not
    // installed. That leaves a count of 1.
    writeText(temp.path() + "/downloads/available_packages.xml",
              "<packages><package name=\"a\" version=\"1.5\"/><package name=\"b\" version=\"2.0\"/>"
              "<package name=\"c\" version=\"3.0\"/></packages>");
    // Nothing is called on the icon itself, so it has to follow the package system's refresh.
    system.refreshPackageList();
    EXPECT_TRUE(icon.isVisibleTo(nullptr));
    EXPECT_EQ(icon.toolTip(), "1 package updates available");

    writeText(temp.path() + "/downloads/available_packages.xml", "<packages/>");
    system.refreshPackageList();
    EXPECT_FALSE(icon.isVisibleTo(nullptr));
    // This test has no fixture, so it restores the identity itself.
    setProductIdentityRecord(ProductIdentityRecord::fromBuild());
}

} // namespace
