#include "editortools/diffengine.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// Pairs of equal lines a candidate search may visit before frequent lines are
// set aside. About 20 ms of searching; ordinary source files stay well below.
constexpr qint64 pairBudget = qint64(1) << 19;
// Steps (diagonals tried and characters compared along them) the exact
// difference search of a character comparison may take to find its first
// split before it gives way to the anchored search: sixteen a character of
// the two sides, within these bounds. Its cost grows with the square of the
// edits: on a 10k-character line it still takes a thousand of them.
constexpr qint64 exactStepsPerLine = 16;
constexpr qint64 exactBudgetLeast = qint64(1) << 21;
constexpr qint64 exactBudgetMost = qint64(1) << 25;

} // namespace

DiffEngine::DiffEngine() = default;
DiffEngine::~DiffEngine() = default;

int DiffEngine::lineHash(const QString &line, unsigned char whitespaceMode)
{
    return hashOf(line, whitespaceMode);
}

int DiffEngine::hashOf(QStringView line, unsigned char whitespaceMode)
{
    // The sum wraps as a 32-bit two's-complement value; unsigned arithmetic
    // gives the wrap without undefined behaviour.
    uint32_t sum = 1;
    int shift = 0;
    const auto add = [&](char16_t c, int s) {
        sum += uint32_t(c) << s;
        shift = s + 7;
    };
    if (whitespaceMode == WhitespaceExact) {
        for (QChar c : line)
            add(c.unicode(), shift % 16);
    } else if (whitespaceMode == WhitespaceIgnoreAmount) {
        int run = 0;
        for (QChar c : line) {
            if (c.isSpace()) {
                ++run;
                continue;
            }
            add(c.unicode(), (run > 0 ? shift + 7 : shift) % 16);
            run = 0;
        }
    } else {
        for (QChar c : line) {
            if (!c.isSpace())
                add(c.unicode(), shift % 16);
        }
    }
    const int32_t ssum = int32_t(sum);
    const int32_t t = (ssum >> 16) + (ssum & 0xFFFF);
    return int16_t(uint16_t(uint32_t(t) >> 16)) + int16_t(uint16_t(t & 0xFFFF));
}

// The same comparison as diffLines of two lists of one-character lines, read
// straight from the texts: a hundred thousand one-character strings would
// cost more to make and free than the comparison itself.
QList<DiffHunk> DiffEngine::diffCharacters(const QString &left, const QString &right)
{
    m_hunks.clear();
    if (left == right)
        return m_hunks;
    m_characters = true;
    m_text[0] = left;
    m_text[1] = right;
    compare();
    m_characters = false;
    m_text[0].clear();
    m_text[1].clear();
    return m_hunks;
}

QList<DiffHunk> DiffEngine::diffLines(const QStringList &left, const QStringList &right)
{
    m_hunks.clear();
    if (left == right)
        return m_hunks;
    m_input[0] = left;
    m_input[1] = right;
    compare();
    return m_hunks;
}

void DiffEngine::compare()
{
    readLines(0);
    readLines(1);
    numberLines();
    stripCommonEnds();
    sortLines(m_lines[0].data() + m_prefix, m_slen[0], m_numberCount);
    sortLines(m_lines[1].data() + m_prefix, m_slen[1], m_numberCount);
    buildClasses();
    if (candidateWork() <= pairBudget) {
        const int k = buildCandidates();
        buildMatches(k);
    } else {
        buildMatchesBounded();
    }
    confirmMatches();
    emitHunks();
    m_match.clear();
    m_match.shrink_to_fit();
}

QStringView DiffEngine::lineAt(int side, int index) const
{
    if (m_characters)
        return QStringView(m_text[side]).mid(index, 1);
    return m_input[side].at(index);
}

void DiffEngine::readLines(int side)
{
    const qsizetype count = m_characters ? m_text[side].size() : m_input[side].size();
    auto &lines = m_lines[side];
    lines.assign(size_t(count) + 1, DiffLine{});
    m_len[side] = int(count);
    if (m_whitespace != WhitespaceExact) {
        for (qsizetype i = 0; i < count; ++i)
            lines[size_t(i) + 1].hash = hashOf(lineAt(side, int(i)), m_whitespace);
    } else if (!m_characters) {
        // Exact lines are told apart by a full-width hash (see numberLines);
        // exact characters are their own numbers and need none.
        for (qsizetype i = 0; i < count; ++i)
            lines[size_t(i) + 1].hash = int(uint32_t(qHash(lineAt(side, int(i)))));
    }
}

