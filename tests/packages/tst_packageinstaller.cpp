/*
 * Runs package installation, upgrade and removal against a scratch packages folder and checks what
 * ends up on disk, in the PackageSystem records and in the questions put to the user. A typical
 * test builds an archive with makeArchive, sets up files that collide with it, calls
 * installPackage and compares a snapshot of the folder with one taken before. The helpers that
 * answer questions work by scope: they have to exist before the call that asks, and they collect
 * headings, messages or a count for the checks afterwards. Value-parameterized suites run one
 * scenario over rows that differ in the limit, answer, file or name involved. Macros, the user
 * directory and the process limits are shared by the whole process, so the order in which they are
 * set and put back matters.
 */
#include "packagetestsupport.h"

#include "common/fileattributes.h"
#include "common/qtprinters.h"
#include "common/scratchfilesystem.h"
#include "common/scriptedanswers.h"

#include "foundation/checksums.h"
#include "foundation/hexception.h"
#include "mainwindow/zorvanwindow.h"
#include "packages/installtransaction.h"
#include "packages/packageinstaller.h"
#include "productconfig.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace packagetest;

namespace {

// Adds nothing to the fixture; it gives the plain tests their suite name and serves as the base of
// ReferenceRewriting.
class Installer : public PackageFixture {};

// A main window that records what the package commands ask of it.
class RecordingWindow : public ZorvanWindow
{
public:
    void showNote(const QString &text) override { notes.append(text); }
    void viewPackages() override { ++packageViews; }
    // Returns false without closing anything. The caption is kept so that a test can show that the
    // question never came up.
    bool closeSolution(const QString &caption) override
    {
        closeCaptions.append(caption);
        return false;
    }
    QStringList notes;
    QStringList closeCaptions;
    int packageViews = 0;
};

// The packages folder on a full disk: nothing can be written, not even the
// installation's journal, and the error says which file and why. Under a
// file size limit the journal fits and the package's file does not: the
// question says the write failed and why. Either way the folder stays as it
// was.
class WriteFailure : public PackageFixture, public ::testing::WithParamInterface<bool> {};

// The setup order counts: folder, user directory, journal folder and archive are all made while
// writing still works, then the snapshot is taken, and only then is the disk filled or the limit
// lowered. Otherwise the setup would fail instead of the installation.
TEST_P(WriteFailure, SaysTheWriteFailedAndWhyAndLeavesTheFolderAsItWas)
{
    const bool fullDisk = GetParam();
    testsupport::ScratchFileSystem disk(packagesDir);
    // Only the full-disk row depends on the mount. The file size row works in whatever folder the
    // helper offers, so it runs without that right too.
    if (fullDisk && !disk.mounted())
        GTEST_SKIP() << "filling a disk needs the right to mount one";
    packagesDir = disk.path();
    // The package system and the PackagesDir macro both have to follow the folder to the new disk;
    // if one kept the earlier path, files and macro expansions would point to different places.
    system = std::make_unique<PackageSystem>(packagesDir);
    MacroExpander::instance()->systemMacros.insert(QStringLiteral("PackagesDir"), packagesDir);
    // The user's data, where the journal goes, on the same disk.
    userRoot = packagesDir + QStringLiteral("/.user");
    qputenv("TAMSOLIN_ROOT_USER_DIR", QFile::encodeName(userRoot));
    // The user directory is cached, so the new value of the environment variable takes effect only
    // once the cache is dropped. This has to come before the journal folder is worked out on the
    // next line.
    clearRootUserDirectoryCache();
    const QString journals = InstallTransaction::journalFolderFor(packagesDir);
    // Made ahead of the snapshot, so the folder belongs to the expected state and its creation
    // cannot be the step that fails on the full disk.
    ASSERT_TRUE(QDir().mkpath(journals));
    ASSERT_EQ(::chmod(QFile::encodeName(journals).constData(), 0700), 0);
    // The 8192 bytes of top.txt are twice the 4096-byte limit set below, so the write of this file
    // is sure to run into it.
    const QString path = makeArchive(QStringLiteral("demo.hvPackage"),
                                     { { QStringLiteral("demo_package.xml"), description(QStringLiteral("name=\"demo\" version=\"1.2\"")) },
                                       { QStringLiteral("top.txt"), QByteArray(8192, 't') } });
    const QMap<QString, QString> before = snapshot(packagesDir);
    rlimit savedLimit {};
    ::getrlimit(RLIMIT_FSIZE, &savedLimit);
    // Crossing RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with EFBIG instead, and that gives the "File too large" text
    // expected below.
    const auto savedSignal = std::signal(SIGXFSZ, SIG_IGN);
    if (fullDisk) {
        ASSERT_TRUE(disk.fill());
    } else {
        // Only the soft limit drops to 4096. The hard limit keeps its old value because a process
        // without privileges could not raise it again, and restoring the saved limit would then
        // fail.
        const rlimit small { 4096, savedLimit.rlim_max };
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    QStringList headings;
    QStringList messages;
    {
        // With the disk full, even "OK" ends in a failed installation, since there is no journal
        // to go on with. Under the size limit "Cancel" gives up the whole installation. Headings
        // and messages are copied out because the helper ends with this block.
        ScriptedAnswers answers(fullDisk ? "OK" : "Cancel");
        QString name;
        EXPECT_FALSE(installPackage(system.get(), path, name, false, false, nullptr));
        headings = answers.headings;
        messages = answers.messages;
    }
    // The disk, limit and signal handler are put back before the checks. The ASSERT on the number
    // of messages returns from the test when it fails, and would otherwise leave the whole process
    // with a 4096-byte limit.
    disk.empty();
    ::setrlimit(RLIMIT_FSIZE, &savedLimit);
    std::signal(SIGXFSZ, savedSignal);
    EXPECT_EQ(headings, QStringList({ "Package installation error" }));
    ASSERT_EQ(messages.size(), 1);
    if (fullDisk) {
        // Six characters of the journal's name vary from run to run, so the message is matched by
        // a pattern. The folder is escaped because characters such as the dot in "/.user" have a
        // meaning of their own in a regular expression.
        const QRegularExpression journal(QStringLiteral("^Cannot write %1/\\.install-[0-9a-z]{6}\\.journal: "
                                                        "No space left on device\\.$")
                                                 .arg(QRegularExpression::escape(journals)));
        EXPECT_TRUE(journal.match(messages.first()).hasMatch()) << messages.first().toStdString();
    } else {
        EXPECT_EQ(messages.first(), QStringLiteral("Cannot write %1/top.txt: File too large.").arg(packagesDir));
    }
    EXPECT_TRUE(sameTree(snapshot(packagesDir), before));
}

INSTANTIATE_TEST_SUITE_P(Limits, WriteFailure, ::testing::Values(true, false),
                         [](const auto &info) { return std::string(info.param ? "FullDisk" : "FileSizeLimit"); });

TEST_F(Installer, InstallsIntoThePackagesDirectoryAndRemovesAgain)
{
    // After the name and the bytes an entry can carry a modification time in seconds and a
    // read-only flag. Here lib/core.a has both, and both are checked on the installed file.
    const QString path = makeArchive(QStringLiteral("demo.hvPackage"),
                                     { { QStringLiteral("demo_package.xml"), description(QStringLiteral("name=\"demo\" version=\"1.2\"")) },
                                       { QStringLiteral("docs/guide/readme.txt"), "read me" },
                                       { QStringLiteral("lib/core.a"), QByteArray(3000, 'c'), 1500000000, true },
                                       { QStringLiteral("top.txt"), "top" } });
    QSignalSpy installed(system.get(), &PackageSystem::packageInstalled);
    QSignalSpy progress(system.get(), &PackageSystem::progress);
    // Starts with a value of its own to show that the installation overwrites it with the
    // package's name instead of reading it.
    QString name = QStringLiteral("ignored");
    ASSERT_TRUE(installPackage(system.get(), path, name, false, false, nullptr));
    EXPECT_EQ(name, "demo");
    EXPECT_EQ(installed.count(), 1);
    // One signal comes for each of the four archive entries, the description included, and the
    // last one carries the count 4.
    EXPECT_EQ(progress.count(), 4);
    EXPECT_EQ(progress.last().at(0).toInt(), 4);

    EXPECT_EQ(readFile(packagesDir + "/docs/guide/readme.txt"), "read me");
    // The entry's read-only flag takes the write permission from owner, group and others alike.
    EXPECT_FALSE(QFile::permissions(packagesDir + "/lib/core.a") & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
    EXPECT_EQ(QFileInfo(packagesDir + "/lib/core.a").lastModified().toSecsSinceEpoch(), 1500000000);
    // The description does not stay at the top of the folder, where the archive has it; it is
    // installed as a manifest under packages/.
    EXPECT_FALSE(QFile::exists(packagesDir + "/demo_package.xml"));
    const QString manifest = packagesDir + "/packages/demo_package.xml";
    ASSERT_TRUE(QFile::exists(manifest));
    EXPECT_TRUE(readFile(manifest).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));

    PackageInfo *record = system->packages.find(QStringLiteral("demo"));
    ASSERT_NE(record, nullptr);
    // The part after the point is written with two digits, so 1.2 reads back as 1.02, and in later
    // tests 1.0 as 1.00.
    EXPECT_EQ(record->installedVersion.toString(), "1.02");
    // The names come out sorted, not in archive order, and the manifest counts as one of the
    // package's files.
    EXPECT_EQ(record->installedFiles.keys(),
              QStringList({ "docs/guide/readme.txt", "lib/core.a", "packages/demo_package.xml", "top.txt" }));
    // The manifest is the one file recorded with a checksum of 0. The loop below shows that the
    // other files carry the CRC-32 of their bytes.
    EXPECT_EQ(record->installedFiles.value("packages/demo_package.xml"), 0u);
    for (const QString &file : { QStringLiteral("docs/guide/readme.txt"), QStringLiteral("lib/core.a"),
                                 QStringLiteral("top.txt") }) {
        quint32 crc = 0;
        // The checksum is computed again from the installed file, so this compares the record with
        // the disk and not with the archive.
        ASSERT_TRUE(fileCrc32(Path(packagesDir + "/" + file), crc));
        EXPECT_EQ(record->installedFiles.value(file), crc) << file.toStdString();
    }

    // A fresh read of the packages directory finds the same record.
    system->refreshPackageList();
    // The pointer is looked up again after the refresh, since a refresh reads the records anew and
    // the earlier pointer should not be relied on.
    record = system->packages.find(QStringLiteral("demo"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->installedFiles.size(), 4);

    // A file the package does not own, put into a folder the package made. Removal may delete only
    // folders that end up empty: docs/guide and lib go, while docs stays for the sake of keep.txt.
    writeFile(packagesDir + "/docs/keep.txt", "mine");
    QSignalSpy removed(system.get(), &PackageSystem::packageRemoved);
    removeInstalledPackage(system.get(), QStringLiteral("demo"));
    EXPECT_EQ(removed.count(), 1);
    // Compares pointers: the same object stays in the list with no installed version and no files,
    // which is why it can still be read on the next lines.
    EXPECT_EQ(system->packages.find(QStringLiteral("demo")), record) << "the record stays";
    EXPECT_FALSE(record->isInstalled());
    EXPECT_TRUE(record->installedFiles.isEmpty());
    EXPECT_FALSE(QFile::exists(manifest));
    EXPECT_FALSE(QFileInfo::exists(packagesDir + "/lib"));
    EXPECT_FALSE(QFileInfo::exists(packagesDir + "/docs/guide"));
    EXPECT_TRUE(QFileInfo::exists(packagesDir + "/docs/keep.txt"));
    // The manifest was the last thing in this folder, so the folder goes with it.
    EXPECT_FALSE(QFileInfo::exists(packagesDir + "/packages"));
    EXPECT_TRUE(QFileInfo(packagesDir).isDir()) << "the packages directory itself stays";
}

TEST_F(Installer, RefusesAnArchiveWithoutDescription)
{
    const QString path = makeArchive(QStringLiteral("bare.hvPackage"), { { QStringLiteral("a.txt"), "a" } });
    QString name;
    try {
        installPackage(system.get(), path, name, false, false, nullptr);
        // Reached only if nothing was thrown. FAIL reports the error and returns; it does not
        // throw, so the handler below sees nothing but the installation's own exception.
        FAIL() << "no exception";
    } catch (const HException &error) {
        EXPECT_EQ(error.text(), "package has no description: " + path);
    }
    // An empty snapshot means that not even a folder was left behind, although a.txt by itself
    // could have been installed.
    EXPECT_TRUE(snapshot(packagesDir).isEmpty());
}

TEST_F(Installer, NewerFileOnDiskIsAskedAbout)
{
    const QString path = makeArchive(QStringLiteral("p.hvPackage"),
                                     { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) },
                                       { QStringLiteral("a.txt"), "new a", 1600000000 },
                                       { QStringLiteral("b.txt"), "new b", 1600000000 },
                                       { QStringLiteral("c.txt"), "new c", 1600000000 },
                                       { QStringLiteral("same.txt"), "new same", 1600000000 } });
    // Three files on disk are newer than their entries, 1700000000 against 1600000000, and so call
    // for a question. The fourth has the entry's exact time and is passed over silently.
    writeFile(packagesDir + "/a.txt", "disk a", 1700000000);
    writeFile(packagesDir + "/b.txt", "disk b", 1700000000);
    writeFile(packagesDir + "/c.txt", "disk c", 1700000000);
    writeFile(packagesDir + "/same.txt", "disk same", 1600000000);
    CheckAnswers answers;
    // Two answers serve three files: "No" keeps a.txt, and "Yes to All" is given at b.txt and
    // covers c.txt as well, so the count below is 2 and not 3.
    answers.texts = { QStringLiteral("&No"), QStringLiteral("Yes to &All") };
    QString name;
    ASSERT_TRUE(installPackage(system.get(), path, name, false, false, nullptr));
    EXPECT_EQ(answers.asked, 2);
    EXPECT_EQ(readFile(packagesDir + "/a.txt"), "disk a");
    EXPECT_EQ(readFile(packagesDir + "/b.txt"), "new b");
    EXPECT_EQ(readFile(packagesDir + "/c.txt"), "new c");
    EXPECT_EQ(readFile(packagesDir + "/same.txt"), "disk same") << "equal times are neither written nor asked";
    // Neither a.txt, kept by the answer, nor same.txt, kept for its equal time, is in the record.
    // A file on the package's list that was never written would later be treated as the package's
    // own.
    const PackageInfo *record = system->packages.find(QStringLiteral("p"));
    EXPECT_EQ(record->installedFiles.keys(), QStringList({ "b.txt", "c.txt", "packages/p_package.xml" }))
            << "a kept file stays the user's";
}

// A file the installer did not write, or one the user changed after it
// did, is the user's: neither Remove Package nor an upgrade that drops the
// entry takes it, and a changed one is named to the user.
enum class Then { Remove, UpgradeDroppingIt };

struct KeptCase
{
    const char *name;
    qint64 usersFileTime; // 0: no file of the user's before the installation
    // Null when no question is expected. The test also derives the expected number of questions
    // from it, one or none.
    const char *overwriteAnswer;
    // True when the file is overwritten with other bytes after the installation, which makes a
    // file from the package the user's.
    bool editedAfterInstallation;
    Then then;
};

class UsersFileOfAPackagesName : public PackageFixture, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(UsersFileOfAPackagesName, OutlivesRemovalAndUpgrade)
{
    const KeptCase &row = GetParam();
    const QString top = packagesDir + QStringLiteral("/top.txt");
    // Both versions ship other.txt but only the first ships top.txt, so an upgrade to the second
    // drops exactly the entry that this test watches.
    const QString v1 = makeArchive(QStringLiteral("v1.hvPackage"),
                                   { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) },
                                     { QStringLiteral("top.txt"), "the package's top", 1600000000 },
                                     { QStringLiteral("other.txt"), "other one", 1600000000 } });
    const QString v2 = makeArchive(QStringLiteral("v2.hvPackage"),
                                   { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"2.0\"")) },
                                     { QStringLiteral("other.txt"), "other two", 1600000000 } });
    // The time picks the way through the installation. 1700000000 is newer than the entry's
    // 1600000000 and brings the question, 1600000000 is equal and is kept without one, and 0
    // creates no file, so the package's own is written.
    if (row.usersFileTime)
        writeFile(top, "the user's top", row.usersFileTime);
    QString name;
    {
        // Lives only for the first installation, so that its count does not mix with that of the
        // upgrade further down.
        CheckAnswers checks;
        if (row.overwriteAnswer)
            checks.texts = { QString::fromLatin1(row.overwriteAnswer) };
        ASSERT_TRUE(installPackage(system.get(), v1, name, false, false, nullptr));
        EXPECT_EQ(checks.asked, row.overwriteAnswer ? 1 : 0);
    }
    // What top.txt must hold once the first version is installed. In every row with an earlier
    // file of the user's that file is kept, so the package's bytes are expected only when there
    // was none.
    QByteArray usersBytes = row.usersFileTime ? "the user's top" : "the package's top";
    if (row.editedAfterInstallation) {
        usersBytes = "the user's own edit";
        writeFile(top, usersBytes, 1800000000);
    }
    // A precondition: if the installation had already replaced the user's bytes, the removal or
    // upgrade below would prove nothing.
    ASSERT_EQ(readFile(top), usersBytes);

    // Only a file the installer wrote and the user changed since is named.
    const bool told = row.editedAfterInstallation;
    // An empty script stands for a run that should open no dialog; the check of the headings below
    // confirms it.
    ScriptedAnswers answers(told ? QStringList{ "OK" } : QStringList{});
    if (row.then == Then::Remove) {
        removeInstalledPackage(system.get(), QStringLiteral("p"));
        EXPECT_FALSE(QFileInfo::exists(packagesDir + "/other.txt"));
        EXPECT_FALSE(QFileInfo::exists(packagesDir + "/packages/p_package.xml"));
    } else {
        CheckAnswers checks;
        // The fifth argument is true where an older version is being replaced. other.txt has the
        // same time in both versions and is still rewritten without a question, because the file
        // on disk is the package's own.
        ASSERT_TRUE(installPackage(system.get(), v2, name, false, true, nullptr));
        EXPECT_EQ(checks.asked, 0);
        EXPECT_EQ(readFile(packagesDir + "/other.txt"), "other two");
    }
    EXPECT_EQ(readFile(top), usersBytes);
    EXPECT_EQ(answers.headings, told ? QStringList({ "Changed files kept" }) : QStringList());
    // The message names the file by its full path, as an item of an HTML list. value(0) yields an
    // empty string when no message came, so the check fails instead of reading past the end.
    if (told) {
        EXPECT_TRUE(answers.messages.value(0).contains(QStringLiteral("<li>%1</li>").arg(top)))
                << answers.messages.value(0).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
        Cases, UsersFileOfAPackagesName,
        ::testing::Values(KeptCase{ "KeptAtTheQuestionThenRemoved", 1700000000, "&No", false, Then::Remove },
                          KeptCase{ "KeptForItsEqualTimeThenRemoved", 1600000000, nullptr, false, Then::Remove },
                          KeptCase{ "EditedAfterInstallationThenRemoved", 0, nullptr, true, Then::Remove },
                          KeptCase{ "KeptAtTheQuestionThenDroppedByAnUpgrade", 1700000000, "&No", false,
                                    Then::UpgradeDroppingIt },
                          KeptCase{ "EditedAfterInstallationThenDroppedByAnUpgrade", 0, nullptr, true,
                                    Then::UpgradeDroppingIt }),
        [](const auto &info) { return std::string(info.param.name); });

