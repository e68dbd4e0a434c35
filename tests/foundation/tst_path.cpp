/*
 * Pins down how Path and the free path functions treat text and disk: normal form, comparison,
 * name splitting, file information, wildcards and relative paths. Rules about text run from tables
 * of cases, while tests that need real files build them in a QTemporaryDir that is removed at the
 * end of the test. Two behaviours run through many of the tests: a Path keeps its text as given
 * until a call such as toString() normalises it, and copies share one record until one of them is
 * given a new path.
 */
#include "foundation/path.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// One input with its expected normal form for either separator; slashForm is also what Path and
// the native forms must give.
struct NormaliseCase
{
    const char *name;
    const char *input;
    const char *slashForm;
    const char *backslashForm;
};

class Normalise : public ::testing::TestWithParam<NormaliseCase>
{
};

TEST_P(Normalise, BothSeparators)
{
    const auto &c = GetParam();
    QString text = QString::fromUtf8(c.input);
    normalisePath(text, QLatin1Char('/'));
    EXPECT_EQ(text.toStdString(), c.slashForm);
    // normalisePath() edits its argument in place, so the second separator needs a fresh copy of
    // the input.
    QString windowsForm = QString::fromUtf8(c.input);
    normalisePath(windowsForm, QLatin1Char('\\'));
    EXPECT_EQ(windowsForm.toStdString(), c.backslashForm);
    EXPECT_EQ(Path(QString::fromUtf8(c.input)).toString().toStdString(), c.slashForm);
    // This machine's separator is "/": the native forms are the normal form.
    EXPECT_EQ(toNativeSeparators(QString::fromUtf8(c.input)).toStdString(), c.slashForm);
    EXPECT_EQ(Path(QString::fromUtf8(c.input)).nativePath().toStdString(), c.slashForm);
}

