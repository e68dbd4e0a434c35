// What a user does while an installation or a removal runs: an installed
// file edited after the installer checked it, a thing that is not a file
// at an entry's name, and a description whose package the next start would
// not list. The real installer works on real archives; a killed one is
// finished by a real next start.
#include "packagetestsupport.h"

#include "common/childsave.h"
#include "common/fileattributes.h"

#include "foundation/hexception.h"
#include "foundation/savefile.h"
#include "gui/zorvanlabel.h"
#include "mainwindow/zorvanwindow.h"
#include "packages/installsteps_p.h"
#include "packages/installtransaction_p.h"
#include "packages/installtransaction.h"
#include "packages/packageinstaller.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <atomic>
#include <csignal>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace packagetest;
using PackageFiles::InstallStep;

namespace installedits {

// Answers message boxes by button code, in order (OK once none is left),
// and keeps what each said.
class ToldMessages : public MessageBoxAnswerProvider
{
public:
    ToldMessages() { ZorvanMessageBox::setAnswerProvider(this); }
    ~ToldMessages() override { ZorvanMessageBox::setAnswerProvider(nullptr); }
    void answer(ZorvanMessageBox *box) override
    {
        told.append(box->headerLabel()->text() + QStringLiteral(": ") + box->messageLabel()->text());
        const int code = codes.empty() ? int(ZorvanDialog::Ok) : codes.front();
        if (!codes.empty())
            codes.pop_front();
        for (int slot = 0; slot < box->buttonCount(); ++slot) {
            if ((box->buttonCode(slot) & 0xFF) == code) {
                box->button(slot)->click();
                return;
            }
        }
        box->reject();
    }
    std::deque<int> codes;
    QStringList told;
};

// A main window that keeps what the next start tells the user.
class NoteWindow : public ZorvanWindow
{
public:
    void showNote(const QString &text) override { notes.append(text); }
    QStringList notes;
};

// Sets the step hook for as long as it lives.
class StepHook
{
public:
    explicit StepHook(std::function<void(InstallStep)> hook) { PackageFiles::setInstallStepHook(std::move(hook)); }
    ~StepHook() { PackageFiles::setInstallStepHook({}); }
};

// The user's edit: a line appended to the file, as an editor that keeps
// the file open writes it; through an open descriptor, when given.
void appendLine(const QString &path, int fd = -1)
{
    static const char line[] = "the user's line\n";
    const int to = fd >= 0 ? fd : ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(to, 0) << path.toStdString();
    ASSERT_EQ(::write(to, line, sizeof line - 1), ssize_t(sizeof line - 1));
    if (fd < 0)
        ::close(to);
}

// The names below root that only the installer uses.
QStringList installersNames(const QString &root)
{
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName().startsWith(QLatin1String(".install-")))
            names.append(path);
    }
    return names;
}

std::vector<Entry> editEntries(const QByteArray &version)
{
    std::vector<Entry> entries{ { QStringLiteral("edit_package.xml"),
                                  description(QStringLiteral("name=\"edit\" version=\"%1\"").arg(QLatin1String(version))) } };
    const qint64 time = version == "1.0" ? 1500000000 : 1600000000;
    // shared.c is in both versions; the old version alone has old-only.c.
    entries.push_back({ QStringLiteral("lib/shared.c"), version + " shared\n", time });
    entries.push_back({ QStringLiteral("lib/other.c"), version + " other\n", time });
    entries.push_back({ version == "1.0" ? QStringLiteral("lib/old-only.c") : QStringLiteral("lib/new-only.c"),
                        version + " own\n", time });
    return entries;
}

// When the user edits installed files: at which step, whether through a
// descriptor opened when the files were checked, whether the files had
// settled for seconds (known by their status, not their bytes), and the
// step the operation is killed at (none: it runs to its end).
struct EditCase
{
    const char *name;
    InstallStep editAt;
    bool throughOpenFile;
    bool settled;
    std::optional<InstallStep> killAt;
};

