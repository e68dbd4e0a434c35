#include "packagetestsupport.h"

#include "common/childsave.h"
#include "common/datalimit.h"
#include "common/fileattributes.h"
#include "common/scriptedanswers.h"

#include "foundation/hexception.h"
#include "mainwindow/zorvanwindow.h"
#include "packages/installtransaction.h"
#include "packages/installtransaction_p.h"
#include "packages/packagedescriptionfile.h"
#include "packages/packageinstaller.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <cctype>
#include <csignal>
#include <functional>
#include <limits>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace packagetest;

namespace {

const char *const RoleVariable = "ZORVAN_TEST_INSTALL_ROLE";

// The regular files below the folder with their bytes; the manifest's own
// bytes are left out (its version is looked at apart).
QMap<QString, QByteArray> filesBelow(const QString &root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = path.mid(root.size() + 1);
        files.insert(name, name.startsWith(QLatin1String("packages/")) ? QByteArray() : readFile(path));
    }
    return files;
}

// How two trees of files differ, briefly: what is missing, extra or changed.
std::string difference(const QMap<QString, QByteArray> &actual, const QMap<QString, QByteArray> &expected)
{
    QStringList lines;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!actual.contains(it.key()))
            lines.append(QStringLiteral("missing ") + it.key());
        else if (actual.value(it.key()) != it.value())
            lines.append(QStringLiteral("changed ") + it.key() + QStringLiteral(": ")
                         + QString::fromLatin1(actual.value(it.key()).left(12)));
    }
    for (auto it = actual.cbegin(); it != actual.cend(); ++it) {
        if (!expected.contains(it.key()))
            lines.append(QStringLiteral("extra ") + it.key());
    }
    const qsizetype count = lines.size();
    if (count > 12)
        lines = lines.mid(0, 12) << QStringLiteral("... %1 in all").arg(count);
    return lines.join(QLatin1Char('\n')).toStdString();
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

bool makeFifo(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ::mkfifo(QFile::encodeName(path).constData(), 0666) == 0;
}

QString installedVersion(const QString &manifest)
{
    static const QRegularExpression version(QStringLiteral("<package [^>]*version=\"([^\"]*)\""));
    return version.match(QString::fromUtf8(readFile(manifest))).captured(1);
}

// The files a version of the package puts in place: most names are shared,
// some are its own, one folder only the other version has, and two names
// are a file in one version and a folder in the other.
std::vector<Entry> packageEntries(const QByteArray &version, int count)
{
    std::vector<Entry> entries;
    entries.push_back({ QStringLiteral("kill_package.xml"),
                        description(QStringLiteral("name=\"kill\" version=\"%1\"").arg(QLatin1String(version))) });
    const bool first = version == "1.0";
    entries.push_back({ first ? QStringLiteral("shape-a") : QStringLiteral("shape-a/inner/deep.c"), version + " shape a" });
    entries.push_back({ first ? QStringLiteral("shape-b/inner/deep.c") : QStringLiteral("shape-b"), version + " shape b" });
    for (int i = 0; i < count; ++i) {
        QString name = QStringLiteral("lib/%1/file%2.c").arg(i % 40).arg(i);
        if (i % 25 == 0)
            name = QStringLiteral("only-%1/%2/file%3.c").arg(QLatin1String(version)).arg(i % 3).arg(i);
        entries.push_back({ name, version + " " + QByteArray::number(i) + " " + QByteArray(300 + i % 700, 'x'),
                            version == "1.0" ? 1500000000 : 1600000000 });
    }
    return entries;
}

QMap<QString, QByteArray> expectedFiles(const std::vector<Entry> &entries)
{
    QMap<QString, QByteArray> files;
    for (const Entry &entry : entries) {
        if (entry.name.endsWith(QLatin1String("_package.xml")))
            files.insert(QStringLiteral("packages/") + entry.name, QByteArray());
        else
            files.insert(entry.name, entry.data);
    }
    return files;
}

// Child role: installs the archive over what is installed, as the package
// manager does, until it is killed.
TEST(InstallTransactionChild, Install)
{
    if (qEnvironmentVariable(RoleVariable) != QLatin1String("install"))
        GTEST_SKIP() << "runs only as a child process";
    const QString packagesDir = qEnvironmentVariable("ZORVAN_TEST_PACKAGES");
    const QString archive = qEnvironmentVariable("ZORVAN_TEST_ARCHIVE");
    MacroExpander::instance()->systemMacros.insert(QStringLiteral("PackagesDir"), packagesDir);
    setProductIdentityRecord(ProductIdentityRecord::make(8, QStringLiteral("Halvorin"), QStringLiteral("5.30")));
    PackageSystem system(packagesDir);
    system.refreshPackageList();
    QString name = QStringLiteral("kill");
    std::printf("installing\n");
    std::fflush(stdout);
    ASSERT_TRUE(installPackage(&system, archive, name, false, true, nullptr));
}

class InstallKill : public PackageFixture
{
protected:
    // Runs the child installation; kills it the delay after it starts to
    // install (none: lets it end). Returns how long the installation ran.
    qint64 runInstallation(const QString &archive, qint64 killAfterMs)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(RoleVariable), QStringLiteral("install"));
        env.insert(QStringLiteral("ZORVAN_TEST_PACKAGES"), packagesDir);
        env.insert(QStringLiteral("ZORVAN_TEST_ARCHIVE"), archive);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    { QStringLiteral("--gtest_filter=InstallTransactionChild.Install") });
        // Bounds for a hang only: the child's start and end are waited for.
        EXPECT_TRUE(child.waitForStarted(120000));
        QByteArray output;
        while (!output.contains("installing\n") && child.state() != QProcess::NotRunning) {
            child.waitForReadyRead(100);
            output += child.readAll();
        }
        QElapsedTimer clock;
        clock.start();
        if (killAfterMs >= 0 && !child.waitForFinished(int(killAfterMs)))
            ::kill(pid_t(child.processId()), SIGKILL);
        // waitForFinished() is false for a child that has already ended,
        // as one that finished before the delay has.
        EXPECT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(120000));
        const qint64 elapsed = clock.elapsed();
        output += child.readAll();
        if (killAfterMs < 0) {
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
            EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
        }
        return elapsed;
    }
};

// An installation of a 3,000-file package over the installed version,
// killed at random moments: after the next start every file is the old
// version's or every file is the new one's, none missing, none stranded.
TEST_F(InstallKill, EveryFileIsAllOldOrAllNewAfterTheNextStart)
{
    constexpr int FileCount = 3000;
    const std::vector<Entry> oldEntries = packageEntries("1.0", FileCount);
    const std::vector<Entry> newEntries = packageEntries("2.0", FileCount);
    const QString oldArchive = makeArchive(QStringLiteral("kill-1.hvPackage"), oldEntries);
    const QString newArchive = makeArchive(QStringLiteral("kill-2.hvPackage"), newEntries);
    // The user's own files beside the package's, one of them named as an
    // older installer's leftover, stay through every round.
    writeFile(packagesDir + QStringLiteral("/lib/1/notes.txt"), "the user's notes");
    writeFile(packagesDir + QStringLiteral("/lib/2/.notes.txt.install-1a2b3c"), "the user's too");
    QMap<QString, QByteArray> oldFiles = expectedFiles(oldEntries);
    QMap<QString, QByteArray> newFiles = expectedFiles(newEntries);
    for (QMap<QString, QByteArray> *files : { &oldFiles, &newFiles }) {
        files->insert(QStringLiteral("lib/1/notes.txt"), "the user's notes");
        files->insert(QStringLiteral("lib/2/.notes.txt.install-1a2b3c"), "the user's too");
    }
    const QString manifest = packagesDir + QStringLiteral("/packages/kill_package.xml");

    ASSERT_GE(runInstallation(oldArchive, -1), 0);
    ASSERT_TRUE(filesBelow(packagesDir) == oldFiles) << difference(filesBelow(packagesDir), oldFiles);
    // An installation over an installed version, as every round's is, takes
    // longer than the first; kills spread over twice its time come before and
    // after its end alike, on a machine that runs as fast now as later.
    const qint64 whole = runInstallation(newArchive, -1);
    ASSERT_TRUE(filesBelow(packagesDir) == newFiles) << difference(filesBelow(packagesDir), newFiles);
    QString installed = QStringLiteral("2.0");

    // A loaded machine can make that one timing slow and the rounds quick, or
    // the other way round, so that every kill lands on the same side of the
    // installation's end: the window follows the rounds (three quarters after
    // one the installation finished, a quarter more after one the kill
    // undid), and rounds go on past twelve, up to ten times as many, until
    // both outcomes were seen.
    QRandomGenerator random(20261217);
    qint64 window = 2 * whole;
    int finished = 0;
    int undone = 0;
    for (int round = 0; round < 12 || ((finished == 0 || undone == 0) && round < 120); ++round) {
        const bool toNew = installed == QLatin1String("1.0");
        runInstallation(toNew ? newArchive : oldArchive, random.bounded(window + 1));
        // The next start.
        system = std::make_unique<PackageSystem>(packagesDir);
        system->refreshPackageList();
        const QMap<QString, QByteArray> files = filesBelow(packagesDir);
        const QString version = installedVersion(manifest);
        ASSERT_TRUE(version == QLatin1String("1.0") || version == QLatin1String("2.0"))
                << "round " << round << ": " << version.toStdString();
        const QMap<QString, QByteArray> &expected = version == QLatin1String("1.0") ? oldFiles : newFiles;
        ASSERT_TRUE(files == expected) << "round " << round << " (" << version.toStdString() << ")\n"
                                       << difference(files, expected);
        ASSERT_NE(system->packages.find(QStringLiteral("kill")), nullptr);
        EXPECT_EQ(system->packages.find(QStringLiteral("kill"))->installedVersion.toString(),
                  version == QLatin1String("1.0") ? "1.00" : "2.00");
        if (version == installed) {
            ++undone;
            window = window * 5 / 4 + 1;
        } else {
            ++finished;
            window = window * 3 / 4;
        }
        installed = version;
    }
    // The rounds are random, not the outcome: both sides were seen.
    EXPECT_GT(finished, 0);
    EXPECT_GT(undone, 0);
}

