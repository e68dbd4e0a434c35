// The installer's own record of what it wrote: Remove Package and upgrades
// take only files it shows it wrote, each while it holds the bytes written,
// and folders it made; a package's description cannot add to that record,
// and a manifest of an earlier installer proves nothing by itself. Real
// archives are installed, removed and upgraded through the installer's own
// calls, with a next start (a fresh package system reading the manifests)
// in between.
#include "packagetestsupport.h"

#include "common/scriptedanswers.h"

#include "foundation/checksums.h"
#include "foundation/hexception.h"
#include "packages/packageinstaller.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <unistd.h>

using namespace packagetest;

namespace {

QString installerrecordCrc(const QByteArray &bytes)
{
    return QStringLiteral("0x") + QString::number(crc32(bytes.constData(), bytes.size()), 16);
}

QString installerrecordFile(const QString &name, const QString &crc)
{
    return QStringLiteral("<installed_file file_name=\"%1\" crc32=\"%2\"/>").arg(name, crc);
}

const QByteArray s_installerrecordLicence = "Permission is hereby granted, free of charge, to any person obtaining a copy\n"
                             "of this software and associated documentation files (the \"Software\"), to deal\n";

class RecordedInstall : public PackageFixture
{
protected:
    // A fresh package system reads the manifests, as the next start does.
    void nextStart()
    {
        system = std::make_unique<PackageSystem>(packagesDir);
        system->refreshPackageList();
    }

    bool installed(const QString &name) const
    {
        const PackageInfo *record = system->packages.find(name);
        return record && record->isInstalled();
    }

