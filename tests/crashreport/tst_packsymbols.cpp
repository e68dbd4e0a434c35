/*
 * Runs the packsymbols command-line tool as a separate process and checks its exit code, both
 * output streams and the archive it leaves behind. runTool collects one run into a ToolRun; the
 * packing tests then reopen the archive through SymbolArchive and compare its members with the
 * source files. Tests that write files do so in their own QTemporaryDir, so they share nothing and
 * can run in any order. The expected exit codes are 0 for success or help, 1 for a folder or
 * archive path that cannot be used, and 2 for a wrong command line.
 */
#include "crashreport/symbolarchive.h"
#include "foundation/archive/packagearchivefile.h"
#include "minidumptestdata.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ToolRun
{
    // Stays -1 when the tool does not start, crashes or outlasts the time limit, so a test
    // expecting 0, 1 or 2 fails.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun runTool(const QStringList &arguments, const QString &workingDirectory = QString())
{
    QProcess tool;
    tool.setWorkingDirectory(workingDirectory);
    tool.start(QStringLiteral(ZORVAN_PACKSYMBOLS), arguments);
    ToolRun run;
    // Five minutes at most. On failure both streams stay empty, and the QProcess destructor kills
    // a tool that is still running.
    if (!tool.waitForFinished(300000))
        return run;
    run.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.out = tool.readAllStandardOutput();
    run.err = tool.readAllStandardError();
    return run;
}

// The ASSERT leaves only this function: a failed open marks the test as failed, but the caller
// carries on. The QFile destructor flushes and closes, so a tool started afterwards reads the full
// contents.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(PackSymbols, PacksTheSymbolStoreFolderUnderItsMemberNames)
{
    QTemporaryDir dir;
    const QString archivePath = dir.filePath(QStringLiteral("symbols.sym"));
    const ToolRun run = runTool({minidumptest::symbolsDir(), archivePath});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    // The whole output is compared, so one extra line, or a path other than the member name,
    // fails.
    EXPECT_EQ(run.out, minidumptest::testAppMember().toLatin1() + '\n');

    SymbolArchive archive(archivePath);
    // Only the beginning is fixed; what follows "Date: " is left open.
    EXPECT_TRUE(archive.buildDescription().startsWith("OS: Linux x64\nDate: "));
    ASSERT_EQ(archive.files().size(), 1);
    const PackageArchiveFile *member = archive.findFile(minidumptest::testAppMember());
    ASSERT_NE(member, nullptr);
    QFile original(minidumptest::symbolsDir() + QLatin1Char('/') + minidumptest::testAppMember());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(archive.readFileData(member), original.readAll());
}

// Folder and archive named relative to the working directory, as a user
// types them: the same members as with absolute paths.
TEST(PackSymbols, RelativeFolderPacksLikeAnAbsoluteOne)
{
    QTemporaryDir dir;
    const QString member = minidumptest::testAppMember();
    QFile original(minidumptest::symbolsDir() + QLatin1Char('/') + member);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray text = original.readAll();
    writeFile(dir.filePath(QStringLiteral("symstore/") + member), text);
    // Both names resolve against dir.path(), which is the tool's working directory only. The
    // test's own directory is unchanged, hence the full path when the archive is reopened below.
    const ToolRun run = runTool({QStringLiteral("symstore"), QStringLiteral("out.sym")}, dir.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.out, member.toLatin1() + '\n');
    EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
    SymbolArchive archive(dir.filePath(QStringLiteral("out.sym")));
    const PackageArchiveFile *packed = archive.findFile(member);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(archive.readFileData(packed), text);
}

TEST(PackSymbols, SkipsFilesOutsideTheLayout)
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("store"));
    // Written before a.pdb but expected after it in the output and in the archive: the order
    // follows the names, not the creation.
    writeFile(store + QStringLiteral("/b.so/01/b.so.sym"), "MODULE Linux x86_64 01 b.so\n");
    // The .pdb ending is dropped here (a.pdb gives a.sym), whereas b.so above keeps its own
    // (b.so.sym).
    writeFile(store + QStringLiteral("/a.pdb/02/a.sym"), "MODULE windows x86 02 a.pdb\n");
    writeFile(store + QStringLiteral("/README"), "not a symbol file");
    writeFile(store + QStringLiteral("/a.pdb/02/deeper/x.sym"), "too deep");
    writeFile(store + QStringLiteral("/a.pdb/02/a.txt"), "wrong name");
    const QString archivePath = dir.filePath(QStringLiteral("symbols.sym"));
    const ToolRun run = runTool({store, archivePath});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(run.out, QByteArray("a.pdb/02/a.sym\nb.so/01/b.so.sym\n"));
    // One message for each misfit: README, x.sym one level too deep, and a.txt.
    EXPECT_EQ(run.err.count("skipping"), 3);

    SymbolArchive archive(archivePath);
    ASSERT_EQ(archive.files().size(), 2);
    EXPECT_EQ(archive.files().at(0)->name(), QStringLiteral("a.pdb/02/a.sym"));
    EXPECT_EQ(archive.files().at(1)->name(), QStringLiteral("b.so/01/b.so.sym"));
}

