/*
 * Runs the find-in-files engine over small temporary trees and checks which files it visits, which
 * lines it reports and how each result line is laid out. A test resets the engine with the search
 * and its include and exclude patterns, queues files or folders, then calls step() until it
 * returns false. Results arrive through a recording sink during those steps. Links, pipes,
 * unreadable folders and binary files get cases of their own, as do the limits on one step.
 */
#include "editortools/findinfilesengine.h"

#include "common/testsupport.h"
#include "common/unprivileged.h"
#include "editor/sourcereader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records what the engine reports, as text.
class Recorder : public FindInFilesEngine::Sink
{
public:
    // Paths are noted relative to root, so tests that compare file names set root before they run
    // the engine.
    void fileMatched(const QString &path) override { events << "open " + QDir(root).relativeFilePath(path); }
    void lineMatched(const FindInFilesEngine::Result &result) override
    {
        results << result;
        events << QStringLiteral("%1:%2 %3").arg(QDir(root).relativeFilePath(result.path))
                      .arg(result.line).arg(result.title);
    }
    void fileFinished(const QString &path, int matches) override
    {
        if (matches)
            events << QStringLiteral("close %1 (%2)").arg(QDir(root).relativeFilePath(path)).arg(matches);
        // Noted for files without a match too, so this list shows every file the engine went
        // through, in order.
        finished << QDir(root).relativeFilePath(path);
    }

    QString root;
    QStringList events;
    QStringList finished;
    QList<FindInFilesEngine::Result> results;
};

FindParameters search(const QString &text, int flags = 0)
{
    FindParameters p;
    p.findText = text;
    p.flags = flags;
    return p;
}

// Returns how many steps reported more work, which is 0 when the very first step finds nothing to
// do. The cap makes an engine that does not end fail its test instead of hanging it.
int runToEnd(FindInFilesEngine &engine, Recorder &recorder)
{
    int steps = 0;
    while (engine.step(recorder) && steps < 100000)
        ++steps;
    return steps;
}

struct PatternCase
{
    const char *name;
    QString fileTypes;
    QString pattern;
};

class FilePattern : public ::testing::TestWithParam<PatternCase>
{
};

// For "Docs (*.md) (*.txt)" only the last group counts and gives "*.txt"; a text without
// parentheses is taken whole. Commas, semicolons and runs of blanks all end up as one blank
// between patterns.
TEST_P(FilePattern, TakesTheLastParenthesesAndJoinsWithBlanks)
{
    EXPECT_EQ(FindInFilesEngine::filePattern(GetParam().fileTypes), GetParam().pattern);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FilePattern,
    ::testing::Values(PatternCase {"commasAndSemicolons", "Sources (*.c,*.cpp;*.h)", "*.c *.cpp *.h"},
                      PatternCase {"bare", "*.txt", "*.txt"},
                      PatternCase {"lastParentheses", "Docs (*.md) (*.txt)", "*.txt"},
                      PatternCase {"blanksCollapse", "  *.c  ;; *.h ", "*.c *.h"}),
    [](const auto &info) { return std::string(info.param.name); });

// The start and length count characters in the title, after leading blanks are removed and tabs
// expanded. The column counts from one in the line as it stands in the file, where a tab is one
// character. For "\t\tx = foo;" the match is at index 6, so the column is 7, while in the title "x
// = foo;" it starts at 4.
struct FindinfilesengineLineCase
{
    const char *name;
    QString line;
    QString text;
    int flags;
    QString title;
    int start;
    int length;
    int column;
};

class ResultLines : public ::testing::TestWithParam<FindinfilesengineLineCase>
{
};

// Each line goes through a whole search of a one-file tree, so the match,
// the trimming, the tab expansion and the column come together.
TEST_P(ResultLines, ShowTheTrimmedExpandedLineWithItsHighlight)
{
    const FindinfilesengineLineCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = testsupport::writeFile(dir.filePath("a.c"), (c.line + "\n").toUtf8());
    FindInFilesEngine engine;
    engine.reset(search(c.text, c.flags), QString(), QString());
    engine.addFile(path);
    Recorder recorder;
    runToEnd(engine, recorder);
    // Stops here when there is no result, since first() needs a non-empty list; it also requires
    // several matches in one line to give a single result.
    ASSERT_EQ(recorder.results.size(), 1);
    const FindInFilesEngine::Result &r = recorder.results.first();
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.highlightStart, c.start);
    EXPECT_EQ(r.highlightLength, c.length);
    EXPECT_EQ(r.column, c.column);
    EXPECT_EQ(r.line, 1);
}