class EditWhileRunning : public PackageFixture, public ::testing::WithParamInterface<EditCase>
{
protected:
    // Runs the operation with the user's edits of the files at the row's
    // step, killed at the row's step and followed by the next start; what
    // the user was told.
    QStringList runWithEdits(const QStringList &files, const std::function<void()> &operation, bool removal = false)
    {
        const EditCase &row = GetParam();
        // A removal stages nothing: its edits come once it checked the files.
        const InstallStep editAt = removal && row.editAt == InstallStep::Staged ? InstallStep::Checked : row.editAt;
        std::map<QString, int> open;
        StepHook hook([&](InstallStep step) {
            if (row.throughOpenFile && step == InstallStep::Checked) {
                for (const QString &file : files)
                    open[file] = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            }
            if (step == editAt) {
                for (const QString &file : files)
                    appendLine(file, row.throughOpenFile ? open[file] : -1);
            }
            if (row.killAt && step == *row.killAt)
                ::kill(::getpid(), SIGKILL);
        });
        if (!row.killAt) {
            ToldMessages messages;
            operation();
            return messages.told;
        }
        const testsupport::ChildResult child = testsupport::runInChild([&] {
            operation();
            return QByteArray();
        });
        EXPECT_FALSE(child.finished);
        // The next start.
        NoteWindow window;
        system = std::make_unique<PackageSystem>(packagesDir);
        system->refreshPackageList();
        return window.notes;
    }

    // From here on the files count as settled: the clock the installer
    // judges by stands past the seconds within which a later write could
    // share a file's time stamps, as it does for an installed package's
    // files.
    void settle()
    {
        if (GetParam().settled)
            setInstallTransactionClock([] {
                struct timespec now;
                ::clock_gettime(CLOCK_REALTIME, &now);
                return (qint64(now.tv_sec) + 10) * 1000000000 + now.tv_nsec;
            });
    }
    void TearDown() override
    {
        setInstallTransactionClock(nullptr);
        PackageFixture::TearDown();
    }
};

// An upgrade keeps the old version's files the user edits after its plan
// checked them, the one the new version ships again and the one it does
// not, and names them; before, the commit replaced or deleted them
// without looking again.
TEST_P(EditWhileRunning, AnUpgradeKeepsAndNamesTheEditedFiles)
{
    QString name;
    ASSERT_TRUE(installPackage(system.get(), makeArchive("edit-1.hvPackage", editEntries("1.0")), name, false, false,
                               nullptr));
    settle();
    const QString shared = packagesDir + "/lib/shared.c";
    const QString oldOnly = packagesDir + "/lib/old-only.c";
    const QString upgrade = makeArchive("edit-2.hvPackage", editEntries("2.0"));
    const QStringList told = runWithEdits({ shared, oldOnly }, [&] {
        QString upgraded;
        installPackage(system.get(), upgrade, upgraded, false, true, nullptr);
    });
    EXPECT_EQ(readFile(shared), "1.0 shared\nthe user's line\n");
    EXPECT_EQ(readFile(oldOnly), "1.0 own\nthe user's line\n");
    EXPECT_EQ(readFile(packagesDir + "/lib/other.c"), "2.0 other\n");
    EXPECT_EQ(readFile(packagesDir + "/lib/new-only.c"), "2.0 own\n");
    EXPECT_EQ(installersNames(packagesDir), QStringList());
    ASSERT_NE(system->packages.find("edit"), nullptr);
    EXPECT_EQ(system->packages.find("edit")->installedVersion.toString(), "2.00");
    const QString joined = told.join('\n');
    EXPECT_TRUE(joined.contains(shared) && joined.contains(oldOnly)) << joined.toStdString();
}

