/*
 * Tests the bridge that serves Breakpad's symbol requests from an opened SymbolArchive. A module's
 * debug file and identifier become a store path, the path is looked up among the archive members,
 * and the member's text goes back as a string or as a C buffer that the supplier releases on
 * request. The fixture writes an archive with one object and opens it with another. Failures show
 * in the status code, in std::cerr or std::clog as caught by StreamCapture, and in readErrors.
 */
#include "crashreport/symbolarchive.h"
#include "crashreport/symbolarchivesymbolsupplier.h"
#include "foundation/hexception.h"

#include "processor/basic_code_module.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

using google_breakpad::BasicCodeModule;
using google_breakpad::SymbolSupplier;

namespace {

// The tests vary only the debug file and its identifier; address, size, code file and version stay
// fixed.
BasicCodeModule module(const std::string &debugFile, const std::string &identifier,
                       const std::string &codeFile = "app.exe")
{
    return BasicCodeModule(0x400000, 0x1000, codeFile, "ID", debugFile, identifier, "1.0");
}

// Captures one standard stream for the life of the object.
class StreamCapture
{
public:
    // rdbuf with an argument installs the text buffer and returns the old one, which is kept for
    // the destructor.
    explicit StreamCapture(std::ostream &stream) : m_stream(stream), m_saved(stream.rdbuf(m_text.rdbuf())) {}
    // Puts the old buffer back before m_text is destroyed; otherwise the global stream would go on
    // writing into a dead buffer.
    ~StreamCapture() { m_stream.rdbuf(m_saved); }
    std::string text() const { return m_text.str(); }

private:
    std::ostream &m_stream;
    std::ostringstream m_text;
    // Must stay declared after m_text: members are initialised in declaration order, and the
    // initialiser of m_saved uses m_text's buffer.
    std::streambuf *m_saved;
};

struct PathCase
{
    const char *name;
    const char *debugFile;
    const char *identifier;
    const char *path;
};

class SymbolFilePath : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(SymbolFilePath, FollowsTheSymbolStoreLayout)
{
    const BasicCodeModule m = module(GetParam().debugFile, GetParam().identifier);
    StreamCapture errors(std::cerr);
    EXPECT_EQ(SymbolArchiveSymbolSupplier::symbolFilePath(&m), GetParam().path);
    if (std::string(GetParam().path).empty())
        EXPECT_NE(errors.text().find("Can't construct symbol file path without"), std::string::npos);
    else
        EXPECT_EQ(errors.text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SymbolFilePath,
    ::testing::Values(
        PathCase{"PdbBecomesSym", "app.pdb", "0123ABCD1", "/app.pdb/0123ABCD1/app.sym"},
        PathCase{"OtherExtensionGetsSymAppended", "driver.dbg", "77", "/driver.dbg/77/driver.dbg.sym"},
        PathCase{"CapitalPdbIsNotReplaced", "APP.PDB", "0123ABCD1", "/APP.PDB/0123ABCD1/APP.PDB.sym"},
        PathCase{"MixedCasePdbIsNotReplaced", "app.Pdb", "1", "/app.Pdb/1/app.Pdb.sym"},
        PathCase{"WindowsFolderIsStripped", "c:\\build\\out\\app.pdb", "1", "/app.pdb/1/app.sym"},
        PathCase{"UnixFolderIsStripped", "/usr/lib/libc.so.6", "AB0", "/libc.so.6/AB0/libc.so.6.sym"},
        PathCase{"NoExtension", "crashtest", "00FF", "/crashtest/00FF/crashtest.sym"},
        PathCase{"NoDebugFile", "", "0123", ""},
        PathCase{"FolderWithoutFileName", "c:\\build\\", "0123", ""},
        PathCase{"NoIdentifier", "app.pdb", "", ""}),
    [](const ::testing::TestParamInfo<PathCase> &info) { return std::string(info.param.name); });

class SymbolArchiveSymbolSupplierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        write(QStringLiteral("app.sym"), QByteArray("MODULE windows x86 0123ABCD1 app.pdb\n"));
        // The size is given because the text contains a zero byte: 27 bytes up to the newline, the
        // zero, then 12 more make 40. Without it the constructor would stop at the zero.
        write(QStringLiteral("zero.sym"), QByteArray("MODULE windows x86 1 z.pdb\n\0FUNC garbage", 40));
        SymbolArchive archive;
        archive.addFile(m_dir.filePath(QStringLiteral("app.sym")), QStringLiteral("app.pdb/0123ABCD1/app.sym"));
        archive.addFile(m_dir.filePath(QStringLiteral("zero.sym")), QStringLiteral("z.pdb/1/z.sym"));
        archive.write(archivePath(), 6);
        m_archive.open(archivePath(), 0, 0);
    }
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString archivePath() const { return m_dir.filePath(QStringLiteral("symbols.sym")); }

