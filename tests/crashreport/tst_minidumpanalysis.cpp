#include "common/datalimit.h"
#include "crashreport/minidumpanalysis.h"
#include "crashreport/symbolarchive.h"
#include "foundation/hexception.h"
#include "foundation/byteorder.h"
#include "minidumptestdata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include <zlib.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char crashingFrame[] =
    "Thread 0 (crashed)\n 0  test_app.exe!`anonymous namespace'::CrashFunction [test_app.cc : 58 + 0x3]\n";
const char missingSymbolLine[] =
    "No symbol file at /test_app.pdb/5A9832E5287241C1838ED98914E9B7FF1/test_app.sym";

struct FdIdentity
{
    dev_t device;
    ino_t inode;
    bool operator==(const FdIdentity &other) const { return device == other.device && inode == other.inode; }
};

FdIdentity identity(int fd)
{
    struct stat info {};
    fstat(fd, &info);
    return {info.st_dev, info.st_ino};
}

class MinidumpAnalysisTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QFile::exists(minidumptest::minidump2Path())) << qPrintable(minidumptest::dataDir());
    }
    QString archivePath() const { return m_dir.filePath(QStringLiteral("symbols.sym")); }
    void packSymbols() { minidumptest::packFolder(minidumptest::symbolsDir(), archivePath()); }

    QTemporaryDir m_dir;
};

TEST_F(MinidumpAnalysisTest, SymbolisesTheCrashingFrameFromTheArchive)
{
    packSymbols();
    SymbolArchive archive;
    archive.open(archivePath(), 0, 0);
    QString crashInfo = QStringLiteral("ID: minidump2\n\n");
    QString log;
    QString errors = QStringLiteral("earlier\n");
    EXPECT_TRUE(runAnalysisCapturingOutput(minidumptest::minidump2Path(), archive, crashInfo, log, errors));

    EXPECT_TRUE(crashInfo.startsWith(QStringLiteral("ID: minidump2\n\nOperating system: Windows NT\n")))
        << qPrintable(crashInfo);
    EXPECT_TRUE(crashInfo.contains(QLatin1String(crashingFrame))) << qPrintable(crashInfo);
    EXPECT_TRUE(crashInfo.contains(QStringLiteral("Loaded modules:\n0x00400000 - 0x0042cfff  test_app.exe")));
    EXPECT_TRUE(errors.startsWith(QStringLiteral("earlier\n")));
    EXPECT_FALSE(log.contains(QLatin1String(missingSymbolLine)));
    EXPECT_TRUE(log.contains(QStringLiteral("Processed ")));
}

// Breakpad's own walker on the same dump and symbols prints the same report:
// the analysis adds no text of its own and loses none.
TEST_F(MinidumpAnalysisTest, CrashInfoEqualsBreakpadsOwnStackWalker)
{
    packSymbols();
    SymbolArchive archive;
    archive.open(archivePath(), 0, 0);
    QString crashInfo;
    QString log;
    QString errors;
    ASSERT_TRUE(runAnalysisCapturingOutput(minidumptest::minidump2Path(), archive, crashInfo, log, errors));

    EXPECT_EQ(crashInfo.toUtf8(), minidumptest::stackwalkOutput(minidumptest::minidump2Path(), minidumptest::symbolsDir()));
}

TEST_F(MinidumpAnalysisTest, UnopenedArchiveLeavesFramesWithoutNamesAndLogsTheMissingFile)
{
    SymbolArchive unopened;
    QString crashInfo;
    QString log;
    QString errors;
    EXPECT_TRUE(runAnalysisCapturingOutput(minidumptest::minidump2Path(), unopened, crashInfo, log, errors));
    EXPECT_TRUE(crashInfo.contains(QStringLiteral("Thread 0 (crashed)\n 0  test_app.exe + 0x")))
        << qPrintable(crashInfo);
    EXPECT_FALSE(crashInfo.contains(QStringLiteral("CrashFunction")));
    EXPECT_TRUE(log.contains(QLatin1String(missingSymbolLine))) << qPrintable(log);
}

struct BadDumpCase
{
    const char *name;
    qint64 keptBytes; // of minidump2.dmp; -1: no file at all
};

class MinidumpAnalysisBadDump : public MinidumpAnalysisTest, public ::testing::WithParamInterface<BadDumpCase>
{
};