// How an installation is stopped half-way.
enum class Stop { CancelOverwrite, CancelWriteFailure, CutArchive };

struct StopCase
{
    const char *name;
    Stop stop;
    // When true, version 1.0 is installed first, so undoing also has to bring back files that the
    // new version replaced or dropped.
    bool overOlderVersion;
};

class StoppedInstallation : public PackageFixture, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppedInstallation, LeavesThePackagesDirectoryAsItWas)
{
    const StopCase &c = GetParam();
    if (c.overOlderVersion) {
        // The new version replaces shared/one.txt and no longer has only-old/gone.txt, so the undo
        // has to restore both an overwritten file and a deleted one with its folder.
        const QString old = makeArchive(QStringLiteral("old.hvPackage"),
                                        { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) },
                                          { QStringLiteral("shared/one.txt"), "old one", 1500000000 },
                                          { QStringLiteral("only-old/gone.txt"), "old only", 1500000000 } });
        QString name;
        ASSERT_TRUE(installPackage(system.get(), old, name, false, false, nullptr));
    }
    // Newer than the 1600000000 of the package's entry, so it brings up the overwrite question. It
    // is written in every row but collides only where the archive has an entry of that name.
    writeFile(packagesDir + "/user/newer.txt", "user's own", 1900000000);
    if (c.stop == Stop::CancelWriteFailure)
        writeFile(packagesDir + "/blocked", "a file where a folder must go", 1500000000);

    // These entries come ahead of the one that stops the installation, so the stop falls after a
    // replaced file and a file in a new folder, and there is something to undo.
    std::vector<Entry> entries = {
        { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"2.0\"")) },
        { QStringLiteral("shared/one.txt"), "new one", 1600000000 },
        { QStringLiteral("fresh/two.txt"), "new two", 1600000000 },
    };
    if (c.stop == Stop::CancelOverwrite)
        entries.push_back({ QStringLiteral("user/newer.txt"), "from package", 1600000000 });
    if (c.stop == Stop::CancelWriteFailure)
        entries.push_back({ QStringLiteral("blocked/three.txt"), "three", 1600000000 });
    // Random bytes hardly compress, so the last entry stays far larger than the 5000 bytes cut off
    // below and the cut falls inside it. The fixed seed gives the same archive on each run, and
    // 200000 / 4 = 50000 numbers fill the buffer exactly.
    QByteArray noise(200000, Qt::Uninitialized);
    QRandomGenerator(42).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    entries.push_back({ QStringLiteral("z/last.bin"), noise, 1600000000 });
    const QString path = makeArchive(QStringLiteral("new.hvPackage"), entries);
    if (c.stop == Stop::CutArchive)
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), QFileInfo(path).size() - 5000), 0);

    // Done before the snapshot and before the root's time is read, so that a folder touched by the
    // installation or its undoing differs from the expected time. Doing it later would change the
    // very state being compared.
    ageFolders(packagesDir);
    const QMap<QString, QString> before = snapshot(packagesDir);
    // The snapshot lists what lies below the folder but not the folder itself, so its own time is
    // kept and compared separately.
    const qint64 rootTime = QFileInfo(packagesDir).lastModified().toSecsSinceEpoch();
    Answers answers;
    // The first dialog is answered with Cancel. The overwrite question goes to the helper below,
    // which is given no answer text, and it has to end the installation as well.
    answers.codes = { ZorvanDialog::Cancel, ZorvanDialog::Ok };
    CheckAnswers checkAnswers;
    QString name;
    // A damaged archive is reported by an exception, while a stop by the user is an ordinary
    // false. The state left behind must be the same for both.
    if (c.stop == Stop::CutArchive) {
        EXPECT_THROW(installPackage(system.get(), path, name, false, c.overOlderVersion, nullptr), HException);
    } else {
        EXPECT_FALSE(installPackage(system.get(), path, name, false, c.overOlderVersion, nullptr));
    }
    EXPECT_TRUE(sameTree(snapshot(packagesDir), before)) << "files and folders, their times included";
    EXPECT_EQ(QFileInfo(packagesDir).lastModified().toSecsSinceEpoch(), rootTime);
    if (c.stop == Stop::CancelOverwrite)
        EXPECT_EQ(checkAnswers.asked, 1);
    if (c.stop == Stop::CancelWriteFailure)
        EXPECT_EQ(answers.headings.value(0), "Package installation error");
    // Without an older version there is no record to look at; with one, it must have its old
    // version again and not the one that was being installed.
    if (c.overOlderVersion) {
        const PackageInfo *record = system->packages.find(QStringLiteral("p"));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->installedVersion.toString(), "1.00") << "the old version stays installed";
    }
}