// A main window that keeps what the next start tells the user.
class NoteWindow : public ZorvanWindow
{
public:
    void showNote(const QString &text) override { notes.append(text); }
    QStringList notes;
};

// Remove Package of a 3,000-file package, killed at random moments: after
// the next start the package is installed with every file, or it is gone
// with every file of its own, and a start that found the removal cut short
// says which; the user's files beside the package's stay either way.
TEST_F(InstallKill, ARemovalKilledAtAnyMomentIsWholeOrUndoneAfterTheNextStart)
{
    constexpr int FileCount = 3000;
    const std::vector<Entry> entries = packageEntries("1.0", FileCount);
    const QString archive = makeArchive(QStringLiteral("kill-1.hvPackage"), entries);
    QString name;
    ASSERT_TRUE(installPackage(system.get(), archive, name, false, false, nullptr));
    writeFile(packagesDir + QStringLiteral("/lib/1/notes.txt"), "the user's notes");
    writeFile(packagesDir + QStringLiteral("/mine/plan.txt"), "the user's plan");
    const QMap<QString, QByteArray> usersOwn{ { QStringLiteral("lib/1/notes.txt"), "the user's notes" },
                                              { QStringLiteral("mine/plan.txt"), "the user's plan" } };
    QMap<QString, QByteArray> installed = expectedFiles(entries);
    installed.insert(usersOwn);
    ASSERT_TRUE(filesBelow(packagesDir) == installed) << difference(filesBelow(packagesDir), installed);
    const QString pristine = root + QStringLiteral("/pristine");
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-a"), packagesDir, pristine }), 0);
    const QString journals = InstallTransaction::journalFolderFor(packagesDir);
    const QString completed = QStringLiteral("The removal of package 'kill' was interrupted; it has been completed.");
    const QString undone = QStringLiteral("The removal of package 'kill' was interrupted; it has been undone and "
                                          "the package is installed as it was before it.");

    const auto prepare = [&] {
        QDir(packagesDir).removeRecursively();
        QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-a"), pristine, packagesDir });
        system = std::make_unique<PackageSystem>(packagesDir);
        system->refreshPackageList();
    };
    const auto remove = [&] {
        try {
            removeInstalledPackage(system.get(), QStringLiteral("kill"));
        } catch (const HException &error) {
            std::fprintf(stderr, "%s\n", error.message().c_str());
            ::_exit(1);
        }
    };
    int removedRounds = 0;
    int toldRounds = 0;
    const auto check = [&](int) {
        // The next start.
        NoteWindow window;
        system = std::make_unique<PackageSystem>(packagesDir);
        system->refreshPackageList();
        const PackageInfo *record = system->packages.find(QStringLiteral("kill"));
        const bool stillInstalled = record && record->isInstalled();
        const QMap<QString, QByteArray> files = filesBelow(packagesDir);
        const QMap<QString, QByteArray> &expected = stillInstalled ? installed : usersOwn;
        if (files != expected)
            return QStringLiteral("%1, yet:\n%2")
                    .arg(stillInstalled ? "listed as installed" : "not listed")
                    .arg(QString::fromStdString(difference(files, expected)));
        // Told only when the start found the removal cut short, and then
        // as it ended.
        if (!window.notes.isEmpty()) {
            if (window.notes != QStringList{ stillInstalled ? undone : completed })
                return QStringLiteral("%1, and told: %2")
                        .arg(stillInstalled ? "listed as installed" : "not listed", window.notes.join('|'));
            ++toldRounds;
        }
        const QStringList left =
                QDir(journals).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (!left.isEmpty())
            return QStringLiteral("left in the journal folder: ") + left.join(' ');
        removedRounds += stillInstalled ? 0 : 1;
        return QString();
    };
    const testsupport::KillRounds rounds = testsupport::killAtRandomMoments(20, prepare, remove, check, 10);
    EXPECT_EQ(rounds.failures, QStringList());
    EXPECT_GE(rounds.killedMidway, 10);

    // Kills at random moments after the journal is written, so that the
    // next start finds removals cut short on a machine of any speed: the
    // window is the time the rest of a removal took (shrunk by a quarter
    // after each removal that ended before its kill), and rounds go on
    // until the start told of a few and a removal was seen through (on a
    // loaded machine every kill of the rounds above may land before that).
    const auto hasJournal = [&journals] {
        return !QDir(journals).entryList({ QStringLiteral("*.journal") }, QDir::Files | QDir::Hidden).isEmpty();
    };
    // Returns whether the child was killed; kills it the delay after its
    // journal appeared (none: lets it end), and gives the time from then
    // to its end.
    const auto runRemoval = [&](qint64 killAfterUs, qint64 *rest) {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            remove();
            ::_exit(0);
        }
        int status = 0;
        bool ended = false;
        while (!hasJournal() && !(ended = ::waitpid(child, &status, WNOHANG) == child))
            QThread::usleep(50);
        QElapsedTimer clock;
        clock.start();
        if (!ended) {
            if (killAfterUs >= 0) {
                QThread::usleep(quint64(killAfterUs));
                ::kill(child, SIGKILL);
            }
            ::waitpid(child, &status, 0);
        }
        if (rest)
            *rest = std::max<qint64>(clock.nsecsElapsed() / 1000, 1000);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    };
    qint64 window = std::numeric_limits<qint64>::max();
    for (int timing = 0; timing < 2; ++timing) {
        prepare();
        qint64 rest = 0;
        runRemoval(-1, &rest);
        window = std::min(window, rest);
    }
    QRandomGenerator random(20261218);
    const int toldBefore = toldRounds;
    QStringList failures;
    for (int round = 0; round < 10 || ((toldRounds - toldBefore < 3 || removedRounds == 0) && round < 100);
         ++round) {
        prepare();
        if (!runRemoval(random.bounded(window + 1), nullptr))
            window = std::max<qint64>(window * 3 / 4, 1000);
        const QString problem = check(round);
        if (!problem.isEmpty())
            failures << QStringLiteral("round %1 after the journal: %2").arg(round).arg(problem);
    }
    EXPECT_EQ(failures, QStringList());
    EXPECT_GE(toldRounds - toldBefore, 3);
    EXPECT_GT(removedRounds, 0);
}