// Tab stops are counted from the start of the untrimmed line. In "\ta\tfoo" the a stands at 8 and
// foo at 16, so after the trim foo starts at 8. A match that reaches into the removed blanks keeps
// only its visible part: " +f" on "  foo" covers three characters but highlights just the f.
// Blanks after the text stay in the title.
INSTANTIATE_TEST_SUITE_P(
    Lines, ResultLines,
    ::testing::Values(
        // The default tab size of a file on disk is 8; this one is given 4
        // through an expansion test below, and 8 here.
        FindinfilesengineLineCase {"tabBeforeTheMatch", "int a;\tfoo();", "foo", 0, "int a;  foo();", 8, 3, 8},
        FindinfilesengineLineCase {"matchInsideLeadingBlanks", "  foo", " +f", FindParameters::RegularExpression,
                  "foo", 0, 1, 1},
        FindinfilesengineLineCase {"leadingTabsRemoved", "\t\tx = foo;", "foo", 0, "x = foo;", 4, 3, 7},
        // Tabs on either side of the match, inside it and among the
        // removed blanks, an ASCII line being expanded from its bytes.
        FindinfilesengineLineCase {"tabsOnBothSidesOfTheMatch", "a\tfoo\tb", "foo", 0, "a       foo     b", 8, 3, 3},
        FindinfilesengineLineCase {"matchHoldsATab", "x =\tfoo;", "=\tfoo", 0, "x =     foo;", 2, 9, 3},
        FindinfilesengineLineCase {"matchInsideLeadingTabs", "\t\tfoo", "\t\tf", 0, "foo", 0, 1, 1},
        FindinfilesengineLineCase {"tabRightAfterTheMatch", "ab foo\tc", "foo", 0, "ab foo  c", 3, 3, 4},
        FindinfilesengineLineCase {"caseFreeAmongTabs", "\tA\tFOO\t", "foo", 0, "A       FOO     ", 8, 3, 4},
        FindinfilesengineLineCase {"matchEndsTheLineAfterTabs", "\ta\tfoo", "foo", 0, "a       foo", 8, 3, 4},
        FindinfilesengineLineCase {"threeMatchesOneResult", "foo foo foo", "foo", 0, "foo foo foo", 0, 3, 1},
        FindinfilesengineLineCase {"caseIgnoredByDefault", "A FOO", "foo", 0, "A FOO", 2, 3, 3},
        FindinfilesengineLineCase {"wholeWordRetriesPastAPart", "foobar foo", "foo", FindParameters::WholeWord,
                  "foobar foo", 7, 3, 8}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FindInFilesEngine, TabsExpandFromTheColumnWhereThePartStarts)
{
    // With a tab size of 4 the tab at index 6 fills up to 8, so it becomes two blanks and foo
    // starts at 8 in the title. The column is 8 as well, but for another reason: it is the raw
    // index 7 plus one.
    const FindInFilesEngine::Result r =
        FindInFilesEngine::resultLine(u"int a;\tfoo();", 7, 3, 4);
    EXPECT_EQ(r.title, "int a;  foo();");
    EXPECT_EQ(r.highlightStart, 8);
    EXPECT_EQ(r.highlightLength, 3);
    EXPECT_EQ(r.column, 8);
    // Expansion begins at column 2, so the first tab needs two blanks to reach 4; the a moves on
    // to 5 and the second tab needs three to reach 8.
    EXPECT_EQ(FindInFilesEngine::expandTabs(u"\ta\tb", 4, 2), "  a   b");
    // A match wholly inside the removed blanks is not highlighted.
    const FindInFilesEngine::Result blank = FindInFilesEngine::resultLine(u"   x", 0, 2, 4);
    EXPECT_EQ(blank.highlightLength, 0);
}

TEST(FindInFilesEngine, CaseSensitiveLiteralSkipsOtherCases)
{
    QTemporaryDir dir;
    const QString path = testsupport::writeFile(dir.filePath("a.c"), "Foo\nfoo\nFOO\n");
    FindInFilesEngine engine;
    // With the flag set only the second of the three spellings counts; without it all three lines
    // would be results.
    engine.reset(search("foo", FindParameters::MatchCase), QString(), QString());
    engine.addFile(path);
    Recorder recorder;
    runToEnd(engine, recorder);
    ASSERT_EQ(recorder.results.size(), 1);
    EXPECT_EQ(recorder.results[0].line, 2);
    EXPECT_EQ(engine.totalMatches(), 1);
    EXPECT_EQ(engine.filesWithMatches(), 1);
}

TEST(FindInFilesEngine, CrLfLinesLoseTheirReturnAndCountFromOne)
{
    QTemporaryDir dir;
    const QString path = testsupport::writeFile(dir.filePath("w.c"), "a\r\nfoo;\r\n\r\nfoo\r\n");
    FindInFilesEngine engine;
    engine.reset(search("foo;", FindParameters::RegularExpression), QString(), QString());
    engine.addFile(path);
    Recorder recorder;
    runToEnd(engine, recorder);
    ASSERT_EQ(recorder.results.size(), 1);
    EXPECT_EQ(recorder.results[0].title, "foo;");
    EXPECT_EQ(recorder.results[0].line, 2);
}

TEST(FindInFilesEngine, FileListsKeepOnlyIncludedAndNotExcludedPaths)
{
    FindInFilesEngine engine;
    engine.reset(search("x"), "*.c *.h", "*/build/*");
    // The paths are only compared with the patterns here, as no step is run and the files need not
    // exist. "/p/B.H" passes "*.h" because case is ignored, "/p/a.txt" fails the include list and
    // "/p/build/gen.c" is excluded, which leaves two.
    engine.addFiles({"/p/a.c", "/p/a.txt", "/p/B.H", "/p/build/gen.c"});
    EXPECT_EQ(engine.filesToSearch(), 2);
}

// Files read one after another into one buffer, larger and smaller, and
// one too large for the buffer kept: each is read as its own bytes, nothing
// left over from the file before.
TEST(FindInFilesEngine, EachFileReadsAsItsOwnBytesWhateverWasReadBefore)
{
    QTemporaryDir dir;
    QByteArray big;
    for (int i = 0; i < 20000; ++i)
        big += "foo " + QByteArray::number(i) + "\n";
    // Bigger than the largest buffer the reader keeps, so this file takes another path than the
    // small ones around it. Its match is on the second line, after the long run of x.
    QByteArray huge(SourceReader::maxReusedBuffer + 4096, 'x');
    huge += "\nfoo huge";
    const QStringList paths{
        testsupport::writeFile(dir.filePath("small.c"), "foo small"),
        testsupport::writeFile(dir.filePath("big.c"), big),
        testsupport::writeFile(dir.filePath("tiny.c"), "a\nfoo"),
        testsupport::writeFile(dir.filePath("huge.c"), huge),
        testsupport::writeFile(dir.filePath("empty.c"), ""),
        testsupport::writeFile(dir.filePath("last.c"), "foo last\n"),
    };
    // A literal and an expression search must report the same lines, so both run over the same
    // files with a new engine and recorder.
    for (const int flags : {0, int(FindParameters::RegularExpression)}) {
        FindInFilesEngine engine;
        engine.reset(search("foo", flags), QString(), QString());
        for (const QString &path : paths)
            engine.addFile(path);
        Recorder recorder;
        recorder.root = dir.path();
        runToEnd(engine, recorder);
        // One result from small.c, 20000 from big.c, one each from tiny.c, huge.c and last.c, and
        // none from empty.c. The results keep the order in which the files were added, so index
        // 20000 is the last line of big.c.
        ASSERT_EQ(recorder.results.size(), 20004) << flags;
        const auto resultAt = [&](int i) {
            const FindInFilesEngine::Result &r = recorder.results.at(i);
            return QStringLiteral("%1:%2 %3").arg(QFileInfo(r.path).fileName()).arg(r.line).arg(r.title);
        };
        EXPECT_EQ(resultAt(0), "small.c:1 foo small");
        EXPECT_EQ(resultAt(1), "big.c:1 foo 0");
        EXPECT_EQ(resultAt(20000), "big.c:20000 foo 19999");
        EXPECT_EQ(resultAt(20001), "tiny.c:2 foo");
        EXPECT_EQ(resultAt(20002), "huge.c:2 foo huge");
        EXPECT_EQ(resultAt(20003), "last.c:1 foo last");
        EXPECT_EQ(recorder.finished, QStringList({"small.c", "big.c", "tiny.c", "huge.c", "empty.c",
                                                  "last.c"}));
    }
}

TEST(FindInFilesEngine, AStepReadsAtMostAThousandLines)
{
    QTemporaryDir dir;
    QByteArray text;
    for (int i = 0; i < 2500; ++i)
        text += "line foo\n";
    const QString path = testsupport::writeFile(dir.filePath("big.c"), text);
    FindInFilesEngine engine;
    engine.reset(search("foo"), QString(), QString());
    engine.addFile(path);
    Recorder recorder;
    ASSERT_TRUE(engine.step(recorder));
    EXPECT_EQ(recorder.results.size(), 1000);
    ASSERT_TRUE(engine.step(recorder));
    EXPECT_EQ(recorder.results.size(), 2000);
    // The third step reads the remaining 500 lines and still returns true; only the next call
    // reports that nothing is left. A caller therefore must not take true as a promise of further
    // results.
    ASSERT_TRUE(engine.step(recorder));
    EXPECT_EQ(recorder.results.size(), 2500);
    EXPECT_FALSE(engine.step(recorder));
    EXPECT_EQ(recorder.results.last().line, 2500);
}

// A tree with one matching line in each file, so the number of matches equals the number of files
// searched. The constructor only builds the files; each test resets the engine and queues its
// folders itself.
class FolderTree : public ::testing::Test
{
protected:
    FolderTree()
    {
        recorder.root = dir.path();
        QDir(dir.path()).mkpath("a/deep");
        QDir(dir.path()).mkpath("b");
        testsupport::writeFile(dir.filePath("top.c"), "foo\n");
        testsupport::writeFile(dir.filePath("top.txt"), "foo\n");
        testsupport::writeFile(dir.filePath("a/one.c"), "foo\n");
        testsupport::writeFile(dir.filePath("a/deep/two.c"), "foo\n");
        testsupport::writeFile(dir.filePath("b/three.c"), "\tfoo\n");
    }

    // Runs whatever is queued and returns everything finished so far. The recorder is not emptied,
    // so a second call in the same test would return the earlier files as well.
    QStringList finishedFiles()
    {
        runToEnd(engine, recorder);
        return recorder.finished;
    }

    QTemporaryDir dir;
    FindInFilesEngine engine;
    Recorder recorder;
};

TEST_F(FolderTree, SubfoldersAreListedBreadthFirstUnderTheIncludePattern)
{
    engine.reset(search("foo"), "*.c", QString());
    engine.addFolder(dir.path(), true);
    QStringList files = finishedFiles();
    // Files within one folder come unsorted; the levels come in order.
    ASSERT_EQ(files.size(), 4);
    // The top level must come first and the deepest file last; the two files between them are in
    // different folders of one level, so they are sorted before the comparison.
    EXPECT_EQ(files[0], "top.c");
    files.removeFirst();
    EXPECT_EQ(files.last(), "a/deep/two.c");
    files.removeLast();
    files.sort();
    EXPECT_EQ(files, QStringList({"a/one.c", "b/three.c"}));
    EXPECT_EQ(engine.filesToSearch(), 0);
    EXPECT_EQ(engine.totalMatches(), 4);
}

TEST_F(FolderTree, AFolderWithoutSubfoldersListsOnlyItsOwnFiles)
{
    // Here the exclude pattern alone keeps top.txt out, as an empty include pattern admits every
    // name.
    engine.reset(search("foo"), QString(), "*.txt");
    engine.addFolder(dir.path(), false);
    EXPECT_EQ(finishedFiles(), QStringList({"top.c"}));
}

TEST_F(FolderTree, LinksToFoldersAreNotFollowedSoALoopEnds)
{
    // This link points back to the top of the tree, so following it would lead down the same
    // folders again and again. The next one would list the files of a second time.
    ASSERT_TRUE(QFile::link(dir.path(), dir.filePath("a/deep/up")));
    ASSERT_TRUE(QFile::link(dir.filePath("a"), dir.filePath("b/side")));
    engine.reset(search("foo"), "*.c", QString());
    engine.addFolder(dir.path(), true);
    // The same folder queued twice (here by its own name) is listed once.
    engine.addFolder(dir.filePath("a"), true);
    EXPECT_EQ(finishedFiles().size(), 4);
}

TEST_F(FolderTree, AnUnreadableFolderGivesNothingAndTheRestIsSearched)
{
    // Root reads every folder: the search runs as an ordinary user.
    ASSERT_TRUE(testsupport::AsUnprivilegedUser::giveToNobody(dir.path()));
    QStringList files;
    {
        // The test works as the ordinary user only while this object lives, so the whole search
        // has to happen inside the block.
        const testsupport::AsUnprivilegedUser user;
        ASSERT_TRUE(user.bound());
        // Without read permission the folder's entries cannot be listed, though the folder itself
        // still shows up in its parent.
        ASSERT_TRUE(QFile::setPermissions(dir.filePath("b"), QFileDevice::WriteOwner));
        engine.reset(search("foo"), "*.c", QString());
        engine.addFolder(dir.path(), true);
        files = finishedFiles();
    }
    // Gives the owner full access again, so that the temporary directory can be removed at the
    // end.
    QFile::setPermissions(dir.filePath("b"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                 | QFileDevice::ExeOwner);
    EXPECT_EQ(files.size(), 3);
    EXPECT_FALSE(files.contains("b/three.c"));
}

TEST_F(FolderTree, AMissingFolderFinishesAtOnce)
{
    engine.reset(search("foo"), QString(), QString());
    // The text is taken as a plain folder name, which does not exist. Queuing it is no error: the
    // first step returns false, hence the count of 0.
    engine.addFolder("$(SolutionDir)", true);
    EXPECT_EQ(runToEnd(engine, recorder), 0);
    EXPECT_TRUE(engine.isIdle());
}

} // namespace

namespace {

// What a folder lists, as a QDir listing of files (hidden ones too) lists
// them: include patterns match names without regard to case; without
// subfolders a link to a file is listed as the file, with them no link is
// followed; pipes and broken links are never listed.
struct ListingCase
{
    const char *name;
    QString include;
    bool recursive;
    // Written in sorted order, because the test sorts what it found. The sort goes by character
    // code: the dot first, then capitals, then small letters.
    QStringList files;
};

class FolderListing : public ::testing::TestWithParam<ListingCase>
{
};

TEST_P(FolderListing, ListsTheFilesAFolderListingGives)
{
    const ListingCase &c = GetParam();
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("sub/deeper");
    for (const char *name : {"top.c", ".hidden.c", "UPPER.C", "notes.txt", "sub/inner.c",
                             "sub/deeper/low.h"})
        testsupport::writeFile(dir.filePath(name), "foo\n");
    ASSERT_TRUE(QFile::link(dir.filePath("sub/inner.c"), dir.filePath("link.c")));
    ASSERT_TRUE(QFile::link(dir.filePath("sub"), dir.filePath("sublink")));
    // The target does not exist; a link can still be made, and it matches "*.c" by name, so only
    // its missing target keeps it off the list.
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere.c"), dir.filePath("broken.c")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.c")).constData(), 0600), 0);
    FindInFilesEngine engine;
    engine.reset(search("foo"), c.include, QString());
    engine.addFolder(dir.path(), c.recursive);
    Recorder recorder;
    recorder.root = dir.path();
    runToEnd(engine, recorder);
    QStringList finished = recorder.finished;
    finished.sort();
    EXPECT_EQ(finished, c.files);
    // Each file holds one matching line, so a file read twice or listed without being searched
    // would make the numbers differ.
    EXPECT_EQ(engine.totalMatches(), c.files.size());
}