INSTANTIATE_TEST_SUITE_P(
        Stops, StoppedInstallation,
        ::testing::Values(StopCase{ "CancelAtOverwriteQuestion", Stop::CancelOverwrite, false },
                          StopCase{ "CancelAtWriteFailure", Stop::CancelWriteFailure, false },
                          StopCase{ "ArchiveCutInLastEntry", Stop::CutArchive, false },
                          StopCase{ "CancelAtOverwriteQuestionOverOlderVersion", Stop::CancelOverwrite, true },
                          StopCase{ "CancelAtWriteFailureOverOlderVersion", Stop::CancelWriteFailure, true },
                          StopCase{ "ArchiveCutInLastEntryOverOlderVersion", Stop::CutArchive, true }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(Installer, ReplacesAnOlderVersionWhole)
{
    // The old shared/one.txt is dated 1900000000, well after the new entry's 1600000000. For a
    // user's file that would bring the overwrite question; for the older version's own file it
    // must not.
    const QString old = makeArchive(QStringLiteral("old.hvPackage"),
                                    { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) },
                                      { QStringLiteral("shared/one.txt"), "old one", 1900000000 },
                                      { QStringLiteral("only-old/gone.txt"), "old only" } });
    QString name;
    ASSERT_TRUE(installPackage(system.get(), old, name, false, false, nullptr));
    const QString path = makeArchive(QStringLiteral("new.hvPackage"),
                                     { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"2.0\"")) },
                                       { QStringLiteral("shared/one.txt"), "new one", 1600000000 } });
    CheckAnswers answers;
    QSignalSpy removed(system.get(), &PackageSystem::packageRemoved);
    ASSERT_TRUE(installPackage(system.get(), path, name, false, true, nullptr));
    EXPECT_EQ(answers.asked, 0) << "the old version's files are replaced without questions";
    // Replacing a version counts as a removal too, and the signal for it comes exactly once.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(readFile(packagesDir + "/shared/one.txt"), "new one");
    EXPECT_FALSE(QFileInfo::exists(packagesDir + "/only-old"));
    const PackageInfo *record = system->packages.find(QStringLiteral("p"));
    EXPECT_EQ(record->installedVersion.toString(), "2.00");
    EXPECT_EQ(record->installedFiles.keys(), QStringList({ "packages/p_package.xml", "shared/one.txt" }));
    QStringList left = snapshot(packagesDir).keys();
    // The snapshot lists folders as well as files, so the exact list shows that nothing of the old
    // version and no temporary file is left.
    EXPECT_EQ(left, QStringList({ "/packages", "/packages/p_package.xml", "/shared", "/shared/one.txt" }));
}