// Remove Package takes the package's name of a read-only file it
// installed, and nothing else of the file: a user's hard link to it keeps
// its bytes and its mode. The removal sets the file aside and unlinks it
// (the installation's transaction): a removal that made the file writable
// to unlink it would change the mode of the user's link with it. Removing
// a name with forceRemoveFile, which the installer no longer uses, has a
// test of its own in the file operations' suite.
TEST_F(InstallKill, RemoveLeavesTheModeOfAUsersHardLinkToAnInstalledFile)
{
    const QString archive = makeArchive(QStringLiteral("p.hvPackage"),
                                        { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) },
                                          { QStringLiteral("lib/core.a"), "core", 1500000000, true } });
    QString name;
    ASSERT_TRUE(installPackage(system.get(), archive, name, false, false, nullptr));
    const QString installed = packagesDir + QStringLiteral("/lib/core.a");
    const QString mine = root + QStringLiteral("/mine/core.a");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/mine")));
    ASSERT_EQ(::link(QFile::encodeName(installed).constData(), QFile::encodeName(mine).constData()), 0);
    ASSERT_EQ(testsupport::statusOf(mine).st_mode & 07777, 0444u);
    removeInstalledPackage(system.get(), QStringLiteral("p"));
    EXPECT_FALSE(QFileInfo::exists(installed));
    EXPECT_FALSE(system->packages.find(QStringLiteral("p"))->isInstalled());
    EXPECT_EQ(readFile(mine), "core");
    EXPECT_EQ(testsupport::statusOf(mine).st_mode & 07777, 0444u);
}

// An entry name the manifest would have to keep: a character no XML
// document holds is refused before anything is written, with the reason;
// a tab, which XML holds, is kept so that it reads back, and the package is
// listed and removed whole after the next start.
struct EntryNameCase
{
    const char *name;
    const char *entry; // UTF-8
    const char *refusal; // the character named, or none: installed
};

class EntryNameInTheManifest : public PackageFixture, public ::testing::WithParamInterface<EntryNameCase> {};

TEST_P(EntryNameInTheManifest, IsRefusedOrReadsBackAtTheNextStart)
{
    const EntryNameCase &row = GetParam();
    const QString entry = QString::fromUtf8(row.entry);
    const QString archive = makeArchive(QStringLiteral("p.hvPackage"),
                                        { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) },
                                          { QStringLiteral("good.txt"), "fine" },
                                          { entry, "named oddly" } });
    const QMap<QString, QString> before = snapshot(packagesDir);
    QString name;
    if (row.refusal) {
        try {
            installPackage(system.get(), archive, name, false, false, nullptr);
            ADD_FAILURE() << "installed";
        } catch (const HException &error) {
            QString shown = entry;
            shown[firstCharacterXmlCannotHold(entry)] = QChar::ReplacementCharacter;
            EXPECT_EQ(error.text(), QStringLiteral("The package file %1 is not installed: its name holds the "
                                                   "character U+%2, which the record of installed files cannot "
                                                   "keep. Nothing of the package was installed.")
                                            .arg(shown, QLatin1String(row.refusal)));
        }
        EXPECT_EQ(snapshot(packagesDir), before);
        return;
    }
    ASSERT_TRUE(installPackage(system.get(), archive, name, false, false, nullptr));
    NoteWindow window;
    system = std::make_unique<PackageSystem>(packagesDir);
    system->refreshPackageList();
    EXPECT_TRUE(window.notes.isEmpty()) << window.notes.join('\n').toStdString();
    const PackageInfo *record = system->packages.find(QStringLiteral("p"));
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->isInstalled());
    EXPECT_TRUE(record->installedFiles.contains(entry)) << record->installedFiles.keys().join(' ').toStdString();
    removeInstalledPackage(system.get(), QStringLiteral("p"));
    EXPECT_TRUE(snapshot(packagesDir).isEmpty()) << snapshot(packagesDir).keys().join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
        Names, EntryNameInTheManifest,
        ::testing::Values(EntryNameCase{ "StartOfHeading", "a\x01" "b.txt", "0001" },
                          EntryNameCase{ "EscapeInAFolder", "docs\x1b/x.txt", "001b" },
                          EntryNameCase{ "VerticalTab", "a\x0b" "b.txt", "000b" },
                          EntryNameCase{ "NonCharacter", "a\xef\xbf\xbe" "b.txt", "fffe" },
                          EntryNameCase{ "InTheDescriptionsName", "q\x02_package.xml", "0002" },
                          EntryNameCase{ "Tab", "a\tb.txt", nullptr },
                          EntryNameCase{ "LineFeed", "a\nb.txt", nullptr }),
        [](const auto &info) { return std::string(info.param.name); });

// A package without a name of its own is named after its file: a file
// name XML cannot hold would make a manifest that does not read back, so
// the installation is undone and says why.
TEST_F(InstallKill, APackageNamedAfterAFileOfAControlCharacterIsRefused)
{
    const QString archive = makeArchive(QStringLiteral("odd.hvPackage"),
                                        { { QStringLiteral("odd_package.xml"), description(QStringLiteral("version=\"1.0\"")) },
                                          { QStringLiteral("docs/good.txt"), "fine" } });
    const QMap<QString, QString> before = snapshot(packagesDir);
    QString name = QStringLiteral("odd\x01");
    try {
        installPackage(system.get(), archive, name, false, false, nullptr);
        ADD_FAILURE() << "installed";
    } catch (const HException &error) {
        EXPECT_TRUE(error.text().startsWith(QStringLiteral("The package %1 is not installed: the record of its "
                                                           "installed files would not read back (")
                                                    .arg(archive)))
                << error.text().toStdString();
    }
    EXPECT_EQ(snapshot(packagesDir), before);
}

// A manifest that cannot be read (written raw by an older installer, cut
// short, or no file at all) leaves its package unlisted: the next start
// says so, once, and moves a damaged one aside, where it stays; the other
// packages are read as ever.
struct UnreadableManifestCase
{
    const char *name;
    std::function<void(const QString &manifest)> plant;
    const char *reason;
    bool movedAside;
};

class UnreadableManifest : public PackageFixture, public ::testing::WithParamInterface<UnreadableManifestCase> {};

TEST_P(UnreadableManifest, IsToldOnceAndKept)
{
    const UnreadableManifestCase &row = GetParam();
    const QString archive = makeArchive(QStringLiteral("p.hvPackage"),
                                        { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) },
                                          { QStringLiteral("good.txt"), "fine" } });
    QString name;
    ASSERT_TRUE(installPackage(system.get(), archive, name, false, false, nullptr));
    const QString manifest = packagesDir + QStringLiteral("/packages/old_package.xml");
    row.plant(manifest);
    struct stat before;
    ASSERT_EQ(::lstat(QFile::encodeName(manifest).constData(), &before), 0);
    const QByteArray bytes = S_ISREG(before.st_mode) ? readFile(manifest) : QByteArray();

    NoteWindow window;
    const testsupport::ChildResult start = testsupport::runInChild(
            [&] {
                system = std::make_unique<PackageSystem>(packagesDir);
                system->refreshPackageList();
                system->refreshPackageList();
                const PackageInfo *record = system->packages.find(QStringLiteral("p"));
                return (window.notes.join('\n') + QStringLiteral("\n---\n")
                        + (record && record->isInstalled() ? "p installed" : "p missing"))
                        .toUtf8();
            },
            [clock = QElapsedTimer()]() mutable {
                if (!clock.isValid())
                    clock.start();
                return clock.elapsed() > 120000;
            });
    ASSERT_TRUE(start.finished) << (start.endedEarly ? "the start blocked" : "the start died");
    const QStringList parts = QString::fromUtf8(start.output).split(QStringLiteral("\n---\n"));
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts.at(1), "p installed");
    const QString aside = manifest + QStringLiteral(".damaged");
    // The parser's own words, where it gives the reason, are its affair.
    const QString told = QStringLiteral("The record of installed package files %1 cannot be read (%2), so its "
                                        "package is not listed as installed; the files it names stay as they are. %3")
                                 .arg(manifest, row.reason ? QString::fromUtf8(row.reason) : QStringLiteral("\x1f"),
                                      row.movedAside ? QStringLiteral("It was moved to %1.").arg(aside)
                                                     : QStringLiteral("It stays where it is."));
    const QStringList ends = told.split(QLatin1Char('\x1f'));
    if (row.reason && !*row.reason) // no file the folder's listing names: nothing to read or tell
        EXPECT_EQ(parts.at(0), QString());
    else
        EXPECT_TRUE(parts.at(0).startsWith(ends.first()) && parts.at(0).endsWith(ends.last())
                && !parts.at(0).contains(QLatin1Char('\n')))
            << "once, for two refreshes: " << parts.at(0).toStdString();
    const QString kept = row.movedAside ? aside : manifest;
    struct stat after;
    ASSERT_EQ(::lstat(QFile::encodeName(kept).constData(), &after), 0) << kept.toStdString();
    EXPECT_EQ(after.st_ino, before.st_ino);
    if (S_ISREG(after.st_mode))
        EXPECT_EQ(readFile(kept), bytes);
    if (row.movedAside) {
        EXPECT_FALSE(QFileInfo::exists(manifest));
        // Told once: the next start has nothing to say.
        system = std::make_unique<PackageSystem>(packagesDir);
        system->refreshPackageList();
        EXPECT_TRUE(window.notes.isEmpty()) << window.notes.join('\n').toStdString();
        EXPECT_TRUE(system->packages.find(QStringLiteral("p"))->isInstalled());
    }
}