// In "a/../../b" the first ".." cancels "a" and the second has nothing left to cancel, so it stays
// and gives "../b". A trailing separator is dropped even when it is the root, which is why "/" and
// "/a/.." both end up empty. Doubled separators collapse except for the two that open a network
// path.
INSTANTIATE_TEST_SUITE_P(Table, Normalise,
    ::testing::Values(NormaliseCase { "drive_with_dotdot", "C:\\work\\..\\src\\main.c",
                          "C:/src/main.c", "C:\\src\\main.c" },
        NormaliseCase { "dot_and_doubled", "a/./b//c/", "a/b/c", "a\\b\\c" },
        NormaliseCase { "leading_dot", "./a", "a", "a" }, NormaliseCase { "lone_dot", ".", "", "" },
        NormaliseCase {
            "network_path", "\\\\server\\share\\x", "//server/share/x", "\\\\server\\share\\x" },
        NormaliseCase { "leading_dotdot_stays", "../a", "../a", "..\\a" },
        NormaliseCase { "dotdot_past_start", "a/../../b", "../b", "..\\b" },
        NormaliseCase { "drive_root", "C:\\", "C:", "C:" },
        NormaliseCase { "lone_slash", "/", "", "" },
        NormaliseCase { "slash_a_dotdot", "/a/..", "", "" },
        NormaliseCase { "absolute", "/usr//lib/./x.so", "/usr/lib/x.so", "\\usr\\lib\\x.so" },
        NormaliseCase { "mixed_separators", "a\\b/c", "a/b/c", "a\\b\\c" },
        NormaliseCase { "empty", "", "", "" },
        NormaliseCase { "dotfile_kept", "a/.hidden", "a/.hidden", "a\\.hidden" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Path, NormalFormIsLeftUntouched)
{
    QString text = QStringLiteral("a/b");
    // The literal's data is read-only and shared, so a write through the string would first move
    // it to a new buffer. An unchanged pointer shows that text already in normal form costs no
    // copy.
    const auto *before = text.constData();
    normalisePath(text);
    EXPECT_EQ(text.constData(), before);
}

TEST(Path, IsEmptyLooksAtStoredText)
{
    // The order of calls matters: isEmpty() sees the stored "." and does not normalise it, then
    // toString() replaces the stored text with the empty normal form, and the same question gets
    // the other answer.
    Path dot(".");
    EXPECT_FALSE(dot.isEmpty());
    EXPECT_EQ(dot.toString(), QString());
    EXPECT_TRUE(dot.isEmpty());
}

TEST(Path, CopiesShareNormalisation)
{
    // b is copied before a is normalised and still reads "x/y". setPath() on b must then give b a
    // record of its own, or a would change to "z" as well.
    Path a("x//y");
    Path b = a;
    EXPECT_EQ(a.toString(), QStringLiteral("x/y"));
    EXPECT_EQ(b.toString(), QStringLiteral("x/y"));
    b.setPath(QStringLiteral("z"));
    EXPECT_EQ(a.toString(), QStringLiteral("x/y"));
    EXPECT_EQ(b.toString(), QStringLiteral("z"));
    // An assignment that dropped its old record before taking the new one would free the record it
    // is about to use.
    a = a; // self-assignment keeps the record alive
    EXPECT_EQ(a.toString(), QStringLiteral("x/y"));
}

TEST(Path, ComparisonIsCaseSensitiveOnThisPlatform)
{
    EXPECT_EQ(Path("C:/Src/Main.c"), Path("C:\\Src\\Main.c"));
    EXPECT_NE(Path("C:/Src/Main.c"), Path("c:\\src\\main.C"));
    EXPECT_EQ(Path("C:/Src/Main.c").lowerCasePath(), Path("c:\\src\\main.C").lowerCasePath());
    EXPECT_LT(Path("a/b"), Path("a/c"));
    EXPECT_LT(Path("A/c"), Path("a/b")); // code-unit order: upper case first
    EXPECT_FALSE(Path("a") < Path("a"));
    // "a//b" and "a/b" count as one entry, so the hash has to follow the normal form just as
    // equality does; "a/B" is the second entry.
    QSet<Path> set { Path("a//b"), Path("a/b"), Path("a/B") };
    EXPECT_EQ(set.size(), 2);
}

TEST(Path, FileInformation)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString file = tmp.path() + QStringLiteral("/sub/name.tar.gz");
    // The path is built and asked about before the file exists, so the later checks fail if the
    // first answer is kept.
    Path p(file);
    EXPECT_FALSE(p.exists());
    ASSERT_TRUE(QDir().mkpath(tmp.path() + QStringLiteral("/sub")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(p.exists()); // re-reads the disk
    EXPECT_TRUE(p.isReadable());
    EXPECT_TRUE(p.isWritable());
    EXPECT_TRUE(p.lastModified().isValid());
    EXPECT_TRUE(p.created().isValid());
    EXPECT_FALSE(p.isDir());
    EXPECT_FALSE(p.isRelative());
    // For "name.tar.gz" the defaults cut at the first dot, giving "name" and "tar.gz".
    // baseName(true) and extension(false) cut at the last one, giving "name.tar" and "gz".
    EXPECT_EQ(p.fileName(), QStringLiteral("name.tar.gz"));
    EXPECT_EQ(p.baseName(), QStringLiteral("name"));
    EXPECT_EQ(p.baseName(true), QStringLiteral("name.tar"));
    EXPECT_EQ(p.extension(), QStringLiteral("tar.gz"));
    EXPECT_EQ(p.extension(false), QStringLiteral("gz"));
    EXPECT_EQ(p.dirPath(), tmp.path() + QStringLiteral("/sub"));
    // With true, a relative path is completed from the current directory.
    EXPECT_EQ(Path("rel/x.c").dirPath(true), QDir::currentPath() + QStringLiteral("/rel"));
    EXPECT_TRUE(Path("rel/x.c").isRelative());
    EXPECT_TRUE(Path(tmp.path()).isDir());
}

// The name and folder of a path read from its text agree with the file
// information's, whichever way a path is written, and before and after the
// file information was asked for.
class SplitAnswers : public ::testing::TestWithParam<const char *>
{
};

TEST_P(SplitAnswers, AgreeWithTheFileInformation)
{
    const QString text = QString::fromUtf8(GetParam());
    QString normal = text;
    normalisePath(normal, QLatin1Char('/'));
    // The expected values are computed by QFileInfo from the normalised text, so the table below
    // needs inputs only.
    const QFileInfo info(normal);
    const Path fresh(text);
    EXPECT_EQ(fresh.fileName(), info.fileName());
    // A new Path for each question keeps one answer from influencing the next.
    EXPECT_EQ(Path(text).dirPath(), info.path());
    EXPECT_EQ(Path(text).dirPath(true), info.absolutePath());
    const Path asked(text);
    // The result is dropped on purpose; the call only puts the record in the state where file
    // information has been asked for.
    asked.fileInfo();
    EXPECT_EQ(asked.fileName(), info.fileName());
    EXPECT_EQ(asked.dirPath(true), info.absolutePath());
}

// The inputs cover text that splitting could get wrong: no folder, root alone, nothing at all,
// "..", mixed separators, a name that merely begins with dots ("/..x/y"), and a Qt resource path
// (":/res/x.png").
INSTANTIATE_TEST_SUITE_P(Table, SplitAnswers,
    ::testing::Values("/a/b/c.txt", "/a", "/", "", "a/b.c", "b.c", "/a/../b/c", "/a/b/..",
        "//server/share/x", "/a//b/./c/", "/a\\b\\c.d", "../x/y", "/..x/y", ":/res/x.png",
        "/a/b c/d e.f"));

// Writable follows the mode bits as well as the system's access test, so a
// file without write bits is read-only for root too (these tests run as
// root in CI); a missing file is not writable.
struct WritableCase
{
    const char *name;
    QFileDevice::Permissions permissions;
    bool writable;
};

class Writable : public ::testing::TestWithParam<WritableCase>
{
};

TEST_P(Writable, FollowsTheModeBits)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString file = tmp.path() + QStringLiteral("/f.c");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QFile::setPermissions(file, GetParam().permissions));
    EXPECT_EQ(Path(file).isWritable(), GetParam().writable);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

INSTANTIATE_TEST_SUITE_P(Modes, Writable,
    ::testing::Values(
        WritableCase { "ReadOnlyForAll", QFileDevice::ReadOwner | QFileDevice::ReadGroup
                           | QFileDevice::ReadOther, false },
        WritableCase { "OwnerReadOnly", QFileDevice::ReadOwner, false },
        WritableCase { "OwnerWrites", QFileDevice::ReadOwner | QFileDevice::WriteOwner, true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Path, MissingFileIsNotWritable)
{
    QTemporaryDir tmp;
    EXPECT_FALSE(Path(tmp.path() + QStringLiteral("/missing.c")).isWritable());
}

TEST(Path, FixCaseTakesTheNameTheDiskStores)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QFile f(tmp.path() + QStringLiteral("/ReadMe.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // On a disk where letter case counts, this name does not exist as written; fixCase() has to
    // find the entry that differs from it in case only.
    Path p(tmp.path() + QStringLiteral("/Readme.TXT"));
    Path copy = p;
    p.fixCase();
    EXPECT_EQ(p.fileName(), QStringLiteral("ReadMe.txt"));
    // The copy was made before fixCase() and still sees the corrected name, because the correction
    // goes into the shared record, unlike setPath(), which separates the two.
    EXPECT_EQ(copy.toString(), tmp.path() + QStringLiteral("/ReadMe.txt"));
    EXPECT_TRUE(p.exists());

    // With no matching entry, or no folder to search, the path keeps its text.
    Path missing(tmp.path() + QStringLiteral("/nothing.txt"));
    missing.fixCase();
    EXPECT_EQ(missing.toString(), tmp.path() + QStringLiteral("/nothing.txt"));
    Path noFolder(QStringLiteral("/no/such/folder/x"));
    noFolder.fixCase();
    EXPECT_EQ(noFolder.toString(), QStringLiteral("/no/such/folder/x"));
}

TEST(Path, ExpandWildcards)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    for (const char *dir : { "src/lib", "src/app", "src/.hidden" })
        ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + QLatin1String(dir)));
    for (const char *file : { "src/lib/x.c", "src/.hidden/x.c", "src/a.c", "src/b.h" }) {
        QFile f(root + QLatin1Char('/') + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QList<Path> found;
    // A wildcard may stand for a folder in the middle of the path. Of the three folders, "app"
    // holds no x.c and "*" does not match ".hidden", which does hold one, so a single path
    // remains.
    Path(root + QStringLiteral("/src/*/x.c")).expandWildcards(found);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].toString(), root + QStringLiteral("/src/lib/x.c"));

    found.clear();
    // "?" stands for exactly one character, so a.c and b.h match while "lib", "app" and ".hidden"
    // do not. Sorting makes the checks independent of the order in which entries are found.
    Path(root + QStringLiteral("/src/?.*")).expandWildcards(found);
    std::sort(found.begin(), found.end());
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].fileName(), QStringLiteral("a.c"));
    EXPECT_EQ(found[1].fileName(), QStringLiteral("b.h"));

    found.clear();
    Path(root + QStringLiteral("/src/a.c")).expandWildcards(found);
    EXPECT_EQ(found.size(), 1);
    // The list is deliberately not cleared here: results are appended, so a size still at 1 shows
    // that a missing file and a missing folder add nothing and that earlier results stay.
    Path(root + QStringLiteral("/src/none.c")).expandWildcards(found);
    EXPECT_EQ(found.size(), 1);
    Path(QStringLiteral("/no/such/*/x")).expandWildcards(found);
    EXPECT_EQ(found.size(), 1);
}

