/*
 * Builds small help files in temporary folders, has HelpCacheWriter turn them into a binary cache,
 * and reads that cache back with QDataStream to compare it with the expected nodes and words. The
 * reading helpers mirror the stored order: a pair count, the node tree, then the word table, so a
 * change of layout must be made in them too. Further tests cover a help file that cannot be read
 * and a full disk, and a table of short texts checks the word splitting by itself.
 */
#include "foundation/helpcachewriter.h"

#include "common/keptfile.h"
#include "common/scratchfilesystem.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The fatal assertion needs a void function, and it leaves only this helper: the calling test goes
// on after a failed open.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A cache read back: the nodes as "depth:title:url:id" in file order, and
// the words as "word=id:frequency,...".
struct ReadCache
{
    QStringList nodes;
    QStringList words;
};

// Each node stores its child count ahead of its own fields and its children straight after them,
// so recursion rebuilds the depth, which is not stored. The four reads must stay in this order.
void readNode(QDataStream &stream, int depth, QStringList &nodes)
{
    qint32 children = 0;
    QString title;
    QString url;
    qint32 id = 0;
    stream >> children >> title >> url >> id;
    nodes << QStringLiteral("%1:%2:%3:%4").arg(depth).arg(title, url).arg(id);
    for (qint32 i = 0; i < children; ++i)
        readNode(stream, depth + 1, nodes);
}

ReadCache readCache(const QString &path)
{
    ReadCache cache;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QDataStream stream(&file);
    qint32 pairs = -1;
    stream >> pairs;
    // The caches read here hold no pairs, so the root node follows this count directly.
    EXPECT_EQ(pairs, 0);
    readNode(stream, 0, cache.nodes);
    qint32 words = 0;
    stream >> words;
    for (qint32 i = 0; i < words; ++i) {
        QString word;
        qint32 pages = 0;
        stream >> word >> pages;
        QStringList entries;
        for (qint32 p = 0; p < pages; ++p) {
            qint32 id = 0;
            qint32 frequency = 0;
            stream >> id >> frequency;
            entries << QStringLiteral("%1:%2").arg(id).arg(frequency);
        }
        // A word on page 1 twice and page 3 once becomes "gpio=1:2,3:1".
        cache.words << word + QLatin1Char('=') + entries.join(QLatin1Char(','));
    }
    // Both checks are needed: leftover bytes show in atEnd, while a short file yields zeros and
    // shows only in the status.
    EXPECT_TRUE(stream.atEnd());
    EXPECT_EQ(stream.status(), QDataStream::Ok);
    return cache;
}

TEST(HelpCacheWriter, ContentsFollowTheNestedLists)
{
    QTemporaryDir dir;
    const QString help = dir.path() + QStringLiteral("/manual.toc.htm");
    // Covers quoted, unquoted and upper-case attributes, markup inside a link, and links that must
    // not become nodes because they stand outside a list or inside a script.
    writeFile(help,
              "<!DOCTYPE html><html><head><title>The &amp; Manual</title></head><body>"
              "<a href=\"outside.htm\">not in a list</a>"
              "<ul><li><a href=\"a.htm\">A <b>page</b></a>"
              "  <ul><li><a href='a.htm#part'>Part</a></li>"
              "      <li><a href=b.htm>B</a><ul><li><A HREF=\"http://example.com/\">Web</A></li></ul></li></ul>"
              "</li><li><a href=\"c.htm\">C</a></li></ul>"
              "<script>var s = '<ul><li><a href=\"x.htm\">X</a></li></ul>';</script></body></html>");
    // Gives "gpio" twice, from GPIO.init and the italic Gpio; GPIO_init is a word of its own and
    // the comment does not count.
    writeFile(dir.path() + QStringLiteral("/a.htm"),
              "<html><body>GPIO_init sets GPIO.init &amp; R&amp;D<!-- gpio --> <i>Gpio</i></body></html>");
    writeFile(dir.path() + QStringLiteral("/b.htm"), "<p>gpio</p><style>gpio { }</style>");
    HelpCacheWriter writer;
    QString error;
    ASSERT_TRUE(writer.write(help, HelpCacheWriter::cachePathFor(help), &error)) << error.toStdString();
    EXPECT_EQ(HelpCacheWriter::cachePathFor(help), dir.path() + QStringLiteral("/manual.bin"));
    const ReadCache cache = readCache(dir.path() + QStringLiteral("/manual.bin"));
    // Ids run in file order from 0 for the help file itself, whose title becomes the root title.
    EXPECT_EQ(cache.nodes, (QStringList { "0:The & Manual:manual.toc.htm:0", "1:A page:a.htm:1",
                                          "2:Part:a.htm#part:2", "2:B:b.htm:3",
                                          "3:Web:http://example.com/:4", "1:C:c.htm:5" }));
    // The help file itself is a page too; c.htm is missing and left out.
    EXPECT_EQ(writer.pagesRead(), 3);
    EXPECT_TRUE(cache.words.contains(QStringLiteral("gpio_init=1:1")));
    // Page 2 is a.htm#part, the same file as page 1, so its words are not counted again under id
    // 2. Page 3 counts one, as the style block is skipped.
    EXPECT_TRUE(cache.words.contains(QStringLiteral("gpio=1:2,3:1")));
    EXPECT_TRUE(cache.words.contains(QStringLiteral("r&d=1:1")));
    // The help file's "&" comes from its title, so titles are searched as well.
    EXPECT_TRUE(cache.words.contains(QStringLiteral("&=0:1,1:1")));
    EXPECT_FALSE(cache.words.join(QLatin1Char(' ')).contains(QStringLiteral("x.htm")));
    EXPECT_EQ(writer.wordsWritten(), cache.words.size());
}