// A 16-bit hash is shared by unequal lines often enough (indents sixteen
// columns apart collide) that matching by hash and dropping the unequal pairs
// afterwards loses lines a longest common subsequence keeps. So every record's
// hash is replaced by the number of its text: equal lines (in the whitespace
// mode) share a number, unequal ones never do: the texts themselves are
// compared within a hash class.
void DiffEngine::numberLines()
{
    int next = 1;
    if (m_characters && m_whitespace == WhitespaceExact) {
        // One code unit a line: the unit itself is the number.
        for (int side = 0; side < 2; ++side) {
            const QString &text = m_text[side];
            for (int i = 0; i < m_len[side]; ++i)
                m_lines[side][size_t(i) + 1].hash = int(text.at(i).unicode()) + 1;
        }
        m_numberCount = 65537;
        return;
    }
    if (m_whitespace == WhitespaceExact) {
        // Equal texts have equal hashes, so a line's hash picks the chain of
        // numbers to search, and only a number whose text has the same hash
        // has its text compared. The chains are as many as the lines, so
        // they stay a number or two long however long the texts are (a
        // 16-bit hash, or a fixed table, gives chains that grow with the
        // texts and a search that grows with their square). Numbers are
        // given in order of first appearance, whatever the chains.
        const size_t total = size_t(m_len[0]) + size_t(m_len[1]);
        size_t buckets = 64;
        while (buckets < total)
            buckets *= 2;
        const size_t mask = buckets - 1;
        std::vector<int> latest(buckets, 0); // the last number given to each chain
        struct Numbered
        {
            int earlier; // the number given before it to the same chain
            uint32_t hash;
            QStringView text;
        };
        // Room for every line to be a number of its own: the pages never
        // written are never taken, and growing would copy the numbers into
        // fresh pages each time (a fresh page costs a fault).
        std::vector<Numbered> numbered;
        numbered.reserve(total + 1);
        numbered.push_back(Numbered{0, 0, {}}); // by number
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < m_len[side]; ++i) {
                DiffLine &record = m_lines[side][size_t(i) + 1];
                const uint32_t hash = uint32_t(record.hash);
                const QStringView line = lineAt(side, i);
                int &chain = latest[size_t(hash) & mask];
                int number = chain;
                while (number != 0
                       && (numbered[size_t(number)].hash != hash || numbered[size_t(number)].text != line))
                    number = numbered[size_t(number)].earlier;
                if (number == 0) {
                    number = next++;
                    numbered.push_back(Numbered{chain, hash, line});
                    chain = number;
                }
                record.hash = number;
            }
        }
    } else {
        // Lines are equal as confirmMatches compares them (simplified) and
        // when their hashes agree (which see leading white space).
        QHash<std::pair<int, QString>, int> numbers;
        numbers.reserve(m_len[0] + m_len[1]);
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < m_len[side]; ++i) {
                DiffLine &record = m_lines[side][size_t(i) + 1];
                int &number = numbers[{record.hash, lineAt(side, i).toString().simplified()}];
                if (number == 0)
                    number = next++;
                record.hash = number;
            }
        }
    }
    m_numberCount = next;
}

void DiffEngine::stripCommonEnds()
{
    const auto &l0 = m_lines[0];
    const auto &l1 = m_lines[1];
    const int len0 = m_len[0], len1 = m_len[1];
    int prefix = 0;
    while (prefix < len0 && prefix < len1 && l0[prefix + 1].hash == l1[prefix + 1].hash)
        ++prefix;
    int suffix = 0;
    while (suffix < len0 - prefix && suffix < len1 - prefix
           && l0[len0 - suffix].hash == l1[len1 - suffix].hash)
        ++suffix;
    m_prefix = prefix;
    m_suffix = suffix;
    for (int side = 0; side < 2; ++side) {
        m_slen[side] = m_len[side] - prefix - suffix;
        // The slice is addressed from index 1 at lines[prefix + 1].
        DiffLine *slice = m_lines[side].data() + prefix;
        for (int k = 0; k <= m_slen[side]; ++k)
            slice[k].serial = k;
    }
}