// An installation that replaces a file keeps what the user set on it, as
// the library's writer does: the staged files were new 0666-less-umask
// files, so a private 0600 file came out 0644 and a 0640 file of the user's
// group came out in the installer's own. Files beside it named like
// leftovers are the user's and stay.
struct KeptOnInstallCase
{
    const char *name;
    // Marks the archive entry read-only, which takes the write bits off the installed file while
    // the rest of the mode stays as the user set it.
    bool readOnlyEntry;
    // Sets it on the file; why the row cannot run here, or nothing.
    std::function<QString(const QString &file)> prepare;
    // Runs after the installation and checks just the property that prepare set.
    std::function<void(const QString &file)> verify;
};

class InstallOverAUsersFile : public PackageFixture, public ::testing::WithParamInterface<KeptOnInstallCase> {};

// Returns an empty string on success and the system's error text otherwise, which is the form
// prepare has to return: any text makes the test skip.
QString chmodFile(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0 ? QString()
                                                                    : QString::fromLocal8Bit(std::strerror(errno));
}

// Passing uid_t(-1) as the owner makes chown leave the owner alone and change only the group.
QString giveAnotherGroup(const QString &path)
{
    const gid_t group = testsupport::anotherGroup();
    if (group == gid_t(-1))
        return QStringLiteral("the process has no group but its own to give a file");
    return ::chown(QFile::encodeName(path).constData(), uid_t(-1), group) == 0
        ? QString()
        : QString::fromLocal8Bit(std::strerror(errno));
}

