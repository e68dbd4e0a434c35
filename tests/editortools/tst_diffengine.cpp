#include "editortools/diffengine.h"

#include "common/testsupport.h"
#include "editortools/diffdocument.h"

#include <QHash>
#include <QProcess>
#include <QSet>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

void PrintTo(const DiffHunk &h, std::ostream *os)
{
    *os << "{" << h.first0 << "," << h.last0 << "," << h.first1 << "," << h.last1 << ",kind "
        << h.kind << "}";
}

namespace {

QStringList lines(const char *text)
{
    const QString s = QString::fromUtf8(text);
    return s.isEmpty() ? QStringList() : s.split(QLatin1Char(','));
}

// Applies hunks in normal order to the left text; the result must be the right text.
QStringList applyHunks(const QStringList &left, const QStringList &right, const QList<DiffHunk> &hunks)
{
    QStringList out;
    int next = 1; // next left line to copy
    for (const DiffHunk &h : hunks) {
        const int copyTo = h.kind == DiffHunk::HunkInsert ? h.last0 : h.first0 - 1;
        for (; next <= copyTo; ++next)
            out << left.at(next - 1);
        if (h.kind != DiffHunk::HunkDelete) {
            for (int j = h.first1; j <= h.last1; ++j)
                out << right.at(j - 1);
        }
        if (h.kind != DiffHunk::HunkInsert)
            next = h.last0 + 1;
    }
    for (; next <= left.size(); ++next)
        out << left.at(next - 1);
    return out;
}

// The text as character mode sees it: one line a UTF-16 code unit.
QStringList characterLines(const QString &text)
{
    QStringList lines;
    for (QChar ch : text)
        lines << QString(ch);
    return lines;
}

int keptLines(int leftCount, const QList<DiffHunk> &hunks)
{
    int kept = leftCount;
    for (const DiffHunk &h : hunks) {
        if (h.kind != DiffHunk::HunkInsert)
            kept -= h.last0 - h.first0 + 1;
    }
    return kept;
}

struct DiffCase
{
    const char *name;
    const char *left;
    const char *right;
    QList<DiffHunk> expected;
};

class DiffLinesTable : public ::testing::TestWithParam<DiffCase> {};

TEST_P(DiffLinesTable, GivesExpectedHunks)
{
    const DiffCase &c = GetParam();
    DiffEngine engine;
    const QList<DiffHunk> hunks = engine.diffLines(lines(c.left), lines(c.right));
    EXPECT_EQ(hunks, c.expected);
    EXPECT_EQ(engine.hunkCount(), c.expected.size());
    EXPECT_EQ(applyHunks(lines(c.left), lines(c.right), hunks), lines(c.right));
}

using H = DiffHunk;
INSTANTIATE_TEST_SUITE_P(
    Cases, DiffLinesTable,
    ::testing::Values(
        DiffCase{"both_empty", "", "", {}},
        DiffCase{"equal", "a,b,c", "a,b,c", {}},
        DiffCase{"empty_left", "", "a,b,c", {{0, 0, 1, 3, H::HunkInsert}}},
        DiffCase{"empty_right", "a,b,c", "", {{1, 3, 0, 0, H::HunkDelete}}},
        DiffCase{"change_middle", "a,b,c", "a,x,c", {{2, 2, 2, 2, H::HunkChange}}},
        DiffCase{"insert_middle", "a,c", "a,b,c", {{1, 1, 2, 2, H::HunkInsert}}},
        DiffCase{"delete_middle", "a,b,c", "a,c", {{2, 2, 1, 1, H::HunkDelete}}},
        DiffCase{"insert_top", "b,c", "a,b,c", {{0, 0, 1, 1, H::HunkInsert}}},
        DiffCase{"delete_top", "a,b,c", "b,c", {{1, 1, 0, 0, H::HunkDelete}}},
        DiffCase{"all_changed", "a,b", "x,y,z", {{1, 2, 1, 3, H::HunkChange}}},
        DiffCase{"repeated_lines", "a,a,b,a,a", "a,b,a,b,a",
                 {{2, 2, 1, 1, H::HunkDelete}, {4, 4, 4, 4, H::HunkInsert}}},
        DiffCase{"two_hunks", "a,b,c,d,e", "a,x,c,e,f",
                 {{2, 2, 2, 2, H::HunkChange}, {4, 4, 3, 3, H::HunkDelete},
                  {5, 5, 5, 5, H::HunkInsert}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DiffEngine, CharacterModeTreatsEachCharacterAsALine)
{
    DiffEngine engine;
    EXPECT_EQ(engine.diffCharacters(QStringLiteral("abc"), QStringLiteral("axc")),
              (QList<DiffHunk>{{2, 2, 2, 2, DiffHunk::HunkChange}}));
}

TEST(DiffEngine, EditScriptOrderWalksFromTheEnd)
{
    DiffEngine engine;
    engine.setOrder('e');
    const QList<DiffHunk> hunks = engine.diffLines(lines("a,b,c,d,e"), lines("a,x,c,e,f"));
    EXPECT_EQ(hunks, (QList<DiffHunk>{{5, 5, 5, 5, H::HunkInsert},
                                      {4, 4, 3, 3, H::HunkDelete},
                                      {2, 2, 2, 2, H::HunkChange}}));
}

// Finds two different short lines with the same hash, so that the engine matches
// them by hash and must separate them again by comparing the texts.
std::pair<QString, QString> hashCollision()
{
    QHash<int, QString> seen;
    for (int a = 'a'; a <= 'z'; ++a)
        for (int b = 'a'; b <= 'z'; ++b)
            for (int c = 'a'; c <= 'z'; ++c) {
                const QString s = QString(QChar(a)) + QChar(b) + QChar(c);
                const int h = DiffEngine::lineHash(s, DiffEngine::WhitespaceExact);
                auto it = seen.constFind(h);
                if (it != seen.constEnd())
                    return {*it, s};
                seen.insert(h, s);
            }
    return {};
}

TEST(DiffEngine, HashCollisionsAreSeparatedByTheTexts)
{
    const auto [p, q] = hashCollision();
    ASSERT_FALSE(p.isEmpty());
    ASSERT_NE(p, q);
    ASSERT_EQ(DiffEngine::lineHash(p, 0), DiffEngine::lineHash(q, 0));

    DiffEngine middle;
    EXPECT_EQ(middle.diffLines({"a", p, "c"}, {"a", q, "c"}),
              (QList<DiffHunk>{{2, 2, 2, 2, H::HunkChange}}));
    DiffEngine first;
    EXPECT_EQ(first.diffLines({p, "b"}, {q, "b"}), (QList<DiffHunk>{{1, 1, 1, 1, H::HunkChange}}));
    DiffEngine last;
    EXPECT_EQ(last.diffLines({"a", p}, {"a", q}), (QList<DiffHunk>{{2, 2, 2, 2, H::HunkChange}}));
}

TEST(DiffEngine, WhitespaceModes)
{
    {
        DiffEngine e;
        e.setWhitespaceMode(DiffEngine::WhitespaceIgnoreAmount);
        EXPECT_TRUE(e.diffLines({"x", "a  b"}, {"x", "a b"}).isEmpty());
    }
    {
        // Leading white space counts for the hash, so the lines are not matched.
        DiffEngine e;
        e.setWhitespaceMode(DiffEngine::WhitespaceIgnoreAmount);
        EXPECT_EQ(e.diffLines({"x", " a b"}, {"x", "a b"}).size(), 1);
    }
    {
        DiffEngine e;
        e.setWhitespaceMode(DiffEngine::WhitespaceIgnoreAmount);
        EXPECT_TRUE(e.diffLines({"x", "a b "}, {"x", "a b"}).isEmpty());
    }
    {
        DiffEngine e;
        e.setWhitespaceMode(DiffEngine::WhitespaceIgnoreAll);
        EXPECT_TRUE(e.diffLines({"x", "a   b"}, {"x", "a b"}).isEmpty());
    }
    {
        DiffEngine e;
        EXPECT_EQ(e.diffLines({"x", "a  b"}, {"x", "a b"}).size(), 1);
    }
}

// The longest common subsequence that GNU diff (--minimal) finds for two texts.
int gnuDiffKeptLines(const QStringList &left, const QStringList &right, QTemporaryDir &dir)
{
    const QString a = dir.filePath(QStringLiteral("a.txt")), b = dir.filePath(QStringLiteral("b.txt"));
    for (const auto &[path, text] : {std::pair{a, left}, std::pair{b, right}}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return -1;
        for (const QString &l : text)
            f.write(l.toUtf8() + '\n');
    }
    QProcess diff;
    diff.start(QStringLiteral("diff"), {QStringLiteral("--minimal"), a, b});
    if (!diff.waitForFinished(300000))
        return -1;
    int removed = 0;
    for (const QByteArray &l : diff.readAllStandardOutput().split('\n'))
        removed += l.startsWith("< ");
    return int(left.size()) - removed;
}

QStringList randomEdit(const QStringList &base, QRandomGenerator &rng, int edits,
                       const QStringList &alphabet)
{
    QStringList out = base;
    for (int e = 0; e < edits; ++e) {
        const int at = out.isEmpty() ? 0 : int(rng.bounded(out.size() + 1));
        switch (rng.bounded(3)) {
        case 0:
            out.insert(at, alphabet.at(rng.bounded(alphabet.size())));
            break;
        case 1:
            if (at < out.size())
                out.removeAt(at);
            break;
        default:
            if (at < out.size())
                out[at] = alphabet.at(rng.bounded(alphabet.size()));
        }
    }
    return out;
}

TEST(DiffEngine, AgreesWithGnuDiffOnRandomTexts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QRandomGenerator rng(20261214);
    const QStringList small = {"a", "b", "c", "{", "}", "", "x = 1;", "return;"};
    for (int round = 0; round < 150; ++round) {
        QStringList left;
        const int n = int(rng.bounded(60));
        for (int i = 0; i < n; ++i)
            left << small.at(rng.bounded(small.size()));
        const QStringList right = round % 3 == 0
            ? randomEdit(QStringList(), rng, int(rng.bounded(60)), small)
            : randomEdit(left, rng, int(rng.bounded(12)), small);
        DiffEngine engine;
        const QList<DiffHunk> hunks = engine.diffLines(left, right);
        ASSERT_EQ(applyHunks(left, right, hunks), right) << "round " << round;
        ASSERT_EQ(keptLines(int(left.size()), hunks), gnuDiffKeptLines(left, right, dir))
            << "round " << round;
    }
}

// Lines whose 16-bit hashes collide (indents sixteen columns apart do) are
// kept as GNU diff keeps them: the engine tells them apart by their texts.
TEST(DiffEngine, AgreesWithGnuDiffOnEditedSourceFile)
{
    QFile source(QStringLiteral(ZORVAN_SOURCE_DIR "/editortools/diffengine.cpp"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QStringList original = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));
    QHash<int, QString> textOfHash;
    int colliding = 0;
    for (const QString &line : original) {
        const int hash = DiffEngine::lineHash(line, DiffEngine::WhitespaceExact);
        const auto it = textOfHash.constFind(hash);
        if (it == textOfHash.cend())
            textOfHash.insert(hash, line);
        else
            colliding += *it != line;
    }
    ASSERT_GT(colliding, 0) << "the file no longer shows hash collisions";
    QTemporaryDir dir;
    QRandomGenerator rng(7);
    for (int round = 0; round < 20; ++round) {
        const QStringList edited = randomEdit(original, rng, 1 + int(rng.bounded(40)), original);
        DiffEngine engine;
        const QList<DiffHunk> hunks = engine.diffLines(original, edited);
        ASSERT_EQ(applyHunks(original, edited, hunks), edited);
        ASSERT_EQ(keptLines(int(original.size()), hunks), gnuDiffKeptLines(original, edited, dir))
            << "round " << round;
    }
}

// Files of more distinct lines than a 16-bit hash has values, so that many
// texts share each such hash: the lines are still told apart and kept as GNU
// diff keeps them, the numbering in order of first appearance whatever order
// the texts are found in.
struct ManyLinesCase
{
    const char *name;
    int lines;
    int edits;
};

class DiffEngineManyDistinctLines : public ::testing::TestWithParam<ManyLinesCase>
{
};

TEST_P(DiffEngineManyDistinctLines, KeepsAsManyLinesAsGnuDiff)
{
    const ManyLinesCase &c = GetParam();
    QStringList left;
    left.reserve(c.lines);
    for (int i = 0; i < c.lines; ++i)
        left << QStringLiteral("    value%1 = compute(value%2, %3);").arg(i).arg(i / 3).arg(i % 97);
    QStringList alphabet;
    for (int k = 0; k < 50; ++k)
        alphabet << QStringLiteral("    added%1();").arg(k);
    alphabet << left.mid(0, 50);
    QRandomGenerator rng(quint32(c.lines));
    const QStringList right = randomEdit(left, rng, c.edits, alphabet);
    DiffEngine engine;
    const QList<DiffHunk> hunks = engine.diffLines(left, right);
    ASSERT_EQ(applyHunks(left, right, hunks), right);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(keptLines(int(left.size()), hunks), gnuDiffKeptLines(left, right, dir));
    // The same texts the other way round: the right side's new lines are
    // numbered first.
    DiffEngine swapped;
    const QList<DiffHunk> back = swapped.diffLines(right, left);
    ASSERT_EQ(applyHunks(right, left, back), left);
    EXPECT_EQ(keptLines(int(right.size()), back), gnuDiffKeptLines(right, left, dir));
}

INSTANTIATE_TEST_SUITE_P(Sizes, DiffEngineManyDistinctLines,
    ::testing::Values(ManyLinesCase{"Lines70k_Edits700", 70000, 700},
        ManyLinesCase{"Lines100k_Edits20", 100000, 20},
        ManyLinesCase{"Lines5k_Edits500", 5000, 500}),
    [](const auto &info) { return std::string(info.param.name); });

// Two unequal lines with one hash (p, q) placed so that matching by hash
// pairs the wrong ones; the engine must keep the lines GNU diff keeps.
struct CollisionCase
{
    const char *name;
    const char *left; // letters: p and q the colliding lines, others themselves
    const char *right;
    int kept;
};

class DiffEngineCollisions : public ::testing::TestWithParam<CollisionCase>
{
};

TEST_P(DiffEngineCollisions, KeepsTheEqualLines)
{
    const std::pair<QString, QString> collision = hashCollision();
    const QString &p = collision.first;
    const QString &q = collision.second;
    ASSERT_FALSE(p.isEmpty());
    const auto expand = [&p, &q](const char *letters) {
        QStringList out;
        for (const char *c = letters; *c; ++c)
            out << (*c == 'p' ? p : *c == 'q' ? q : QString(QLatin1Char(*c)));
        return out;
    };
    const QStringList left = expand(GetParam().left), right = expand(GetParam().right);
    for (unsigned char mode : {DiffEngine::WhitespaceExact, DiffEngine::WhitespaceIgnoreAmount,
                               DiffEngine::WhitespaceIgnoreAll}) {
        DiffEngine engine;
        engine.setWhitespaceMode(mode);
        const QList<DiffHunk> hunks = engine.diffLines(left, right);
        EXPECT_EQ(applyHunks(left, right, hunks), right) << "mode " << int(mode);
        EXPECT_EQ(keptLines(int(left.size()), hunks), GetParam().kept) << "mode " << int(mode);
    }
    QTemporaryDir dir;
    EXPECT_EQ(gnuDiffKeptLines(left, right, dir), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    DiffEngine, DiffEngineCollisions,
    ::testing::Values(CollisionCase{"OtherFirst", "pq", "q", 1}, CollisionCase{"OtherLast", "qp", "q", 1},
                      CollisionCase{"Swapped", "pq", "qp", 1}, CollisionCase{"BetweenCommonEnds", "apqb", "aqb", 3},
                      CollisionCase{"Interleaved", "pqpqpq", "qqq", 3},
                      CollisionCase{"RightHasBoth", "xqy", "xpqy", 3}),
    [](const ::testing::TestParamInfo<CollisionCase> &info) { return std::string(info.param.name); });

// Texts where half the lines are blank or a lone brace: the equal pairs of
// those lines exceed the engine's search budget, so it anchors on the other
// lines first. The result must still turn the left text into the right one
// and keep as many lines as GNU diff, within 1%.
struct RepeatedLinesCase
{
    const char *name;
    int lines;
    int edits;
    bool shifting; // inserts and deletes rather than replacements
    bool onlyRepeated; // no line is rare: every class is frequent
};

class DiffEngineRepeatedLines : public ::testing::TestWithParam<RepeatedLinesCase>
{
};

TEST_P(DiffEngineRepeatedLines, KeepsAsManyLinesAsGnuDiff)
{
    const RepeatedLinesCase &c = GetParam();
    QRandomGenerator rng(uint(c.lines + c.edits));
    const QStringList trivial = {QString(), QStringLiteral("{"), QStringLiteral("}")};
    const auto randomLine = [&rng] {
        return QStringLiteral("    value_%1 = compute(%2);").arg(rng.bounded(1000000)).arg(rng.bounded(1000));
    };
    QStringList left;
    for (int i = 0; i < c.lines; ++i)
        left << (c.onlyRepeated || i % 2 ? trivial.at(rng.bounded(3)) : randomLine());
    QStringList alphabet = trivial;
    for (int i = 0; i < 20; ++i)
        alphabet << randomLine();
    QStringList right = left;
    if (c.shifting) {
        right = randomEdit(left, rng, c.edits, c.onlyRepeated ? trivial : alphabet);
    } else {
        for (int e = 0; e < c.edits; ++e)
            right[int(rng.bounded(right.size()))] = c.onlyRepeated ? trivial.at(rng.bounded(3)) : randomLine();
    }

    DiffEngine engine;
    const QList<DiffHunk> hunks = engine.diffLines(left, right);
    ASSERT_EQ(applyHunks(left, right, hunks), right);
    QTemporaryDir dir;
    const int ours = keptLines(int(left.size()), hunks);
    const int gnu = gnuDiffKeptLines(left, right, dir);
    ASSERT_GT(gnu, 0);
    EXPECT_LE(ours, gnu);
    EXPECT_GE(double(ours), 0.99 * gnu) << "ours " << ours << ", GNU diff " << gnu;
}

INSTANTIATE_TEST_SUITE_P(
    DiffEngine, DiffEngineRepeatedLines,
    ::testing::Values(RepeatedLinesCase{"Replaced5PercentOf10k", 10000, 500, false, false},
                      RepeatedLinesCase{"Shifted200Of10k", 10000, 200, true, false},
                      RepeatedLinesCase{"Shifted2000Of20k", 20000, 2000, true, false},
                      RepeatedLinesCase{"OnlyBlankAndBracesReplaced", 6000, 300, false, true}),
    [](const ::testing::TestParamInfo<RepeatedLinesCase> &info) { return std::string(info.param.name); });

// The line sort picks its method from the slice length and the number range;
// whichever it picks must give std::stable_sort's order, on each side of the
// limits and where a short slice faces a range far wider than itself.
struct SortCase
{
    const char *name;
    int lines;
    int numberCount; // numbers run from 1 to numberCount - 1
};

void PrintTo(const SortCase &c, std::ostream *os)
{
    *os << c.lines << " lines, numbers below " << c.numberCount;
}

class DiffEngineSort : public ::testing::TestWithParam<SortCase>
{
};

TEST_P(DiffEngineSort, GivesStableSortOrder)
{
    const SortCase &c = GetParam();
    QRandomGenerator rng(uint(c.lines) * 31u + uint(c.numberCount));
    for (int round = 0; round < 3; ++round) {
        // Index 0 is the sentinel the engine keeps before each slice.
        std::vector<DiffEngine::DiffLine> lines(size_t(c.lines) + 1);
        for (int i = 1; i <= c.lines; ++i) {
            lines[size_t(i)].serial = i;
            // Half the lines share the lowest number, as blank lines do.
            lines[size_t(i)].hash = rng.bounded(2) ? 1 : 1 + int(rng.bounded(c.numberCount - 1));
        }
        std::vector<DiffEngine::DiffLine> expected = lines;
        std::stable_sort(expected.begin() + 1, expected.end(),
                         [](const DiffEngine::DiffLine &x, const DiffEngine::DiffLine &y) { return x.hash < y.hash; });
        DiffEngine::sortLines(lines.data(), c.lines, c.numberCount);
        for (int i = 0; i <= c.lines; ++i) {
            ASSERT_EQ(lines[size_t(i)].hash, expected[size_t(i)].hash) << "at " << i;
            ASSERT_EQ(lines[size_t(i)].serial, expected[size_t(i)].serial) << "at " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    DiffEngine, DiffEngineSort,
    ::testing::Values(SortCase{"TwoLines", 2, 3}, SortCase{"ShortSliceNarrowRange", 63, 20},
                      SortCase{"AtLengthLimitNarrowRange", 64, 40}, SortCase{"AtRangeLimit", 64, 384},
                      SortCase{"JustPastRangeLimit", 64, 385}, SortCase{"ShortSliceHugeRange", 100, 2000000},
                      SortCase{"TenThousandLinesHalfRange", 10000, 5000},
                      SortCase{"TenThousandLinesWideRange", 10000, 200000},
                      SortCase{"LongSliceOneNumber", 40000, 2}, SortCase{"LongSliceWideRange", 40000, 2000000}),
    [](const ::testing::TestParamInfo<SortCase> &info) { return std::string(info.param.name); });

// Character comparisons of 10k characters from small alphabets: every
// character repeats thousands of times, so the classic candidate search
// would be quadratic. The engine must still keep as many characters as GNU
// diff --minimal (one character a line) finds in common.
struct CharacterCase
{
    const char *name;
    const char *alphabet;
    int edits;
    bool shifting; // inserts and deletes rather than replacements
};

class DiffEngineCharacters : public ::testing::TestWithParam<CharacterCase>
{
};

TEST_P(DiffEngineCharacters, KeepAsManyAsGnuDiff)
{
    const CharacterCase &c = GetParam();
    const QString alphabet = QString::fromLatin1(c.alphabet);
    QRandomGenerator rng(uint(c.edits) * 31 + uint(alphabet.size()));
    const auto randomCharacter = [&] { return alphabet.at(int(rng.bounded(alphabet.size()))); };
    QString left;
    for (int i = 0; i < 10000; ++i)
        left.append(randomCharacter());
    QString right = left;
    for (int e = 0; e < c.edits; ++e) {
        const int at = int(rng.bounded(right.size()));
        if (!c.shifting)
            right[at] = randomCharacter();
        else if (rng.bounded(2))
            right.insert(at, randomCharacter());
        else
            right.remove(at, 1);
    }
    DiffEngine engine;
    const QList<DiffHunk> hunks = engine.diffCharacters(left, right);
    const QStringList leftLines = characterLines(left), rightLines = characterLines(right);
    ASSERT_EQ(applyHunks(leftLines, rightLines, hunks), rightLines);
    QTemporaryDir dir;
    const int gnu = gnuDiffKeptLines(leftLines, rightLines, dir);
    ASSERT_GT(gnu, 0);
    EXPECT_EQ(keptLines(int(left.size()), hunks), gnu);
}

INSTANTIATE_TEST_SUITE_P(
    DiffEngine, DiffEngineCharacters,
    ::testing::Values(CharacterCase{"Letters1PercentReplaced", "abcdefghijklmnopqrstuvwxyz", 100, false},
                      CharacterCase{"Letters1PercentShifted", "abcdefghijklmnopqrstuvwxyz", 100, true},
                      CharacterCase{"FourLetters2PercentShifted", "acgt", 200, true},
                      CharacterCase{"ProseShifted", "eeeetttaaoinshr  ,.", 150, true},
                      CharacterCase{"TwoLetters10PercentShifted", "ab", 1000, true}),
    [](const ::testing::TestParamInfo<CharacterCase> &info) { return std::string(info.param.name); });

// Character mode on a long line compares thousands of equal characters; the
// hunks must still rebuild the right text.
TEST(DiffEngine, LongLineCharactersRebuildTheRightText)
{
    QRandomGenerator rng(3);
    QString a;
    for (int i = 0; i < 50000; ++i)
        a.append(QChar(u'a' + rng.bounded(26)));
    QString b = a;
    for (int i = 0; i < 300; ++i)
        b[int(rng.bounded(b.size()))] = QChar(u'a' + rng.bounded(26));
    b.insert(100, QStringLiteral("inserted"));
    b.remove(30000, 20);
    DiffEngine engine;
    const QList<DiffHunk> hunks = engine.diffCharacters(a, b);
    const QStringList left = characterLines(a), right = characterLines(b);
    ASSERT_EQ(applyHunks(left, right, hunks), right);
    // Replacements and two short shifts: most characters stay.
    EXPECT_GE(keptLines(int(left.size()), hunks), 49000);
}

// The lines a longest common subsequence keeps, by the textbook table.
int longestCommonLines(const QStringList &a, const QStringList &b)
{
    std::vector<int> row(size_t(b.size()) + 1, 0), next(row.size(), 0);
    for (qsizetype i = a.size() - 1; i >= 0; --i) {
        for (qsizetype j = b.size() - 1; j >= 0; --j)
            next[size_t(j)] = a.at(i) == b.at(j) ? row[size_t(j) + 1] + 1
                                                  : std::max(row[size_t(j)], next[size_t(j) + 1]);
        std::swap(row, next);
    }
    return row[0];
}

// Files as the comparison window reads them, compared by the difference
// search alone (every pair of equal lines past the classic search's
// budget) and by the engine as it chooses: both keep as many lines as a
// longest common subsequence, and the hunks rebuild the right file.
struct DifferenceCase
{
    const char *name;
    QByteArray left;
    QByteArray right;
};

void PrintTo(const DifferenceCase &c, std::ostream *os)
{
    *os << c.name;
}

class DiffEngineDifferenceSearch : public ::testing::TestWithParam<DifferenceCase>
{
};

TEST_P(DiffEngineDifferenceSearch, KeepsALongestCommonSubsequence)
{
    const DifferenceCase &c = GetParam();
    QTemporaryDir dir;
    QStringList left, right;
    ASSERT_TRUE(DiffDocument::readLines(testsupport::writeFile(dir.filePath("left"), c.left), &left));
    ASSERT_TRUE(DiffDocument::readLines(testsupport::writeFile(dir.filePath("right"), c.right), &right));
    const int longest = longestCommonLines(left, right);
    for (const qint64 budget : {qint64(0), qint64(1) << 19}) {
        DiffEngine engine;
        engine.setPairBudget(budget);
        const QList<DiffHunk> hunks = engine.diffLines(left, right);
        EXPECT_EQ(applyHunks(left, right, hunks), right) << "budget " << budget;
        EXPECT_EQ(keptLines(int(left.size()), hunks), longest) << "budget " << budget;
    }
}

QByteArray repeated(const QByteArray &lines, int times)
{
    QByteArray out;
    for (int k = 0; k < times; ++k)
        out += lines;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    DiffEngine, DiffEngineDifferenceSearch,
    ::testing::Values(
        DifferenceCase{"BothEmpty", "", ""}, DifferenceCase{"LeftEmpty", "", "a\nb\n"},
        DifferenceCase{"RightEmpty", "a\nb\n", ""}, DifferenceCase{"Identical", "a\nb\nc\n", "a\nb\nc\n"},
        DifferenceCase{"NoCommonLine", "a\nb\nc", "x\ny"},
        DifferenceCase{"CrLfAgainstLf", "a\r\nb\r\nc\r\n", "a\nx\nc\n"},
        DifferenceCase{"LastLineWithoutFeed", "a\nb\nc", "a\nb\nc\n"},
        DifferenceCase{"OnlyLastLineDiffers", "a\nb\nc", "a\nb\nd"},
        DifferenceCase{"ManyRepeatedLines", repeated("\n}\n", 60) + "x\n" + repeated("}\n\n", 60),
                       repeated("}\n\n", 55) + "y\n" + repeated("\n}\n", 66)},
        DifferenceCase{"FiveLinesInTurn", repeated("a\nb\nc\n\n}\n", 40),
                       repeated("a\nb\nc\n\n}\n", 13) + "b\nb\nc\n\n" + repeated("a\nb\n}\nc\n\n}\n", 20)},
        DifferenceCase{"LinesOnOneSideOnly", "p\na\nq\nb\nr\nc\n", "a\ns\nb\nt\nc\nu\n"},
        DifferenceCase{"Reversed", "a\nb\nc\nd\ne\n", "e\nd\nc\nb\na\n"}),
    [](const ::testing::TestParamInfo<DifferenceCase> &info) { return std::string(info.param.name); });

// Small random texts over a few lines, each a random edit of the other or
// unrelated: the difference search's edit count is the least there is.
TEST(DiffEngine, DifferenceSearchIsMinimalOnRandomTexts)
{
    QRandomGenerator rng(20261217);
    const QStringList small = {"a", "b", "c", "{", "}", ""};
    for (int round = 0; round < 400; ++round) {
        QStringList left;
        const int n = int(rng.bounded(80));
        for (int i = 0; i < n; ++i)
            left << small.at(rng.bounded(small.size()));
        const QStringList right = round % 4 == 0 ? randomEdit(QStringList(), rng, int(rng.bounded(80)), small)
                                                 : randomEdit(left, rng, 1 + int(rng.bounded(20)), small);
        DiffEngine engine;
        engine.setPairBudget(0);
        const QList<DiffHunk> hunks = engine.diffLines(left, right);
        ASSERT_EQ(applyHunks(left, right, hunks), right) << "round " << round;
        ASSERT_EQ(keptLines(int(left.size()), hunks), longestCommonLines(left, right)) << "round " << round;
    }
}

// Two long texts of two lines in unrelated orders: a shortest edit path
// would take tens of thousands of edits, so the search gives up on the
// least and splits where its paths got furthest. It must still end, rebuild
// the right text and keep most of what a longest common subsequence keeps.
TEST(DiffEngine, DifferenceSearchEndsOnTextsThatDifferThroughout)
{
    QRandomGenerator rng(5);
    QStringList left, right;
    for (int i = 0; i < 30000; ++i) {
        left << (rng.bounded(2) ? QStringLiteral("}") : QString());
        right << (rng.bounded(2) ? QStringLiteral("}") : QString());
    }
    DiffEngine engine;
    const QList<DiffHunk> hunks = engine.diffLines(left, right);
    ASSERT_EQ(applyHunks(left, right, hunks), right);
    // A longest common subsequence of two random texts of two letters keeps
    // about 81% of each; GNU diff's own give-up keeps about as many.
    QTemporaryDir dir;
    QProcess diff;
    const QString a = dir.filePath("a"), b = dir.filePath("b");
    testsupport::writeFile(a, left.join('\n').toUtf8() + '\n');
    testsupport::writeFile(b, right.join('\n').toUtf8() + '\n');
    diff.start(QStringLiteral("diff"), {a, b});
    ASSERT_TRUE(diff.waitForFinished(300000));
    int removed = 0;
    for (const QByteArray &l : diff.readAllStandardOutput().split('\n'))
        removed += l.startsWith("< ");
    const int gnu = int(left.size()) - removed;
    EXPECT_GE(keptLines(int(left.size()), hunks), int(0.97 * gnu)) << "GNU diff keeps " << gnu;
}

} // namespace