    void install(const QString &archive, bool upgrade = false)
    {
        QString name;
        ASSERT_TRUE(installPackage(system.get(), archive, name, false, upgrade, nullptr));
    }
};

// A package's description that lists files as installed, in every way a
// description can: the package element's own children with the installer's
// format mark forged, a record buried deeper, and one an include of the
// package's own file brings at the next start.
enum class AfterRecords { Remove, Upgrade };

class BroughtRecords : public RecordedInstall, public ::testing::WithParamInterface<AfterRecords> {};

TEST_P(BroughtRecords, AreNeverTakenForTheInstallers)
{
    const QString other = makeArchive(QStringLiteral("other.hvPackage"),
                                      { { QStringLiteral("other_package.xml"),
                                          description(QStringLiteral("name=\"other\" version=\"1.0\"")) },
                                        { QStringLiteral("other/data.txt"), "other's data" } });
    install(other);
    writeFile(packagesDir + "/LICENSE", s_installerrecordLicence);
    writeFile(packagesDir + "/empty.txt", QByteArray());
    writeFile(packagesDir + "/sub/any_package.xml", "<packages/>");
    writeFile(packagesDir + "/mine.txt", "the user's");
    const QString records = installerrecordFile(QStringLiteral("LICENSE"), installerrecordCrc(s_installerrecordLicence))
            + installerrecordFile(QStringLiteral("empty.txt"), QStringLiteral("0x0"))
            + installerrecordFile(QStringLiteral("packages/other_package.xml"), QStringLiteral("0x0"))
            + installerrecordFile(QStringLiteral("sub/any_package.xml"), QStringLiteral("0x0"));
    const QString hostile = QStringLiteral("name=\"h\" version=\"1.0\" installer_records=\"2\"");
    const QString children = records
            + QStringLiteral("<history><entry>") + installerrecordFile(QStringLiteral("mine.txt"), installerrecordCrc("the user's"))
            + QStringLiteral("</entry></history><include filename=\"../brought.xml\"/>");
    const QByteArray brought = installerrecordFile(QStringLiteral("mine.txt"), installerrecordCrc("the user's")).toUtf8();
    const QString v1 = makeArchive(QStringLiteral("h1.hvPackage"),
                                   { { QStringLiteral("h_package.xml"), description(hostile, children) },
                                     { QStringLiteral("brought.xml"), brought },
                                     { QStringLiteral("real.txt"), "real" } });
    install(v1);
    nextStart();
    ASSERT_TRUE(installed(QStringLiteral("h")));

    ScriptedAnswers answers(QStringList{});
    if (GetParam() == AfterRecords::Remove) {
        removeInstalledPackage(system.get(), QStringLiteral("h"));
        EXPECT_FALSE(QFileInfo::exists(packagesDir + "/real.txt"));
        EXPECT_FALSE(QFileInfo::exists(packagesDir + "/brought.xml"));
        EXPECT_FALSE(QFileInfo::exists(packagesDir + "/packages/h_package.xml"));
    } else {
        const QString v2 = makeArchive(QStringLiteral("h2.hvPackage"),
                                       { { QStringLiteral("h_package.xml"),
                                           description(QStringLiteral("name=\"h\" version=\"2.0\"")) },
                                         { QStringLiteral("real.txt"), "real two" } });
        install(v2, true);
        EXPECT_EQ(readFile(packagesDir + "/real.txt"), "real two");
        EXPECT_FALSE(QFileInfo::exists(packagesDir + "/brought.xml"));
    }
    EXPECT_EQ(readFile(packagesDir + "/LICENSE"), s_installerrecordLicence);
    EXPECT_TRUE(QFileInfo(packagesDir + "/empty.txt").isFile());
    EXPECT_EQ(readFile(packagesDir + "/sub/any_package.xml"), "<packages/>");
    EXPECT_EQ(readFile(packagesDir + "/mine.txt"), "the user's");
    EXPECT_TRUE(answers.headings.isEmpty()) << answers.headings.join(QLatin1Char('|')).toStdString();

    nextStart();
    EXPECT_TRUE(installed(QStringLiteral("other"))) << "another package's manifest stays";
    EXPECT_EQ(readFile(packagesDir + "/other/data.txt"), "other's data");
    EXPECT_EQ(installed(QStringLiteral("h")), GetParam() == AfterRecords::Upgrade);
}

INSTANTIATE_TEST_SUITE_P(Records, BroughtRecords, ::testing::Values(AfterRecords::Remove, AfterRecords::Upgrade),
                         [](const auto &info) { return std::string(info.param == AfterRecords::Remove ? "Remove" : "Upgrade"); });

// A package whose description has another installed package's manifest
// name is refused before anything is written: that package stays installed.
TEST_F(RecordedInstall, APackageCannotWriteOverAnotherPackagesManifest)
{
    install(makeArchive(QStringLiteral("other.hvPackage"),
                        { { QStringLiteral("other_package.xml"), description(QStringLiteral("name=\"other\" version=\"1.0\"")) },
                          { QStringLiteral("other.txt"), "other" } }));
    const QString evil = makeArchive(QStringLiteral("evil.hvPackage"),
                                     { { QStringLiteral("other_package.xml"), description(QStringLiteral("name=\"evil\" version=\"1.0\"")) },
                                       { QStringLiteral("evil.txt"), "evil" } });
    const QMap<QString, QString> before = snapshot(packagesDir);
    QString name;
    try {
        installPackage(system.get(), evil, name, false, true, nullptr);
        FAIL() << "installed";
    } catch (const HException &error) {
        EXPECT_EQ(error.text(), QStringLiteral("The package 'evil' is not installed: its description would replace "
                                               "%1/packages/other_package.xml, the record of installed package "
                                               "'other'. Nothing of the package was installed.")
                                        .arg(packagesDir));
    }
    EXPECT_EQ(snapshot(packagesDir), before);
    nextStart();
    EXPECT_TRUE(installed(QStringLiteral("other")));
    EXPECT_FALSE(installed(QStringLiteral("evil")));
}

// A manifest an earlier installer wrote recorded a file the user kept at
// the installation with that file's own CRC: the record alone cannot tell
// it from a file the installer wrote. Only the package's archive can.
struct EarlierManifestCase
{
    const char *name;
    bool archiveInDownloads; // the installed version's archive is at hand
    bool upgrade;
};

class EarlierManifest : public RecordedInstall, public ::testing::WithParamInterface<EarlierManifestCase> {};

TEST_P(EarlierManifest, RemovesOrReplacesOnlyWhatTheArchiveShows)
{
    const EarlierManifestCase &row = GetParam();
    const QByteArray written = "the package's own bytes";
    const QByteArray users = "the user's file, kept at the installation";
    const QString v1 = makeArchive(QStringLiteral("v1.hvPackage"),
                                   { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) },
                                     { QStringLiteral("written.txt"), written, 1600000000 },
                                     { QStringLiteral("kept.txt"), "the package's kept.txt", 1600000000 } });
    if (row.archiveInDownloads) {
        QDir().mkpath(packagesDir + "/downloads");
        ASSERT_TRUE(QFile::copy(v1, packagesDir + "/downloads/p.hvPackage"));
    }
    // What the earlier installer left: both files recorded with the CRC
    // of what is on the disk, its own manifest with 0, no format mark.
    writeFile(packagesDir + "/written.txt", written, 1600000000);
    writeFile(packagesDir + "/kept.txt", users, 1700000000);
    writeFile(packagesDir + "/packages/p_package.xml",
              description(QStringLiteral("name=\"p\" version=\"1.0\" filetype=\"hvPackage\""),
                          installerrecordFile(QStringLiteral("kept.txt"), installerrecordCrc(users))
                                  + installerrecordFile(QStringLiteral("packages/p_package.xml"), QStringLiteral("0x0"))
                                  + installerrecordFile(QStringLiteral("written.txt"), installerrecordCrc(written))));
    nextStart();
    ASSERT_TRUE(installed(QStringLiteral("p")));

    // Whatever cannot be shown to be the package's is kept and named.
    const bool writtenShown = row.archiveInDownloads;
    QStringList keptFiles{ packagesDir + "/kept.txt" };
    if (!writtenShown && !row.upgrade)
        keptFiles.append(packagesDir + "/written.txt");
    ScriptedAnswers answers(QStringList{ "OK" });
    if (row.upgrade) {
        const QString v2 = makeArchive(QStringLiteral("v2.hvPackage"),
                                       { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"2.0\"")) },
                                         { QStringLiteral("written.txt"), "version two", 1600000000 },
                                         { QStringLiteral("kept.txt"), "the package's kept.txt, two", 1900000000 } });
        CheckAnswers checks;
        // Asked about each file the record cannot show the package wrote,
        // in the archive's order.
        if (writtenShown)
            checks.texts = { QStringLiteral("&No") };
        else
            checks.texts = { QStringLiteral("&Yes"), QStringLiteral("&No") };
        install(v2, true);
        EXPECT_EQ(checks.asked, writtenShown ? 1 : 2);
        EXPECT_EQ(readFile(packagesDir + "/written.txt"), "version two");
    } else {
        removeInstalledPackage(system.get(), QStringLiteral("p"));
        EXPECT_EQ(QFileInfo::exists(packagesDir + "/written.txt"), !writtenShown);
        EXPECT_FALSE(QFileInfo::exists(packagesDir + "/packages/p_package.xml"));
    }
    EXPECT_EQ(readFile(packagesDir + "/kept.txt"), users);
    ASSERT_EQ(answers.headings, QStringList({ "Changed files kept" }));
    for (const QString &file : keptFiles)
        EXPECT_TRUE(answers.messages.value(0).contains(QStringLiteral("<li>%1</li>").arg(file)))
                << answers.messages.value(0).toStdString();
    EXPECT_EQ(answers.messages.value(0).count(QStringLiteral("<li>")), keptFiles.size());
}