struct PacksymbolsFailureCase
{
    const char *name;
    int arguments; // how many of the two arguments are given
    bool folderExists;
    // Also selects an archive path whose parent folder does not exist.
    bool folderHasSymbols;
    int exitCode;
};

class PackSymbolsFailure : public ::testing::TestWithParam<PacksymbolsFailureCase>
{
};

TEST_P(PackSymbolsFailure, ExitsWithAnErrorAndWritesNothing)
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("store"));
    if (GetParam().folderExists)
        QDir().mkpath(store);
    if (GetParam().folderHasSymbols)
        writeFile(store + QStringLiteral("/a.pdb/02/a.sym"), "MODULE windows x86 02 a.pdb\n");
    // With symbols to pack, a run given both arguments can fail only at the archive, since
    // missing/folder is not created.
    const QString archivePath = GetParam().folderHasSymbols ? dir.filePath(QStringLiteral("missing/folder/out.sym"))
                                                            : dir.filePath(QStringLiteral("out.sym"));
    const QStringList all{store, archivePath};
    // A count of 0 passes nothing, 1 passes the folder alone, 2 passes both.
    const ToolRun run = runTool(all.mid(0, GetParam().arguments));
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err.constData();
    EXPECT_FALSE(run.err.isEmpty());
    EXPECT_FALSE(QFile::exists(archivePath));
}

// The rows with too few arguments have a good folder, so only the argument count can cause their
// exit code 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackSymbolsFailure,
    ::testing::Values(PacksymbolsFailureCase{"NoArguments", 0, true, true, 2}, PacksymbolsFailureCase{"OneArgument", 1, true, true, 2},
                      PacksymbolsFailureCase{"NoFolder", 2, false, false, 1}, PacksymbolsFailureCase{"EmptyFolder", 2, true, false, 1},
                      PacksymbolsFailureCase{"UnwritableArchive", 2, true, true, 1}),
    [](const ::testing::TestParamInfo<PacksymbolsFailureCase> &info) { return std::string(info.param.name); });

// Asked for its usage, the tool prints it where a reader looks and reports
// success, as a command-line tool does.
class PackSymbolsHelp : public ::testing::TestWithParam<const char *>
{
};

TEST_P(PackSymbolsHelp, PrintsTheUsageAndSucceeds)
{
    const ToolRun run = runTool({QString::fromLatin1(GetParam())});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.out.startsWith("usage: packsymbols <symbol folder> <archive file>\n")) << run.out.constData();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
}

// Test names may not contain dashes, so the second character picks one: '-' in "--help" gives
// Long, 'h' in "-h" gives Short. Another option of either kind would repeat a name.
INSTANTIATE_TEST_SUITE_P(Options, PackSymbolsHelp, ::testing::Values("--help", "-h"),
                         [](const auto &info) { return std::string(info.param[1] == '-' ? "Long" : "Short"); });

// An option it does not know is named, with the usage, as a usage error,
// wherever it stands; nothing is packed.
class PackSymbolsUnknownOption : public ::testing::TestWithParam<const char *>
{
};

TEST_P(PackSymbolsUnknownOption, NamesTheOptionAndPacksNothing)
{
    QTemporaryDir dir;
    const QString archivePath = dir.filePath(QStringLiteral("out.sym"));
    const QString option = QString::fromLatin1(GetParam());
    // A valid folder and archive path follow the option, so nothing else can cause the refusal.
    const ToolRun run = runTool({option, minidumptest::symbolsDir(), archivePath});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.constData();
    // Compared in full, so a change to the tool's usage text must be repeated here.
    EXPECT_EQ(run.err, "packsymbols: unknown option " + option.toLatin1()
                           + "\nusage: packsymbols <symbol folder> <archive file>\n"
                             "Packs every debug-file/identifier/name.sym under the folder into a symbol archive.\n");
    EXPECT_FALSE(QFile::exists(archivePath));
}

INSTANTIATE_TEST_SUITE_P(Options, PackSymbolsUnknownOption, ::testing::Values("--bogus", "-x"),
                         [](const auto &info) { return std::string(info.param[1] == '-' ? "Long" : "Short"); });

} // namespace