// Ascending by (number, serial). The pairs are unique, so every correct sort
// gives the same order. The records arrive in serial order, so a stable sort
// by number alone is one. A counting sort costs a step per line plus one per
// possible number, a merge sort about log2(n) steps per line; the numbers run
// over both whole files, so a short slice left between long common ends can
// face a range far wider than itself. The counting sort is taken where the
// range is within n * log2(n) and the slice is long enough (64 lines) that
// its two allocations do not outweigh the merge sort; both limits were
// measured, the counting sort being at least as fast right up to them.
void DiffEngine::sortLines(DiffLine *a, int n, int numberCount)
{
    if (n <= 1)
        return;
    const qint64 log2n = std::bit_width(unsigned(n)) - 1;
    if (n < 64 || qint64(numberCount) > qint64(n) * log2n) {
        std::stable_sort(a + 1, a + n + 1, [](const DiffLine &x, const DiffLine &y) { return x.hash < y.hash; });
        return;
    }
    const int range = numberCount;
    std::vector<int> start(size_t(range) + 1, 0);
    for (int i = 1; i <= n; ++i)
        ++start[size_t(a[i].hash + 1)];
    for (int h = 1; h <= range; ++h)
        start[size_t(h)] += start[size_t(h - 1)];
    std::vector<DiffLine> sorted(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i)
        sorted[size_t(start[size_t(a[i].hash)]++)] = a[i];
    std::copy(sorted.begin(), sorted.end(), a + 1);
}

void DiffEngine::buildClasses()
{
    DiffLine *left = m_lines[0].data() + m_prefix;
    const DiffLine *right = m_lines[1].data() + m_prefix;
    const int slen0 = m_slen[0], slen1 = m_slen[1];

    // Left records get the position of their class in the sorted right slice.
    int i = 1, j = 1;
    while (i <= slen0 && j <= slen1) {
        if (left[i].hash < right[j].hash) {
            left[i++].hash = 0;
        } else if (left[i].hash == right[j].hash) {
            left[i++].hash = j;
        } else {
            ++j;
        }
    }
    while (i <= slen0)
        left[i++].hash = 0;

    m_member.assign(size_t(slen1) + 2, 0);
    for (j = 1; j <= slen1; ++j) {
        const bool first = j == 1 || right[j].hash != right[j - 1].hash;
        m_member[j] = first ? -right[j].serial : right[j].serial;
    }
    m_member[slen1 + 1] = -1;

    m_class.assign(size_t(slen0) + 2, 0);
    for (i = 1; i <= slen0; ++i)
        m_class[left[i].serial] = left[i].hash;
}

// The number of (left, right) pairs of equal-hash lines in the slices: the
// steps the candidate search would take.
qint64 DiffEngine::candidateWork() const
{
    const int slen0 = m_slen[0];
    qint64 work = 0;
    std::vector<int> runLength(size_t(m_slen[1]) + 2, 0);
    for (int j = m_slen[1]; j >= 1; --j)
        runLength[j] = 1 + (m_member[j + 1] > 0 ? runLength[j + 1] : 0);
    for (int i = 1; i <= slen0; ++i) {
        if (m_class[i] != 0)
            work += runLength[m_class[i]];
    }
    return work;
}