    QTemporaryDir m_dir;
    // Declared after m_dir so that it is destroyed first, before the temporary folder is removed.
    SymbolArchive m_archive;
};

// The lookup is case-sensitive and needs the full member name. Of two leading slashes one remains,
// so the name no longer matches, and a folder part such as app.pdb/0123ABCD1 is no member.
TEST_F(SymbolArchiveSymbolSupplierTest, ExistsDropsOneLeadingSlashAndMatchesExactly)
{
    SymbolArchiveSymbolSupplier supplier(&m_archive);
    EXPECT_TRUE(supplier.symbolFileExists("/app.pdb/0123ABCD1/app.sym"));
    EXPECT_TRUE(supplier.symbolFileExists("app.pdb/0123ABCD1/app.sym"));
    EXPECT_FALSE(supplier.symbolFileExists("//app.pdb/0123ABCD1/app.sym"));
    EXPECT_FALSE(supplier.symbolFileExists("/APP.pdb/0123ABCD1/app.sym"));
    EXPECT_FALSE(supplier.symbolFileExists("/app.pdb/0123abcd1/app.sym"));
    EXPECT_FALSE(supplier.symbolFileExists("/app.pdb/0123ABCD1"));
}

TEST_F(SymbolArchiveSymbolSupplierTest, ReadCutsAtTheFirstZeroByteAndLeavesMissingAlone)
{
    SymbolArchiveSymbolSupplier supplier(&m_archive);
    // A recognisable start value tells an untouched string from a cleared one.
    std::string text = "unchanged";
    supplier.readSymbolFile("/z.pdb/1/z.sym", text);
    EXPECT_EQ(text, "MODULE windows x86 1 z.pdb\n");
    text = "unchanged";
    supplier.readSymbolFile("/missing.pdb/1/missing.sym", text);
    EXPECT_EQ(text, "unchanged");
}

TEST_F(SymbolArchiveSymbolSupplierTest, ServesAModuleFromItsMember)
{
    SymbolArchiveSymbolSupplier supplier(&m_archive);
    const BasicCodeModule m = module("app.pdb", "0123ABCD1");
    std::string file;
    std::string data;
    EXPECT_EQ(supplier.GetSymbolFile(&m, nullptr, &file, &data), SymbolSupplier::FOUND);
    EXPECT_EQ(file, "/app.pdb/0123ABCD1/app.sym");
    EXPECT_EQ(data, "MODULE windows x86 0123ABCD1 app.pdb\n");

    char *buffer = nullptr;
    size_t size = 0;
    EXPECT_EQ(supplier.GetCStringSymbolData(&m, nullptr, &file, &buffer, &size), SymbolSupplier::FOUND);
    ASSERT_NE(buffer, nullptr);
    // The size counts the terminating zero: the 37 characters of the text give 38.
    EXPECT_EQ(size, data.size() + 1);
    EXPECT_EQ(std::string(buffer), data);
    // The buffer is released by module, not by pointer, and must not be read after this call.
    supplier.FreeSymbolData(&m);
    supplier.FreeSymbolData(&m); // a second release is harmless
    supplier.FreeSymbolData(nullptr);
}