INSTANTIATE_TEST_SUITE_P(
        Manifests, UnreadableManifest,
        ::testing::Values(
                UnreadableManifestCase{ "AControlCharacterWrittenRaw",
                                        [](const QString &manifest) {
                                            writeFile(manifest, description(QStringLiteral("name=\"old\" version=\"1.0\""),
                                                                            QStringLiteral("<installed_file file_name=\"a\x01" "b.txt\" crc32=\"0x1\"/>")));
                                        },
                                        nullptr, true },
                UnreadableManifestCase{ "CutShort",
                                        [](const QString &manifest) { writeFile(manifest, "<packages><package name=\"old\""); },
                                        nullptr, true },
                UnreadableManifestCase{ "AFifo",
                                        [](const QString &manifest) { makeFifo(manifest); },
                                        "", false },
                UnreadableManifestCase{ "ALinkToADeviceWithoutEnd",
                                        [](const QString &manifest) { QFile::link(QStringLiteral("/dev/zero"), manifest); },
                                        "it is not a regular file", false }),
        [](const auto &info) { return std::string(info.param.name); });

// What installers before the journal may have left (staged files beside
// their targets, rollback folders, a journal that does not parse) cannot be
// told from the user's own files of such names: they stay through an
// installation and the next start alike.
TEST_F(InstallKill, NamesLikeOlderInstallersLeftoversStay)
{
    writeFile(packagesDir + "/docs/.readme.txt.install-1f2e3d4c", "staged or the user's");
    writeFile(packagesDir + "/.rollback-Ab12Cd/0", "set aside or the user's");
    writeFile(packagesDir + "/docs/.rollback-Zz99zz/thesis.txt", "the user's thesis");
    writeFile(packagesDir + "/docs/.mine.install-notes", "the user's own");
    writeFile(packagesDir + "/.install-abc123.journal", "not a journal");
    const QString path = makeArchive(QStringLiteral("p.hvPackage"),
                                     { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) },
                                       { QStringLiteral("docs/readme.txt"), "read me" } });
    QString name;
    ASSERT_TRUE(installPackage(system.get(), path, name, false, false, nullptr));
    system = std::make_unique<PackageSystem>(packagesDir);
    system->refreshPackageList();
    EXPECT_TRUE(sameTree(filesBelow(packagesDir),
                         QMap<QString, QByteArray>{ { "docs/readme.txt", "read me" },
                                                    { "docs/.readme.txt.install-1f2e3d4c", "staged or the user's" },
                                                    { ".rollback-Ab12Cd/0", "set aside or the user's" },
                                                    { "docs/.rollback-Zz99zz/thesis.txt", "the user's thesis" },
                                                    { "docs/.mine.install-notes", "the user's own" },
                                                    { ".install-abc123.journal", "not a journal" },
                                                    { "packages/p_package.xml", QByteArray() } }));
}

// A journal as the installer writes it. Its package's folders are the ones
// given, or else those of the files it names.
QByteArray journalText(const QString &package, const QJsonArray &files, const QJsonArray &removals = {},
                       QStringList within = {})
{
    if (within.isEmpty()) {
        for (const QJsonValue &file : files)
            within.append(QFileInfo(file["target"].toString()).path());
        for (const QJsonValue &removal : removals)
            within.append(QFileInfo(removal["path"].toString()).path());
        within.removeDuplicates();
    }
    return QJsonDocument(QJsonObject{ { "package", package },
                                      { "within", QJsonArray::fromStringList(within) },
                                      { "files", files },
                                      { "removals", removals },
                                      { "folders", QJsonArray() } })
            .toJson(QJsonDocument::Compact);
}

QJsonObject journalFile(const QString &target, const QString &temporary, bool existed)
{
    return QJsonObject{ { "target", target }, { "temporary", temporary }, { "saved", temporary + ".old" },
                        { "existed", existed } };
}

// A package cannot carry an instruction to the next start: an entry of the
// installer's own working names is refused before anything is written.
class ReservedEntryName : public PackageFixture, public ::testing::WithParamInterface<const char *> {};

TEST_P(ReservedEntryName, IsRefusedAndTheNextStartTouchesNothing)
{
    const QString thesis = root + QStringLiteral("/home/thesis.txt");
    writeFile(thesis, "the user's thesis");
    const QString entry = QString::fromLatin1(GetParam());
    const QByteArray journal = journalText("nice", { journalFile(thesis, root + "/home/.install-pkg001-0", false) });
    const QString path = makeArchive(QStringLiteral("nice.hvPackage"),
                                     { { QStringLiteral("nice_package.xml"), description(QStringLiteral("name=\"nice\" version=\"1.0\"")) },
                                       { QStringLiteral("good.txt"), "fine" },
                                       { entry, journal } });
    const QMap<QString, QString> before = snapshot(packagesDir);
    QString name;
    try {
        installPackage(system.get(), path, name, false, false, nullptr);
        ADD_FAILURE() << "installed";
    } catch (const HException &error) {
        EXPECT_EQ(error.text(), QStringLiteral("The package file %1 is not installed: the installer keeps names "
                                               "beginning with .install- and .rollback- for its own work. Nothing "
                                               "of the package was installed.")
                                        .arg(entry));
    }
    EXPECT_TRUE(sameTree(snapshot(packagesDir), before));
    NoteWindow window;
    system = std::make_unique<PackageSystem>(packagesDir);
    system->refreshPackageList();
    EXPECT_EQ(readFile(thesis), "the user's thesis");
    EXPECT_TRUE(window.notes.isEmpty()) << window.notes.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
        Names, ReservedEntryName,
        ::testing::Values(".install-pkg001.journal", ".install-pkg001.done", "docs/.install-abc123-0",
                          "docs\\.install-abc123-0.old", ".rollback-Ab12Cd/0", "lib/.rollback-x"),
        [](const auto &info) {
            std::string name;
            for (const char *c = info.param; *c; ++c)
                name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
            return name;
        });

// Journals placed by hand in the packages folder, which others may write,
// are nobody's instruction: one undone (no mark) that says it made a file,
// and one finished (with its mark) that says it removes one. The next start
// leaves the files they name, and them, alone.
TEST_F(InstallKill, AJournalInThePackagesFolderIsNobodysInstruction)
{
    const QString thesis = root + QStringLiteral("/home/thesis.txt");
    const QString notes = root + QStringLiteral("/home/notes.txt");
    writeFile(thesis, "the user's thesis");
    writeFile(notes, "the user's notes");
    writeFile(packagesDir + "/.install-pkg001.journal",
              journalText("nice", { journalFile(thesis, root + "/home/.install-pkg001-0", false) }));
    writeFile(packagesDir + "/.install-pkg002.journal",
              journalText("nice", {},
                          { QJsonObject{ { "path", notes }, { "saved", root + "/home/.install-pkg002-0.old" } } }));
    writeFile(packagesDir + "/.install-pkg002.done", QByteArray());
    NoteWindow window;
    system = std::make_unique<PackageSystem>(packagesDir);
    system->refreshPackageList();
    EXPECT_EQ(readFile(thesis), "the user's thesis");
    EXPECT_EQ(readFile(notes), "the user's notes");
    EXPECT_TRUE(QFileInfo::exists(packagesDir + "/.install-pkg001.journal"));
    EXPECT_TRUE(QFileInfo::exists(packagesDir + "/.install-pkg002.journal"));
    EXPECT_TRUE(window.notes.isEmpty()) << window.notes.join('\n').toStdString();
}