int DiffEngine::buildCandidates()
{
    const int slen0 = m_slen[0];
    m_candidates.clear();
    // About one candidate a line of the shorter side in files that differ
    // little; reserved rather than grown for the reason numberLines gives.
    m_candidates.reserve(size_t(std::min(slen0, m_slen[1])) + 2);
    m_candidates.push_back({0, 0, 0});
    m_klist.assign(size_t(slen0) + 2, 0);
    int K = 0;
    const auto candY = [this](int index) { return m_candidates[size_t(m_klist[index])].y; };

    for (int i = 1; i <= slen0; ++i) {
        int c = m_class[i];
        if (c == 0)
            continue;
        int y = -m_member[c];
        int oldl = 0;
        int oldc = m_klist[0];
        for (;;) {
            if (y > m_candidates[size_t(oldc)].y) {
                int l;
                if (candY(K) < y) {
                    l = K + 1;
                } else {
                    int lo = 0, hi = K + 1, m = 0;
                    bool found = false;
                    for (;;) {
                        m = (lo + hi) / 2;
                        if (m <= lo)
                            break;
                        const int t = candY(m);
                        if (t > y) {
                            hi = m;
                        } else if (t < y) {
                            lo = m;
                        } else {
                            found = true;
                            break;
                        }
                    }
                    l = found ? m : m + 1;
                }
                if (l != oldl + 1)
                    oldc = m_klist[l - 1];
                if (l <= K) {
                    if (candY(l) > y) {
                        const int replaced = m_klist[l];
                        m_candidates.push_back({i, y, oldc});
                        m_klist[l] = int(m_candidates.size()) - 1;
                        oldc = replaced;
                        oldl = l;
                    }
                } else {
                    m_candidates.push_back({i, y, oldc});
                    m_klist[K + 1] = int(m_candidates.size()) - 1;
                    ++K;
                    break;
                }
            }
            y = m_member[++c];
            if (y <= 0)
                break;
        }
    }
    return K;
}

// The match array with the common prefix and suffix matched and the slices
// not yet.
void DiffEngine::startMatches()
{
    const int len0 = m_len[0], len1 = m_len[1];
    m_match.assign(size_t(len0) + 2, 0);
    for (int i = 0; i <= len0; ++i) {
        if (i <= m_prefix)
            m_match[i] = i;
        else if (i > len0 - m_suffix)
            m_match[i] = i + len1 - len0;
    }
}

void DiffEngine::buildMatches(int k)
{
    startMatches();
    for (int q = m_klist[k]; m_candidates[size_t(q)].y != 0; q = m_candidates[size_t(q)].pred)
        m_match[m_candidates[size_t(q)].x + m_prefix] = m_candidates[size_t(q)].y + m_prefix;
    m_candidates.clear();
    m_candidates.shrink_to_fit();
    m_class.clear();
    m_member.clear();
    m_klist.clear();
}

namespace {

// The longest chain of matching pairs within one rectangle of the slices,
// by thresholds (Hunt and Szymanski): for each left line in order, the right
// lines of its class are tried from the last to the first, and thresh[k] is
// the smallest right line that ends a chain of length k + 1.
class BoundedMatcher
{
public:
    BoundedMatcher(const std::vector<int> &class0, const std::vector<int> &class1, std::vector<int> &match)
        : m_class0(class0), m_class1(class1), m_match(match)
    {
        const size_t classes = class1.size() + 1;
        m_countLeft.assign(classes, 0);
        m_countRight.assign(classes, 0);
        m_start.assign(classes, 0);
        m_excluded.assign(classes, 0);
    }

    // Matches left lines [a0, a1) with right lines [b0, b1), both sides
    // numbered from 1.
    void run(int a0, int a1, int b0, int b1)
    {
        m_ranges.push_back({a0, a1, b0, b1});
        while (!m_ranges.empty()) {
            const Range r = m_ranges.back();
            m_ranges.pop_back();
            solve(r);
        }
    }

private:
    struct Range
    {
        int a0, a1, b0, b1;
    };
    struct Node
    {
        int i, j, pred;
    };