// Remove Package keeps a file the user edits after it checked the file's
// bytes, and names it; before, what was recorded was the file as edited,
// and the edit went with it.
TEST_P(EditWhileRunning, ARemovalKeepsAndNamesTheEditedFile)
{
    QString name;
    ASSERT_TRUE(installPackage(system.get(), makeArchive("edit-1.hvPackage", editEntries("1.0")), name, false, false,
                               nullptr));
    settle();
    const QString shared = packagesDir + "/lib/shared.c";
    const QStringList told = runWithEdits({ shared }, [&] { removeInstalledPackage(system.get(), "edit"); }, true);
    EXPECT_EQ(readFile(shared), "1.0 shared\nthe user's line\n");
    EXPECT_FALSE(QFileInfo::exists(packagesDir + "/lib/other.c"));
    EXPECT_FALSE(QFileInfo::exists(packagesDir + "/packages/edit_package.xml"));
    EXPECT_EQ(installersNames(packagesDir), QStringList());
    const PackageInfo *record = system->packages.find("edit");
    EXPECT_TRUE(!record || !record->isInstalled());
    EXPECT_TRUE(told.join('\n').contains(shared)) << told.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
        Moments, EditWhileRunning,
        ::testing::Values(EditCase{ "AfterTheCheck", InstallStep::Checked, false, false, std::nullopt },
                          EditCase{ "AfterTheCheckOfSettledFiles", InstallStep::Checked, false, true, std::nullopt },
                          EditCase{ "WhileStagingKilledPastTheMark", InstallStep::Staged, false, false,
                                    InstallStep::Marked },
                          EditCase{ "SettledFilesWhileStagingKilledPastTheMark", InstallStep::Staged, false, true,
                                    InstallStep::Marked },
                          EditCase{ "ThroughAnOpenFileOnceSetAside", InstallStep::Placed, true, false, std::nullopt },
                          EditCase{ "ThroughAnOpenFileOnceSetAsideThenKilled", InstallStep::Placed, true, true,
                                    InstallStep::Placed }),
        [](const auto &info) { return std::string(info.param.name); });

// What is not a regular file at an entry's name is the user's: a FIFO, a
// link to a file, and either put in place of a file of the installed
// version. The installer says it cannot write there; the user goes on
// without the entry, which leaves the thing as it is under its own name,
// or stops, which leaves everything as it was. Before, the thing was moved
// under a name only the installer uses, or the link replaced without a
// word. A link that leads out of the folder, or nowhere, has the whole
// package refused, as before.
struct ThingCase
{
    const char *name;
    enum Kind { Fifo, LinkToAFile, LinkOut, DanglingLink } kind;
    bool upgrade;   // in place of a file of the installed version
    bool goOn;      // the answer to the question
};

class ThingAtAnEntrysName : public PackageFixture, public ::testing::WithParamInterface<ThingCase> {};

