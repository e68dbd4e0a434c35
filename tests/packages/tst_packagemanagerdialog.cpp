// The package manager wizard over real downloads from a loopback server,
// the real installer and temporary packages folders.
#include "packagelisttestsupport.h"

#include "downloads/downloader.h"
#include "downloads/downloadswindow.h"
#include "downloads/internetoptions.h"
#include "loopbackhttpserver.h"
#include "foundation/checksums.h"
#include "gui/zorvanprogressbar.h"
#include "packages/installtransaction.h"
#include "packages/packageinstaller.h"
#include "packages/packagemanagerdialog.h"
#include "packages/packagemanagerpackageswidget.h"
#include "web/webviews.h"
#include "packages/packagemanagerprogresswidget.h"
#include "packages/packagemanagersummarywidget.h"
#include "web/zorvanwebwidget.h"

#include <QCryptographicHash>
#include <QLabel>

#include <limits>

using namespace packagetest;

namespace {

// The digest comes out as lower-case hex, which is why the upper-case row further down has to
// convert it itself.
QString md5Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// Gives a test its own loopback server, a downloads window and a package system whose packages
// address points at that server. The usual order in a test is serve() or installOld(), then
// writeCatalogue(), then a dialog, because the dialog's list finds its rows in the package system
// as the catalogue left it.
class Wizard : public PackageListFixture
{
protected:
    void SetUp() override
    {
        PackageListFixture::SetUp();
        // A proxy taken from the environment of the test run could receive the requests meant for
        // the loopback server.
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
        InternetOptions::instance().reset();
        // The timeout is a static setting that outlives the fixture, so TearDown() puts 60000 back
        // for the tests that follow.
        Downloader::setTransferTimeout(10000);
        // Downloads need an existing window: without one the wizard reports that it cannot
        // download the package, as a test below shows.
        window = std::make_unique<DownloadsWindow>();
        system->packagesUrlOption()->setValue(server.url(QStringLiteral("/pkgs")).toString());
        // Packages without a checksum are refused while this is Yes, so a catalogue entry that
        // should install has to carry a matching md5 attribute.
        system->verifyDownloadsOption()->setValue(QStringLiteral("Yes"));
    }
    void TearDown() override
    {
        // The window goes first, while the options and the base fixture's objects that it may have
        // used are still in place.
        window.reset();
        InternetOptions::instance().reset();
        Downloader::setTransferTimeout(60000);
        PackageListFixture::TearDown();
    }

    // An archive of the package at the version, with one file, served at
    // the catalogue's address; returns its bytes.
    QByteArray serve(const QString &name, const QString &version, const QByteArray &contents)
    {
        // The version goes into the local file name and the manifest but not into the served
        // address. For u at 1.1 the archive is u-1.1.hvPackage, and the wizard fetches
        // /pkgs/u.hvPackage.
        const QString path = makeArchive(name + QStringLiteral("-") + version + QStringLiteral(".hvPackage"),
                                         { { name + QStringLiteral("_package.xml"),
                                             description(QStringLiteral("name=\"%1\" title=\"%2\" version=\"%3\"")
                                                                 .arg(name, name.toUpper(), version)) },
                                           { name + QStringLiteral("/file.txt"), contents } });
        // These are exactly the bytes the server hands out, so md5Of() of the result is the right
        // checksum for the catalogue.
        const QByteArray bytes = readFile(path);
        server.setContent(QStringLiteral("/pkgs/") + name + QStringLiteral(".hvPackage"), bytes);
        return bytes;
    }
    // Installs the package's old version for real, so that its files and
    // their checksums are recorded.
    void installOld(const QString &name, const QString &version, const QByteArray &contents)
    {
        const QString path = makeArchive(name + QStringLiteral("-old.hvPackage"),
                                         { { name + QStringLiteral("_package.xml"),
                                             description(QStringLiteral("name=\"%1\" title=\"%2\" version=\"%3\"")
                                                                 .arg(name, name.toUpper(), version)) },
                                           { name + QStringLiteral("/file.txt"), contents } });
        QString installed = name;
        // A failed assertion here leaves this helper but not the calling test, which then goes on
        // without the old version installed.
        ASSERT_TRUE(installPackage(system.get(), path, installed, false, false, nullptr));
    }
    // Writes the catalogue and reads it back at once, so that system->packages knows the entries
    // when this returns. Call it after installOld(), so that the refresh also sees the installed
    // version, and before a dialog is created.
    void writeCatalogue(const std::vector<Package> &packages)
    {
        writePackages(packagesDir, packages);
        system->refreshPackageList(false, nullptr, nullptr);
    }
    // Runs the summary and the progress page; true when the finished page came.
    bool run(PackageManagerDialog &dialog)
    {
        // Showing the progress page does the marked work before showPage() returns, so the current
        // page can be checked straight away. A failed package still leads to the finished page.
        // The result is false when the wizard goes back to the summary, as it does to name
        // modified files before a removal.
        dialog.showPage(dialog.summaryPage());
        dialog.showPage(dialog.progressPage());
        return dialog.currentPage() == dialog.finishedPage();
    }
    QString installedFile(const QString &name) const
    {
        return QString::fromUtf8(readFile(packagesDir + QLatin1Char('/') + name + QStringLiteral("/file.txt")));
    }