    void solve(Range r)
    {
        // Equal ends need no search.
        while (r.a0 < r.a1 && r.b0 < r.b1 && m_class0[r.a0] != 0 && m_class0[r.a0] == m_class1[r.b0])
            m_match[r.a0++] = r.b0++;
        while (r.a0 < r.a1 && r.b0 < r.b1 && m_class0[r.a1 - 1] != 0
               && m_class0[r.a1 - 1] == m_class1[r.b1 - 1])
            m_match[--r.a1] = --r.b1;
        if (r.a0 == r.a1 || r.b0 == r.b1)
            return;

        count(r);
        qint64 work = 0;
        for (int c : m_touched)
            work += qint64(m_countLeft[c]) * m_countRight[c];
        if (work <= pairBudget) {
            chain(r, 0, work);
            commit();
        } else {
            // Set the classes that cost most aside until the rest fits the
            // budget; the chain of the rest anchors the frequent lines.
            std::vector<int> order(m_touched);
            std::sort(order.begin(), order.end(), [this](int x, int y) {
                return qint64(m_countLeft[x]) * m_countRight[x] > qint64(m_countLeft[y]) * m_countRight[y];
            });
            for (int c : order) {
                if (work <= pairBudget)
                    break;
                work -= qint64(m_countLeft[c]) * m_countRight[c];
                m_excluded[c] = 1;
            }
            chain(r, 0, work);
            if (m_chain.empty()) {
                // Nothing but frequent lines: pairs near the rectangle's
                // diagonal only, which bounds the work at the cost of
                // missing matches that lie far off it.
                const int window = int(std::max<qint64>(16, pairBudget / (r.a1 - r.a0)));
                for (int c : order)
                    m_excluded[c] = 0;
                chain(r, window, std::min<qint64>(qint64(2 * window + 1) * (r.a1 - r.a0), 2 * pairBudget));
                commit();
            } else {
                for (int c : order)
                    m_excluded[c] = 0;
                // Between consecutive anchors lies a smaller rectangle.
                int i = r.a0, j = r.b0;
                for (const Node &n : m_chain) {
                    m_match[n.i] = n.j;
                    if (n.i > i && n.j > j)
                        m_ranges.push_back({i, n.i, j, n.j});
                    i = n.i + 1;
                    j = n.j + 1;
                }
                if (r.a1 > i && r.b1 > j)
                    m_ranges.push_back({i, r.a1, j, r.b1});
            }
        }
        uncount();
    }

    void count(const Range &r)
    {
        m_touched.clear();
        for (int i = r.a0; i < r.a1; ++i) {
            const int c = m_class0[i];
            if (c != 0 && m_countLeft[c]++ == 0)
                m_touched.push_back(c);
        }
        for (int j = r.b0; j < r.b1; ++j) {
            const int c = m_class1[j];
            if (c != 0 && m_countLeft[c] > 0)
                ++m_countRight[c];
        }
        // Classes present on both sides, with the right lines of each in order.
        std::erase_if(m_touched, [this](int c) {
            if (m_countRight[c] > 0)
                return false;
            m_countLeft[c] = 0;
            return true;
        });
        int offset = 0;
        for (int c : m_touched) {
            m_start[c] = offset;
            offset += m_countRight[c];
        }
        m_positions.resize(size_t(offset));
        std::vector<int> &fill = m_fill;
        fill.clear();
        for (int c : m_touched)
            fill.push_back(m_start[c]);
        // m_start doubles as a cursor while filling, then is restored.
        for (int j = r.b0; j < r.b1; ++j) {
            const int c = m_class1[j];
            if (c != 0 && m_countLeft[c] > 0)
                m_positions[size_t(m_start[c]++)] = j;
        }
        for (size_t k = 0; k < m_touched.size(); ++k)
            m_start[m_touched[k]] = fill[k];
    }

    void uncount()
    {
        for (int c : m_touched) {
            m_countLeft[c] = 0;
            m_countRight[c] = 0;
        }
        m_touched.clear();
    }