TEST_P(ThingAtAnEntrysName, IsAskedAboutAndStaysUnderItsName)
{
    const ThingCase &row = GetParam();
    const QString shared = packagesDir + "/lib/shared.c";
    QString name;
    if (row.upgrade) {
        ASSERT_TRUE(installPackage(system.get(), makeArchive("edit-1.hvPackage", editEntries("1.0")), name, false,
                                   false, nullptr));
        ASSERT_TRUE(QFile::remove(shared));
    }
    QDir().mkpath(packagesDir + "/lib");
    const QString elsewhere = packagesDir + "/mine/shared.c";
    writeFile(elsewhere, "1.0 shared\n"); // the installed bytes, for the link's sake
    writeFile(root + "/outside.c", "1.0 shared\n");
    switch (row.kind) {
    case ThingCase::Fifo:
        ASSERT_EQ(::mkfifo(QFile::encodeName(shared).constData(), 0644), 0);
        break;
    case ThingCase::LinkToAFile:
        ASSERT_TRUE(QFile::link(elsewhere, shared));
        break;
    case ThingCase::LinkOut:
        ASSERT_TRUE(QFile::link(root + "/outside.c", shared));
        break;
    case ThingCase::DanglingLink:
        ASSERT_TRUE(QFile::link(root + "/nowhere", shared));
        break;
    }
    const QMap<QString, QString> before = snapshot(packagesDir);
    const struct stat thing = testsupport::statusOf(shared);
    ToldMessages messages;
    messages.codes = { row.goOn ? ZorvanDialog::Ok : ZorvanDialog::Cancel };
    // A user asked to overwrite a file dated later says yes: the thing is
    // no file, and the question about it is another.
    CheckAnswers overwrite;
    overwrite.texts = { QStringLiteral("&Yes") };
    const QString upgrade = makeArchive("edit-2.hvPackage", editEntries("2.0"));
    if (row.kind == ThingCase::LinkOut || row.kind == ThingCase::DanglingLink) {
        EXPECT_THROW(installPackage(system.get(), upgrade, name, false, true, nullptr), HException);
        EXPECT_TRUE(sameTree(snapshot(packagesDir), before));
        return;
    }
    const bool installed = installPackage(system.get(), upgrade, name, false, true, nullptr);
    EXPECT_EQ(installed, row.goOn);
    ASSERT_FALSE(messages.told.isEmpty());
    EXPECT_TRUE(messages.told.first().startsWith("Package installation error: ")) << messages.told.first().toStdString();
    EXPECT_TRUE(messages.told.first().contains(
            QTx::cannotWriteText(shared, "it is not a regular file").toHtmlEscaped()))
            << messages.told.first().toStdString();
    // The thing is where the user put it, as it was.
    const struct stat after = testsupport::statusOf(shared);
    EXPECT_EQ(after.st_ino, thing.st_ino);
    EXPECT_EQ(after.st_mode, thing.st_mode);
    EXPECT_EQ(installersNames(packagesDir), QStringList());
    if (!row.goOn) {
        EXPECT_TRUE(sameTree(snapshot(packagesDir), before));
        return;
    }
    EXPECT_EQ(readFile(packagesDir + "/lib/other.c"), "2.0 other\n");
    const PackageInfo *record = system->packages.find("edit");
    ASSERT_TRUE(record && record->isInstalled());
    EXPECT_FALSE(record->installerRecord.files.contains("lib/shared.c"));
    // Nor does Remove take it.
    removeInstalledPackage(system.get(), "edit");
    EXPECT_EQ(testsupport::statusOf(shared).st_ino, thing.st_ino);
    EXPECT_FALSE(QFileInfo::exists(packagesDir + "/lib/other.c"));
    EXPECT_EQ(installersNames(packagesDir), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
        Things, ThingAtAnEntrysName,
        ::testing::Values(ThingCase{ "FifoGoingOn", ThingCase::Fifo, false, true },
                          ThingCase{ "FifoStopping", ThingCase::Fifo, false, false },
                          ThingCase{ "LinkToAFileGoingOn", ThingCase::LinkToAFile, false, true },
                          ThingCase{ "LinkOutOfTheFolder", ThingCase::LinkOut, false, true },
                          ThingCase{ "DanglingLink", ThingCase::DanglingLink, false, true },
                          ThingCase{ "FifoInPlaceOfAnInstalledFile", ThingCase::Fifo, true, true },
                          ThingCase{ "LinkInPlaceOfAnInstalledFile", ThingCase::LinkToAFile, true, true },
                          ThingCase{ "LinkInPlaceOfAnInstalledFileStopping", ThingCase::LinkToAFile, true, false }),
        [](const auto &info) { return std::string(info.param.name); });

// A description whose package the next start would not list as installed
// (no version, an empty one, or the package inside a condition) is refused
// before anything is written, saying why; one it lists installs and is
// listed after the next start. Before, the files were installed and
// belonged to nobody.
struct ListedCase
{
    const char *name;
    const char *description;
    bool listed;
};

class DescriptionReadBack : public PackageFixture, public ::testing::WithParamInterface<ListedCase> {};

TEST_P(DescriptionReadBack, IsRefusedUnlessTheNextStartListsThePackage)
{
    const ListedCase &row = GetParam();
    const QString archive = makeArchive("p.hvPackage", { { "p_package.xml", QByteArray(row.description) },
                                                         { "lib/a.c", "a" } });
    const QMap<QString, QString> before = snapshot(packagesDir);
    QString name = "p";
    if (!row.listed) {
        try {
            installPackage(system.get(), archive, name, false, false, nullptr);
            ADD_FAILURE() << "installed";
        } catch (const HException &error) {
            EXPECT_EQ(error.text(), QStringLiteral("The package 'p' is not installed: its description %1 would not "
                                                   "list it as installed when the program starts next (a package "
                                                   "element needs a version and must not stand inside a "
                                                   "condition). Nothing of the package was installed.")
                                            .arg(archive));
        }
        EXPECT_TRUE(sameTree(snapshot(packagesDir), before));
        EXPECT_EQ(installersNames(root), QStringList());
        return;
    }
    ASSERT_TRUE(installPackage(system.get(), archive, name, false, false, nullptr));
    system = std::make_unique<PackageSystem>(packagesDir);
    system->refreshPackageList();
    const PackageInfo *record = system->packages.find("p");
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->isInstalled());
}

