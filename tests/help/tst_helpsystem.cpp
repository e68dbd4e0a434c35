/*
 * Checks how help contents caches are read into the contents tree and the word index, and how help
 * addresses are resolved. A test writes a page and its binary cache into the installation folder,
 * registers the page in system->helpFiles and then loads, either through initialize() or cache by
 * cache through loadContentsCache(). What counts afterwards is the titles in the list, the pages
 * found for a word and the messages given to the user. Tests of damage overwrite the cache between
 * writing and loading, and expect the other registered files to load regardless.
 */
#include "helptestsupport.h"

#include "common/scriptedanswers.h"

#include "foundation/helpcachewriter.h"
#include "help/helpindex.h"

using namespace helptest;

namespace {

class HelpSystemTest : public HelpFixture
{
protected:
    // A help file and its cache in a folder of the installation.
    QString helpFile(const QString &folder, const Node &root, const std::vector<Word> &words = {})
    {
        const QString dir = installation.root() + QLatin1Char('/') + folder;
        webtest::writeFile(dir + QStringLiteral("/main.html"), "<html></html>");
        // The cache must share the page's folder and base name, because tests find it again with
        // HelpCacheWriter::cachePathFor() on the returned page path. Two files in one test need
        // different folders, or the second overwrites the first.
        writeCache(dir + QStringLiteral("/main.bin"), root, words);
        return dir + QStringLiteral("/main.html");
    }
    // A file that cannot be opened gives the same empty array as an empty file, so callers assert
    // that the result is not empty before they damage it.
    static QByteArray readBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool writeBytes(const QString &path, const QByteArray &bytes)
    {
        // Truncating matters when a shorter cache replaces a longer one: without it the old tail
        // would remain. A short write counts as failure through the size comparison.
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
    // Reads the registered help twice, as two starts do, and gives what the
    // user was told; each time only the whole file's "Whole" is shown.
    QStringList initializeTwiceShowingWhole()
    {
        // One object spans both rounds, so a message repeated at the second start would be counted
        // too.
        ScriptedAnswers answers("OK");
        for (int i = 0; i < 2; ++i) {
            system->initialize();
            // The user may be told from the event loop rather than inside initialize(). The second
            // pass picks up what the first may have left queued.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            EXPECT_EQ(topTitles(), QStringList { "Whole" });
        }
        return answers.messages;
    }
};

TEST_F(HelpSystemTest, RegisteredFilesFollowExistingEntriesInOrder)
{
    // This entry is there before any cache is loaded. The test loads each cache directly instead
    // of calling initialize(), so the entry stays and must come first.
    new ContentsListViewItem(list(), QStringLiteral("Existing"), QString());
    // Not made absolute: the cache is found beside the file as written.
    system->helpFiles << helpFile(QStringLiteral("one"), { QStringLiteral("One"), {}, 0, {} })
                      << QStringLiteral("/nonexistent/none.htm")
                      << helpFile(QStringLiteral("two"), { QStringLiteral("Two"), {}, 0, {} });
    // The path in the middle has no cache; it must add no title and must not keep "Two" from
    // loading.
    for (const QString &file : system->helpFiles)
        system->loadContentsCache(HelpCacheWriter::cachePathFor(file), nullptr);
    EXPECT_EQ(topTitles(), (QStringList { "Existing", "One", "Two" }));
}

TEST_F(HelpSystemTest, InitializeReplacesTheContents)
{
    system->helpFiles << helpFile(QStringLiteral("one"), { QStringLiteral("One"), {}, 0, {} })
                      << helpFile(QStringLiteral("two"), { QStringLiteral("Two"), {}, 0, {} });
    system->initialize();
    // If the second run appended instead of replacing, the titles would be One, Two, One, Two.
    system->initialize();
    EXPECT_EQ(topTitles(), (QStringList { "One", "Two" }));
}

TEST_F(HelpSystemTest, AddressesAreMadeAbsoluteExceptWebPages)
{
    // A node gives its title, address, page number and children. The four addresses cover a
    // relative file, http, https and none at all.
    const QString file = helpFile(QStringLiteral("h"),
                                  { QStringLiteral("Root"), QStringLiteral("intro.htm"), 0,
                                    { { QStringLiteral("Web"), QStringLiteral("http://example.com/a"), 1, {} },
                                      { QStringLiteral("Secure"), QStringLiteral("https://example.com/b"), 2, {} },
                                      { QStringLiteral("None"), QString(), 3, {} } } });
    system->helpFiles << file;
    system->initialize();
    auto *root = dynamic_cast<ContentsListViewItem *>(list()->firstChild());
    ASSERT_NE(root, nullptr);
    const QString folder = QFileInfo(file).absolutePath();
    // The relative address is joined to the folder of the help file, not to the current directory.
    EXPECT_EQ(root->text(1), folder + QStringLiteral("/intro.htm"));
    EXPECT_FALSE(root->opensExternally());
    const QStringList expected { "http://example.com/a", "https://example.com/b", "" };
    int row = 0;
    // Rows 0 and 1 are the web pages, kept as written and opened externally; row 2 has no address,
    // which stays empty and is not external. value() gives an empty string past the end of the
    // list, so a surplus child does not crash the loop.
    for (Q3ListViewItem *child = root->firstChild(); child; child = child->nextSibling(), ++row) {
        auto *item = dynamic_cast<ContentsListViewItem *>(child);
        EXPECT_EQ(item->text(1), expected.value(row)) << row;
        EXPECT_EQ(item->opensExternally(), row < 2) << row;
    }
    // Without this count, a root with no children would pass, as the loop body would not run.
    EXPECT_EQ(row, 3);
}

TEST_F(HelpSystemTest, TheCacheLoadedLastWinsForAWord)
{
    const Node first { QStringLiteral("First"), QStringLiteral("a.htm"), 3,
                       { { QStringLiteral("Four"), QStringLiteral("b.htm"), 4, {} } } };
    const Node second { QStringLiteral("Second"), QStringLiteral("c.htm"), 7, {} };
    // The words differ only in case, so both files supply the same index entry. The first lists
    // pages 3 and 4, the second page 7 with frequency 2.
    system->helpFiles << helpFile(QStringLiteral("one"), first, { { QStringLiteral("Widget"), { { 3, 1 }, { 4, 1 } } } })
                      << helpFile(QStringLiteral("two"), second, { { QStringLiteral("widget"), { { 7, 2 } } } });
    system->initialize();
    const HelpIndexPageList *pages = contents->index().pages(QStringLiteral("widget"));
    ASSERT_NE(pages, nullptr);
    // The later list replaces the earlier one and is not merged with it: a merge would leave three
    // pages here.
    ASSERT_EQ(pages->pages.size(), 1u);
    EXPECT_EQ(pages->pages.front().pageId, 7);
    search(QStringLiteral("WIDGET"));
    // A result row joins title, absolute address and frequency, so the search finds the second
    // file's page whatever the case typed.
    EXPECT_EQ(results(), QStringList { QStringLiteral("Second|%1/two/c.htm|2").arg(installation.root()) });
}

TEST_F(HelpSystemTest, AnAbsurdCountStopsAtTheEndOfTheData)
{
    const QString cache = installation.root() + QStringLiteral("/bad.bin");
    QFile file(cache);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QDataStream stream(&file);
    // The first number announces 2147483647 entries, yet only eight bytes follow. Reading has to
    // end with the data, not with the count.
    stream << qint32(0x7fffffff) << qint32(0) << qint32(0);
    // Closing flushes the buffered numbers; before that the size check and the loader could see an
    // empty file.
    file.close();
    ASSERT_EQ(QFileInfo(cache).size(), 12);
    {
        ScriptedAnswers answers("OK");
        // Loading directly, without initialize(), still has to report the damage once and move on.
        system->loadContentsCache(cache, nullptr);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(answers.messages.size(), 1);
    }
    EXPECT_EQ(list()->childCount(), 0);
    EXPECT_EQ(contents->index().count(), 0);
    EXPECT_TRUE(QFileInfo::exists(cache + QStringLiteral(".damaged")));
}

TEST_F(HelpSystemTest, AnAbsurdWordCountKeepsWhatWasRead)
{
    const QString cache = installation.root() + QStringLiteral("/cut.bin");
    {
        // The inner block closes the file, and so flushes it, before the cache is loaded.
        QFile file(cache);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QDataStream stream(&file);
        // Text is streamed here, so the format version is fixed; the hand-written cache of the
        // test before holds only plain integers.
        stream.setVersion(QDataStream::Qt_4_8);
        stream << qint32(0) << qint32(0) << QStringLiteral("Root") << QStringLiteral("r.htm") << qint32(1);
        // The tree before this is complete. The word count and the page count of "gpio" are both
        // 2147483647, but a single page entry follows, with frequency 5. Damage in the words,
        // unlike damage in the tree, keeps the title and the entry already read.
        stream << qint32(0x7fffffff) << QStringLiteral("gpio") << qint32(0x7fffffff) << qint32(1) << qint32(5);
    }
    system->loadContentsCache(cache, nullptr);
    EXPECT_EQ(topTitles(), QStringList { "Root" });
    const HelpIndexPageList *pages = contents->index().pages(QStringLiteral("gpio"));
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->pages.size(), 1u);
    EXPECT_EQ(pages->pages.front().frequency, 5);
}

// A cache cut inside its contents tree (the help indexer killed, a full
// disk): the help shows no half tree for it, the cut file is kept aside and
// the user told once which file it was and how to make it again; the
// other help files' contents still come.
TEST_F(HelpSystemTest, ACutContentsTreeIsNotShownAndIsToldOnce)
{
    // Two children let the cut fall after a complete root and first child, so the test shows that
    // even the nodes already read are dropped.
    const Node root { QStringLiteral("Cut"), QStringLiteral("a.htm"), 0,
                      { { QStringLiteral("First"), QStringLiteral("b.htm"), 1, {} },
                        { QStringLiteral("Second"), QStringLiteral("c.htm"), 2, {} } } };
    const QString cutFile = helpFile(QStringLiteral("cut"), root);
    const QString cache = HelpCacheWriter::cachePathFor(cutFile);
    // Titles are stored as big-endian UTF-16, so "Se" is the bytes 00 53 00 65. The pattern below
    // starts at 53, and adding 2 keeps 53 and the next 00, which leaves the "e" half written. The
    // pattern's length is passed because it contains a zero byte.
    const QByteArray bytes = readBytes(cache);
    ASSERT_FALSE(bytes.isEmpty());
    // Up to the middle of the second child's title.
    const QByteArray cut = bytes.left(bytes.indexOf(QByteArray("S\0e", 3)) + 2);
    ASSERT_TRUE(writeBytes(cache, cut));
    // The cut file is registered first, so "Whole" appears only if loading goes on after the
    // failure.
    system->helpFiles << cutFile
                      << helpFile(QStringLiteral("whole"), { QStringLiteral("Whole"), {}, 0, {} });
    const QStringList messages = initializeTwiceShowingWhole();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(
            QStringLiteral("The help contents cache %1 could not be read").arg(cache)))
        << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("helpindex")))
        << messages.first().toStdString();
    QFile aside(cache + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    // The kept file must equal the cut bytes exactly, so nothing is repaired or rewritten on the
    // way.
    EXPECT_EQ(aside.readAll(), cut);
}

