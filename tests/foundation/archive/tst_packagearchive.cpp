#include "foundation/archive/packagearchive.h"
#include "foundation/archive/packagearchivefile.h"
#include "foundation/hexception.h"

#include "archivetestsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

using namespace archivetest;

namespace {

class ArchiveTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A disk file with the given contents, mode and modification time.
    QString makeFile(const QString &name, const QByteArray &data, quint32 mode = 0644, qint64 time = 1600000000)
    {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        EXPECT_TRUE(writeBytes(p, data));
        const struct timespec times[2] = {{time_t(time), 0}, {time_t(time), 0}};
        ::utimensat(AT_FDCWD, QFile::encodeName(p).constData(), times, 0);
        ::chmod(QFile::encodeName(p).constData(), mode);
        return p;
    }

    static quint32 fileMode(const QString &p)
    {
        struct stat st;
        return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? quint32(st.st_mode) : 0;
    }

    static std::string errorOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const HException &e) {
            return e.message();
        }
        return "(no error)";
    }

    QTemporaryDir m_dir;
};

TEST_F(ArchiveTest, EmptyNewArchiveHasTheVersion1Bytes)
{
    PackageArchive archive;
    archive.write(path("empty.pkg"), -1);
    const QByteArray inner = u32(0x4152C3C8) + u32(0);
    // Level -1 means 7; the size estimate of no entries is 13, big-endian.
    const QByteArray expected = u32(0xB231F47A) + u32(1) + u32(13, 1) + zlibCompress(inner, 7);
    EXPECT_EQ(readBytes(path("empty.pkg")).toHex(), expected.toHex());

    PackageArchive reread(path("empty.pkg"));
    EXPECT_TRUE(reread.files().isEmpty());
    EXPECT_TRUE(PackageArchive::isPackageArchive(path("empty.pkg")));
}

TEST_F(ArchiveTest, LevelAboveNineCompressesAtNine)
{
    PackageArchive archive;
    archive.write(path("nine.pkg"), 12);
    const QByteArray expected = u32(0xB231F47A) + u32(1) + u32(13, 1) + zlibCompress(u32(0x4152C3C8) + u32(0), 9);
    EXPECT_EQ(readBytes(path("nine.pkg")).toHex(), expected.toHex());
}

TEST_F(ArchiveTest, OneEntryRoundTripKeepsModeTimeAndData)
{
    const QByteArray data("hello archive\n", 14);
    const QString source = makeFile("src/readme.txt", data, 0444, 1234567890);
    {
        PackageArchive archive;
        PackageArchiveFile *entry = archive.addFile(source, QStringLiteral("docs/readme.txt"));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->kind(), PackageArchiveFile::DiskFile);
        EXPECT_EQ(entry->size(), 14u);
        EXPECT_EQ(entry->mode(), 0x8000u | 0444);
        EXPECT_TRUE(entry->isReadOnly());
        archive.write(path("one.pkg"), 9);
    }
    const QByteArray bytes = readBytes(path("one.pkg"));
    // The size estimate: h = 2080 + 14, h + h / 100 + 13.
    EXPECT_EQ(bytes.mid(8, 4).toHex(), u32(2094 + 20 + 13, 1).toHex());
    const QByteArray payload = zlibUncompress(bytes.mid(12));
    ASSERT_EQ(payload.size(), 8 + 1040 + 14);
    EXPECT_EQ(readUInt32(payload.constData(), 8 + 1024), 1048u);
    EXPECT_EQ(payload.mid(8, 16), QByteArray("docs/readme.txt") + '\0');

    PackageArchive archive(path("one.pkg"));
    ASSERT_EQ(archive.files().size(), 1);
    const PackageArchiveFile *entry = archive.files().first();
    EXPECT_EQ(entry->name(), QStringLiteral("docs/readme.txt"));
    EXPECT_EQ(entry->kind(), PackageArchiveFile::InArchive);
    EXPECT_EQ(entry->mode(), 0444u);
    EXPECT_EQ(entry->modificationTime().toSecsSinceEpoch(), 1234567890);
    EXPECT_EQ(archive.readFileData(entry), data);

    archive.extractTo(entry, path("out"), false);
    const QString extracted = path("out/docs/readme.txt");
    EXPECT_EQ(readBytes(extracted), data);
    EXPECT_EQ(fileMode(extracted) & 07777, 0444u);
    EXPECT_EQ(QFileInfo(extracted).lastModified().toSecsSinceEpoch(), 1234567890);
}

struct ModeCase
{
    const char *name;
    quint32 diskMode;
    quint32 readBack;
};

class Version1Mode : public ArchiveTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(Version1Mode, KeepsOnlyTheReadOnlyFlag)
{
    const ModeCase &c = GetParam();
    PackageArchive archive;
    archive.addFile(makeFile(QStringLiteral("f"), "x", c.diskMode), QStringLiteral("f"));
    archive.write(path("m.pkg"), 6);
    PackageArchive reread(path("m.pkg"));
    ASSERT_EQ(reread.files().size(), 1);
    EXPECT_EQ(reread.files().first()->mode(), c.readBack);
}

INSTANTIATE_TEST_SUITE_P(Modes, Version1Mode,
                         ::testing::Values(ModeCase{"Writable0644", 0644, 0666}, ModeCase{"ReadOnly0444", 0444, 0444},
                                           ModeCase{"GroupWritable0464", 0464, 0666},
                                           ModeCase{"Executable0755", 0755, 0666}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ArchiveTest, HandBuiltVersion2Bzip2OpensExtractsAndWritesBack)
{
    const QList<Entry> entries = {
        {"bin/tool", QByteArray(3000, 'x') + "end", 0x8000 | 0755, 1500000000},
        {"share/a_package.xml", "<package/>", 0x8000 | 0644, 1500000001},
        {"empty", QByteArray(), 0x8000 | 0600, 1500000002},
    };
    const QByteArray payload = version2Payload(entries);
    const QByteArray file = version2Header(1) + bzip2Compress(payload, 9);
    ASSERT_TRUE(writeBytes(path("v2.pkg"), file));

    PackageArchive archive(path("v2.pkg"));
    const QList<PackageArchiveFile *> files = archive.files();
    ASSERT_EQ(files.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(files[i]->name(), QString::fromLatin1(entries[i].name));
        EXPECT_EQ(files[i]->mode(), entries[i].mode);
        EXPECT_EQ(files[i]->modificationTime().toSecsSinceEpoch(), entries[i].time);
    }
    // Out of order, so that the decoder has to start over.
    EXPECT_EQ(archive.readFileData(files[1]), entries[1].data);
    EXPECT_EQ(archive.readFileData(files[0]), entries[0].data);
    EXPECT_EQ(archive.findPackageDescription(), files[1]);

    for (const PackageArchiveFile *f : files)
        archive.extractTo(f, path("out"), false);
    EXPECT_EQ(readBytes(path("out/bin/tool")), entries[0].data);
    EXPECT_EQ(fileMode(path("out/bin/tool")) & 07777, 0755u);
    EXPECT_EQ(QFileInfo(path("out/empty")).size(), 0);

    archive.write(path("copy.pkg"), 9);
    const QByteArray copy = readBytes(path("copy.pkg"));
    EXPECT_EQ(copy.left(8).toHex(), version2Header(1).toHex());
    EXPECT_EQ(bzip2Uncompress(copy.mid(8), unsigned(payload.size())).toHex(), payload.toHex());
    // bzip2 is deterministic, so the whole file comes back byte for byte.
    EXPECT_EQ(copy.toHex(), file.toHex());
}

} // namespace