TEST_P(MinidumpAnalysisBadDump, GivesNoCrashInfoAndBreakpadsReasons)
{
    const QString dumpPath = m_dir.filePath(QStringLiteral("bad.dmp"));
    if (GetParam().keptBytes >= 0) {
        QFile source(minidumptest::minidump2Path());
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QFile target(dumpPath);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write(source.read(GetParam().keptBytes));
    }
    SymbolArchive unopened;
    QString crashInfo = QStringLiteral("ID: bad\n\n");
    QString log;
    QString errors;
    EXPECT_FALSE(runAnalysisCapturingOutput(dumpPath, unopened, crashInfo, log, errors));
    EXPECT_EQ(crashInfo, QStringLiteral("ID: bad\n\n"));
    EXPECT_TRUE(errors.contains(QStringLiteral("ERROR: Minidump"))) << qPrintable(errors);
}

INSTANTIATE_TEST_SUITE_P(Cases, MinidumpAnalysisBadDump,
                         ::testing::Values(BadDumpCase{"Missing", -1}, BadDumpCase{"Empty", 0},
                                           BadDumpCase{"HeaderOnly", 32}, BadDumpCase{"Truncated", 4000}),
                         [](const ::testing::TestParamInfo<BadDumpCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(MinidumpAnalysisTest, StandardStreamsAreGivenBackAndNothingLeaksToThem)
{
    // Point descriptor 1 at a file of ours to see that nothing reaches it.
    const QString outPath = m_dir.filePath(QStringLiteral("stdout.txt"));
    fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int outFd = ::open(QFile::encodeName(outPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(outFd, 0);
    dup2(outFd, STDOUT_FILENO);
    close(outFd);
    const FdIdentity outIdentity = identity(STDOUT_FILENO);
    const FdIdentity errIdentity = identity(STDERR_FILENO);
    std::streambuf *const cout = std::cout.rdbuf();
    std::streambuf *const clog = std::clog.rdbuf();
    std::streambuf *const cerr = std::cerr.rdbuf();

    SymbolArchive unopened;
    QString crashInfo;
    QString log;
    QString errors;
    const bool ok = runAnalysisCapturingOutput(minidumptest::minidump2Path(), unopened, crashInfo, log, errors);
    const bool sameOut = identity(STDOUT_FILENO) == outIdentity;
    const bool sameErr = identity(STDERR_FILENO) == errIdentity;
    printf("after\n");
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);

    EXPECT_TRUE(ok);
    EXPECT_TRUE(sameOut);
    EXPECT_TRUE(sameErr);
    EXPECT_EQ(std::cout.rdbuf(), cout);
    EXPECT_EQ(std::clog.rdbuf(), clog);
    EXPECT_EQ(std::cerr.rdbuf(), cerr);
    QFile out(outPath);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("after\n"));
    EXPECT_FALSE(crashInfo.isEmpty());
}

// Another thread that writes to descriptor 2 while the analysis runs: its
// text must neither land in the report nor be lost. The analysis waits for
// that thread's write through pipes, which work across a fork as well.
TEST_F(MinidumpAnalysisTest, OtherThreadsOutputIsNeitherCapturedNorLost)
{
    int go[2];
    int done[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(done), 0);
    const QString errPath = m_dir.filePath(QStringLiteral("stderr.txt"));
    fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int errFd = ::open(QFile::encodeName(errPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(errFd, 0);
    dup2(errFd, STDERR_FILENO);
    close(errFd);

    std::thread other([&] {
        char byte = 0;
        if (read(go[0], &byte, 1) == 1) {
            const char line[] = "other thread's warning\n";
            [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, line, sizeof line - 1);
        }
        [[maybe_unused]] const ssize_t n = write(done[1], "x", 1);
    });
    QString crashInfo;
    QString log;
    QString errors;
    const AnalysisOutcome outcome = runCapturedInChild(
        [&] {
            [[maybe_unused]] ssize_t n = write(go[1], "x", 1);
            char byte = 0;
            n = read(done[0], &byte, 1);
            fprintf(stderr, "analysis's own warning\n");
            AnalysisOutcome result;
            result.processed = true;
            return result;
        },
        10000, crashInfo, log, errors);
    other.join();
    dup2(saved, STDERR_FILENO);
    close(saved);
    for (const int fd : {go[0], go[1], done[0], done[1]})
        close(fd);

    EXPECT_TRUE(outcome.processed);
    EXPECT_EQ(errors, QStringLiteral("analysis's own warning\n"));
    QFile err(errPath);
    ASSERT_TRUE(err.open(QIODevice::ReadOnly));
    EXPECT_EQ(err.readAll(), QByteArray("other thread's warning\n"));
}

struct ChildFailureCase
{
    const char *name;
    std::function<AnalysisOutcome()> analysis;
    const char *message;
    // The child's time limit: the hang's reaches it; the others end on
    // their own, however long a loaded machine takes to start them.
    int timeLimitMs = 600000;
};

class AnalysisChildFailure : public ::testing::TestWithParam<ChildFailureCase> {};

// A dump that crashes or hangs the analysis must not take the reporter with
// it: the failure comes back as an exception the report road catches.
TEST_P(AnalysisChildFailure, ComesBackAsAnExceptionAndAppendsNothing)
{
    QString crashInfo;
    QString log;
    QString errors;
    std::string message;
    try {
        runCapturedInChild(GetParam().analysis, GetParam().timeLimitMs, crashInfo, log, errors);
    } catch (const HException &e) {
        message = e.message();
    }
    EXPECT_EQ(message, GetParam().message);
    EXPECT_TRUE(crashInfo.isEmpty());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnalysisChildFailure,
    ::testing::Values(
        ChildFailureCase{"access_fault",
                         [] {
                             printf("half a report\n");
                             raise(SIGSEGV);
                             return AnalysisOutcome{};
                         },
                         "The dump analysis failed: it ended on signal 11 (Segmentation fault)"},
        ChildFailureCase{"hang",
                         [] {
                             for (;;)
                                 pause();
                             return AnalysisOutcome{};
                         },
                         "The dump analysis failed: it ran past its time limit of 1 s", 1000},
        ChildFailureCase{"exit",
                         [] {
                             _exit(3);
                             return AnalysisOutcome{};
                         },
                         "The dump analysis failed: it ended with exit status 3"},
        ChildFailureCase{"exception",
                         []() -> AnalysisOutcome { throw HException("forged count"); },
                         "forged count"}),
    [](const auto &info) { return std::string(info.param.name); });

// The cancel flag ends a child that would run on for a minute, and nothing
// is appended.
TEST(AnalysisChildCancel, EndsTheChildAtOnce)
{
    std::atomic<bool> cancel{false};
    QString crashInfo;
    QString log;
    QString errors;
    std::string message;
    std::thread caller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    try {
        runCapturedInChild(
            [] {
                printf("half a report\n");
                for (;;)
                    pause();
                return AnalysisOutcome{};
            },
            60000, crashInfo, log, errors, &cancel);
    } catch (const HException &e) {
        message = e.message();
    }
    caller.join();
    // Called off, not timed out: the child ended long before its minute.
    EXPECT_EQ(message, "The dump analysis was called off");
    EXPECT_TRUE(crashInfo.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MinidumpAnalysisTest, EachAnalysisReportsOnlyItsOwnOutput)
{
    SymbolArchive unopened;
    QString first;
    QString second;
    QString log;
    QString errors;
    runAnalysisCapturingOutput(minidumptest::minidump2Path(), unopened, first, log, errors);
    runAnalysisCapturingOutput(minidumptest::minidump2Path(), unopened, second, log, errors);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.count(QStringLiteral("Thread 0 (crashed)")), 1);
}

// A member that the archive cannot give costs that module's names only: the
// analysis goes on as without its symbol file, says why in the outcome, and
// every stream is given back.
TEST_F(MinidumpAnalysisTest, UnreadableMemberIsReportedAndTheAnalysisGoesOn)
{
    packSymbols();
    SymbolArchive archive;
    archive.open(archivePath(), 0, 0);
    ASSERT_TRUE(QFile::resize(archivePath(), QFile(archivePath()).size() / 2));

    const FdIdentity outIdentity = identity(STDOUT_FILENO);
    const FdIdentity errIdentity = identity(STDERR_FILENO);
    std::streambuf *const cout = std::cout.rdbuf();
    std::streambuf *const clog = std::clog.rdbuf();
    std::streambuf *const cerr = std::cerr.rdbuf();
    QString crashInfo;
    QString log;
    QString errors;
    AnalysisOutcome outcome;
    EXPECT_TRUE(runAnalysisCapturingOutput(minidumptest::minidump2Path(), archive, crashInfo, log, errors,
                                           &outcome));
    EXPECT_TRUE(identity(STDOUT_FILENO) == outIdentity);
    EXPECT_TRUE(identity(STDERR_FILENO) == errIdentity);
    EXPECT_EQ(std::cout.rdbuf(), cout);
    EXPECT_EQ(std::clog.rdbuf(), clog);
    EXPECT_EQ(std::cerr.rdbuf(), cerr);
    EXPECT_TRUE(outcome.hasStack());
    ASSERT_EQ(outcome.symbolErrors.size(), 1);
    EXPECT_EQ(outcome.symbolErrors.first(), QStringLiteral("cannot read file ") + minidumptest::testAppMember()
                                                + QStringLiteral(" from archive: error reading stream"));
    EXPECT_EQ(crashInfo.toUtf8(), minidumptest::stackwalkOutput(minidumptest::minidump2Path(), QTemporaryDir().path()));
}

// Breakpad prints names as UTF-8: a module whose name is not ASCII, in a
// folder whose name is not either, reaches the Crash Info as Breakpad's own
// walker prints it, byte for byte, and the Log names the folder right.
TEST_F(MinidumpAnalysisTest, NonAsciiNamesReachTheReportAsBreakpadPrintsThem)
{
    QFile source(minidumptest::minidump2Path());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    // Module names are UTF-16 in a minidump: "test_app.exe" becomes
    // "t\u00e9st_app.exe", of the same length.
    const QString plain = QStringLiteral("test_app.exe");
    const QString accented = QStringLiteral("t\u00e9st_app.exe");
    const QByteArray plainUtf16(reinterpret_cast<const char *>(plain.utf16()), plain.size() * 2);
    const QByteArray accentedUtf16(reinterpret_cast<const char *>(accented.utf16()), accented.size() * 2);
    ASSERT_TRUE(bytes.contains(plainUtf16));
    bytes.replace(plainUtf16, accentedUtf16);
    const QString folder = m_dir.filePath(QStringLiteral("Gr\u00f6\u00dfe"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString dumpPath = folder + QStringLiteral("/edited.dmp");
    {
        QFile dump(dumpPath);
        ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
        dump.write(bytes);
    }
    packSymbols();
    SymbolArchive archive;
    archive.open(archivePath(), 0, 0);
    QString crashInfo;
    QString log;
    QString errors;
    ASSERT_TRUE(runAnalysisCapturingOutput(dumpPath, archive, crashInfo, log, errors));

    const QByteArray expected = minidumptest::stackwalkOutput(dumpPath, minidumptest::symbolsDir());
    EXPECT_TRUE(expected.contains("t\xc3\xa9st_app.exe!`anonymous namespace'::CrashFunction"));
    EXPECT_EQ(crashInfo.toUtf8(), expected);
    EXPECT_TRUE(log.contains(folder)) << qPrintable(log);
}

// A debug file whose name is not ASCII: the dump holds it as UTF-8 bytes,
// the packer is given the folder's name, and both must meet in the archive.
TEST_F(MinidumpAnalysisTest, NonAsciiDebugFileIsSymbolisedFromThePackedArchive)
{
    QFile source(minidumptest::minidump2Path());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    // The debug file's name in the module's CodeView record; the new name
    // has the same length in UTF-8.
    const QByteArray plain = "test_app.pdb";
    const QByteArray accented = "t\xc3\xa4st_ap.pdb";
    ASSERT_EQ(plain.size(), accented.size());
    ASSERT_EQ(bytes.count(plain), 1);
    bytes.replace(plain, accented);
    const QString dumpPath = m_dir.filePath(QStringLiteral("accented.dmp"));
    {
        QFile dump(dumpPath);
        ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
        dump.write(bytes);
    }
    // The same symbols under the names Breakpad derives from the debug file.
    const QString symbols = m_dir.filePath(QStringLiteral("symbols"));
    const QString identifier = QStringLiteral("5A9832E5287241C1838ED98914E9B7FF1");
    const QString folder = symbols + QStringLiteral("/t\u00e4st_ap.pdb/") + identifier;
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(minidumptest::symbolsDir() + QLatin1Char('/') + minidumptest::testAppMember(),
                            folder + QStringLiteral("/t\u00e4st_ap.sym")));
    minidumptest::packFolder(symbols, archivePath());
    SymbolArchive archive;
    archive.open(archivePath(), 0, 0);
    QString crashInfo;
    QString log;
    QString errors;
    ASSERT_TRUE(runAnalysisCapturingOutput(dumpPath, archive, crashInfo, log, errors));

    EXPECT_FALSE(log.contains(QStringLiteral("No symbol file at /t\u00e4st_ap.pdb"))) << qPrintable(log);
    EXPECT_TRUE(crashInfo.contains(QStringLiteral("test_app.exe!`anonymous namespace'::CrashFunction")))
        << qPrintable(crashInfo);
    EXPECT_EQ(crashInfo.toUtf8(), minidumptest::stackwalkOutput(dumpPath, symbols));
}

struct LayoutCase
{
    const char *name;
    bool restartTable;
    int level;
    // Changes the archive's bytes behind its stream (the table's records
    // start at recordsStart, the 24-byte footer follows them).
    void (*damage)(QByteArray &bytes, qsizetype recordsStart, qsizetype records);
    // The outcome's error, if any: the table was not used, and why.
    const char *tableError;
};

class MinidumpAnalysisArchiveLayout : public MinidumpAnalysisTest, public ::testing::WithParamInterface<LayoutCase>
{
};

// Other modules' symbols in front of the crashed program's, as a full
// symbol set has them: the crashed program's member is the archive's last.
void packWithOtherModules(const QString &folder, const QString &archivePath, bool restartTable, int level)
{
    SymbolArchive archive;
    for (int m = 0; m < 3; ++m) {
        const QString relative = QStringLiteral("other%1.pdb/0123456789ABCDEF%1/other%1.sym").arg(m);
        const QString path = folder + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray text = QByteArrayLiteral("MODULE windows x86 0123456789ABCDEF other.pdb\n");
        for (quint32 address = 0x1000; text.size() < 200000; address += 0x37)
            text += "FUNC " + QByteArray::number(address, 16) + " 37 0 other_function_"
                    + QByteArray::number(address * 2654435761u % 100000) + "(int, char const *)\n";
        file.write(text);
        file.close();
        archive.addSymbolFile(path, relative);
    }
    archive.addSymbolFile(minidumptest::symbolsDir() + QLatin1Char('/') + minidumptest::testAppMember(),
                          minidumptest::testAppMember());
    archive.setWritesRestartTable(restartTable);
    archive.write(archivePath, level);
}

void setRecordsChecksum(QByteArray &bytes, qsizetype recordsStart)
{
    const qsizetype length = bytes.size() - 24 - recordsStart;
    writeUInt32(bytes.data(), int(bytes.size() - 24 + 12),
                quint32(crc32(0L, reinterpret_cast<const Bytef *>(bytes.constData() + recordsStart), uInt(length))));
}

// However the archive holds the members, and whatever is wrong with its
// restart table, the Crash Info is Breakpad's own walker's, byte for byte.
TEST_P(MinidumpAnalysisArchiveLayout, CrashInfoIsBreakpadsOwnInEveryLayout)
{
    const LayoutCase &c = GetParam();
    packWithOtherModules(m_dir.filePath(QStringLiteral("others")), archivePath(), c.restartTable, c.level);
    if (c.damage) {
        QFile file(archivePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        const qsizetype records = 4;
        const qsizetype recordsStart = bytes.size() - 24 - records * 8;
        c.damage(bytes, recordsStart, records);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
    }
    SymbolArchive archive;
    archive.open(archivePath(), 0, 0);
    QString crashInfo;
    QString log;
    QString errors;
    AnalysisOutcome outcome;
    ASSERT_TRUE(runAnalysisCapturingOutput(minidumptest::minidump2Path(), archive, crashInfo, log, errors, &outcome));

    EXPECT_EQ(crashInfo.toUtf8(), minidumptest::stackwalkOutput(minidumptest::minidump2Path(), minidumptest::symbolsDir()));
    if (c.tableError) {
        ASSERT_EQ(outcome.symbolErrors.size(), 1);
        EXPECT_EQ(outcome.symbolErrors.first().toStdString(),
                  std::string("the archive's restart table is damaged (") + c.tableError
                      + "): its entries are read from the start of the payload");
    } else {
        EXPECT_TRUE(outcome.symbolErrors.isEmpty()) << qPrintable(outcome.symbolErrors.join(QLatin1Char('\n')));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MinidumpAnalysisArchiveLayout,
    ::testing::Values(
        LayoutCase{"OneStream", false, 9, nullptr, nullptr},
        LayoutCase{"RestartTable", true, 9, nullptr, nullptr},
        LayoutCase{"StoredMembers", true, 0, nullptr, nullptr},
        LayoutCase{"TableChecksumWrong", true, 9,
                   [](QByteArray &bytes, qsizetype recordsStart, qsizetype) { bytes[recordsStart + 2] ^= 0x10; },
                   "its checksum does not match"},
        // Every place moved into its member's compressed bytes: the table
        // looks whole, and the member shows it is not.
        LayoutCase{"PlacesInsideTheMembers", true, 9,
                   [](QByteArray &bytes, qsizetype recordsStart, qsizetype records) {
                       for (qsizetype r = 0; r < records; ++r) {
                           const int at = int(recordsStart + r * 8);
                           writeUInt32(bytes.data(), at, readUInt32(bytes.constData(), at) + 3);
                       }
                       setRecordsChecksum(bytes, recordsStart);
                   },
                   "an entry does not decode from its place"}),
    [](const ::testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

TEST_F(MinidumpAnalysisTest, LinuxDumpsAreProcessed)
{
    SymbolArchive unopened;
    for (const char *name : {"linux_raise_sigabrt.dmp", "linux_null_read_av.dmp"}) {
        QString crashInfo;
        QString log;
        QString errors;
        EXPECT_TRUE(runAnalysisCapturingOutput(minidumptest::dataDir() + QLatin1Char('/') + QLatin1String(name),
                                               unopened, crashInfo, log, errors))
            << name;
        EXPECT_TRUE(crashInfo.startsWith(QStringLiteral("Operating system: Linux"))) << qPrintable(crashInfo);
        EXPECT_TRUE(crashInfo.contains(QStringLiteral("(crashed)"))) << name;
    }
}

// The archive stays open in the reporter while each analysis reads it in a
// child: one child's reads must not move the offset the next child (or the
// reporter) reads from. The members lie in one stream without a restart
// table, read on from where the table of contents ends.
TEST_F(MinidumpAnalysisTest, EachAnalysisReadsTheOpenArchiveFromItsOwnOffset)
{
    packWithOtherModules(m_dir.filePath(QStringLiteral("others")), archivePath(), false, 6);
    SymbolArchive archive;
    archive.open(archivePath(), 0, 0);
    const QByteArray expected = minidumptest::stackwalkOutput(minidumptest::minidump2Path(), minidumptest::symbolsDir());
    for (int round = 0; round < 3; ++round) {
        QString crashInfo;
        QString log;
        QString errors;
        AnalysisOutcome outcome;
        ASSERT_TRUE(runAnalysisCapturingOutput(minidumptest::minidump2Path(), archive, crashInfo, log, errors,
                                               &outcome));
        EXPECT_TRUE(outcome.symbolErrors.isEmpty()) << round << ": " << qPrintable(outcome.symbolErrors.join(QLatin1Char('\n')));
        EXPECT_EQ(crashInfo.toUtf8(), expected) << round;
    }
    QFile member(minidumptest::symbolsDir() + QLatin1Char('/') + minidumptest::testAppMember());
    ASSERT_TRUE(member.open(QIODevice::ReadOnly));
    EXPECT_EQ(archive.readFileData(archive.findFile(minidumptest::testAppMember())), member.readAll());
}

// Texts past their bounds are cut at a line's end with a line that says how
// much was left out; a message past the child's size limit says so.
TEST(AnalysisChildBounds, TextsPastTheirBoundsSayWhatWasLeftOut)
{
    QString crashInfo;
    QString log;
    QString errors;
    const AnalysisOutcome outcome = runCapturedInChild(
        [] {
            const std::string line(99, 'x');
            for (qsizetype written = 0; written < AnalysisCrashInfoByteLimit + 1000; written += 100)
                printf("%s\n", line.c_str());
            for (qsizetype written = 0; written < AnalysisLogByteLimit + 1000; written += 100)
                std::clog << line << '\n';
            AnalysisOutcome result;
            result.processed = true;
            return result;
        },
        60000, crashInfo, log, errors);
    EXPECT_TRUE(outcome.processed);
    // Lines of 100 bytes: the last whole line within the bound ends the text.
    const qsizetype total = (AnalysisCrashInfoByteLimit + 1000 + 99) / 100 * 100;
    const qsizetype kept = AnalysisCrashInfoByteLimit / 100 * 100;
    const QString last = QStringLiteral("<%1 bytes of the analysis left out>\n").arg(total - kept);
    EXPECT_EQ(crashInfo.size(), kept + last.size());
    EXPECT_TRUE(crashInfo.endsWith(QStringLiteral("x\n") + last)) << qPrintable(crashInfo.right(200));
    EXPECT_TRUE(log.endsWith(QStringLiteral(" bytes of the log left out>\n"))) << qPrintable(log.right(200));
    EXPECT_LE(log.size(), AnalysisLogByteLimit + 100);
}

TEST(AnalysisChildBounds, AMessagePastTheSizeLimitSaysSo)
{
    QString crashInfo;
    QString log;
    QString errors;
    std::string message;
    try {
        runCapturedInChild(
            [] {
                const std::string line(99, 'x');
                for (int i = 0; i < 30000; ++i)
                    printf("%s\n", line.c_str());
                return AnalysisOutcome{};
            },
            60000, crashInfo, log, errors, nullptr, 1024 * 1024);
    } catch (const HException &e) {
        message = e.message();
    }
    EXPECT_EQ(message, "The dump analysis failed: its result ran past the size limit of 1 MiB");
    EXPECT_TRUE(crashInfo.isEmpty());
}

// An analysis that takes more memory than its limit ends and says so,
// however much the machine has; the memory is reserved, not filled, so the
// test costs nothing where the limit is missing.
TEST(AnalysisChildBounds, AnAnalysisPastItsMemoryLimitSaysSo)
{
    QString crashInfo;
    QString log;
    QString errors;
    std::string message;
    try {
        runCapturedInChild(
            [] {
                std::vector<std::unique_ptr<char[]>> blocks;
                for (int i = 0; i < 64; ++i)
                    blocks.emplace_back(new char[16 * 1024 * 1024]);
                printf("all %zu blocks taken\n", blocks.size());
                return AnalysisOutcome{};
            },
            60000, crashInfo, log, errors, nullptr, AnalysisMessageLimit, 256 * 1024 * 1024);
    } catch (const HException &e) {
        message = e.message();
    }
    EXPECT_EQ(message, "The dump analysis failed: it ran out of memory (its limit is 256 MiB)");
    EXPECT_TRUE(crashInfo.isEmpty()) << qPrintable(crashInfo);
}

// Unless told otherwise, the child may fill a quarter of the machine's
// memory beyond what it holds when it starts.
TEST(AnalysisChildBounds, TheChildMayFillAQuarterOfTheMachine)
{
    QString crashInfo;
    QString log;
    QString errors;
    runCapturedInChild(
        [] {
            rlimit limit{};
            getrlimit(RLIMIT_DATA, &limit);
            const qint64 data = testsupport::dataSegmentBytes();
            printf("%lld %lld\n", limit.rlim_cur == RLIM_INFINITY ? -1LL : (long long)limit.rlim_cur,
                   (long long)data);
            return AnalysisOutcome{};
        },
        60000, crashInfo, log, errors);
    const QStringList numbers = crashInfo.trimmed().split(QLatin1Char(' '));
    ASSERT_EQ(numbers.size(), 2) << qPrintable(crashInfo);
    const qint64 quarter = qint64(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE) / 4;
    EXPECT_EQ(analysisMemoryLimit(), quarter);
    const qint64 allowance = numbers.at(0).toLongLong() - numbers.at(1).toLongLong();
    // The child's own reading of its status took a little since.
    EXPECT_LE(allowance, quarter);
    EXPECT_GE(allowance, quarter - 16 * 1024 * 1024);
}

#ifdef ZORVAN_CRASHTESTHOST
// The Crash Info of the dump analysed against the crash-test host's
// symbols; a failed analysis fails the test with its errors.
QString analysedWithHostSymbols(const QString &dump, AnalysisOutcome *outcome = nullptr)
{
    SymbolArchive archive;
    archive.open(minidumptest::crashTestHostArchive(), 0, 0);
    QString crashInfo;
    QString log;
    QString errors;
    AnalysisOutcome result;
    EXPECT_TRUE(runAnalysisCapturingOutput(dump, archive, crashInfo, log, errors, &result)) << qPrintable(errors);
    if (outcome)
        *outcome = result;
    return crashInfo;
}

// A runaway recursion (a thread's stack of 256 KiB used up, thousands of
// frames): the Crash Info is Breakpad's own walker's output but for the
// frames past the bounds, which one line counts where the thread's frames end.
TEST_F(MinidumpAnalysisTest, RunawayRecursionShowsTheBoundedStackAndCountsTheRest)
{
    const QString dump = minidumptest::makeRecursionDump(m_dir.filePath(QStringLiteral("dumps")), 256);
    ASSERT_FALSE(dump.isEmpty());
    AnalysisOutcome outcome;
    const QString crashInfo = analysedWithHostSymbols(dump, &outcome);
    ASSERT_TRUE(outcome.hasStack());

    const QByteArray walker = minidumptest::stackwalkOutput(dump, minidumptest::crashTestHostSymbolsDir());
    ASSERT_TRUE(minidumptest::holdsRecursionFrame(QString::fromUtf8(walker), 1)) << walker.left(3000).constData();
    const QByteArray expected =
        minidumptest::boundedWalkerOutput(walker, AnalysisFramesPerThread, AnalysisFramesInAll,
                                          AnalysisWalkFramesPerThread);
    // The walk ends at its bound, so a module whose frames lie only past it
    // is never looked up: the module list lacks its "no symbols" warning.
    static const QRegularExpression warning(QStringLiteral("  \\(WARNING: No symbols, [^\n]*\\)\n"));
    const QString modulesHead = QStringLiteral("\nLoaded modules:\n");
    const QString ours = crashInfo;
    const QString theirs = QString::fromUtf8(expected);
    EXPECT_EQ(ours.left(ours.indexOf(modulesHead)), theirs.left(theirs.indexOf(modulesHead)));
    EXPECT_EQ(ours.mid(ours.indexOf(modulesHead)).replace(warning, QStringLiteral("\n")),
              theirs.mid(theirs.indexOf(modulesHead)).replace(warning, QStringLiteral("\n")));
    // The recursion's thread crashed and is printed first: its thousand
    // frames, then the count of the rest (thousands more).
    const qsizetype thread = crashInfo.indexOf(QStringLiteral(" (crashed)\n"));
    const qsizetype line = crashInfo.indexOf(QStringLiteral(" more frames left out>\n"));
    ASSERT_GT(thread, 0);
    ASSERT_GT(line, thread);
    const QString block = crashInfo.mid(thread, line - thread);
    EXPECT_TRUE(minidumptest::holdsRecursionFrame(block, 999));
    EXPECT_FALSE(block.contains(QStringLiteral("\n1000  ")));
    const qsizetype open = crashInfo.lastIndexOf(QLatin1Char('<'), line);
    QString count = crashInfo.mid(open + 1, line - open - 1);
    count.remove(QStringLiteral("at least "));
    EXPECT_GT(count.toLongLong(), 3000);
}

// A runaway recursion's dump on a main thread's usual 8 MiB stack, made once
// for the tests that read it.
QString mainThreadRecursionDump()
{
    static QTemporaryDir dir;
    static const QString dump = minidumptest::makeRecursionDump(dir.filePath(QStringLiteral("dumps")), 8192);
    return dump;
}

// A runaway recursion on a main thread's usual 8 MiB stack, a quarter of a
// million frames, which took Breakpad's walk most of the analysis's time
// limit on a loaded machine: the walk ends at its bound, so the analysis
// ends as a small stack's does, and the left-out line says the count is a
// lower bound.
TEST_F(MinidumpAnalysisTest, TheWalkOfARunawayRecursionEndsAtItsBound)
{
    const QString dump = mainThreadRecursionDump();
    ASSERT_FALSE(dump.isEmpty());
    const QString crashInfo = analysedWithHostSymbols(dump);
    const qsizetype thread = crashInfo.indexOf(QStringLiteral(" (crashed)\n"));
    const QString line = QStringLiteral("\n <at least %1 more frames left out>\n")
                             .arg(AnalysisWalkFramesPerThread + 1 - AnalysisFramesPerThread);
    const qsizetype end = crashInfo.indexOf(line);
    ASSERT_GT(thread, 0);
    ASSERT_GT(end, thread) << qPrintable(crashInfo.left(200)) << qPrintable(crashInfo.mid(crashInfo.indexOf(QStringLiteral("left out")) - 100, 200));
    EXPECT_TRUE(minidumptest::holdsRecursionFrame(crashInfo.mid(thread, end - thread + 1), 999));
}

// Eight threads that all hold the runaway recursion's stack, in front of the
// crashed one: the walks together stay within their budget (where each
// would otherwise walk its quarter of a million frames), each cut thread
// says "at least", and the crashed thread still shows its thousand frames.
TEST_F(MinidumpAnalysisTest, ManyDeepThreadsShareOneWalkBudget)
{
    const QString recursion = mainThreadRecursionDump();
    ASSERT_FALSE(recursion.isEmpty());
    constexpr int copies = 8;
    const QString forged = m_dir.filePath(QStringLiteral("forged.dmp"));
    ASSERT_TRUE(minidumptest::writeWithCrashedThreadCopies(recursion, forged, copies));

    AnalysisOutcome outcome;
    const QString crashInfo = analysedWithHostSymbols(forged, &outcome);
    ASSERT_TRUE(outcome.processed);
    EXPECT_GT(outcome.threadCount, copies);
    // Every thread's frames: those printed and those its left-out line counts.
    static const QRegularExpression frameLine(QStringLiteral("\n *\\d+  "));
    static const QRegularExpression leftOut(QStringLiteral("\n <(at least )?(\\d+) more frames left out>\n"));
    qsizetype walked = crashInfo.count(frameLine);
    int cut = 0;
    for (auto it = leftOut.globalMatch(crashInfo); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        walked += match.captured(2).toLongLong();
        cut += match.capturedLength(1) > 0 ? 1 : 0;
    }
    EXPECT_LE(walked, AnalysisWalkFramesInAll + 2 * outcome.threadCount);
    // Every copy's walk was cut, most of them at a frame or two once the
    // budget was spent: each of them says so where its frames end.
    EXPECT_GE(cut, copies + 1);
    const qsizetype modules = crashInfo.indexOf(QStringLiteral("\n\nLoaded modules:\n"));
    ASSERT_GT(modules, 0);
    for (int copy = 0; copy < copies; ++copy) {
        const qsizetype head = crashInfo.indexOf(QStringLiteral("\n\nThread %1\n").arg(copy));
        ASSERT_GT(head, 0) << copy;
        qsizetype end = crashInfo.indexOf(QStringLiteral("\n\nThread "), head + 2);
        if (end < 0 || end > modules)
            end = modules;
        const QString block = crashInfo.mid(head, end - head);
        EXPECT_TRUE(block.contains(QRegularExpression(QStringLiteral("\n <at least \\d+ more frames left out>$"))))
            << copy << ":" << qPrintable(block.right(300));
    }
    const qsizetype crashed = crashInfo.indexOf(QStringLiteral(" (crashed)\n"));
    const qsizetype crashedEnd = crashInfo.indexOf(QStringLiteral(" more frames left out>\n"), crashed);
    ASSERT_GT(crashed, 0);
    ASSERT_GT(crashedEnd, crashed);
    EXPECT_TRUE(minidumptest::holdsRecursionFrame(crashInfo.mid(crashed, crashedEnd - crashed), 999));
}
#endif

} // namespace