// A cache damaged at its start, where the leading pairs are: the bytes
// there replaced by others (the help indexer's output overwritten, another
// file under the cache's name). The help shows nothing of it, keeps the file
// aside and tells the user once, as for a cut inside the tree; the other
// help files' contents still come.
struct DamagedStartRow
{
    // Becomes part of the test's name, so GoogleTest allows only letters, digits and underscores.
    const char *name;
    // Takes the bytes by value and returns the changed copy, leaving the caller's original for
    // comparison. A plain function pointer accepts only lambdas without captures.
    QByteArray (*damage)(QByteArray bytes);
};

// HelpSystemTest is already a GoogleTest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HelpCacheDamagedAtItsStart : public HelpSystemTest,
                                   public ::testing::WithParamInterface<DamagedStartRow>
{
};

TEST_P(HelpCacheDamagedAtItsStart, IsNotShownKeptAsideAndToldOnce)
{
    const Node root { QStringLiteral("Damaged"), QStringLiteral("a.htm"), 0,
                      { { QStringLiteral("First"), QStringLiteral("b.htm"), 1, {} } } };
    const QString damagedFile = helpFile(QStringLiteral("damaged"), root,
                                         { { QStringLiteral("gpio"), { { 1, 2 } } } });
    const QString cache = HelpCacheWriter::cachePathFor(damagedFile);
    const QByteArray bytes = readBytes(cache);
    ASSERT_FALSE(bytes.isEmpty());
    const QByteArray damaged = GetParam().damage(bytes);
    // The length must stay the same, so that the loader meets wrong values and not a shortened
    // file. The next check catches damage that happens to write the bytes already there.
    ASSERT_EQ(damaged.size(), bytes.size());
    ASSERT_NE(damaged, bytes);
    ASSERT_TRUE(writeBytes(cache, damaged));
    system->helpFiles << damagedFile
                      << helpFile(QStringLiteral("whole"), { QStringLiteral("Whole"), {}, 0, {} });
    const QStringList messages = initializeTwiceShowingWhole();
    // The word part of this cache was left intact, yet none of it may reach the index once the
    // start is unreadable.
    EXPECT_EQ(contents->index().pages(QStringLiteral("gpio")), nullptr);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(
            QStringLiteral("The help contents cache %1 could not be read").arg(cache)))
        << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("helpindex")))
        << messages.first().toStdString();
    // The cache is moved, not copied. The second start therefore finds nothing under the old name,
    // which is why only one message comes.
    EXPECT_FALSE(QFileInfo::exists(cache));
    QFile aside(cache + QStringLiteral(".damaged"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), damaged);
}