    // The longest chain over the classes not set aside into m_chain (in
    // order); with a window, only pairs within it of the diagonal count.
    // pairs bounds the pairs it may visit, each of which adds at most one
    // node: room for them is made at once, so the node list is never copied
    // as it grows (pages reserved and never written cost nothing).
    void chain(const Range &r, int window, qint64 pairs)
    {
        m_thresh.clear();
        m_link.clear();
        m_nodes.clear();
        m_chain.clear();
        if (pairs > 0 && size_t(pairs) > m_nodes.capacity())
            m_nodes.reserve(size_t(pairs));
        const double slope = double(r.b1 - r.b0) / double(r.a1 - r.a0);
        for (int i = r.a0; i < r.a1; ++i) {
            const int c = m_class0[i];
            if (c == 0 || m_countLeft[c] == 0 || m_excluded[c])
                continue;
            const int *first = m_positions.data() + m_start[c];
            const int *last = first + m_countRight[c];
            if (window > 0) {
                const int diagonal = r.b0 + int(double(i - r.a0) * slope);
                first = std::lower_bound(first, last, diagonal - window);
                last = std::upper_bound(first, last, diagonal + window);
            }
            for (const int *p = last; p != first;) {
                const int j = *--p;
                const size_t k = lowerBoundNear(j);
                const auto at = m_thresh.begin() + std::ptrdiff_t(k);
                if (at != m_thresh.end() && *at == j)
                    continue;
                const int pred = k > 0 ? m_link[k - 1] : -1;
                m_nodes.push_back({i, j, pred});
                if (at == m_thresh.end()) {
                    m_thresh.push_back(j);
                    m_link.push_back(int(m_nodes.size()) - 1);
                } else {
                    *at = j;
                    m_link[k] = int(m_nodes.size()) - 1;
                }
            }
        }
        for (int q = m_link.empty() ? -1 : m_link.back(); q >= 0; q = m_nodes[size_t(q)].pred)
            m_chain.push_back(m_nodes[size_t(q)]);
        std::reverse(m_chain.begin(), m_chain.end());
    }

    // The first threshold not below j, searched outwards from the last one
    // found: lines near each other ask about neighbouring chain lengths, so
    // the search stays within a few cache lines.
    size_t lowerBoundNear(int j)
    {
        const size_t n = m_thresh.size();
        const size_t h = std::min(m_hint, n);
        const int *t = m_thresh.data();
        size_t first, last;
        if (h < n && t[h] < j) {
            size_t bound = 1;
            while (h + bound < n && t[h + bound] < j)
                bound *= 2;
            first = h + bound / 2 + 1;
            last = std::min(h + bound, n);
        } else {
            size_t bound = 1;
            while (bound <= h && t[h - bound] >= j)
                bound *= 2;
            first = bound <= h ? h - bound + 1 : 0;
            last = h - bound / 2;
        }
        m_hint = size_t(std::lower_bound(t + first, t + last, j) - t);
        return m_hint;
    }

    void commit()
    {
        for (const Node &n : m_chain)
            m_match[n.i] = n.j;
    }

    const std::vector<int> &m_class0;
    const std::vector<int> &m_class1;
    std::vector<int> &m_match;
    std::vector<int> m_countLeft, m_countRight, m_start, m_fill, m_touched, m_positions;
    std::vector<char> m_excluded;
    std::vector<int> m_thresh, m_link;
    size_t m_hint = 0;
    std::vector<Node> m_nodes, m_chain;
    std::vector<Range> m_ranges;
};

// The longest common subsequence by the O(ND) difference algorithm (Myers,
// 1986) in linear space: from both corners of a rectangle the furthest
// reaching paths with 0, 1, 2, ... edits are grown along the diagonals until
// the two meet; the rectangle splits at the meeting point and each half is
// solved the same way. Exact, and its cost grows with the number of edits,
// not with how often lines repeat; only where the two sides differ so much
// that the search itself becomes quadratic does it give up.
class ExactMatcher
{
public:
    ExactMatcher(const std::vector<int> &class0, const std::vector<int> &class1, std::vector<int> &match)
        : m_class0(class0), m_class1(class1), m_match(match)
    {
    }