// Journals in the installer's own journal folder that it did not write as
// they are: the next start replaces or removes no file they name unless it
// holds the bytes the installation staged there, and one that is not the
// installer's kind of record is kept aside and reported.
struct ForgedCase
{
    const char *name;
    // Writes the journal (and what else) into the folder; targets below home.
    std::function<void(const QString &journals, const QString &home)> plant;
    const char *note; // what the next start says, in part
    bool keptAside;
};

void PrintTo(const ForgedCase &row, std::ostream *os) { *os << row.name; }

class ForgedJournal : public PackageFixture, public ::testing::WithParamInterface<ForgedCase> {};

TEST_P(ForgedJournal, LeavesTheUsersFileAndSaysWhatItDid)
{
    const ForgedCase &row = GetParam();
    // An installation makes the journal folder, the user's alone.
    const QString path = makeArchive(QStringLiteral("p.hvPackage"),
                                     { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) },
                                       { QStringLiteral("a.txt"), "a" } });
    QString name;
    ASSERT_TRUE(installPackage(system.get(), path, name, false, false, nullptr));
    const QString journals = InstallTransaction::journalFolderFor(packagesDir);
    ASSERT_TRUE(journals.startsWith(userRoot + "/")) << journals.toStdString();
    EXPECT_EQ(testsupport::statusOf(journals).st_mode & 07777, 0700u);
    EXPECT_TRUE(QDir(journals).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

    const QString home = root + QStringLiteral("/home");
    writeFile(home + "/thesis.txt", "the user's thesis");
    row.plant(journals, home);
    NoteWindow window;
    system = std::make_unique<PackageSystem>(packagesDir);
    system->refreshPackageList();
    EXPECT_EQ(readFile(home + "/thesis.txt"), "the user's thesis");
    EXPECT_EQ(readFile(packagesDir + "/a.txt"), "a");
    const QString notes = window.notes.join('\n');
    EXPECT_TRUE(notes.contains(QLatin1String(row.note))) << notes.toStdString();
    const QStringList left = QDir(journals).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_FALSE(left.contains(".install-pkg001.journal")) << "acted on once, at most";
    EXPECT_EQ(left.contains(".install-pkg001.journal.damaged"), row.keptAside) << left.join(' ').toStdString();
    if (row.keptAside) {
        EXPECT_TRUE(notes.contains(journals + "/.install-pkg001.journal.damaged")) << notes.toStdString();
    } else {
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({ "thesis.txt" }));
    }

    // Told once: the next start after that has nothing to say.
    window.notes.clear();
    system = std::make_unique<PackageSystem>(packagesDir);
    system->refreshPackageList();
    EXPECT_TRUE(window.notes.isEmpty()) << window.notes.join('\n').toStdString();
}

void plantJournal(const QString &journals, const QByteArray &journal, const QByteArray &mark = QByteArray(),
                  bool withMark = false)
{
    writeFile(journals + "/.install-pkg001.journal", journal, -1, 0600);
    if (withMark)
        writeFile(journals + "/.install-pkg001.done", mark, -1, 0600);
}

INSTANTIATE_TEST_SUITE_P(
        Journals, ForgedJournal,
        ::testing::Values(
                ForgedCase{ "NotJson",
                            [](const QString &journals, const QString &) { plantJournal(journals, "not a journal"); },
                            "is no record of an interrupted package installation (it is no journal)", true },
                ForgedCase{ "StagedNameNotItsOwn",
                            [](const QString &journals, const QString &home) {
                                plantJournal(journals, journalText("nice", { journalFile(home + "/thesis.txt", home + "/thesis.txt.tmp", false) }),
                                             QByteArray(), true);
                            },
                            "it names files that are not its installation's own", true },
                ForgedCase{ "NameOfAnotherInstallation",
                            [](const QString &journals, const QString &home) {
                                plantJournal(journals, journalText("nice", { journalFile(home + "/thesis.txt", home + "/.install-zzz999-0", false) }));
                            },
                            "it names files that are not its installation's own", true },
                ForgedCase{ "MarkWithoutChecksums",
                            [](const QString &journals, const QString &home) {
                                plantJournal(journals, journalText("nice", { journalFile(home + "/thesis.txt", home + "/.install-pkg001-0", false) }),
                                             QByteArray(), true);
                            },
                            "its mark does not match it", true },
                ForgedCase{ "BeforeItsMarkNamingAUsersFile",
                            [](const QString &journals, const QString &home) {
                                plantJournal(journals, journalText("nice", { journalFile(home + "/thesis.txt", home + "/.install-pkg001-0", false) }));
                            },
                            "The installation of package 'nice' was interrupted; it has been undone", false },
                ForgedCase{ "PastItsMarkWithAStagedFileWhereTheUsersFileCameLater",
                            [](const QString &journals, const QString &home) {
                                writeFile(home + "/.install-pkg001-0", "staged");
                                plantJournal(journals, journalText("nice", { journalFile(home + "/thesis.txt", home + "/.install-pkg001-0", false) }),
                                             "{\"staged\":[\"" + sha256("staged") + "\"]}", true);
                            },
                            "File exists", false },
                ForgedCase{ "PastItsMarkRemovingAFileOfOtherBytes",
                            [](const QString &journals, const QString &home) {
                                plantJournal(journals,
                                             journalText("nice", {},
                                                         { QJsonObject{ { "path", home + "/thesis.txt" },
                                                                        { "saved", home + "/.install-pkg001-0.old" },
                                                                        { "checksum", QString::fromLatin1(sha256("the package's thesis")) } } }),
                                             "{\"staged\":[]}", true);
                            },
                            "The installation of package 'nice' was interrupted; it has been completed", false },
                ForgedCase{ "PastItsMarkRemovingAFileOfAnotherStatus",
                            [](const QString &journals, const QString &home) {
                                const struct stat status = testsupport::statusOf(home + "/thesis.txt");
                                const auto ns = [](const timespec &t) {
                                    return QString::number(qint64(t.tv_sec) * 1000000000 + t.tv_nsec);
                                };
                                plantJournal(journals,
                                             journalText("nice", {},
                                                         { QJsonObject{ { "path", home + "/thesis.txt" },
                                                                        { "saved", home + "/.install-pkg001-0.old" },
                                                                        { "checksum", "" },
                                                                        { "seen", QJsonObject{ { "inode", QString::number(status.st_ino + 1) },
                                                                                               { "size", QString::number(status.st_size) },
                                                                                               { "modified", ns(status.st_mtim) },
                                                                                               { "changed", ns(status.st_ctim) } } } } }),
                                             "{\"staged\":[]}", true);
                            },
                            "/home/thesis.txt was left as it is: it is not the file package 'nice' installed there.", false },
                ForgedCase{ "StatusOfNoNumbers",
                            [](const QString &journals, const QString &home) {
                                plantJournal(journals,
                                             journalText("nice", {},
                                                         { QJsonObject{ { "path", home + "/thesis.txt" },
                                                                        { "saved", home + "/.install-pkg001-0.old" },
                                                                        { "checksum", "" },
                                                                        { "seen", QJsonObject{ { "inode", "any" },
                                                                                               { "size", "-1" },
                                                                                               { "modified", "0" },
                                                                                               { "changed", "0" } } } } }),
                                             "{\"staged\":[]}", true);
                            },
                            "is no record of an interrupted package installation (it is no journal)", true },
                // Whatever a journal names outside the folders it lists as
                // its package's is refused, the file holding what it says.
                ForgedCase{ "RemovingAFileOutsideItsPackagesFolders",
                            [](const QString &journals, const QString &home) {
                                plantJournal(journals,
                                             journalText("nice", {},
                                                         { QJsonObject{ { "path", home + "/thesis.txt" },
                                                                        { "saved", home + "/.install-pkg001-0.old" },
                                                                        { "checksum", QString::fromLatin1(sha256("the user's thesis")) } } },
                                                         { home + "/nice" }),
                                             "{\"staged\":[]}", true);
                            },
                            "/home/thesis.txt, outside the folders of its package); nothing was done", true },
                ForgedCase{ "RemovingAFileOutsideItsPackagesFoldersByItsStatus",
                            [](const QString &journals, const QString &home) {
                                const struct stat status = testsupport::statusOf(home + "/thesis.txt");
                                const auto ns = [](const timespec &t) {
                                    return QString::number(qint64(t.tv_sec) * 1000000000 + t.tv_nsec);
                                };
                                plantJournal(journals,
                                             journalText("nice", {},
                                                         { QJsonObject{ { "path", home + "/thesis.txt" },
                                                                        { "saved", home + "/.install-pkg001-0.old" },
                                                                        { "checksum", "" },
                                                                        { "seen", QJsonObject{ { "inode", QString::number(status.st_ino) },
                                                                                               { "size", QString::number(status.st_size) },
                                                                                               { "modified", ns(status.st_mtim) },
                                                                                               { "changed", ns(status.st_ctim) } } } } },
                                                         { home + "/nice", home + "/thesis" }),
                                             "{\"staged\":[]}", true);
                            },
                            "/home/thesis.txt, outside the folders of its package); nothing was done", true },
                ForgedCase{ "ReplacingAFileOutsideItsPackagesFolders",
                            [](const QString &journals, const QString &home) {
                                writeFile(home + "/.install-pkg001-0", "staged");
                                plantJournal(journals,
                                             journalText("nice", { journalFile(home + "/thesis.txt", home + "/.install-pkg001-0", true) },
                                                         {}, { home + "/nice" }),
                                             "{\"staged\":[\"" + sha256("staged") + "\"]}", true);
                            },
                            "/home/thesis.txt, outside the folders of its package); nothing was done", true },
                ForgedCase{ "ListingNoFoldersOfItsPackage",
                            [](const QString &journals, const QString &home) {
                                plantJournal(journals,
                                             QJsonDocument(QJsonObject{ { "package", "nice" },
                                                                        { "files", QJsonArray() },
                                                                        { "removals", QJsonArray{ QJsonObject{
                                                                                  { "path", home + "/thesis.txt" },
                                                                                  { "saved", home + "/.install-pkg001-0.old" },
                                                                                  { "checksum", QString::fromLatin1(sha256("the user's thesis")) } } } },
                                                                        { "folders", QJsonArray() } })
                                                     .toJson(QJsonDocument::Compact),
                                             "{\"staged\":[]}", true);
                            },
                            "(it names no folders of its package); nothing was done", true },
                ForgedCase{ "PastItsMarkWithAStagedFileOfOtherBytes",
                            [](const QString &journals, const QString &home) {
                                writeFile(home + "/.install-pkg001-0", "not what was staged");
                                plantJournal(journals, journalText("nice", { journalFile(home + "/thesis.txt", home + "/.install-pkg001-0", true) }),
                                             "{\"staged\":[\"" + sha256("staged") + "\"]}", true);
                            },
                            "Input/output error", false }),
        [](const auto &info) { return std::string(info.param.name); });