INSTANTIATE_TEST_SUITE_P(
        Starts, HelpCacheDamagedAtItsStart,
        ::testing::Values(
                DamagedStartRow { "RandomBytes",
                                  [](QByteArray bytes) {
                                      // Fixed "random" bytes, so that every run
                                      // meets the same damage.
                                      static const unsigned char noise[] = {
                                          0x3b, 0xc4, 0x91, 0x0e, 0xd7, 0x5a, 0x22, 0xf8,
                                          0x6c, 0x13, 0xae, 0x47, 0x80, 0x9d, 0x35, 0xe1 };
                                      // This needs a cache of at least sixteen bytes; all of them
                                      // lie at the start, over the leading numbers.
                                      for (size_t i = 0; i < sizeof noise; ++i)
                                          bytes[qsizetype(i)] = char(noise[i]);
                                      return bytes;
                                  } },
                DamagedStartRow { "APairCountPastTheData",
                                  [](QByteArray bytes) {
                                      // The count is a big-endian 32-bit number. Its fourth byte
                                      // is left alone, so the result lies between 0x1000 and
                                      // 0x10ff, 4096 to 4351, far more than this small cache
                                      // holds.
                                      bytes[0] = char(0x00);
                                      bytes[1] = char(0x00);
                                      bytes[2] = char(0x10);
                                      return bytes;
                                  } },
                DamagedStartRow { "ANegativePairCount",
                                  [](QByteArray bytes) {
                                      // Read as a signed 32-bit number, ff ff ff fe is -2. A loop
                                      // up to the count would simply not run, so the sign has to
                                      // be noticed.
                                      bytes[0] = char(0xff);
                                      bytes[1] = char(0xff);
                                      bytes[2] = char(0xff);
                                      bytes[3] = char(0xfe);
                                      return bytes;
                                  } }),
        [](const auto &info) { return std::string(info.param.name); });