// Keeps the permission bits together with set-user-ID, set-group-ID and sticky, and drops the file
// type that st_mode also carries.
mode_t modeOf(const QString &path)
{
    return testsupport::statusOf(path).st_mode & 07777;
}

TEST_P(InstallOverAUsersFile, KeepsItsModeOwnerGroupAclAndAttributes)
{
    const KeptOnInstallCase &row = GetParam();
    const QString path = makeArchive(QStringLiteral("p.hvPackage"),
                                     { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) },
                                       { QStringLiteral("docs/notes.txt"), "the package's notes", 1600000000, row.readOnlyEntry } });
    const QString file = packagesDir + QStringLiteral("/docs/notes.txt");
    // Older than the entry, 1500000000 against 1600000000, so the file is replaced without an
    // overwrite question and the count below stays 0.
    writeFile(file, "the user's notes", 1500000000);
    writeFile(file + ".backup", "kept", 1500000000, 0600);
    writeFile(file + ".old001", "kept too", 1500000000, 0600);
    // Has to run once the file exists and before the installation. A system that lacks the group,
    // right or attribute skips the row with the reason instead of failing it.
    const QString skip = row.prepare(file);
    if (!skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();
    CheckAnswers answers;
    QString name;
    ASSERT_TRUE(installPackage(system.get(), path, name, false, false, nullptr));
    EXPECT_EQ(answers.asked, 0);
    EXPECT_EQ(readFile(file), "the package's notes");
    row.verify(file);
    EXPECT_EQ(readFile(file + ".backup"), "kept");
    EXPECT_EQ(readFile(file + ".old001"), "kept too");
    // Hidden files are listed too, so a leftover staging file with a leading dot would show up as
    // a fourth name.
    EXPECT_EQ(QDir(packagesDir + "/docs").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({ "notes.txt", "notes.txt.backup", "notes.txt.old001" }));
}

INSTANTIATE_TEST_SUITE_P(
        Users, InstallOverAUsersFile,
        ::testing::Values(
                KeptOnInstallCase{ "Private0600", false, [](const QString &f) { return chmodFile(f, 0600); },
                                   [](const QString &f) { EXPECT_EQ(modeOf(f), 0600u); } },
                KeptOnInstallCase{ "Mode0640OfAnotherGroup", false,
                                   [](const QString &f) {
                                       // The mode is set only if the group could be changed;
                                       // otherwise the error text is passed on and the row is
                                       // skipped.
                                       const QString failed = giveAnotherGroup(f);
                                       return failed.isEmpty() ? chmodFile(f, 0640) : failed;
                                   },
                                   [](const QString &f) {
                                       EXPECT_EQ(modeOf(f), 0640u);
                                       EXPECT_EQ(testsupport::statusOf(f).st_gid, testsupport::anotherGroup());
                                   } },
                KeptOnInstallCase{ "ReadOnlyEntryOver0640OfAnotherGroup", true,
                                   [](const QString &f) {
                                       const QString failed = giveAnotherGroup(f);
                                       return failed.isEmpty() ? chmodFile(f, 0640) : failed;
                                   },
                                   [](const QString &f) {
                                       // The user's 0640 without any write bit gives 0440: owner 6
                                       // becomes 4, the group's 4 stays 4 and others remain at 0.
                                       EXPECT_EQ(modeOf(f), 0440u);
                                       EXPECT_EQ(testsupport::statusOf(f).st_gid, testsupport::anotherGroup());
                                   } },
                KeptOnInstallCase{ "AnotherUsersFileInstalledByRoot", false,
                                   [](const QString &f) {
                                       // Only a privileged process may give a file to another
                                       // user, so the row is skipped for everyone else.
                                       if (::geteuid() != 0)
                                           return QStringLiteral("handing a file to another user needs root");
                                       ::chown(QFile::encodeName(f).constData(), testsupport::nobodyUserId(),
                                               testsupport::anotherGroup());
                                       return chmodFile(f, 0640);
                                   },
                                   [](const QString &f) {
                                       EXPECT_EQ(testsupport::statusOf(f).st_uid, testsupport::nobodyUserId());
                                       EXPECT_EQ(testsupport::statusOf(f).st_gid, testsupport::anotherGroup());
                                       EXPECT_EQ(modeOf(f), 0640u);
                                   } },
                KeptOnInstallCase{ "AclGivingAnotherUserWrite", false,
                                   [](const QString &f) {
                                       // On Linux an access ACL is stored in this extended
                                       // attribute, so it can be set and compared as plain bytes.
                                       // A file system without ACLs refuses it, and the row is
                                       // skipped with the system's reason.
                                       if (!testsupport::setFileAttribute(f, "system.posix_acl_access",
                                                                          testsupport::aclGivingNobodyReadWrite()))
                                           return QStringLiteral("this file system holds no ACL: %1")
                                                   .arg(QString::fromLocal8Bit(std::strerror(errno)));
                                       return QString();
                                   },
                                   [](const QString &f) {
                                       EXPECT_EQ(testsupport::fileAttribute(f, "system.posix_acl_access"),
                                                 testsupport::aclGivingNobodyReadWrite());
                                       // Once a file has an ACL, the group digit of its mode shows
                                       // the ACL's mask and not the group's own rights. The mask
                                       // that lets the other user read and write appears as 6,
                                       // hence 0660.
                                       EXPECT_EQ(modeOf(f), 0660u);
                                   } },
                KeptOnInstallCase{ "ExtendedAttribute", false,
                                   [](const QString &f) {
                                       // An attribute in the user. namespace needs no privilege,
                                       // only a file system that stores such attributes.
                                       if (!testsupport::setFileAttribute(f, "user.origin", "board-7"))
                                           return QStringLiteral("this file system holds no user attributes: %1")
                                                   .arg(QString::fromLocal8Bit(std::strerror(errno)));
                                       return QString();
                                   },
                                   [](const QString &f) {
                                       EXPECT_EQ(testsupport::fileAttribute(f, "user.origin"), QByteArray("board-7"));
                                       EXPECT_EQ(modeOf(f), 0644u);
                                   } }),
        [](const auto &info) { return std::string(info.param.name); });

