#include "editortools/diffengine.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A hash of a line eight bytes at a time. The numbering compares the texts
// within a hash, so the hash needs spread (each folding multiply mixes every
// bit of the word into the low bits the chains are picked by), not strength.
uint32_t wordHash(QStringView line)
{
    const auto fold = [](uint64_t a, uint64_t b) {
        const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
        return uint64_t(product) ^ uint64_t(product >> 64);
    };
    const char16_t *units = line.utf16();
    const size_t count = size_t(line.size());
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ count;
    size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        uint64_t words[2];
        std::memcpy(words, units + k, 16);
        hash = fold(fold(hash ^ words[0], 0xA0761D6478BD642Full) ^ words[1], 0xA0761D6478BD642Full);
    }
    if (k + 4 <= count) {
        uint64_t word;
        std::memcpy(&word, units + k, 8);
        hash = fold(hash ^ word, 0xA0761D6478BD642Full);
        k += 4;
    }
    if (k < count) {
        // The last one to three units: the last four again where there are
        // four (no call to copy a few bytes), else the units themselves.
        uint64_t word;
        if (count >= 4) {
            std::memcpy(&word, units + count - 4, 8);
        } else {
            word = units[0];
            if (count > 1)
                word |= uint64_t(units[1]) << 16;
            if (count > 2)
                word |= uint64_t(units[2]) << 32;
        }
        hash = fold(hash ^ word, 0xE7037ED1A0B428DBull);
    }
    return uint32_t(hash ^ (hash >> 32));
}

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
    if (countPairs() <= m_pairBudget) {
        sortLines(m_lines[0].data() + m_prefix, m_slen[0], m_numberCount);
        sortLines(m_lines[1].data() + m_prefix, m_slen[1], m_numberCount);
        buildClasses();
        const int k = buildCandidates();
        buildMatches(k);
    } else {
        buildMatchesByDifferences();
    }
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
            lines[size_t(i) + 1].hash = int(wordHash(lineAt(side, int(i))));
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
        // Lines are equal when their simplified texts agree and so do their
        // hashes (which see leading white space).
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

// The number of (left, right) pairs of equal lines in the slices: the steps
// the classic candidate search would take. The right side's count of each
// number is kept for the difference search.
qint64 DiffEngine::countPairs()
{
    m_count.assign(size_t(m_numberCount), 0);
    const DiffLine *right = m_lines[1].data() + m_prefix;
    for (int j = 1; j <= m_slen[1]; ++j)
        ++m_count[size_t(right[j].hash)];
    const DiffLine *left = m_lines[0].data() + m_prefix;
    qint64 pairs = 0;
    for (int i = 1; i <= m_slen[0]; ++i)
        pairs += m_count[size_t(left[i].hash)];
    return pairs;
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

// The longest common subsequence by the O(ND) difference algorithm (Myers,
// 1986) in linear space: from both corners of a rectangle the furthest
// reaching paths with 0, 1, 2, ... edits are grown along the diagonals until
// the two meet; the rectangle splits at the meeting point and each half is
// solved the same way. Its cost grows with the number of edits, not with how
// often lines repeat. A split that would take more edits from each corner
// than about the square root of the sides' length (at least 4096) is taken
// at whichever path got furthest instead: the result is then a common
// subsequence, not always a longest one, and the cost stays near linear
// however much the two sides differ.
class DifferenceMatcher
{
public:
    // a[0, n0) and b[0, n1): numbers, equal where the lines are. match[i]
    // becomes 1 + the index of the right line left line i is kept with, or 0.
    DifferenceMatcher(const int *a, int n0, const int *b, int n1, int *match)
        : m_a(a), m_b(b), m_match(match), m_n0(n0), m_n1(n1)
    {
        qint64 rootish = 1;
        for (qint64 diagonals = qint64(n0) + n1 + 3; diagonals != 0; diagonals >>= 2)
            rootish <<= 1;
        m_tooExpensive = int(std::max<qint64>(4096, rootish));
    }

    void run()
    {
        // Diagonals x - y run from -n1 to n0; one more on each side holds the
        // searches' edges.
        m_offset = m_n1 + 1;
        // Left unset: a search writes each diagonal before it reads it, so
        // only the pages of the diagonals it reaches are ever taken (a
        // fresh page costs a fault, and most diagonals are never reached).
        m_forward.reset(new int[size_t(m_n0) + size_t(m_n1) + 3]);
        m_backward.reset(new int[size_t(m_n0) + size_t(m_n1) + 3]);
        std::vector<Range> ranges{{0, m_n0, 0, m_n1}};
        while (!ranges.empty()) {
            Range r = ranges.back();
            ranges.pop_back();
            while (r.a0 < r.a1 && r.b0 < r.b1 && m_a[r.a0] == m_b[r.b0])
                m_match[r.a0++] = ++r.b0;
            while (r.a0 < r.a1 && r.b0 < r.b1 && m_a[r.a1 - 1] == m_b[r.b1 - 1]) {
                --r.a1;
                m_match[r.a1] = r.b1--;
            }
            if (r.a0 == r.a1 || r.b0 == r.b1)
                continue;
            int x = 0, y = 0;
            split(r, x, y);
            ranges.push_back({r.a0, x, r.b0, y});
            ranges.push_back({x, r.a1, y, r.b1});
        }
    }

private:
    struct Range
    {
        int a0, a1, b0, b1; // left [a0, a1), right [b0, b1)
    };

    int &forward(int diagonal) { return m_forward[ptrdiff_t(diagonal + m_offset)]; }

    // The equal numbers from a and b on, at most most of them. Where lines
    // repeat the diagonals run long between edits, so they are compared four
    // at a time.
    static int equalAfter(const int *a, const int *b, int most)
    {
        int n = 0;
#if defined(__SSE2__)
        for (; n + 4 <= most; n += 4) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + n));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + n));
            const int equal = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(x, y)));
            if (equal != 0xF)
                return n + std::countr_one(unsigned(equal));
        }