struct ResolveRow
{
    const char *name;
    const char *address;
    const char *resolved; // "<root>" stands for the installation directory
};

class ResolveHelpUrl : public ::testing::TestWithParam<ResolveRow>
{
};

TEST_P(ResolveHelpUrl, Resolves)
{
    // Must exist before the call, because the relative row resolves below its root. The root is
    // known only at run time, hence the placeholder in the table.
    webtest::Installation installation;
    const QString expected = QString::fromUtf8(GetParam().resolved)
                                     .replace(QStringLiteral("<root>"), installation.root());
    EXPECT_EQ(resolveHelpUrl(QString::fromUtf8(GetParam().address)), expected);
}

// Only file: addresses are changed: a relative one goes below html, the scheme becomes lower case,
// doubled slashes shrink, and query and fragment are dropped. For example /a/./b/../c.htm loses
// "." and then "b/..", which gives /a/c.htm. Other addresses pass unchanged, even a web address
// containing "..".
INSTANTIATE_TEST_SUITE_P(
        Addresses, ResolveHelpUrl,
        ::testing::Values(
                ResolveRow { "RelativeFile", "file:intro.htm", "file://<root>/html/intro.htm" },
                ResolveRow { "DotsAndFragment", "file:///a/./b/../c.htm#x", "file:///a/c.htm" },
                ResolveRow { "Query", "file:///a/c.htm?q=1", "file:///a/c.htm" },
                ResolveRow { "CapitalScheme", "FILE:///a//b.htm", "file:///a/b.htm" },
                ResolveRow { "PlainPath", "/a/b.htm", "/a/b.htm" },
                ResolveRow { "Dynamic", "dynamic://packages", "dynamic://packages" },
                ResolveRow { "Web", "http://example.com/a/../b", "http://example.com/a/../b" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(HelpHomePage, LiesBelowTheInstallation)
{
    webtest::Installation installation;
    // The home page is given as a plain path, without a file: scheme.
    EXPECT_EQ(helpHomePageUrl(), installation.root() + QStringLiteral("/html/home.htm"));
}

} // namespace