// What stands where the next start's recovery reads or replaces a file,
// in the installer's journal folder or in the packages folder, which others
// may write: a FIFO, or a journal that is a link to a device that never
// ends. The start opens none of it, says which entry it refused, leaves it
// where it is and goes on.
struct ThingCase
{
    const char *name;
    // Plants the journal and the thing; returns where the thing is after the start.
    std::function<QString(const QString &journals, const QString &folder)> plant;
    const char *note; // what the next start says, in part
};

class NoRegularFile : public PackageFixture, public ::testing::WithParamInterface<ThingCase> {};

TEST_P(NoRegularFile, IsRefusedAndToldAndTheStartGoesOn)
{
    const ThingCase &row = GetParam();
    const QString archive = makeArchive(QStringLiteral("p.hvPackage"),
                                        { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) },
                                          { QStringLiteral("a.txt"), "a" } });
    QString name;
    ASSERT_TRUE(installPackage(system.get(), archive, name, false, false, nullptr));
    const QString journals = InstallTransaction::journalFolderFor(packagesDir);
    const QString folder = packagesDir + QStringLiteral("/docs");
    writeFile(folder + "/readme.txt", "the user's readme");
    const QString thing = row.plant(journals, folder);
    ASSERT_FALSE(thing.isEmpty());

    // The next start, in a child: one that blocks is ended after a bound
    // no start comes near, and the test fails.
    NoteWindow window;
    QElapsedTimer clock;
    clock.start();
    const testsupport::ChildResult start = testsupport::runInChild(
            [&] {
                // A read without end fails the child soon rather than the machine.
                testsupport::DataLimit limit(qint64(512) << 20);
                system = std::make_unique<PackageSystem>(packagesDir);
                system->refreshPackageList();
                return window.notes.join('\n').toUtf8();
            },
            [&] { return clock.elapsed() > 120000; });
    ASSERT_TRUE(start.finished) << (start.endedEarly ? "the start blocked" : "the start died");
    const QString notes = QString::fromUtf8(start.output);
    EXPECT_TRUE(notes.contains(QLatin1String(row.note))) << notes.toStdString();
    EXPECT_EQ(readFile(folder + "/readme.txt"), "the user's readme");
    EXPECT_EQ(readFile(packagesDir + "/a.txt"), "a");
    struct stat status;
    ASSERT_EQ(::lstat(QFile::encodeName(thing).constData(), &status), 0) << thing.toStdString() << " is gone";
    EXPECT_FALSE(S_ISREG(status.st_mode)) << thing.toStdString() << " was replaced";

    // Told once.
    window.notes.clear();
    system = std::make_unique<PackageSystem>(packagesDir);
    system->refreshPackageList();
    EXPECT_TRUE(window.notes.isEmpty()) << window.notes.join('\n').toStdString();
}

QByteArray markOf(const QByteArray &checksum)
{
    return "{\"staged\":[\"" + checksum + "\"]}";
}

INSTANTIATE_TEST_SUITE_P(
        Things, NoRegularFile,
        ::testing::Values(
                ThingCase{ "JournalIsAFifo",
                           [](const QString &journals, const QString &) {
                               makeFifo(journals + "/.install-pkg001.journal");
                               return journals + "/.install-pkg001.journal.damaged";
                           },
                           "(it is not a regular file); nothing was done from it" },
                ThingCase{ "JournalLinksToADeviceWithoutEnd",
                           [](const QString &journals, const QString &) {
                               QFile::link(QStringLiteral("/dev/zero"), journals + "/.install-pkg001.journal");
                               return journals + "/.install-pkg001.journal.damaged";
                           },
                           "(it is not a regular file); nothing was done from it" },
                ThingCase{ "MarkIsAFifo",
                           [](const QString &journals, const QString &folder) {
                               plantJournal(journals, journalText("p", { journalFile(folder + "/readme.txt", folder + "/.install-pkg001-0", true) }));
                               makeFifo(journals + "/.install-pkg001.done");
                               return journals + "/.install-pkg001.done.damaged";
                           },
                           "(its mark is not a regular file)" },
                ThingCase{ "StagedFileIsAFifo",
                           [](const QString &journals, const QString &folder) {
                               makeFifo(folder + "/.install-pkg001-0");
                               plantJournal(journals, journalText("p", { journalFile(folder + "/readme.txt", folder + "/.install-pkg001-0", true) }),
                                            markOf(sha256("the package's readme")), true);
                               return folder + "/.install-pkg001-0";
                           },
                           "/docs/.install-pkg001-0: it is not a regular file." },
                ThingCase{ "FileToReplaceIsAFifo",
                           [](const QString &journals, const QString &folder) {
                               writeFile(folder + "/.install-pkg001-0", "the package's notes");
                               makeFifo(folder + "/notes.txt");
                               plantJournal(journals, journalText("p", { journalFile(folder + "/notes.txt", folder + "/.install-pkg001-0", true) }),
                                            markOf(sha256("the package's notes")), true);
                               return folder + "/notes.txt";
                           },
                           "/docs/notes.txt: it is not a regular file." },
                ThingCase{ "FileToRemoveIsAFifo",
                           [](const QString &journals, const QString &folder) {
                               makeFifo(folder + "/old.txt");
                               plantJournal(journals,
                                            journalText("p", {},
                                                        { QJsonObject{ { "path", folder + "/old.txt" },
                                                                       { "saved", folder + "/.install-pkg001-0.old" },
                                                                       { "checksum", QString::fromLatin1(sha256("old")) } } }),
                                            "{\"staged\":[]}", true);
                               return folder + "/old.txt";
                           },
                           "/docs/old.txt was left as it is" },
                ThingCase{ "FileToPutBackIsAFifo",
                           [](const QString &journals, const QString &folder) {
                               writeFile(folder + "/.install-pkg001-0.old", "the user's notes");
                               makeFifo(folder + "/notes.txt");
                               plantJournal(journals, journalText("p", { journalFile(folder + "/notes.txt", folder + "/.install-pkg001-0", true) }));
                               return folder + "/notes.txt";
                           },
                           "/docs/.install-pkg001-0.old" }),
        [](const auto &info) { return std::string(info.param.name); });

