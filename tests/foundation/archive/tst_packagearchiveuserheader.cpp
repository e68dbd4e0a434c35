/*
 * Exercises the two hooks through which a PackageArchive subclass can place a header of its own in
 * front of the container. LabelledArchive writes a tag, a length and a label in one hook and
 * checks them in the other, and it counts the calls and notes the file positions so that the tests
 * can see when and where the base class ran them. The tests cover a round trip, an archive
 * embedded at an offset in a larger file, and a read hook that refuses the file.
 */
#include "foundation/archive/packagearchive.h"
#include "foundation/archive/packagearchivefile.h"
#include "foundation/hexception.h"

#include "archivetestsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace archivetest;

namespace {

// An archive with a header of its own in front of the container, written and
// checked through the two hooks the way the symbol archive does it.
class LabelledArchive : public PackageArchive
{
public:
    explicit LabelledArchive(const QByteArray &label = QByteArray()) : m_label(label) {}

    // The header is the tag, a 32-bit length and the label bytes, so "build 42" gives 4 + 4 + 8 =
    // 16 bytes.
    void writeUserHeader(FILE *file) override
    {
        ++writeCalls;
        writePosition = std::ftell(file);
        const QByteArray header = QByteArray("LBL1") + u32(quint32(m_label.size())) + m_label;
        // The handle is closed before the throw, here and on the failure paths of readUserHeader,
        // so it must not be used once a hook has thrown.
        if (std::fwrite(header.constData(), 1, size_t(header.size()), file) != size_t(header.size())) {
            std::fclose(file);
            throw HException("cannot write user header");
        }
    }

    void readUserHeader(FILE *file) override
    {
        ++readCalls;
        readPosition = std::ftell(file);
        char head[8];
        if (std::fread(head, 1, 8, file) != 8) {
            std::fclose(file);
            throw HException("cannot read user header header");
        }
        if (QByteArray(head, 4) != "LBL1") {
            std::fclose(file);
            throw HException("not a labelled file");
        }
        const quint32 length = readUInt32(head, 4);
        // The length comes from the file, so it is bounded before it sizes the buffer: 4096 is
        // accepted, 4097 is refused.
        if (length > 4096) {
            std::fclose(file);
            throw HException("label too long");
        }
        QByteArray label(qsizetype(length), '\0');
        if (std::fread(label.data(), 1, length, file) != length) {
            std::fclose(file);
            throw HException("cannot read label");
        }
        // Assigned only after the whole header was read, so a failed read keeps the previous
        // label.
        m_label = label;
    }

    QByteArray label() const { return m_label; }

    int writeCalls = 0;
    int readCalls = 0;
    // -1 marks a hook that has not run, which keeps it apart from the valid position 0.
    long writePosition = -1;
    long readPosition = -1;

private:
    QByteArray m_label;
};

TEST(PackageArchiveUserHeader, SubclassHeaderIsWrittenAndReadBack)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("symbols.txt"));
    ASSERT_TRUE(writeBytes(source, "MODULE Linux x86_64 ABC app\n"));
    const QString target = dir.filePath(QStringLiteral("labelled.sym"));
    {
        LabelledArchive archive("build 42");
        archive.addFile(source, QStringLiteral("app.sym"));
        archive.write(target, 9);
        EXPECT_EQ(archive.writeCalls, 1);
        EXPECT_EQ(archive.writePosition, 0);
    }
    const QByteArray bytes = readBytes(target);
    ASSERT_GE(bytes.size(), 16 + 12);
    EXPECT_EQ(bytes.left(16), QByteArray("LBL1") + u32(8) + "build 42");
    EXPECT_EQ(readUInt32(bytes.constData(), 16), 0xB231F47Au); // the container follows the user header

    // A plain archive does not look past the user header.
    EXPECT_FALSE(PackageArchive::isPackageArchive(target));

    LabelledArchive reread;
    reread.open(target, 0, 0);
    EXPECT_EQ(reread.readCalls, 1);
    EXPECT_EQ(reread.readPosition, 0);
    EXPECT_EQ(reread.label(), "build 42");
    ASSERT_EQ(reread.files().size(), 1);
    EXPECT_EQ(reread.readFileData(reread.findFile(QStringLiteral("app.sym"))), "MODULE Linux x86_64 ABC app\n");
}

TEST(PackageArchiveUserHeader, ReadHookStartsAtTheStartOffset)
{
    QTemporaryDir dir;
    const QString inner = dir.filePath(QStringLiteral("inner.sym"));
    LabelledArchive writer("x");
    writer.write(inner, 5);
    const QString outer = dir.filePath(QStringLiteral("outer.bin"));
    ASSERT_TRUE(writeBytes(outer, QByteArray(100, 'P') + readBytes(inner)));

    LabelledArchive reader;
    reader.open(outer, 100, 0);
    // The position is absolute in the outer file: the hook starts behind the 100 filler bytes, not
    // at 0.
    EXPECT_EQ(reader.readPosition, 100);
    EXPECT_EQ(reader.label(), "x");
    EXPECT_TRUE(reader.files().isEmpty());
}

TEST(PackageArchiveUserHeader, RejectingHookLeavesTheArchiveClosed)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(writeBytes(source, "a"));
    const QString plain = dir.filePath(QStringLiteral("plain.pkg"));
    {
        PackageArchive archive;
        archive.addFile(source, QStringLiteral("a.txt"));
        archive.write(plain, 9);
    }
    LabelledArchive archive;
    archive.addFile(source, QStringLiteral("kept-until-open"));
    try {
        archive.open(plain, 0, 0);
        FAIL() << "a file without the label must be refused";
    } catch (const HException &e) {
        EXPECT_EQ(e.message(), "not a labelled file");
    }
    // The entry added before open() is gone as well, so a refused open leaves neither old nor new
    // entries.
    EXPECT_TRUE(archive.files().isEmpty());
    EXPECT_EQ(archive.findFile(QStringLiteral("a.txt")), nullptr);
}

} // namespace