INSTANTIATE_TEST_SUITE_P(
        Cases, EarlierManifest,
        ::testing::Values(EarlierManifestCase{ "RemoveWithoutTheArchive", false, false },
                          EarlierManifestCase{ "RemoveWithTheArchiveInDownloads", true, false },
                          EarlierManifestCase{ "UpgradeWithoutTheOldArchive", false, true },
                          EarlierManifestCase{ "UpgradeWithTheOldArchiveInDownloads", true, true }),
        [](const auto &info) { return std::string(info.param.name); });

// A file the user edited after the installation is theirs: the upgrade asks
// before replacing it, however its entry is dated, keeps it on No and names
// it.
struct EditedFileCase
{
    const char *name;
    qint64 newEntryTime;
    const char *answer;
};

class EditedFile : public RecordedInstall, public ::testing::WithParamInterface<EditedFileCase> {};

TEST_P(EditedFile, IsReplacedByAnUpgradeOnlyWhenTheUserSaysSo)
{
    const EditedFileCase &row = GetParam();
    install(makeArchive(QStringLiteral("v1.hvPackage"),
                        { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) },
                          { QStringLiteral("config.ini"), "answer=1\n", 1600000000 } }));
    const QString config = packagesDir + "/config.ini";
    writeFile(config, "answer=42\n", 1700000000);
    nextStart();
    const QString v2 = makeArchive(QStringLiteral("v2.hvPackage"),
                                   { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"2.0\"")) },
                                     { QStringLiteral("config.ini"), "answer=2\n", row.newEntryTime } });
    const bool replaced = QString::fromLatin1(row.answer) == QLatin1String("&Yes");
    ScriptedAnswers answers(replaced ? QStringList{} : QStringList{ "OK" });
    CheckAnswers checks;
    checks.texts = { QString::fromLatin1(row.answer) };
    install(v2, true);
    EXPECT_EQ(checks.asked, 1);
    EXPECT_EQ(readFile(config), replaced ? "answer=2\n" : "answer=42\n");
    EXPECT_EQ(answers.headings, replaced ? QStringList() : QStringList({ "Changed files kept" }));
    if (!replaced)
        EXPECT_TRUE(answers.messages.value(0).contains(QStringLiteral("<li>%1</li>").arg(config)));
}