// A base folder and a target; result is compared only when ok is true.
struct RelativeCase
{
    const char *name;
    const char *base;
    const char *target;
    bool ok;
    const char *result;
};

class Relative : public ::testing::TestWithParam<RelativeCase>
{
};

TEST_P(Relative, Table)
{
    const auto &c = GetParam();
    // The starting text shows that a successful call overwrites out even when the answer is empty,
    // as it is for two equal paths.
    QString out = QStringLiteral("junk");
    EXPECT_EQ(relativePath(QString::fromUtf8(c.base), QString::fromUtf8(c.target), out), c.ok);
    if (c.ok)
        EXPECT_EQ(out.toStdString(), c.result);
}

// From "/a/b" to "/a/c/d" the shared part is "/a"; the one base folder left over becomes "..", and
// "c/d" follows. Sharing no more than the root or the drive counts as having no relative form.
// Letter case matters, so "/a/B" and "/a/b/x" share only "/a".
INSTANTIATE_TEST_SUITE_P(Table, Relative,
    ::testing::Values(RelativeCase { "sibling_subfolder", "/a/b", "/a/c/d", true, "../c/d" },
        RelativeCase { "drive_sibling", "C:/a/b", "C:/a/c/d", true, "../c/d" },
        RelativeCase { "other_drive", "C:/a", "D:/b", false, "" },
        RelativeCase { "drive_only_shared", "C:/a", "C:/b", false, "" },
        RelativeCase { "root_only_shared", "/a", "/b", false, "" },
        RelativeCase { "same", "/a/b", "/a/b", true, "" },
        RelativeCase { "below", "/a", "/a/b/c", true, "b/c" },
        RelativeCase { "above", "/a/b/c", "/a", true, "../.." },
        RelativeCase { "dot_target", "/a", ".", true, "" },
        RelativeCase { "backslashes", "\\a\\b", "/a/c", true, "../c" },
        RelativeCase { "case_differs", "/a/B", "/a/b/x", true, "../b/x" }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Path, RelativeFilePath)
{
    // A target that is already relative comes back as it is, whatever the base.
    EXPECT_EQ(
        relativeFilePath(QStringLiteral("C:/a"), QStringLiteral("x.c")), QStringLiteral("x.c"));
    EXPECT_EQ(relativeFilePath(QStringLiteral("/a/b"), QStringLiteral("/a/c/f.c")),
        QStringLiteral("../c/f.c"));
    EXPECT_EQ(relativeFilePath(QStringLiteral("/a/b"), QStringLiteral("/a/b/f.c")),
        QStringLiteral("f.c"));
    // Without a relative form, relativeFilePath() falls back to the full target, whereas
    // makeRelativeFilePath() below returns false and leaves out untouched.
    EXPECT_EQ(
        relativeFilePath(QStringLiteral("/a"), QStringLiteral("/z/f.c")), QStringLiteral("/z/f.c"));
    QString out = QStringLiteral("kept");
    EXPECT_FALSE(makeRelativeFilePath(QStringLiteral("/a"), QStringLiteral("/z/f.c"), out));
    EXPECT_EQ(out, QStringLiteral("kept"));
    EXPECT_TRUE(makeRelativeFilePath(QStringLiteral("/z/y"), QStringLiteral("/z/f.c"), out));
    EXPECT_EQ(out, QStringLiteral("../f.c"));
}

} // namespace

// Copies of one path made and dropped on several threads at once, as the
// source-control status thread does with the GUI's paths: the shared record
// stays alive and whole as long as one copy holds it, and is freed once.
TEST(Path, CopiesOnSeveralThreadsShareTheRecordSafely)
{
    const Path shared(QStringLiteral("/work/project/src/main.c"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Capturing by reference leaves all copying to the loop, and is valid because every thread
        // is joined before shared goes out of scope.
        threads.emplace_back([&shared] {
            for (int i = 0; i < 200000; ++i) {
                // Each round takes the record twice, by construction and by assignment, and gives
                // both back at the closing brace, so the count must end where it began.
                Path copy(shared);
                Path other;
                other = copy;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    // Were the count not atomic, lost updates would leave it wrong: the
    // record freed while this path still holds it, or never freed. A change
    // through a copy must then not reach the original.
    Path copy(shared);
    copy.setPath(QStringLiteral("/work/project/src/other.c"));
    EXPECT_EQ(shared.toString(), QStringLiteral("/work/project/src/main.c"));
    EXPECT_EQ(copy.toString(), QStringLiteral("/work/project/src/other.c"));
}