#endif
        while (n < most && a[n] == b[n])
            ++n;
        return n;
    }

    // The equal numbers just before a and b, at most most of them.
    static int equalBefore(const int *a, const int *b, int most)
    {
        int n = 0;
#if defined(__SSE2__)
        for (; n + 4 <= most; n += 4) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a - n - 4));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b - n - 4));
            const int equal = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(x, y)));
            if (equal != 0xF)
                return n + std::countl_one(unsigned(equal) << 28);
        }
#endif
        while (n < most && a[-n - 1] == b[-n - 1])
            ++n;
        return n;
    }
    int &backward(int diagonal) { return m_backward[ptrdiff_t(diagonal + m_offset)]; }

    // A point (x, y) strictly inside the rectangle, on a shortest edit path
    // through it where the search is affordable: the rectangle's corners
    // differ, so the path has at least two edits and the point splits them.
    // forward(d): the furthest x a path from the top left reaches on
    // diagonal d; backward(d): the least x a path from the bottom right
    // reaches on it.
    void split(const Range &r, int &x, int &y)
    {
        // Locals throughout: the searches store through int pointers, which
        // would otherwise make every member and bound be read again.
        const int a0 = r.a0, a1 = r.a1, b0 = r.b0, b1 = r.b1;
        const int *const a = m_a, *const b = m_b;
        int *const fore = m_forward.get() + m_offset, *const back = m_backward.get() + m_offset;
        const int lowest = a0 - b1, highest = a1 - b0;
        const int startDiagonal = a0 - b0, endDiagonal = a1 - b1;
        const bool odd = ((startDiagonal - endDiagonal) & 1) != 0;
        int fLow = startDiagonal, fHigh = startDiagonal, bLow = endDiagonal, bHigh = endDiagonal;
        fore[startDiagonal] = a0;
        back[endDiagonal] = a1;
        for (int cost = 1;; ++cost) {
            // One more edit from the top left: the range of diagonals widens
            // by one each way while it stays inside the rectangle.
            if (fLow > lowest)
                fore[--fLow - 1] = -1;
            else
                ++fLow;
            if (fHigh < highest)
                fore[++fHigh + 1] = -1;
            else
                --fHigh;
            for (int d = fHigh; d >= fLow; d -= 2) {
                const int below = fore[d - 1], above = fore[d + 1];
                int i = below < above ? above : below + 1;
                int j = i - d;
                // Most diagonals meet a difference at once.
                if (i < a1 && j < b1 && a[i] == b[j]) {
                    const int run = 1 + equalAfter(a + i + 1, b + j + 1, std::min(a1 - i, b1 - j) - 1);
                    i += run;
                    j += run;
                }
                fore[d] = i;
                if (odd && d >= bLow && d <= bHigh && back[d] <= i) {
                    x = i;
                    y = j;
                    return;
                }
            }
            // And one more from the bottom right.
            if (bLow > lowest)
                back[--bLow - 1] = std::numeric_limits<int>::max();
            else
                ++bLow;
            if (bHigh < highest)
                back[++bHigh + 1] = std::numeric_limits<int>::max();
            else
                --bHigh;
            for (int d = bHigh; d >= bLow; d -= 2) {
                const int below = back[d - 1], above = back[d + 1];
                int i = below < above ? below : above - 1;
                int j = i - d;
                if (i > a0 && j > b0 && a[i - 1] == b[j - 1]) {
                    const int run = 1 + equalBefore(a + i - 1, b + j - 1, std::min(i - a0, j - b0) - 1);
                    i -= run;
                    j -= run;
                }
                back[d] = i;
                if (!odd && d >= fLow && d <= fHigh && i <= fore[d]) {
                    x = i;
                    y = j;
                    return;
                }
            }
            if (cost >= m_tooExpensive) {
                furthest(r, fLow, fHigh, bLow, bHigh, x, y);
                return;
            }
        }
    }

    // The split of a search given up: the end of the forward path that got
    // furthest from the top left, or the start of the backward one that got
    // furthest from the bottom right, whichever went further, each brought
    // inside the rectangle along its diagonal.
    void furthest(const Range &r, int fLow, int fHigh, int bLow, int bHigh, int &x, int &y)
    {
        int forwardSum = -1, forwardX = r.a0;
        for (int d = fHigh; d >= fLow; d -= 2) {
            int i = std::min(forward(d), r.a1);
            if (i - d > r.b1)
                i = r.b1 + d;
            if (2 * i - d > forwardSum) {
                forwardSum = 2 * i - d;
                forwardX = i;
            }
        }
        int backwardSum = std::numeric_limits<int>::max(), backwardX = r.a1;
        for (int d = bHigh; d >= bLow; d -= 2) {
            int i = std::max(backward(d), r.a0);
            if (i - d < r.b0)
                i = r.b0 + d;
            if (2 * i - d < backwardSum) {
                backwardSum = 2 * i - d;
                backwardX = i;
            }
        }
        const bool forwardFurther = forwardSum - (r.a0 + r.b0) > (r.a1 + r.b1) - backwardSum;
        x = forwardFurther ? forwardX : backwardX;
        y = (forwardFurther ? forwardSum : backwardSum) - x;
        // Each path has made an edit, so neither point is a corner; should
        // one ever be, the rectangle is left unmatched rather than split
        // into itself.
        if ((x == r.a0 && y == r.b0) || (x == r.a1 && y == r.b1)) {
            x = r.a1;
            y = r.b0;
        }
    }

    const int *m_a;
    const int *m_b;
    int *m_match;
    int m_n0, m_n1;
    int m_tooExpensive = 4096;
    std::unique_ptr<int[]> m_forward, m_backward;
    int m_offset = 0;
};

} // namespace