INSTANTIATE_TEST_SUITE_P(
        Cases, EditedFile,
        ::testing::Values(EditedFileCase{ "EntryDatedLaterKept", 1800000000, "&No" },
                          EditedFileCase{ "EntryDatedLaterReplaced", 1800000000, "&Yes" },
                          EditedFileCase{ "EntryDatedEarlierKept", 1500000000, "&No" }),
        [](const auto &info) { return std::string(info.param.name); });

// A package's description that holds more package elements than its own
// (another package's name at a version and folder of its choosing, a
// package never installed, a second version of its own) makes none of them
// look installed: each package is listed as its own manifest says, in the
// session that installed it and after the next start, and Remove of either
// package takes its own files only.
TEST_F(RecordedInstall, APackageDescribesOnlyItself)
{
    install(makeArchive(QStringLiteral("real.hvPackage"),
                        { { QStringLiteral("real_package.xml"), description(QStringLiteral("name=\"real\" version=\"1.0\"")) },
                          { QStringLiteral("real/data.txt"), "real's data" } }));
    const QByteArray hostile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<packages>"
                               "<package name=\"zz\" version=\"1.0\"/>"
                               "<package name=\"real\" version=\"9.0\" installation_directory=\"/tmp/elsewhere\"/>"
                               "<package name=\"ghost\" version=\"1.0\"/>"
                               "<package name=\"zz\" version=\"99.0\"/>"
                               "</packages>\n";
    install(makeArchive(QStringLiteral("zz.hvPackage"), { { QStringLiteral("zz_package.xml"), hostile },
                                                          { QStringLiteral("zz/data.txt"), "zz's data" } }));
    const auto listedAsOwnManifestsSay = [this](const char *when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(installed(QStringLiteral("real")));
        EXPECT_EQ(system->packages.find(QStringLiteral("real"))->installedVersion.toString(), QStringLiteral("1.00"));
        EXPECT_EQ(system->packages.find(QStringLiteral("real"))->installationDirectory, QString());
        EXPECT_FALSE(installed(QStringLiteral("ghost")));
        ASSERT_TRUE(installed(QStringLiteral("zz")));
        EXPECT_EQ(system->packages.find(QStringLiteral("zz"))->installedVersion.toString(), QStringLiteral("1.00"));
    };
    listedAsOwnManifestsSay("in the session that installed it");
    nextStart();
    listedAsOwnManifestsSay("after the next start");

    removeInstalledPackage(system.get(), QStringLiteral("zz"));
    nextStart();
    EXPECT_FALSE(installed(QStringLiteral("zz")));
    EXPECT_FALSE(QFileInfo::exists(packagesDir + QStringLiteral("/zz/data.txt")));
    ASSERT_TRUE(installed(QStringLiteral("real")));
    EXPECT_EQ(readFile(packagesDir + QStringLiteral("/real/data.txt")), "real's data");
    removeInstalledPackage(system.get(), QStringLiteral("real"));
    nextStart();
    EXPECT_FALSE(installed(QStringLiteral("real")));
    EXPECT_FALSE(QFileInfo::exists(packagesDir + QStringLiteral("/real/data.txt")));
}

// Remove Package takes only the folders the installation made: a folder of
// the user's that was there before stays, empty or not, and an earlier
// installer's manifest, which recorded no folders, prunes none.
TEST_F(RecordedInstall, RemoveTakesOnlyFoldersTheInstallationMade)
{
    QDir().mkpath(packagesDir + "/docs/empty-of-mine");
    QDir().mkpath(packagesDir + "/shared");
    install(makeArchive(QStringLiteral("p.hvPackage"),
                        { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) },
                          { QStringLiteral("docs/guide/readme.txt"), "read me" },
                          { QStringLiteral("shared/a.txt"), "a" },
                          { QStringLiteral("lib/deep/core.a"), "core" } }));
    QDir().rmdir(packagesDir + "/docs/empty-of-mine");
    nextStart();
    removeInstalledPackage(system.get(), QStringLiteral("p"));
    EXPECT_EQ(snapshot(packagesDir).keys(), QStringList({ "/docs", "/shared" }));
}