TEST(HelpCacheWriter, AnUnreadableHelpFileIsReported)
{
    QTemporaryDir dir;
    HelpCacheWriter writer;
    QString error;
    EXPECT_FALSE(writer.write(dir.path() + QStringLiteral("/none.htm"), dir.path() + QStringLiteral("/none.bin"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("none.htm")));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/none.bin")));
}

// A cache the user keeps behind a link, with mode 0640 and a group of its
// own, rebuilt: the link, the mode and the group stay; rebuilt again onto a
// full disk, the old cache stays whole and the reason is given.
TEST(HelpCacheWriter, KeepsTheUsersCacheAndSaysWhyAFullDiskStopsIt)
{
    QTemporaryDir dir;
    testsupport::ScratchFileSystem disk(dir.path());
    const QString help = dir.path() + QStringLiteral("/manual.htm");
    writeFile(help, "<html><head><title>Manual</title></head><body>"
                    "<ul><li><a href=\"a.htm\">A</a></li></ul></body></html>");
    testsupport::KeptFile cache(disk.filePath(QStringLiteral("manual.bin")), "old cache");
    HelpCacheWriter writer;
    QString error;
    ASSERT_TRUE(writer.write(help, cache.link(), &error)) << error.toStdString();
    // The length is explicit because a plain C string would end at the first zero byte. These are
    // the UTF-16 bytes QDataStream stores for "Manual", less the leading zero.
    EXPECT_TRUE(cache.keptWith(QByteArray("M\0a\0n\0u\0a\0l", 11)));

    // Taken after the first rebuild, so the failed write is measured against the new cache, not
    // against "old cache".
    const QByteArray before = cache.bytes();
    ASSERT_TRUE(disk.fill());
    EXPECT_FALSE(writer.write(help, cache.link(), &error));
    disk.empty();
    EXPECT_EQ(cache.bytes(), before);
    // The expected system message depends on whether the scratch file system is mounted. The error
    // names the link the caller passed in.
    const QString reason = disk.mounted() ? QStringLiteral("No space left on device")
                                          : QStringLiteral("File too large");
    EXPECT_EQ(error, QStringLiteral("Cannot write %1: %2.").arg(cache.link(), reason));
}

struct WordsRow
{
    const char *name;
    const char *text;
    const char *words;
};

class HelpWords : public ::testing::TestWithParam<WordsRow>
{
};

// The expected words are joined with "|", so no text in the table may contain that character. Case
// is kept here, although the cache holds the words in lower case.
TEST_P(HelpWords, Split)
{
    EXPECT_EQ(helpSearchWords(QString::fromUtf8(GetParam().text)).join(QLatin1Char('|')),
              QString::fromUtf8(GetParam().words));
}

// An underscore joins and a dot splits: GPIO_init is one word, GPIO.init two. A letter outside
// ASCII splits as well, and separators at either end add no empty words.
INSTANTIATE_TEST_SUITE_P(
        Texts, HelpWords,
        ::testing::Values(WordsRow { "Underscore", "GPIO_init", "GPIO_init" },
                          WordsRow { "Dot", "GPIO.init", "GPIO|init" },
                          WordsRow { "Punctuation", "a!b#c$d%e&f-g/h@i\\j_k", "a!b#c$d%e&f-g/h@i\\j_k" },
                          WordsRow { "Separators", " x?y'z\"w(v) ", "x|y|z|w|v" },
                          WordsRow { "NonAscii", "gr\u00fcn", "gr|n" },
                          WordsRow { "Empty", " . . ", "" }),
        [](const auto &info) { return std::string(info.param.name); });

} // namespace