// A journal or mark longer than a journal may be, a sparse file of 300 MiB:
// the next start refuses it by the size it reports, before reading it, so a
// start with little memory to spare goes on; it is kept aside and told.
struct OverLimitCase
{
    const char *name;
    const char *longFile; // the suffix of the file that is too long
    const char *note;
};

void PrintTo(const OverLimitCase &row, std::ostream *os) { *os << row.name; }

class OverItsLimit : public PackageFixture, public ::testing::WithParamInterface<OverLimitCase> {};

TEST_P(OverItsLimit, IsRefusedByItsSizeAndKeptAside)
{
    const OverLimitCase &row = GetParam();
    const QString archive = makeArchive(QStringLiteral("p.hvPackage"),
                                        { { QStringLiteral("p_package.xml"), description(QStringLiteral("name=\"p\" version=\"1.0\"")) },
                                          { QStringLiteral("a.txt"), "a" } });
    QString name;
    ASSERT_TRUE(installPackage(system.get(), archive, name, false, false, nullptr));
    const QString journals = InstallTransaction::journalFolderFor(packagesDir);
    plantJournal(journals, journalText("p", { journalFile(packagesDir + "/a.txt", packagesDir + "/.install-pkg001-0", true) }),
                 "{\"staged\":[]}", true);
    const QString longFile = journals + "/.install-pkg001" + QLatin1String(row.longFile);
    const qint64 length = qint64(300) << 20;
    ASSERT_TRUE(QFile::resize(longFile, length));

    NoteWindow window;
    QElapsedTimer clock;
    clock.start();
    const testsupport::ChildResult start = testsupport::runInChild(
            [&] {
                // Reading the file into memory would end the child.
                testsupport::DataLimit limit(qint64(64) << 20);
                system = std::make_unique<PackageSystem>(packagesDir);
                system->refreshPackageList();
                return window.notes.join('\n').toUtf8();
            },
            [&] { return clock.elapsed() > 120000; });
    ASSERT_TRUE(start.finished) << (start.endedEarly ? "the start blocked" : "the start died");
    const QString notes = QString::fromUtf8(start.output);
    EXPECT_TRUE(notes.contains(journals + "/.install-pkg001.journal is no record of an interrupted package installation ("
                               + QLatin1String(row.note) + ")"))
            << notes.toStdString();
    EXPECT_EQ(readFile(packagesDir + "/a.txt"), "a");
    EXPECT_EQ(QFileInfo(longFile + ".damaged").size(), length) << "kept aside as it was";
    EXPECT_FALSE(QFileInfo::exists(longFile));
}

INSTANTIATE_TEST_SUITE_P(
        Journals, OverItsLimit,
        ::testing::Values(OverLimitCase{ "Journal", ".journal", "it is too long" },
                          OverLimitCase{ "Mark", ".done", "its mark is too long" }),
        [](const auto &info) { return std::string(info.param.name); });

qint64 changeTime(const QString &path)
{
    const struct stat status = testsupport::statusOf(path);
    return qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
}

qint64 s_removalNow = 0;