// The same pattern gives link.c without subfolders and drops it with them. In "?o* [lu]*.[ch]" the
// first part takes top.c and notes.txt, the second UPPER.C and low.h; link.c would fit the second
// by name but is a link in a search with subfolders.
INSTANTIATE_TEST_SUITE_P(
    Folders, FolderListing,
    ::testing::Values(
        ListingCase {"withoutSubfolders", "*.c", false, {".hidden.c", "UPPER.C", "link.c", "top.c"}},
        ListingCase {"withSubfolders", "*.c", true, {".hidden.c", "UPPER.C", "sub/inner.c", "top.c"}},
        ListingCase {"everyName", "*.*", false, {".hidden.c", "UPPER.C", "link.c", "notes.txt", "top.c"}},
        ListingCase {"noPatternEveryFileBelow", "", true,
                     {".hidden.c", "UPPER.C", "notes.txt", "sub/deeper/low.h", "sub/inner.c", "top.c"}},
        ListingCase {"upperCasePattern", "*.C", false, {".hidden.c", "UPPER.C", "link.c", "top.c"}},
        ListingCase {"singleCharacterAndClass", "?o* [lu]*.[ch]", true,
                     {"UPPER.C", "notes.txt", "sub/deeper/low.h", "top.c"}},
        ListingCase {"twoPatternsOneBelow", "*.h notes.*", true, {"notes.txt", "sub/deeper/low.h"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FolderTree, ANamedPipeInTheFolderIsPassedOverWithoutWaiting)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.c")).constData(), 0600), 0);
    engine.reset(search("foo"), "*.c", QString());
    // Listing a folder skips it; named on its own it is opened and read as
    // nothing.
    engine.addFile(dir.filePath("pipe.c"));
    // The folder holds pipe.c too, so a listing that took pipes would show it a second time in the
    // expected list.
    engine.addFolder(dir.path(), false);
    EXPECT_EQ(finishedFiles(), QStringList({"pipe.c", "top.c"}));
    EXPECT_EQ(engine.totalMatches(), 1);
}

} // namespace

namespace {

// An object file beside its source, with the text searched for among its
// bytes, and a UTF-16 text whose bytes are half NULs.
class BinaryFiles : public ::testing::TestWithParam<int>
{
};

// Runs once as a literal and once as an expression, since the parameter is the flag value itself
// and zero means literal.
TEST_P(BinaryFiles, ArePassedOverWhileUtf16TextIsSearched)
{
    QTemporaryDir dir;
    testsupport::writeFile(dir.filePath("main.c"), "int foo;\n");
    // The length is given because the bytes contain NULs, which would otherwise end the array
    // early: 4 + 3 + 4 + 8 = 19. The literal is split after \x7f because the E that follows would
    // be read as another hex digit.
    testsupport::writeFile(dir.filePath("main.o"), QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0foo\nfoo\n", 19));
    // The two bytes mark little-endian UTF-16, so each character below is written as its ASCII
    // byte followed by a NUL. The second line holds foo, hence "wide.txt:2".
    QByteArray wide("\xff\xfe", 2);
    for (const char c : QByteArray("x\nfoo\n"))
        wide.append(c).append('\0');
    testsupport::writeFile(dir.filePath("wide.txt"), wide);

    FindInFilesEngine engine;
    engine.reset(search(GetParam() ? "fo+" : "foo", GetParam()), QString(), QString());
    engine.addFolder(dir.path(), false);
    Recorder recorder;
    recorder.root = dir.path();
    runToEnd(engine, recorder);
    QStringList found;
    for (const FindInFilesEngine::Result &result : recorder.results)
        found << QStringLiteral("%1:%2").arg(QFileInfo(result.path).fileName()).arg(result.line);
    found.sort();
    EXPECT_EQ(found, QStringList({ "main.c:1", "wide.txt:2" }));
    QStringList finished = recorder.finished;
    finished.sort();
    // The object file is finished like the others; being passed over means only that it gives no
    // results.
    EXPECT_EQ(finished, QStringList({ "main.c", "main.o", "wide.txt" }));
}

INSTANTIATE_TEST_SUITE_P(Searches, BinaryFiles, ::testing::Values(0, int(FindParameters::RegularExpression)),
        [](const ::testing::TestParamInfo<int> &info) { return std::string(info.param ? "Expression" : "Literal"); });

} // namespace