INSTANTIATE_TEST_SUITE_P(
        Descriptions, DescriptionReadBack,
        ::testing::Values(
                ListedCase{ "WithoutVersion", "<packages><package name=\"p\"/></packages>", false },
                ListedCase{ "EmptyVersion", "<packages><package name=\"p\" version=\"\"/></packages>", false },
                ListedCase{ "InsideIfdef",
                            "<packages><ifdef name=\"NEVER\"><package name=\"p\" version=\"1.0\"/></ifdef></packages>",
                            false },
                ListedCase{ "Plain", "<packages><package name=\"p\" version=\"1.0\"/></packages>", true },
                ListedCase{ "InsideIfndef",
                            "<packages><ifndef name=\"NEVER\"><package name=\"p\" version=\"1.0\"/></ifndef></packages>",
                            true }),
        [](const auto &info) { return std::string(info.param.name); });

} // namespace installedits

namespace installedits {

const char *const SoakRole = "ZORVAN_TEST_EDIT_SOAK_ROLE";

// The files of a version of a 3,000-file package: most names in both
// versions, every 25th the version's own.
std::vector<Entry> soakEntries(const QByteArray &version)
{
    constexpr int FileCount = 3000;
    std::vector<Entry> entries{ { QStringLiteral("soak_package.xml"),
                                  description(QStringLiteral("name=\"soak\" version=\"%1\"").arg(QLatin1String(version))) } };
    for (int i = 0; i < FileCount; ++i) {
        QString name = QStringLiteral("lib/%1/file%2.c").arg(i % 40).arg(i);
        if (i % 25 == 0)
            name = QStringLiteral("only-%1/file%2.c").arg(QLatin1String(version)).arg(i);
        entries.push_back({ name, version + " " + QByteArray::number(i) + " " + QByteArray(300 + i % 700, 'x') + "\n",
                            version == "1.0" ? 1500000000 : 1600000000 });
    }
    return entries;
}

// A user editing installed files at random moments: a line appended to a
// file picked at random, every few milliseconds, each line told apart by
// its number. Only a file that is there is edited: the editor makes none.
class Editor
{
public:
    Editor(const QStringList &files, quint32 seed)
        : m_files(files)
        , m_random(seed)
    {
    }
    ~Editor() { stop(); }