// A file its owner made read-only is not replaced behind their back: the
// installation says which file and why, and then stops as a whole or goes
// on without that file, as the user answers.
struct ProtectedCase
{
    const char *name;
    // The button chosen when the installation reports that it cannot write the file.
    const char *answer;
    // The expected result of installPackage, which also decides whether the folder must be
    // unchanged or hold the remaining files.
    bool installed;
};

class InstallOverAProtectedFile : public PackageFixture, public ::testing::WithParamInterface<ProtectedCase> {};

TEST_P(InstallOverAProtectedFile, SaysPermissionDeniedAndKeepsItsBytesAndMode)
{
    const ProtectedCase &row = GetParam();
    const QString path = makeArchive(QStringLiteral("p.hvPackage"),
                                     { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) },
                                       { QStringLiteral("docs/notes.txt"), "the package's notes", 1600000000 },
                                       { QStringLiteral("docs/other.txt"), "other", 1600000000 } });
    const QString file = packagesDir + QStringLiteral("/docs/notes.txt");
    // Mode 0444 is what blocks the replacement. The time is older than the entry's, so no
    // overwrite question comes first and the write error is the only dialog.
    writeFile(file, "the user's notes", 1500000000, 0444);
    ageFolders(packagesDir);
    const QMap<QString, QString> before = snapshot(packagesDir);
    ScriptedAnswers answers(row.answer);
    CheckAnswers checks;
    QString name;
    EXPECT_EQ(installPackage(system.get(), path, name, false, false, nullptr), row.installed);
    EXPECT_EQ(answers.headings, QStringList({ "Package installation error" }));
    EXPECT_EQ(answers.messages, QStringList({ QStringLiteral("Cannot write %1: Permission denied.").arg(file) }));
    EXPECT_EQ(checks.asked, 0);
    EXPECT_EQ(readFile(file), "the user's notes");
    EXPECT_EQ(modeOf(file), 0444u);
    // After "Cancel" the folder must match the snapshot in full, so other.txt must not be there
    // either, and there is nothing installed to check further.
    if (!row.installed) {
        EXPECT_TRUE(sameTree(snapshot(packagesDir), before));
        return;
    }
    EXPECT_EQ(readFile(packagesDir + "/docs/other.txt"), "other");
    const PackageInfo *record = system->packages.find(QStringLiteral("p"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->installedFiles.keys(), QStringList({ "docs/other.txt", "packages/p_package.xml" }))
            << "the manifest lists only what was written";
}

INSTANTIATE_TEST_SUITE_P(
        Answers, InstallOverAProtectedFile,
        ::testing::Values(ProtectedCase{ "CancelUndoesTheWhole", "Cancel", false },
                          ProtectedCase{ "OkGoesOnWithoutIt", "OK", true }),
        [](const auto &info) { return std::string(info.param.name); });

// The package's own read-only file is its to replace: the next version
// takes its place without a question.
TEST_F(Installer, AnUpgradeReplacesThePackagesOwnReadOnlyFile)
{
    // The second version's file is dated 1400000000, before the first version's 1500000000, so
    // neither the read-only mode nor an older time may keep it from being replaced.
    const QString v1 = makeArchive(QStringLiteral("v1.hvPackage"),
                                   { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) },
                                     { QStringLiteral("lib/core.a"), "core one", 1500000000, true } });
    const QString v2 = makeArchive(QStringLiteral("v2.hvPackage"),
                                   { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"2.0\"")) },
                                     { QStringLiteral("lib/core.a"), "core two", 1400000000, true } });
    QString name;
    ASSERT_TRUE(installPackage(system.get(), v1, name, false, false, nullptr));
    // Makes sure that the first installation really left a file without write bits; without that
    // the upgrade would have nothing to overcome.
    ASSERT_EQ(modeOf(packagesDir + "/lib/core.a") & 0222, 0u);
    // An empty script, because the upgrade should raise no write error, unlike a read-only file of
    // the user's in the test above.
    ScriptedAnswers answers(QStringList{});
    CheckAnswers checks;
    ASSERT_TRUE(installPackage(system.get(), v2, name, false, true, nullptr));
    EXPECT_EQ(checks.asked, 0);
    EXPECT_EQ(readFile(packagesDir + "/lib/core.a"), "core two");
}

struct HostileCase
{
    const char *name;
    // The name as it stands in the archive. ROOT stands for the test's scratch folder, which is
    // known only at run time.
    const char *entry;
};

class HostileName : public PackageFixture, public ::testing::WithParamInterface<HostileCase> {};