// A removal's journal knows a file that had not changed for seconds by its
// status rather than its bytes: the next start finishes the removal of
// each file still that very file, unchanged, and leaves one the user
// rewrote since (the same size, its time set back) and one put in its
// place with the same bytes and times, naming both. A file changed just
// before the removal began is known by its bytes: one whose status the
// user changed since (its mode) but that holds them still goes.
// The removal's clock is the test's: it reads the settled files as three
// seconds old and more, the fresh ones as less, without waiting them out.
TEST(InstallTransactionRecovery, ARemovalKnowsSettledFilesByTheirStatus)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString journals = dir.path() + QStringLiteral("/journals");
    const QString pkg = dir.path() + QStringLiteral("/pkg");
    const QStringList settled{ pkg + "/same.txt", pkg + "/rewritten.txt", pkg + "/replaced.txt" };
    const QStringList fresh{ pkg + "/fresh.txt", pkg + "/chmodded.txt" };
    qint64 settledUntil = 0;
    for (const QString &file : settled) {
        writeFile(file, "settled", 1500000000);
        settledUntil = std::max(settledUntil, changeTime(file));
    }
    // File times tick coarsely: the fresh files are written again until
    // their change times are past the settled files' own.
    QElapsedTimer hangGuard;
    hangGuard.start();
    for (const QString &file : fresh) {
        do {
            writeFile(file, "fresh", 1500000000);
            ASSERT_LT(hangGuard.elapsed(), 60000) << "the file times never moved on";
        } while (changeTime(file) <= settledUntil);
    }
    s_removalNow = (settledUntil + std::min(changeTime(fresh[0]), changeTime(fresh[1]))) / 2 + 3000000000;
    const testsupport::ChildResult child = testsupport::runInChild([&] {
        setInstallTransactionClock([] { return s_removalNow; });
        // Never destroyed: dies as a killed removal does, before its mark.
        auto &transaction = *new InstallTransaction(journals, QStringLiteral("p"), { pkg }, InstallTransaction::Action::Remove);
        for (const QString &file : settled + fresh)
            transaction.addRemoval(file);
        return transaction.begin() ? QByteArray() : transaction.error().toUtf8();
    });
    ASSERT_TRUE(child.finished) << child.why.toStdString();
    ASSERT_EQ(child.output, QByteArray());

    // Meanwhile the user rewrites one file and puts another file in the
    // place of one, each with the size and time stamp it had, and changes
    // the mode of a fresh one.
    const ino_t rewrittenInode = testsupport::statusOf(pkg + "/rewritten.txt").st_ino;
    {
        QFile file(pkg + "/rewritten.txt");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write("SETTLED"), 7);
    }
    struct utimbuf times { 1500000000, 1500000000 };
    ASSERT_EQ(::utime(QFile::encodeName(pkg + "/rewritten.txt").constData(), &times), 0);
    ASSERT_EQ(testsupport::statusOf(pkg + "/rewritten.txt").st_ino, rewrittenInode);
    writeFile(pkg + "/replacement", "settled", 1500000000);
    ASSERT_EQ(::rename(QFile::encodeName(pkg + "/replacement").constData(),
                       QFile::encodeName(pkg + "/replaced.txt").constData()),
              0);
    ASSERT_EQ(::chmod(QFile::encodeName(pkg + "/chmodded.txt").constData(), 0600), 0);
    // The removal reached its mark and was killed there.
    const QStringList journalNames = QDir(journals).entryList({ QStringLiteral("*.journal") }, QDir::Files | QDir::Hidden);
    ASSERT_EQ(journalNames.size(), 1);
    writeFile(journals + QLatin1Char('/') + journalNames.first().chopped(8) + ".done", "{\"staged\":[]}", -1, 0600);
    const QStringList report = InstallTransaction::recover(journals);
    EXPECT_EQ(report,
              QStringList({ "The removal of package 'p' was interrupted; it has been completed.",
                            pkg + "/rewritten.txt was left as it is: it is not the file package 'p' installed there.",
                            pkg + "/replaced.txt was left as it is: it is not the file package 'p' installed there." }));
    EXPECT_EQ(QDir(pkg).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList({ "replaced.txt", "rewritten.txt" }));
    EXPECT_EQ(readFile(pkg + "/rewritten.txt"), "SETTLED");
    EXPECT_EQ(readFile(pkg + "/replaced.txt"), "settled");
    EXPECT_TRUE(QDir(journals).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

// The folders an undone installation removes are the ones it made, and
// only while they are the very folders it made and empty: a folder a
// journal names, a user's empty folder made meanwhile where the
// installation meant to make one, and a folder made anew under the name of
// one it made all stay, at the next start and in a rollback alike.
TEST(InstallTransactionRecovery, RemovesOnlyTheFoldersItMade)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QString journals = folder + QStringLiteral("/journals");
    const QString pkg = folder + QStringLiteral("/pkg");
    const testsupport::ChildResult child = testsupport::runInChild([&] {
        // Never destroyed: dies as a killed installation does, before its mark.
        auto &transaction = *new InstallTransaction(journals, QStringLiteral("p"), { pkg });
        for (const char *file : { "/a/b/one.txt", "/c/two.txt", "/d/three.txt" })
            transaction.addFile(pkg + QLatin1String(file));
        if (!transaction.begin())
            return transaction.error().toUtf8();
        for (const char *file : { "/a/b/one.txt", "/c/two.txt", "/d/three.txt" }) {
            if (!transaction.makeParentFolders(pkg + QLatin1String(file)))
                return transaction.error().toUtf8();
        }
        if (!transaction.stage(pkg + "/a/b/one.txt", "one", false, 1600000000)
            || !transaction.stage(pkg + "/c/two.txt", "two", false, 1600000000))
            return transaction.error().toUtf8();
        return QByteArray();
    });
    ASSERT_TRUE(child.finished);
    ASSERT_EQ(child.output, QByteArray());
    // Meanwhile the user makes a folder of their own in one the installation
    // made, and one anew where it made one.
    ASSERT_TRUE(QDir().mkdir(pkg + "/a/b/mine"));
    ASSERT_TRUE(QDir().rmdir(pkg + "/d"));
    ASSERT_TRUE(QDir().mkdir(pkg + "/d"));
    // A journal that names the user's empty folders as its own.
    ASSERT_TRUE(QDir().mkpath(folder + "/empty/inner"));
    writeFile(journals + "/.install-pkg002.journal",
              QJsonDocument(QJsonObject{ { "package", "q" },
                                         { "within", QJsonArray{ folder + "/empty" } },
                                         { "files", QJsonArray{ journalFile(folder + "/empty/new.txt", folder + "/empty/.install-pkg002-0", false) } },
                                         { "removals", QJsonArray() },
                                         { "folders", QJsonArray{ folder + "/empty", folder + "/empty/inner" } } })
                      .toJson(QJsonDocument::Compact),
              -1, 0600);

    const QStringList report = InstallTransaction::recover(journals);
    EXPECT_EQ(report.size(), 2) << report.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(pkg + "/a/b/one.txt"));
    EXPECT_FALSE(QFileInfo::exists(pkg + "/c")) << "made by the installation and empty again";
    EXPECT_TRUE(QFileInfo(pkg + "/a/b/mine").isDir());
    EXPECT_TRUE(QFileInfo(pkg + "/d").isDir()) << "the user's, made anew";
    EXPECT_TRUE(QFileInfo(folder + "/empty/inner").isDir());
    EXPECT_TRUE(QDir(journals).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            << QDir(journals).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString();

    // A rollback in the installing process: the folder the user made where
    // the installation meant to make one stays.
    {
        InstallTransaction transaction(journals, QStringLiteral("p"), { pkg });
        transaction.addFile(pkg + "/late/one.txt");
        transaction.addFile(pkg + "/own/two.txt");
        ASSERT_TRUE(transaction.begin());
        ASSERT_TRUE(QDir().mkdir(pkg + "/late"));
        ASSERT_TRUE(transaction.makeParentFolders(pkg + "/late/one.txt"));
        ASSERT_TRUE(transaction.makeParentFolders(pkg + "/own/two.txt"));
        ASSERT_TRUE(transaction.stage(pkg + "/late/one.txt", "one", false, 1600000000));
        transaction.rollback();
    }
    EXPECT_TRUE(QFileInfo(pkg + "/late").isDir());
    EXPECT_TRUE(QDir(pkg + "/late").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_FALSE(QFileInfo::exists(pkg + "/own"));
}

// A transaction journals nothing outside the package's folders it was
// given: the next start would refuse it.
TEST(InstallTransactionRecovery, AFileOutsideThePackagesFoldersIsNotJournaled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString journals = dir.path() + QStringLiteral("/journals");
    const QString pkg = dir.path() + QStringLiteral("/pkg");
    const QString outside = dir.path() + QStringLiteral("/pkg-notes.txt");
    writeFile(pkg + "/a.txt", "a");
    writeFile(outside, "the user's notes");
    {
        InstallTransaction transaction(journals, QStringLiteral("p"), { pkg }, InstallTransaction::Action::Remove);
        transaction.addRemoval(pkg + "/a.txt");
        transaction.addRemoval(outside);
        EXPECT_FALSE(transaction.begin());
        EXPECT_EQ(transaction.errorPath(), outside);
        EXPECT_EQ(transaction.error(), QStringLiteral("it lies outside the package's folders"));
    }
    EXPECT_EQ(readFile(pkg + "/a.txt"), "a");
    EXPECT_EQ(readFile(outside), "the user's notes");
    EXPECT_TRUE(QDir(journals).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

// An installation whose process died just past its point of no return is
// finished by the next start with the files it staged: they carry what the
// user set on the files they replace (mode, group, extended attributes), so
// the finished installation keeps them as one that ran through does.
TEST(InstallTransactionRecovery, FinishesWithWhatTheUserSetOnTheReplacedFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QString privateFile = folder + QStringLiteral("/docs/private.txt");
    const QString sharedFile = folder + QStringLiteral("/docs/shared.txt");
    writeFile(privateFile, "old private", 1500000000, 0600);
    writeFile(sharedFile, "old shared", 1500000000, 0640);
    const gid_t group = testsupport::anotherGroup();
    const bool grouped = group != gid_t(-1) && ::chown(QFile::encodeName(sharedFile).constData(), uid_t(-1), group) == 0;
    const bool attributed = testsupport::setFileAttribute(sharedFile, "user.origin", "board-7");

    const testsupport::ChildResult child = testsupport::runInChild([&] {
        // Never destroyed: the child dies with it, as a killed process
        // does, and nothing is undone on the way out.
        auto &transaction = *new InstallTransaction(folder, QStringLiteral("p"), { folder + "/docs" });
        transaction.addFile(privateFile);
        transaction.addFile(sharedFile);
        if (!transaction.begin() || !transaction.stage(privateFile, "new private", false, 1600000000)
            || !transaction.stage(sharedFile, "new shared", false, 1600000000))
            return transaction.error().toUtf8();
        // Dies as commit would just after its mark: the mark, with the
        // checksums of the staged files, is on the disk, no file renamed yet.
        const QStringList journals = QDir(folder).entryList({ QStringLiteral(".install-*.journal") },
                                                            QDir::Files | QDir::Hidden);
        if (journals.size() != 1)
            return QByteArray("no journal");
        QFile mark(folder + QLatin1Char('/') + journals.first().chopped(8) + QStringLiteral(".done"));
        if (!mark.open(QIODevice::WriteOnly))
            return QByteArray("no mark");
        mark.write("{\"staged\":[\"" + sha256("new private") + "\",\"" + sha256("new shared") + "\"]}");
        mark.close();
        return QByteArray();
    });
    ASSERT_TRUE(child.finished);
    ASSERT_EQ(child.output, QByteArray());
    EXPECT_EQ(readFile(privateFile), "old private");

    const QStringList report = InstallTransaction::recover(folder);
    ASSERT_EQ(report.size(), 1) << QDir(folder).entryList(QDir::AllEntries | QDir::Hidden).join(' ').toStdString();
    EXPECT_TRUE(report.first().contains("it has been completed")) << report.first().toStdString();
    EXPECT_EQ(readFile(privateFile), "new private");
    EXPECT_EQ(readFile(sharedFile), "new shared");
    EXPECT_EQ(testsupport::statusOf(privateFile).st_mode & 07777, 0600u);
    EXPECT_EQ(testsupport::statusOf(sharedFile).st_mode & 07777, 0640u);
    if (grouped)
        EXPECT_EQ(testsupport::statusOf(sharedFile).st_gid, group);
    if (attributed)
        EXPECT_EQ(testsupport::fileAttribute(sharedFile, "user.origin"), QByteArray("board-7"));
    EXPECT_EQ(QDir(folder + "/docs").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({ "private.txt", "shared.txt" }));
}

} // namespace