    // Matches left lines 1..n0 with right lines 1..n1; false (and m_match
    // partly written) when the first split alone would cost more than
    // budget steps.
    bool run(int n0, int n1, qint64 budget)
    {
        // Diagonals x - y run from -n1 to n0; one more on each side holds the
        // searches' edges.
        m_offset = n1 + 1;
        m_forward.assign(size_t(n0) + size_t(n1) + 3, 0);
        m_backward.assign(size_t(n0) + size_t(n1) + 3, 0);
        std::vector<Range> ranges{{1, n0 + 1, 1, n1 + 1}};
        qint64 limit = budget;
        while (!ranges.empty()) {
            Range r = ranges.back();
            ranges.pop_back();
            while (r.a0 < r.a1 && r.b0 < r.b1 && equal(r.a0, r.b0))
                m_match[size_t(r.a0++)] = r.b0++;
            while (r.a0 < r.a1 && r.b0 < r.b1 && equal(r.a1 - 1, r.b1 - 1))
                m_match[size_t(--r.a1)] = --r.b1;
            if (r.a0 == r.a1 || r.b0 == r.b1)
                continue;
            int x = 0, y = 0;
            if (!split(r, limit, x, y))
                return false;
            // The halves cost about as much again as the first split in all.
            limit = std::numeric_limits<qint64>::max();
            ranges.push_back({r.a0, x, r.b0, y});
            ranges.push_back({x, r.a1, y, r.b1});
        }
        return true;
    }

private:
    struct Range
    {
        int a0, a1, b0, b1; // left [a0, a1), right [b0, b1)
    };

    bool equal(int i, int j) const
    {
        const int c = m_class0[size_t(i)];
        return c != 0 && c == m_class1[size_t(j)];
    }
    int &forward(int diagonal) { return m_forward[size_t(diagonal + m_offset)]; }
    int &backward(int diagonal) { return m_backward[size_t(diagonal + m_offset)]; }

    // A point (x, y) of a shortest edit path through the rectangle, strictly
    // inside it: the rectangle's corners differ, so the path has at least two
    // edits and the point splits them. forward(d): the furthest x a path from
    // the top left reaches on diagonal d; backward(d): the least x a path
    // from the bottom right reaches on it.
    bool split(const Range &r, qint64 limit, int &x, int &y)
    {
        const int lowest = r.a0 - r.b1, highest = r.a1 - r.b0;
        const int startDiagonal = r.a0 - r.b0, endDiagonal = r.a1 - r.b1;
        const bool odd = ((startDiagonal - endDiagonal) & 1) != 0;
        int fLow = startDiagonal, fHigh = startDiagonal, bLow = endDiagonal, bHigh = endDiagonal;
        forward(startDiagonal) = r.a0;
        backward(endDiagonal) = r.a1;
        qint64 work = 0;
        for (;;) {
            // One more edit from the top left: the range of diagonals widens
            // by one each way while it stays inside the rectangle.
            if (fLow > lowest)
                forward(--fLow - 1) = -1;
            else
                ++fLow;
            if (fHigh < highest)
                forward(++fHigh + 1) = -1;
            else
                --fHigh;
            for (int d = fHigh; d >= fLow; d -= 2) {
                const int below = forward(d - 1), above = forward(d + 1);
                int i = below < above ? above : below + 1;
                int j = i - d;
                const int from = i;
                while (i < r.a1 && j < r.b1 && equal(i, j)) {
                    ++i;
                    ++j;
                }
                work += 1 + (i - from);
                forward(d) = i;
                if (odd && d >= bLow && d <= bHigh && backward(d) <= i) {
                    x = i;
                    y = j;
                    return true;
                }
            }
            // And one more from the bottom right.
            if (bLow > lowest)
                backward(--bLow - 1) = std::numeric_limits<int>::max();
            else
                ++bLow;
            if (bHigh < highest)
                backward(++bHigh + 1) = std::numeric_limits<int>::max();
            else
                --bHigh;
            for (int d = bHigh; d >= bLow; d -= 2) {
                const int below = backward(d - 1), above = backward(d + 1);
                int i = below < above ? below : above - 1;
                int j = i - d;
                const int from = i;
                while (i > r.a0 && j > r.b0 && equal(i - 1, j - 1)) {
                    --i;
                    --j;
                }
                work += 1 + (from - i);
                backward(d) = i;
                if (!odd && d >= fLow && d <= fHigh && i <= forward(d)) {
                    x = i;
                    y = j;
                    return true;
                }
            }
            if (work > limit)
                return false;
        }
    }

    const std::vector<int> &m_class0;
    const std::vector<int> &m_class1;
    std::vector<int> &m_match;
    std::vector<int> m_forward, m_backward;
    int m_offset = 0;
};

} // namespace