TEST_F(RecordedInstall, AnEarlierManifestPrunesNoFolder)
{
    writeFile(packagesDir + "/docs/readme.txt", "read me");
    writeFile(packagesDir + "/packages/p_package.xml",
              description(QStringLiteral("name=\"p\" version=\"1.0\""),
                          installerrecordFile(QStringLiteral("docs/readme.txt"), installerrecordCrc("read me"))));
    QDir().mkpath(packagesDir + "/downloads");
    ASSERT_TRUE(QFile::copy(makeArchive(QStringLiteral("p.hvPackage"),
                                        { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) },
                                          { QStringLiteral("docs/readme.txt"), "read me" } }),
                            packagesDir + "/downloads/p.hvPackage"));
    nextStart();
    removeInstalledPackage(system.get(), QStringLiteral("p"));
    EXPECT_FALSE(QFileInfo::exists(packagesDir + "/docs/readme.txt")) << "the archive shows it is the package's";
    EXPECT_TRUE(QFileInfo(packagesDir + "/docs").isDir());
    EXPECT_TRUE(QFileInfo(packagesDir + "/packages").isDir());
}

// An upgrade that turns a file of the package into a folder, or one of its
// folders into a file, replaces the old shape in the one installation,
// without a question: the old file or folder is the package's own and
// unchanged. Stopped half-way, the installation leaves the old shape.
struct ShapeCase
{
    const char *name;
    bool fileBecomesFolder;
    bool archiveCut;
};

class ShapeChange : public RecordedInstall, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeChange, ReplacesTheOldShapeInOneInstallation)
{
    const ShapeCase &row = GetParam();
    const std::vector<Entry> asFile = { { QStringLiteral("x"), "x as a file" } };
    const std::vector<Entry> asFolder = { { QStringLiteral("x/a.txt"), "a" }, { QStringLiteral("x/sub/b.txt"), "b" } };
    std::vector<Entry> one = { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) } };
    std::vector<Entry> two = { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"2.0\"")) } };
    for (const Entry &entry : row.fileBecomesFolder ? asFile : asFolder)
        one.push_back(entry);
    for (const Entry &entry : row.fileBecomesFolder ? asFolder : asFile)
        two.push_back(entry);
    QByteArray noise(200000, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    two.push_back({ QStringLiteral("z/last.bin"), noise });
    install(makeArchive(QStringLiteral("v1.hvPackage"), one));
    nextStart();
    const QString v2 = makeArchive(QStringLiteral("v2.hvPackage"), two);

    ScriptedAnswers answers(QStringList{});
    CheckAnswers checks;
    if (row.archiveCut) {
        ASSERT_EQ(::truncate(QFile::encodeName(v2).constData(), QFileInfo(v2).size() - 5000), 0);
        ageFolders(packagesDir);
        const QMap<QString, QString> before = snapshot(packagesDir);
        QString name;
        EXPECT_THROW(installPackage(system.get(), v2, name, false, true, nullptr), HException);
        EXPECT_EQ(snapshot(packagesDir), before) << "files and folders, their times included";
        nextStart();
        EXPECT_EQ(system->packages.find(QStringLiteral("p"))->installedVersion.toString(), "1.00");
        return;
    }
    install(v2, true);
    EXPECT_EQ(checks.asked, 0);
    EXPECT_TRUE(answers.headings.isEmpty()) << answers.headings.join(QLatin1Char('|')).toStdString();
    const QStringList files = row.fileBecomesFolder
            ? QStringList({ "/packages/p_package.xml", "/x/a.txt", "/x/sub/b.txt", "/z/last.bin" })
            : QStringList({ "/packages/p_package.xml", "/x", "/z/last.bin" });
    QStringList present;
    const QMap<QString, QString> after = snapshot(packagesDir);
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (QFileInfo(packagesDir + it.key()).isFile())
            present.append(it.key());
    }
    EXPECT_EQ(present, files) << "nothing of the old shape is left aside";
    EXPECT_EQ(readFile(packagesDir + (row.fileBecomesFolder ? "/x/sub/b.txt" : "/x")),
              row.fileBecomesFolder ? QByteArray("b") : QByteArray("x as a file"));

    nextStart();
    const PackageInfo *record = system->packages.find(QStringLiteral("p"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->installedVersion.toString(), "2.00");
    removeInstalledPackage(system.get(), QStringLiteral("p"));
    EXPECT_TRUE(snapshot(packagesDir).isEmpty()) << snapshot(packagesDir).keys().join(QLatin1Char(' ')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
        Cases, ShapeChange,
        ::testing::Values(ShapeCase{ "FileBecomesFolder", true, false }, ShapeCase{ "FolderBecomesFile", false, false },
                          ShapeCase{ "FileBecomesFolderStopped", true, true },
                          ShapeCase{ "FolderBecomesFileStopped", false, true }),
        [](const auto &info) { return std::string(info.param.name); });

} // namespace