    void start()
    {
        m_stop = false;
        m_thread = std::thread([this] {
            while (!m_stop) {
                const QString &file = m_files.at(qsizetype(m_random.bounded(quint32(m_files.size()))));
                const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
                if (fd >= 0) {
                    const QByteArray line = "edit " + QByteArray::number(m_count) + "\n";
                    if (::write(fd, line.constData(), size_t(line.size())) == line.size()) {
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_edits[file].append(line);
                        ++m_count;
                    }
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(m_random.bounded(4000)));
            }
        });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // The edits made since the last call, by file.
    std::map<QString, QList<QByteArray>> takeEdits()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_edits, {});
    }
    int count() const { return m_count; }

private:
    QStringList m_files;
    QRandomGenerator m_random;
    std::thread m_thread;
    std::atomic<bool> m_stop{ false };
    std::mutex m_mutex;
    std::map<QString, QList<QByteArray>> m_edits;
    int m_count = 0;
};

// Child role: upgrades or removes the package, as the package manager
// does, answering No to All when asked to overwrite a file the user
// changed, until it ends or is killed.
TEST(EditSoakChild, Operate)
{
    const QString role = qEnvironmentVariable(SoakRole);
    if (role.isEmpty())
        GTEST_SKIP() << "runs only as a child process";
    const QString packagesDir = qEnvironmentVariable("ZORVAN_TEST_PACKAGES");
    MacroExpander::instance()->systemMacros.insert(QStringLiteral("PackagesDir"), packagesDir);
    setProductIdentityRecord(ProductIdentityRecord::make(8, QStringLiteral("Halvorin"), QStringLiteral("5.30")));
    PackageSystem system(packagesDir);
    system.refreshPackageList();
    ToldMessages told;
    CheckAnswers answers;
    answers.texts = { QStringLiteral("No to A&ll") };
    std::printf("operating\n");
    std::fflush(stdout);
    if (role == QLatin1String("remove")) {
        removeInstalledPackage(&system, QStringLiteral("soak"));
    } else {
        QString name = QStringLiteral("soak");
        ASSERT_TRUE(installPackage(&system, qEnvironmentVariable("ZORVAN_TEST_ARCHIVE"), name, false, true, nullptr));
    }
}