// The match array without the quadratic candidate search: the same classes.
// A character comparison (a few letters, each repeated thousands of times)
// is matched exactly by the difference algorithm while the two sides differ
// little enough for it. Otherwise a rectangle whose equal pairs exceed the
// budget is first chained over its less frequent classes, and the gaps
// between those anchors are solved the same way in turn; that chain is a
// common subsequence, not always a longest one. Lines take that path at
// once: their rarer lines anchor well (as many kept as GNU diff on edited
// files half blank lines and braces), at a third of the exact search's time.
void DiffEngine::buildMatchesBounded()
{
    const int slen0 = m_slen[0], slen1 = m_slen[1];
    // Classes by line, in text order on both sides (0: no equal line on the
    // other side); the class of a run is the position of its first record in
    // the sorted right slice, as in the class array.
    std::vector<int> class1(size_t(slen1) + 1, 0);
    int runStart = 0;
    for (int p = 1; p <= slen1; ++p) {
        if (m_member[p] < 0)
            runStart = p;
        class1[size_t(std::abs(m_member[p]))] = runStart;
    }
    std::vector<int> sliceMatch(size_t(slen0) + 1, 0);
    ExactMatcher exact(m_class, class1, sliceMatch);
    const qint64 budget = std::clamp(exactStepsPerLine * (qint64(slen0) + slen1), exactBudgetLeast,
                                     exactBudgetMost);
    if (!m_characters || !exact.run(slen0, slen1, budget)) {
        std::fill(sliceMatch.begin(), sliceMatch.end(), 0);
        BoundedMatcher matcher(m_class, class1, sliceMatch);
        matcher.run(1, slen0 + 1, 1, slen1 + 1);
    }

    startMatches();
    for (int i = 1; i <= slen0; ++i) {
        if (sliceMatch[size_t(i)] != 0)
            m_match[size_t(i + m_prefix)] = sliceMatch[size_t(i)] + m_prefix;
    }
    m_class.clear();
    m_member.clear();
}

bool DiffEngine::linesEqual(QStringView a, QStringView b) const
{
    if (m_whitespace == WhitespaceExact)
        return a == b;
    return a.toString().simplified() == b.toString().simplified();
}

void DiffEngine::confirmMatches()
{
    for (int i = 1; i <= m_len[0]; ++i) {
        const int j = m_match[i];
        if (j != 0 && !linesEqual(lineAt(0, i - 1), lineAt(1, j - 1)))
            m_match[i] = 0;
    }
}

void DiffEngine::emitHunks()
{
    const int len0 = m_len[0], len1 = m_len[1];
    auto &J = m_match;
    J[0] = 0;
    J[size_t(len0) + 1] = len1 + 1;
    if (len0 == 0 && len1 > 0) {
        m_hunks.append({0, 0, 1, len1, DiffHunk::HunkInsert});
        return;
    }
    if (m_order != 'e') {
        int i0 = 1;
        while (i0 <= len0) {
            while (i0 <= len0 && J[i0] == J[i0 - 1] + 1)
                ++i0;
            const int j0 = J[i0 - 1] + 1;
            int i1 = i0 - 1;
            while (i1 < len0 && J[i1 + 1] == 0)
                ++i1;
            const int j1 = J[i1 + 1] - 1;
            J[i1] = j1;
            addHunk(i0, i1, j0, j1);
            i0 = i1 + 1;
        }
    } else {
        int i0 = len0;
        while (i0 >= 1) {
            while (i0 >= 1 && J[i0] == J[i0 + 1] - 1 && J[i0] != 0)
                --i0;
            const int j0 = J[i0 + 1] - 1;
            int i1 = i0 + 1;
            while (i1 > 1 && J[i1 - 1] == 0)
                --i1;
            const int j1 = J[i1 - 1] + 1;
            J[i1] = j1;
            addHunk(i1, i0, j1, j0);
            i0 = i1 - 1;
        }
    }
}

void DiffEngine::addHunk(int a, int b, int c, int d)
{
    if (a > b && c > d)
        return;
    if (a > b)
        m_hunks.append({b, b, c, d, DiffHunk::HunkInsert});
    else if (c > d)
        m_hunks.append({a, b, d, d, DiffHunk::HunkDelete});
    else
        m_hunks.append({a, b, c, d, DiffHunk::HunkChange});
}
