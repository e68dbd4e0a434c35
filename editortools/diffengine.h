// Line-by-line difference of two texts. One engine serves one comparison;
// the diff views and compare-with-disk read its hunks.
//
// Texts whose equal lines pair up few enough times take the Hunt-McIlroy
// longest-common-subsequence search of the classic Unix diff, which costs a
// step per pair of equal lines. Where lines that repeat on both sides (blank
// lines, braces, single characters) would make that quadratic, the O(ND)
// difference search takes over, exact at a cost that grows with the edits,
// not with how often lines repeat, unless the edits are so many that it too
// would grow quadratic (see DifferenceMatcher).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>
#include <vector>

// One difference. Line numbers count from 1; for an insert, first0 == last0 is
// the left line after which the right lines go (0: before the first line), and
// for a delete first1 == last1 is the right line after which the left lines stood.
struct DiffHunk
{
    enum Kind { HunkInsert = 0, HunkDelete = 1, HunkChange = 2 };

    int first0 = 0;
    int last0 = 0;
    int first1 = 0;
    int last1 = 0;
    int kind = HunkChange;

    bool operator==(const DiffHunk &o) const
    {
        return first0 == o.first0 && last0 == o.last0 && first1 == o.first1 && last1 == o.last1
            && kind == o.kind;
    }
};

class DiffEngine
{
public:
    enum WhitespaceMode : unsigned char {
        WhitespaceExact = 0,
        WhitespaceIgnoreAmount = 1,
        WhitespaceIgnoreAll = 2,
    };

    DiffEngine();
    ~DiffEngine();
    DiffEngine(const DiffEngine &) = delete;
    DiffEngine &operator=(const DiffEngine &) = delete;

    // 'e' walks from the end (edit-script order); anything else is normal order.
    void setOrder(char order) { m_order = order; }
    void setWhitespaceMode(unsigned char mode) { m_whitespace = mode; }
    // The pairs of equal lines the classic search may visit (about 20 ms of
    // it); past them the difference search takes the comparison. Tests lower
    // it to hold that search to small texts.
    void setPairBudget(qint64 pairs) { m_pairBudget = pairs; }

    QList<DiffHunk> diffLines(const QStringList &left, const QStringList &right);
    // Every UTF-16 code unit is a line; hunk numbers are character positions from 1.
    QList<DiffHunk> diffCharacters(const QString &left, const QString &right);

    const QList<DiffHunk> &hunks() const { return m_hunks; }
    int hunkCount() const { return int(m_hunks.size()); }

    // The line hash under a whitespace mode, exposed for tests of collisions.
    static int lineHash(const QString &line, unsigned char whitespaceMode);

    // hash: the line's hash as read, then the number of its text (see
    // numberLines), then its class.
    struct DiffLine
    {
        int serial = 0;
        int hash = 0;
    };
    // Orders lines[1..n] by hash, keeping serial order among equal hashes;
    // every hash is in 1 .. numberCount - 1. Public so tests can hold it to
    // std::stable_sort on inputs the comparisons rarely make.
    static void sortLines(DiffLine *lines, int n, int numberCount);

private:
    struct DiffCandidate
    {
        int x = 0;
        int y = 0;
        int pred = 0;
    };

    static int hashOf(QStringView line, unsigned char whitespaceMode);
    void compare();
    QStringView lineAt(int side, int index) const;
    void readLines(int side);
    void numberLines();
    void stripCommonEnds();
    void buildClasses();
    qint64 countPairs();
    int buildCandidates();
    void startMatches();
    void buildMatches(int k);
    void buildMatchesByDifferences();
    void emitHunks();
    void addHunk(int a, int b, int c, int d);

    std::vector<DiffLine> m_lines[2];
    char m_order = 0;
    unsigned char m_whitespace = WhitespaceExact;
    qint64 m_pairBudget = qint64(1) << 19;
    int m_len[2] = {0, 0};
    int m_prefix = 0;
    int m_suffix = 0;
    int m_slen[2] = {0, 0};
    // One more than the highest number numberLines gave.
    int m_numberCount = 0;
    std::vector<int> m_class;
    // Right lines of each number in the slice (countPairs).
    std::vector<int> m_count;
    std::vector<int> m_member;
    std::vector<int> m_klist;
    std::vector<DiffCandidate> m_candidates;
    std::vector<int> m_match;
    QStringList m_input[2];
    // Character comparisons read their one-character lines from the texts.
    QString m_text[2];
    bool m_characters = false;
    QList<DiffHunk> m_hunks;
};