    // Lives as long as the fixture object, so a test starts with an empty request list and no
    // served content.
    LoopbackHttpServer server;
    std::unique_ptr<DownloadsWindow> window;
};

// One package is new and one is outdated, so a single run covers both the install and the update
// section of the two pages.
TEST_F(Wizard, InstallsAndUpdatesAndSaysSoOnBothSummaries)
{
    const QByteArray t = serve(QStringLiteral("t"), QStringLiteral("1.2"), "t new");
    const QByteArray u = serve(QStringLiteral("u"), QStringLiteral("1.1"), "u new");
    // The old version has to be on disk before the catalogue is read; otherwise u would count as
    // not installed and could not be marked for an update.
    installOld(QStringLiteral("u"), QStringLiteral("1.0"), "u old");
    writeCatalogue({ { QStringLiteral("t"), QStringLiteral("T"), {}, {}, QStringLiteral("1.2"),
                       QStringLiteral("md5=\"%1\"").arg(md5Of(t)) },
                     { QStringLiteral("u"), QStringLiteral("U"), {}, {}, QStringLiteral("1.1"),
                       QStringLiteral("md5=\"%1\"").arg(md5Of(u)) } });
    // Installed 1.0 against the offered 1.1. Without this the update mark below would test
    // nothing.
    ASSERT_TRUE(system->packages.find(QStringLiteral("u"))->isOutdated());

    PackageManagerDialog dialog;
    PackageManagerListView *list = dialog.listView();
    dialog.showPage(dialog.packagesPage());
    // Nothing is marked yet, so there is nothing to go on with.
    EXPECT_FALSE(dialog.nextButton()->isEnabled());
    list->markForInstall({ list->findPackageItem(QStringLiteral("t")) });
    list->markForUpdate({ list->findPackageItem(QStringLiteral("u")) });
    dialog.showPage(dialog.summaryPage());
    // The minor number is shown with two digits, so 1.2 in the catalogue reads 1.02 here. The
    // comparison stops where the update list begins.
    EXPECT_TRUE(dialog.summaryPage()->html().startsWith(
            QStringLiteral("<p>Download and install:<ul><li>T 1.02</li></ul></p><p>Download and update:<ul>")))
            << dialog.summaryPage()->html().toStdString();
    dialog.showPage(dialog.progressPage());
    ASSERT_EQ(dialog.currentPage(), dialog.finishedPage());
    // After the run the whole page is compared: both sections stay in the same order and every
    // entry gets its outcome behind the version.
    EXPECT_EQ(dialog.finishedPage()->html(),
              QStringLiteral("<p>Download and install:<ul><li>T 1.02 : <b>OK</b></li></ul></p>"
                             "<p>Download and update:<ul><li>U 1.01 : <b>OK</b></li></ul></p>"));
    EXPECT_EQ(installedFile(QStringLiteral("t")), QStringLiteral("t new"));
    EXPECT_EQ(installedFile(QStringLiteral("u")), QStringLiteral("u new"));
    EXPECT_EQ(system->packages.find(QStringLiteral("u"))->installedVersion.toString(), QStringLiteral("1.01"));
}

struct ChecksumRow
{
    const char *name;
    int kind; // 0 right, 1 wrong, 2 upper case, 3 corrupt archive with its right checksum
    // Looked for anywhere in the finished page. The corrupt archive's text stops after
    // "Installation failed: ", so the installer's own reason stays open.
    const char *result;
};

class Checksums : public Wizard, public ::testing::WithParamInterface<ChecksumRow>
{
};

// Runs an update from 1.0 to 1.1 with a good or bad download, then checks the page, the file on
// disk and the recorded version. These three have to agree: a failure must leave the old file and
// the old version together.
TEST_P(Checksums, AFailedUpdateKeepsTheInstalledVersion)
{
    const ChecksumRow &row = GetParam();
    installOld(QStringLiteral("u"), QStringLiteral("1.0"), "u old");
    QByteArray bytes = serve(QStringLiteral("u"), QStringLiteral("1.1"), "u new");
    if (row.kind == 3) {
        // A cut archive replaces the good one at the same address. The checksum below is taken
        // after the cut, so it matches and the failure comes from the installer rather than from
        // the MD5 check.
        bytes.chop(40);
        server.setContent(QStringLiteral("/pkgs/u.hvPackage"), bytes);
    }
    QString md5 = md5Of(bytes);
    if (row.kind == 1)
        md5 = md5Of("something else");
    // The comparison must not depend on the case of the hex digits, so this row is expected to
    // update like the right one.
    if (row.kind == 2)
        md5 = md5.toUpper();
    writeCatalogue({ { QStringLiteral("u"), QStringLiteral("U"), {}, {}, QStringLiteral("1.1"),
                       QStringLiteral("md5=\"%1\"").arg(md5) } });
    PackageManagerDialog dialog;
    dialog.listView()->markForUpdate({ dialog.listView()->findPackageItem(QStringLiteral("u")) });
    // Holds for the failing rows too, because an error is reported on the finished page and does
    // not stop the wizard.
    ASSERT_TRUE(run(dialog));
    EXPECT_TRUE(dialog.finishedPage()->html().contains(QLatin1String(row.result))) << dialog.finishedPage()->html().toStdString();
    // Kinds 0 and 2 update, kinds 1 and 3 do not.
    const bool updated = row.kind == 0 || row.kind == 2;
    EXPECT_EQ(installedFile(QStringLiteral("u")), updated ? QStringLiteral("u new") : QStringLiteral("u old"));
    EXPECT_EQ(system->packages.find(QStringLiteral("u"))->installedVersion.toString(),
              updated ? QStringLiteral("1.01") : QStringLiteral("1.00"));
}

// A successful line names the new version, 1.01, while a failed one names the version that is
// still installed, 1.00. The names become part of the test names, so they must consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
        Downloads, Checksums,
        ::testing::Values(ChecksumRow { "Right", 0, "U 1.01 : <b>OK</b>" },
                          ChecksumRow { "Wrong", 1,
                                        "U 1.00 : <font color=\"#ff0000\"><b>ERROR</b> - MD5 verification failed</font>" },
                          ChecksumRow { "UpperCase", 2, "U 1.01 : <b>OK</b>" },
                          ChecksumRow { "CorruptArchive", 3, "U 1.00 : <font color=\"#ff0000\"><b>ERROR</b> - Installation failed: " }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(Wizard, PackageWithoutChecksumIsRefusedWhileTheOptionSaysSo)
{
    serve(QStringLiteral("t"), QStringLiteral("1.2"), "t new");
    // No attributes are given, so the entry has no md5.
    writeCatalogue({ { QStringLiteral("t"), QStringLiteral("T"), {}, {}, QStringLiteral("1.2") } });
    {
        PackageManagerDialog dialog;
        dialog.listView()->markForInstall({ dialog.listView()->findPackageItem(QStringLiteral("t")) });
        ASSERT_TRUE(run(dialog));
        EXPECT_TRUE(dialog.finishedPage()->html().contains(QStringLiteral("No checksum for package")));
        // The refusal comes before the download: the server has not seen a single request.
        EXPECT_TRUE(server.requests().isEmpty());
    }
    // With the option at No the same package, still without a checksum, is downloaded and
    // installed. The block above has ended, so the first dialog and its marks are gone.
    system->verifyDownloadsOption()->setValue(QStringLiteral("No"));
    PackageManagerDialog dialog;
    dialog.listView()->markForInstall({ dialog.listView()->findPackageItem(QStringLiteral("t")) });
    ASSERT_TRUE(run(dialog));
    EXPECT_TRUE(dialog.finishedPage()->html().contains(QStringLiteral("T 1.02 : <b>OK</b>")));
}

TEST_F(Wizard, WithoutADownloadsWindowTheDownloadFailsInsteadOfWaiting)
{
    // Takes away the window that SetUp() made. TearDown() resets the pointer again, which does
    // nothing when it is already empty.
    window.reset();
    // The checksum is made up, but it has to be there: without one the package would be refused
    // earlier with a different message.
    writeCatalogue({ { QStringLiteral("t"), QStringLiteral("T"), {}, {}, QStringLiteral("1.2"),
                       QStringLiteral("md5=\"00\"") } });
    PackageManagerDialog dialog;
    dialog.listView()->markForInstall({ dialog.listView()->findPackageItem(QStringLiteral("t")) });
    ASSERT_TRUE(run(dialog));
    EXPECT_TRUE(dialog.finishedPage()->html().contains(QStringLiteral("<b>ERROR</b> - Cannot download package (")));
}

// A file the user changed after the installation stays, as dpkg keeps a
// changed configuration file; the summary names it before the removal.
TEST_F(Wizard, ChangedFileIsListedBeforeTheRemovalAndKept)
{
    installOld(QStringLiteral("u"), QStringLiteral("1.0"), "u old");
    writeCatalogue({ { QStringLiteral("u"), QStringLiteral("U"), {}, {}, QStringLiteral("1.0") } });
    // Written after the installation, so the content no longer fits the checksum recorded for the
    // file.
    writeFile(packagesDir + QStringLiteral("/u/file.txt"), "changed by the user");
    PackageManagerDialog dialog;
    dialog.listView()->markForRemoval({ dialog.listView()->findPackageItem(QStringLiteral("u")) });
    // The first summary lists the planned removal and says nothing yet about the modified file.
    dialog.showPage(dialog.summaryPage());
    EXPECT_TRUE(dialog.summaryPage()->html().startsWith(QStringLiteral("<p>Remove:<ul><li>U 1.00</li></ul></p>")));
    dialog.showPage(dialog.progressPage());
    // The first step towards the progress page comes back to the summary, which now has another
    // title, heading and list. This is why run() is not used here: it would return false.
    ASSERT_EQ(dialog.currentPage(), dialog.summaryPage());
    EXPECT_EQ(dialog.title(dialog.summaryPage()), QStringLiteral("Modified Files"));
    EXPECT_EQ(dialog.summaryPage()->html(), QStringLiteral("<p><b>U</b></p><ul><li>u/file.txt</li></ul>"));
    EXPECT_EQ(dialog.summaryPage()->headingLabel()->text(), QStringLiteral("The following modified files will be kept:"));
    // Nothing has been removed at this point; the user can still turn back.
    EXPECT_TRUE(QFile::exists(packagesDir + QStringLiteral("/u/file.txt")));
    // The second step goes through, because the modified files have now been shown.
    dialog.showPage(dialog.progressPage());
    ASSERT_EQ(dialog.currentPage(), dialog.finishedPage());
    EXPECT_EQ(readFile(packagesDir + QStringLiteral("/u/file.txt")), "changed by the user");
    // The package counts as removed although its changed file is still in the folder.
    EXPECT_FALSE(system->packages.find(QStringLiteral("u"))->isInstalled());
}

// A removal that cannot keep its journal where only the user may write
// removes nothing: the finished page says why and the package stays
// installed with its files, also after the next start.
TEST_F(Wizard, ARemovalThatCannotRunLeavesThePackageInstalled)
{
    installOld(QStringLiteral("u"), QStringLiteral("1.0"), "u old");
    writeCatalogue({ { QStringLiteral("u"), QStringLiteral("U"), {}, {}, QStringLiteral("1.0") } });
    const QString journals = InstallTransaction::journalFolderFor(packagesDir);
    // The earlier installation has left the journal folder behind, so there is something whose
    // mode can be changed.
    ASSERT_TRUE(QFileInfo(journals).isDir());
    // Write permission for everybody is the condition under which the removal must refuse to
    // start.
    ASSERT_EQ(::chmod(QFile::encodeName(journals).constData(), 0777), 0);
    {
        PackageManagerDialog dialog;
        dialog.listView()->markForRemoval({ dialog.listView()->findPackageItem(QStringLiteral("u")) });
        ASSERT_TRUE(run(dialog));
        const QString html = dialog.finishedPage()->html();
        // The text ends in the middle of the journal's file name, because the rest of the name is
        // not fixed.
        const QString told = QStringLiteral("Removal failed: Package 'u' was not removed and stays installed as it "
                                            "was. Cannot write %1/.install-")
                                     .arg(journals);
        EXPECT_TRUE(html.startsWith(QStringLiteral("<p>Remove:<ul><li>U 1.00 : <font color=\"#ff0000\"><b>ERROR</b> - ")
                                    + told.toHtmlEscaped()))
                << html.toStdString();
        EXPECT_TRUE(html.contains(QStringLiteral("its folder may be written by others than its owner")))
                << html.toStdString();
        EXPECT_EQ(installedFile(QStringLiteral("u")), QStringLiteral("u old"));
        EXPECT_TRUE(system->packages.find(QStringLiteral("u"))->isInstalled());
    }
    ::chmod(QFile::encodeName(journals).constData(), 0700);
    // A new package system over the same folder stands for the next start. It comes after the
    // dialog's block has ended and the mode is back at 0700, so the state is read from disk under
    // normal conditions.
    system = std::make_unique<PackageSystem>(packagesDir);
    system->refreshPackageList();
    ASSERT_NE(system->packages.find(QStringLiteral("u")), nullptr);
    EXPECT_TRUE(system->packages.find(QStringLiteral("u"))->isInstalled());
    EXPECT_EQ(installedFile(QStringLiteral("u")), QStringLiteral("u old"));
}

struct RateRow
{
    const char *name;
    qint64 bytes;
    qint64 milliseconds;
    const char *text;
};

class Rates : public ::testing::TestWithParam<RateRow>
{
};

// A rate is cut after one decimal and not rounded: 5242880 bytes in 4000 ms are 1.25 MB a second
// and read 1.2.
TEST_P(Rates, DownloadRateText)
{
    EXPECT_EQ(PackageManagerDialog::rateText(GetParam().bytes, GetParam().milliseconds), QLatin1String(GetParam().text));
}

// Exactly 1048576 bytes a second still reads in KB, so MB begins above that. Negative input gives
// 0.0 KB/sec. 9300000000000000 times 1000 no longer fits into a qint64, yet the row expects the
// true quotient, 4434585571.289, cut to one decimal. The last row is capped: its text is the
// largest qint64 taken as bytes per second, not a thousand times that.
INSTANTIATE_TEST_SUITE_P(Rate, Rates,
                         ::testing::Values(RateRow { "FiveMegabytesInFourSeconds", 5242880, 4000, "1.2 MB/sec" },
                                           RateRow { "ThreeMegabytesInTwoSeconds", 3145728, 2000, "1.5 MB/sec" },
                                           RateRow { "HalfAKilobyte", 512, 1000, "0.5 KB/sec" },
                                           RateRow { "OneMegabyteIsStillKilobytes", 1048576, 1000, "1,024.0 KB/sec" },
                                           RateRow { "NegativeBytesAreNoRate", -5000, 1000, "0.0 KB/sec" },
                                           RateRow { "NegativeTimeIsNoRate", 5000, -1, "0.0 KB/sec" },
                                           RateRow { "PastNinePetabytes", 9300000000000000, 2000,
                                                     "4,434,585,571.2 MB/sec" },
                                           RateRow { "TheLargestCountInAMillisecond", std::numeric_limits<qint64>::max(), 1,
                                                     "8,796,093,022,207.9 MB/sec" }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Wizard, NextFollowsTheMarks)
{
    writeCatalogue({ { QStringLiteral("t"), QStringLiteral("T"), {}, {}, QStringLiteral("1.2") } });
    PackageManagerDialog dialog;
    dialog.showPage(dialog.packagesPage());
    EXPECT_FALSE(dialog.nextButton()->isEnabled());
    PackageManagerListViewItem *item = dialog.listView()->findPackageItem(QStringLiteral("t"));
    // For a package that is not installed the cycle has two steps, Install and back to no action,
    // so the button goes on and off again.
    dialog.listView()->cycleAction(item);
    EXPECT_TRUE(dialog.nextButton()->isEnabled());
    dialog.listView()->cycleAction(item);
    EXPECT_FALSE(dialog.nextButton()->isEnabled());
    // The summary can be shown without marks; it then has a heading and no list.
    dialog.showPage(dialog.summaryPage());
    EXPECT_EQ(dialog.summaryPage()->headingLabel()->text(), QStringLiteral("<p>No actions have been selected.</p>"));
    // The dialog is never shown, so isVisible() would be false in any case. isVisibleTo() tells
    // whether the widget itself was hidden.
    EXPECT_FALSE(dialog.summaryPage()->webWidget()->widget()->isVisibleTo(&dialog));
}

TEST_F(Wizard, SelectPackagesOpensOnTheSummary)
{
    writeCatalogue({ { QStringLiteral("t"), QStringLiteral("T <i>"), {}, {}, QStringLiteral("1.2") } });
    PackageManagerDialog dialog;
    // The unknown name is skipped without stopping the known one. The title contains markup
    // characters and has to appear escaped on the page.
    dialog.selectPackages({ QStringLiteral("missing"), QStringLiteral("t") });
    EXPECT_EQ(dialog.currentPage(), dialog.summaryPage());
    EXPECT_EQ(dialog.summaryPage()->html(), QStringLiteral("<p>Download and install:<ul><li>T &lt;i&gt; 1.02</li></ul></p>"));
}

} // namespace