// Equal pairs beyond the budget: the difference search, on the numbers as
// they stand. A line with no equal on the other side is in no common
// subsequence, so the search runs without those lines (edited files are
// mostly such lines where they differ), and its matches are mapped back.
void DiffEngine::buildMatchesByDifferences()
{
    const int slen0 = m_slen[0], slen1 = m_slen[1];
    const DiffLine *left = m_lines[0].data() + m_prefix;
    const DiffLine *right = m_lines[1].data() + m_prefix;
    const std::vector<int> &onRight = m_count; // by number, from countPairs
    std::vector<char> onLeft(size_t(m_numberCount), 0);
    for (int i = 1; i <= slen0; ++i)
        onLeft[size_t(left[i].hash)] = 1;
    // Each kept line's number, then its line within the slice.
    std::vector<int> numbers0, numbers1, lines0, lines1;
    numbers0.reserve(size_t(slen0));
    lines0.reserve(size_t(slen0));
    numbers1.reserve(size_t(slen1));
    lines1.reserve(size_t(slen1));
    for (int i = 1; i <= slen0; ++i) {
        if (onRight[size_t(left[i].hash)] != 0) {
            numbers0.push_back(left[i].hash);
            lines0.push_back(i);
        }
    }
    for (int j = 1; j <= slen1; ++j) {
        if (onLeft[size_t(right[j].hash)] != 0) {
            numbers1.push_back(right[j].hash);
            lines1.push_back(j);
        }
    }
    std::vector<int> match(numbers0.size(), 0);
    DifferenceMatcher(numbers0.data(), int(numbers0.size()), numbers1.data(), int(numbers1.size()),
                      match.data())
        .run();
    startMatches();
    for (size_t p = 0; p < match.size(); ++p) {
        if (match[p] != 0)
            m_match[size_t(lines0[p] + m_prefix)] = lines1[size_t(match[p] - 1)] + m_prefix;
    }
    m_count.clear();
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