// Upgrades and removals of a 3,000-file package with the user editing its
// files at random moments throughout, each run to its end and killed at a
// random moment and finished by the next start: every edit is in its file
// afterwards, for none was announced (the user answers No to All when
// asked to overwrite a changed file), and no file is left under a name
// only the installer uses.
class EditSoak : public PackageFixture
{
protected:
    // Runs the operation in a child; kills it the delay after it begins
    // (none: lets it end). Returns how long it ran.
    qint64 runOperation(const QString &role, const QString &archive, qint64 killAfterMs)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(SoakRole), role);
        env.insert(QStringLiteral("ZORVAN_TEST_PACKAGES"), packagesDir);
        env.insert(QStringLiteral("ZORVAN_TEST_ARCHIVE"), archive);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=EditSoakChild.Operate") });
        // Bounds for a hang only: the child's start and end are waited for.
        EXPECT_TRUE(child.waitForStarted(120000));
        QByteArray output;
        while (!output.contains("operating\n") && child.state() != QProcess::NotRunning) {
            child.waitForReadyRead(100);
            output += child.readAll();
        }
        QElapsedTimer clock;
        clock.start();
        if (killAfterMs >= 0 && !child.waitForFinished(int(killAfterMs)))
            ::kill(pid_t(child.processId()), SIGKILL);
        EXPECT_TRUE(child.state() == QProcess::NotRunning || child.waitForFinished(120000));
        const qint64 elapsed = clock.elapsed();
        output += child.readAll();
        if (killAfterMs < 0)
            EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
        return elapsed;
    }

    // Empty when every edit is in its file and nothing is left under the
    // installer's names; else what is wrong.
    QString lostEdits(const std::map<QString, QList<QByteArray>> &edits)
    {
        QStringList lost;
        for (const auto &[file, lines] : edits) {
            const QByteArray bytes = readFile(file);
            for (const QByteArray &line : lines) {
                if (!bytes.contains(line))
                    lost.append(file.mid(packagesDir.size() + 1) + QStringLiteral(": ") + QString::fromLatin1(line.trimmed()));
            }
        }
        lost += installersNames(packagesDir);
        const QString journals = InstallTransaction::journalFolderFor(packagesDir);
        lost += QDir(journals).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        if (lost.size() > 12)
            lost = lost.mid(0, 12) << QStringLiteral("... %1 in all").arg(lost.size());
        return lost.join(QLatin1Char('\n'));
    }

    // Runs rounds of the operation from the pristine copy of the packages
    // folder, the user editing throughout: half run to their end, half
    // killed at a random moment of a whole run's time and followed by the
    // next start. The failures, by round.
    QStringList soak(const QString &role, const QString &archive, const QString &pristine, const QStringList &files,
                     int rounds, quint32 seed)
    {
        const auto prepare = [&] {
            QDir(packagesDir).removeRecursively();
            QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-a"), pristine, packagesDir });
        };
        // The kills fall within the time the last whole run took; the
        // first round is one.
        qint64 whole = 0;
        QRandomGenerator random(seed);
        Editor editor(files, seed);
        QStringList failures;
        int killedMidway = 0;
        for (int round = 0; round < 2 * rounds; ++round) {
            prepare();
            const bool kill = round % 2 == 1;
            editor.takeEdits();
            editor.start();
            const qint64 ran = runOperation(role, archive, kill ? qint64(random.bounded(quint32(whole + 1))) : -1);
            if (kill) {
                // The next start, the user still editing.
                NoteWindow window;
                PackageSystem(packagesDir).refreshPackageList();
                killedMidway += ran < whole ? 1 : 0;
            } else {
                whole = ran;
            }
            editor.stop();
            const QString problem = lostEdits(editor.takeEdits());
            if (!problem.isEmpty())
                failures << QStringLiteral("round %1 (%2): %3").arg(round).arg(kill ? "killed" : "whole", problem);
        }
        std::printf("%s: %d edits in %d rounds, %d killed midway\n", qPrintable(role), editor.count(), 2 * rounds,
                    killedMidway);
        return failures;
    }
};

TEST_F(EditSoak, AnUpgradeKeepsEveryEditMadeWhileItRuns)
{
    QString name;
    ASSERT_TRUE(installPackage(system.get(), makeArchive("soak-1.hvPackage", soakEntries("1.0")), name, false, false,
                               nullptr));
    QStringList files;
    for (const Entry &entry : soakEntries("1.0")) {
        if (!entry.name.endsWith(QLatin1String("_package.xml")))
            files.append(packagesDir + QLatin1Char('/') + entry.name);
    }
    const QString pristine = root + QStringLiteral("/pristine");
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-a"), packagesDir, pristine }), 0);
    EXPECT_EQ(soak(QStringLiteral("upgrade"), makeArchive("soak-2.hvPackage", soakEntries("2.0")), pristine, files,
                   10, 20261218),
              QStringList());
}

TEST_F(EditSoak, ARemovalKeepsEveryEditMadeWhileItRuns)
{
    QString name;
    ASSERT_TRUE(installPackage(system.get(), makeArchive("soak-1.hvPackage", soakEntries("1.0")), name, false, false,
                               nullptr));
    QStringList files;
    for (const Entry &entry : soakEntries("1.0")) {
        if (!entry.name.endsWith(QLatin1String("_package.xml")))
            files.append(packagesDir + QLatin1Char('/') + entry.name);
    }
    const QString pristine = root + QStringLiteral("/pristine");
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), { QStringLiteral("-a"), packagesDir, pristine }), 0);
    EXPECT_EQ(soak(QStringLiteral("remove"), QString(), pristine, files, 10, 20261219), QStringList());
}

} // namespace installedits