TEST_F(SymbolArchiveSymbolSupplierTest, MissingMemberIsLoggedOnTheLogStream)
{
    SymbolArchiveSymbolSupplier supplier(&m_archive);
    const BasicCodeModule m = module("other.pdb", "99");
    // Filled beforehand to show that a miss clears the file name.
    std::string file = "stale";
    char *buffer = nullptr;
    size_t size = 0;
    StreamCapture log(std::clog);
    EXPECT_EQ(supplier.GetCStringSymbolData(&m, nullptr, &file, &buffer, &size), SymbolSupplier::NOT_FOUND);
    EXPECT_EQ(file, "");
    EXPECT_EQ(buffer, nullptr);
    EXPECT_NE(log.text().find("INFO: No symbol file at /other.pdb/99/other.sym"), std::string::npos)
        << log.text();
}

TEST_F(SymbolArchiveSymbolSupplierTest, UnopenedArchiveFindsNothing)
{
    SymbolArchive unopened;
    SymbolArchiveSymbolSupplier supplier(&unopened);
    const BasicCodeModule m = module("app.pdb", "0123ABCD1");
    std::string file;
    StreamCapture log(std::clog);
    EXPECT_EQ(supplier.GetSymbolFile(&m, nullptr, &file), SymbolSupplier::NOT_FOUND);
    EXPECT_NE(log.text().find("No symbol file at /app.pdb/0123ABCD1/app.sym"), std::string::npos);
}

// An unreadable member: reading it throws with the stream's reason, and the
// supplier answers Breakpad that it is missing and keeps the reason.
TEST_F(SymbolArchiveSymbolSupplierTest, UnreadableMemberIsMissingWithItsReason)
{
    // An incompressible member, then the archive cut short after it was
    // opened: the table of contents is in memory, the member's bytes are gone.
    QByteArray noise(256 * 1024, '\0');
    // A fixed seed gives the same bytes in each run. The multiplication wraps modulo 2^32, which
    // is well defined for unsigned values, and the top byte is taken because the low bits of such
    // a generator repeat quickly.
    quint32 state = 12345;
    for (char &c : noise) {
        state = state * 1103515245 + 12345;
        c = char(state >> 24);
    }
    write(QStringLiteral("big.sym"), noise);
    const QString bigPath = m_dir.filePath(QStringLiteral("big-archive.sym"));
    {
        SymbolArchive writer;
        writer.addFile(m_dir.filePath(QStringLiteral("big.sym")), QStringLiteral("big.pdb/1/big.sym"));
        writer.write(bigPath, 6);
    }
    SymbolArchive archive;
    archive.open(bigPath, 0, 0);
    // Noise keeps the member near its 256 KiB, so half the archive ends inside the member's data.
    ASSERT_TRUE(QFile::resize(bigPath, QFile(bigPath).size() / 2));
    SymbolArchiveSymbolSupplier supplier(&archive);
    const std::string reason = "cannot read file big.pdb/1/big.sym from archive: error reading stream";
    std::string text;
    try {
        supplier.readSymbolFile("/big.pdb/1/big.sym", text);
        FAIL() << "no exception";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), reason);
    }

    const BasicCodeModule m = module("big.pdb", "1");
    std::string file;
    std::string data;
    EXPECT_EQ(supplier.GetSymbolFile(&m, nullptr, &file, &data), SymbolSupplier::NOT_FOUND);
    char *buffer = nullptr;
    size_t size = 0;
    EXPECT_EQ(supplier.GetCStringSymbolData(&m, nullptr, &file, &buffer, &size), SymbolSupplier::NOT_FOUND);
    EXPECT_EQ(file, "");
    EXPECT_EQ(buffer, nullptr);
    // Two entries for three failed reads: the direct readSymbolFile call only throws, while the
    // two Breakpad calls catch the exception and record its message.
    EXPECT_EQ(supplier.readErrors(), (std::vector<std::string>{reason, reason}));
}

} // namespace