// An entry that would land outside the package's folder is never passed
// over while the installation says "installed": the installation stops
// before anything is written and says which file and why.
TEST_P(HostileName, IsRefusedWithAMessageAndNothingIsInstalled)
{
    const QString outside = root + QStringLiteral("/outside");
    QDir().mkpath(outside);
    // The link is made before the snapshot, so it belongs to the expected state. Through it,
    // link/planted.txt looks like a path inside the packages folder but leads to the folder beside
    // it.
    QFile::link(outside, packagesDir + QStringLiteral("/link"));
    const QString entry = QString::fromLatin1(GetParam().entry).replace(QStringLiteral("ROOT"), root);
    // The harmless good/fine.txt comes ahead of the refused entry. The names therefore have to be
    // checked before the first write, or this file would already be on disk when the refusal
    // comes.
    const QString path = makeArchive(QStringLiteral("h.hvPackage"),
                                     { { QStringLiteral("h_package.xml"), description(QStringLiteral("name=\"h\" version=\"1.0\"")) },
                                       { QStringLiteral("good/fine.txt"), "fine" },
                                       { entry, "hostile" } });
    const QMap<QString, QString> before = snapshot(packagesDir);
    QString name;
    try {
        installPackage(system.get(), path, name, false, false, nullptr);
        FAIL() << "installed";
    } catch (const HException &error) {
        // The message repeats the entry's name exactly as the archive has it, backslashes
        // included, so the user can find it there.
        EXPECT_EQ(error.text(), QStringLiteral("The package file %1 is not installed: its path leads out of %2 "
                                               "(through a link, or a name that climbs out of the folder). "
                                               "Nothing of the package was installed.")
                                        .arg(entry, packagesDir));
    }
    EXPECT_TRUE(snapshot(outside).isEmpty());
    // Where both climbing names would land, the packages folder being directly under the root:
    // "../x" goes up once, and "a\..\..\x", with its backslashes read as separators, enters a,
    // leaves it and then goes up once more.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/x")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/abs")));
    EXPECT_TRUE(sameTree(snapshot(packagesDir), before));
    // A refused package must not be left in the list as a record either.
    EXPECT_EQ(system->packages.find(QStringLiteral("h")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
        Names, HostileName,
        ::testing::Values(HostileCase{ "ParentFolder", "../x" }, HostileCase{ "Absolute", "ROOT/abs" },
                          HostileCase{ "BackslashParents", "a\\..\\..\\x" }, HostileCase{ "DriveLetter", "C:x" },
                          HostileCase{ "ThroughLink", "link/planted.txt" }, HostileCase{ "LinkItself", "link" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(Installer, OwnFolderOutsideThePackagesDirectoryNeedsTheUsersWord)
{
    const QString elsewhere = root + QStringLiteral("/elsewhere");
    const QString path = makeArchive(QStringLiteral("o.hvPackage"),
                                     { { QStringLiteral("o_package.xml"),
                                         description(QStringLiteral("name=\"o\" version=\"1.0\" installation_directory=\"%1\"").arg(elsewhere)) },
                                       { QStringLiteral("f.txt"), "f" } });
    // One helper serves both attempts. Its headings add up, which is why two are expected after
    // the second run.
    Answers answers;
    answers.codes = { ZorvanDialog::Cancel };
    QString name;
    EXPECT_FALSE(installPackage(system.get(), path, name, false, false, nullptr));
    // The refusal comes before the folder is made, so the user's Cancel leaves no trace there or
    // in the packages folder.
    EXPECT_FALSE(QFileInfo::exists(elsewhere));
    EXPECT_TRUE(snapshot(packagesDir).isEmpty());

    answers.codes = { ZorvanDialog::Ok };
    EXPECT_TRUE(installPackage(system.get(), path, name, false, false, nullptr));
    EXPECT_EQ(answers.headings.size(), 2);
    EXPECT_EQ(readFile(elsewhere + "/f.txt"), "f");

    // Removal has to find the file in the package's own folder and not under the packages folder.
    removeInstalledPackage(system.get(), QStringLiteral("o"));
    EXPECT_FALSE(QFileInfo::exists(elsewhere + "/f.txt"));
    EXPECT_TRUE(QFileInfo(elsewhere).isDir()) << "the package's own folder stays";
}

TEST_F(Installer, PromptedFolderIsUsedAndRemembered)
{
    const QString chosen = root + QStringLiteral("/chosen");
    QDir().mkpath(chosen);
    // The description names /nowhere and also asks for a prompt. The user's choice takes the place
    // of the named folder, and the macro name says under which global macro it is kept.
    const QString path = makeArchive(QStringLiteral("q.hvPackage"),
                                     { { QStringLiteral("q_package.xml"),
                                         description(QStringLiteral("name=\"q\" version=\"1.0\" installation_directory=\"/nowhere\" "
                                                                    "installation_directory_prompt=\"Where to?\" "
                                                                    "installation_directory_global_macro_name=\"QDir\"")) },
                                       { QStringLiteral("sub/f.txt"), "f" } });
    // No folder is set yet, so the first attempt behaves as if the user had closed the folder
    // dialog without choosing.
    Chooser chooser;
    QString name;
    Answers answers;
    EXPECT_FALSE(installPackage(system.get(), path, name, false, false, nullptr)) << "no folder chosen";
    EXPECT_EQ(answers.headings, QStringList({ "Installation cancelled" }));

    chooser.folder = chosen;
    ASSERT_TRUE(installPackage(system.get(), path, name, false, false, nullptr));
    EXPECT_EQ(chooser.captions.last(), "Where to?");
    EXPECT_EQ(readFile(chosen + "/sub/f.txt"), "f");
    EXPECT_EQ(MacroExpander::instance()->globalMacros.value(QStringLiteral("QDir")), chosen);
    // The expander is shared by the whole process, so the macro would reach later tests. With it
    // gone, the removal below also shows that the package's folder is found without it.
    MacroExpander::instance()->globalMacros.remove(QStringLiteral("QDir"));

    removeInstalledPackage(system.get(), QStringLiteral("q"));
    EXPECT_FALSE(QFileInfo::exists(chosen + "/sub"));
    EXPECT_TRUE(QFileInfo(chosen).isDir());
    EXPECT_FALSE(QFileInfo::exists(packagesDir + "/packages/q_package.xml"));
}

struct CompatibilityQuestionCase
{
    const char *name;
    // The value of qsx_versions: a family number, a colon and a version range whose upper end may
    // be left open, as in "4:5.00-".
    const char *attribute;
    // The codes given to the dialogs in order. A row that cancels has a single code because no
    // further question may follow.
    std::vector<int> answers;
    int questions;
    bool installed;
};

class CompatibilityQuestion : public PackageFixture,
                              public ::testing::WithParamInterface<CompatibilityQuestionCase> {};

TEST_P(CompatibilityQuestion, AsksBeforeInstallingIncompatiblePackages)
{
    const CompatibilityQuestionCase &c = GetParam();
    const QString path = makeArchive(QStringLiteral("c.hvPackage"),
                                     { { QStringLiteral("c_package.xml"),
                                         description(QStringLiteral("name=\"c\" version=\"1.0\" qsx_versions=\"%1\"")
                                                             .arg(QString::fromLatin1(c.attribute))) },
                                       { QStringLiteral("f.txt"), "f" } });
    Answers answers;
    answers.codes.assign(c.answers.begin(), c.answers.end());
    QString name;
    // The return value, the number of questions and the presence of f.txt are checked together, so
    // an installation that goes on despite a Cancel is noticed.
    EXPECT_EQ(installPackage(system.get(), path, name, false, false, nullptr), c.installed);
    EXPECT_EQ(answers.headings.size(), c.questions);
    for (const QString &heading : answers.headings)
        EXPECT_EQ(heading, "Installing incompatible package");
    EXPECT_EQ(QFileInfo::exists(packagesDir + "/f.txt"), c.installed);
}

// The rows fit a product of family 8 with a version from 5.20 up to but not including 6.00.
// "8:5.20-5.68" matches and asks nothing, "4:5.00-" fails on the family alone, "8:6.00-" on the
// version alone, and "4:6.00-" on both, which takes two confirmations.
INSTANTIATE_TEST_SUITE_P(
        Targets, CompatibilityQuestion,
        ::testing::Values(CompatibilityQuestionCase{ "Compatible", "8:5.20-5.68", {}, 0, true },
                          CompatibilityQuestionCase{ "OtherFamilyCancelled", "4:5.00-", { ZorvanDialog::Cancel }, 1, false },
                          CompatibilityQuestionCase{ "OtherFamilyThenVersion", "4:6.00-", { ZorvanDialog::Ok, ZorvanDialog::Ok }, 2, true },
                          CompatibilityQuestionCase{ "VersionCancelled", "8:6.00-", { ZorvanDialog::Cancel }, 1, false }),
        [](const auto &info) { return std::string(info.param.name); });

class ReferenceRewriting : public Installer, public ::testing::WithParamInterface<bool> {};

// The build setting decides, whatever the product is called.
TEST_P(ReferenceRewriting, FollowsTheBuildSetting)
{
    const bool rewrite = GetParam();
    const QString product = root + QStringLiteral("/product");
    // Of the two pages that the links name, only this one exists in the product folder; that
    // difference decides which link is rewritten.
    writeFile(product + "/html/present.htm", "x");
    MacroExpander::instance()->systemMacros.insert(QStringLiteral("ZorvanDir"), product);
    ProductIdentityRecord record = ProductIdentityRecord::make(8, QStringLiteral("Halvorin"), QStringLiteral("5.30"));
    record.rewritePackageReferences = rewrite;
    // The record has to be in place before the installation, which reads the setting while it
    // writes the files.
    setProductIdentityRecord(record);
    // Four references to tell apart: a quoted link to a page that exists, a quoted link to one
    // that does not, the same missing page without quotes, and a name with a macro inside it. Only
    // the second may change.
    const QByteArray page = "<a href=\"$(ZorvanDir)/html/present.htm\">p</a> <a href=\"$(ZorvanDir)/html/absent.htm\">a</a>"
                            " x$(ZorvanDir)/html/absent.htm;$(ZorvanDir)/html/pres$(Other).htm.";
    // The same bytes go in under two names, to show that the .htm file is rewritten and the .txt
    // file is left alone.
    const QString path = makeArchive(QStringLiteral("r.hvPackage"),
                                     { { QStringLiteral("r_package.xml"), description(QStringLiteral("name=\"r\" version=\"1.0\"")) },
                                       { QStringLiteral("page.htm"), page },
                                       { QStringLiteral("page.txt"), page } });
    QString name;
    ASSERT_TRUE(installPackage(system.get(), path, name, false, false, nullptr));
    MacroExpander::instance()->systemMacros.remove(QStringLiteral("ZorvanDir"));
    // Differs from the page in one place: the quoted link to absent.htm now starts with
    // PackagesDir, since the product has no such file.
    const QByteArray rewritten =
            "<a href=\"$(ZorvanDir)/html/present.htm\">p</a> <a href=\"$(PackagesDir)/html/absent.htm\">a</a>"
            " x$(ZorvanDir)/html/absent.htm;$(ZorvanDir)/html/pres$(Other).htm.";
    EXPECT_EQ(readFile(packagesDir + "/page.htm"), rewrite ? rewritten : page);
    EXPECT_EQ(readFile(packagesDir + "/page.txt"), page);
    quint32 crc = 0;
    fileCrc32(Path(packagesDir + "/page.htm"), crc);
    // The recorded checksum has to be that of the file as written, after any rewriting, and not
    // that of the bytes in the archive.
    EXPECT_EQ(system->packages.find(QStringLiteral("r"))->installedFiles.value("page.htm"), crc);
}

INSTANTIATE_TEST_SUITE_P(Setting, ReferenceRewriting, ::testing::Values(true, false),
                         [](const auto &info) { return std::string(info.param ? "on" : "off"); });

TEST(ProductIdentityRecord, BuildRecordRewritesReferencesAsTheBuildSettingSays)
{
    // The build setting is a number, so it is compared with 0 to get a bool. A record from make
    // starts with the setting off, whatever name it is given.
    EXPECT_EQ(ProductIdentityRecord::fromBuild().rewritePackageReferences,
              ZORVAN_REWRITE_PACKAGE_REFERENCES != 0);
    EXPECT_FALSE(ProductIdentityRecord::make(8, QStringLiteral("Quilldar"), QStringLiteral("5.30"))
                         .rewritePackageReferences);
}

TEST_F(Installer, ManualInstallationInstallsEveryChosenFile)
{
    Chooser chooser;
    // The first description has no name attribute, so the package takes its name from the file,
    // one.hvPackage. The second archive has no description and cannot be installed.
    chooser.files = { makeArchive(QStringLiteral("one.hvPackage"),
                                  { { QStringLiteral("one_package.xml"), description(QStringLiteral("version=\"1.0\"")) },
                                    { QStringLiteral("one.txt"), "1" } }),
                      makeArchive(QStringLiteral("two.hvPackage"), { { QStringLiteral("two.txt"), "2" } }) };
    Answers answers;
    // The window is not passed to the command, which finds it by itself, so it has to exist before
    // the call.
    RecordingWindow window;
    chooseAndInstallPackageFiles(system.get(), nullptr);
    EXPECT_EQ(chooser.captions, QStringList({ "Install Target Support Packages" }));
    EXPECT_EQ(window.notes, QStringList({ "Installed package 'one'", "Installed 2 packages" }))
            << "every chosen file counts, installed or not";
    EXPECT_EQ(window.packageViews, 1);
    EXPECT_TRUE(window.closeCaptions.isEmpty()) << "no solution is open";
    EXPECT_NE(system->packages.find(QStringLiteral("one")), nullptr) << "named after the file";
    EXPECT_EQ(readFile(packagesDir + "/one.txt"), "1");
    // installPackage throws for an archive without description; here the same failure reaches the
    // user as a dialog and does not undo or hide the package installed before it.
    EXPECT_EQ(answers.headings, QStringList({ "Package installation error" })) << "the archive without description";
    // The second call is made only to see which folder the file dialog starts in: the one that
    // held the archives chosen the first time.
    chooseAndInstallPackageFiles(system.get(), nullptr);
    EXPECT_EQ(chooser.starts.last(), root) << "the folder is remembered";
}

} // namespace
