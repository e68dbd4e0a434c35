#include "editortools/diffengine.h"

#include <cstdint>

DiffEngine::DiffEngine() = default;
DiffEngine::~DiffEngine() = default;

int DiffEngine::lineHash(const QString &line, unsigned char whitespaceMode)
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

QList<DiffHunk> DiffEngine::diffCharacters(const QString &left, const QString &right)
{
    QStringList l, r;
    l.reserve(left.size());
    r.reserve(right.size());
    for (QChar c : left)
        l.append(QString(c));
    for (QChar c : right)
        r.append(QString(c));
    return diffLines(l, r);
}

QList<DiffHunk> DiffEngine::diffLines(const QStringList &left, const QStringList &right)
{
    m_hunks.clear();
    if (left == right)
        return m_hunks;
    m_input[0] = left;
    m_input[1] = right;
    readLines(0);
    readLines(1);
    stripCommonEnds();
    sortLines(m_lines[0].data() + m_prefix, m_slen[0]);
    sortLines(m_lines[1].data() + m_prefix, m_slen[1]);
    buildClasses();
    const int k = buildCandidates();
    buildMatches(k);
    confirmMatches();
    emitHunks();
    m_match.clear();
    m_match.shrink_to_fit();
    return m_hunks;
}

void DiffEngine::readLines(int side)
{
    const QStringList &in = m_input[side];
    auto &lines = m_lines[side];
    lines.assign(size_t(in.size()) + 1, DiffLine{});
    for (qsizetype i = 0; i < in.size(); ++i)
        lines[size_t(i) + 1].hash = lineHash(in.at(i), m_whitespace);
    m_len[side] = int(in.size());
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

// Shell's sort with gaps 2^k - 1 over records 1..n, ascending by (hash, serial).
void DiffEngine::sortLines(DiffLine *a, int n)
{
    if (n <= 1)
        return;
    int m = 1;
    while (m <= n / 2)
        m *= 2;
    const auto less = [](const DiffLine &x, const DiffLine &y) {
        return x.hash < y.hash || (x.hash == y.hash && x.serial < y.serial);
    };
    for (int gap = m - 1; gap > 0; gap /= 2) {
        for (int j = gap + 1; j <= n; ++j) {
            for (int i = j - gap; i > 0; i -= gap) {
                if (!less(a[i + gap], a[i]))
                    break;
                std::swap(a[i], a[i + gap]);
            }
        }
    }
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

int DiffEngine::buildCandidates()
{
    const int slen0 = m_slen[0];
    m_candidates.clear();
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

void DiffEngine::buildMatches(int k)
{
    const int len0 = m_len[0], len1 = m_len[1];
    m_match.assign(size_t(len0) + 2, 0);
    for (int i = 0; i <= len0; ++i) {
        if (i <= m_prefix)
            m_match[i] = i;
        else if (i > len0 - m_suffix)
            m_match[i] = i + len1 - len0;
    }
    for (int q = m_klist[k]; m_candidates[size_t(q)].y != 0; q = m_candidates[size_t(q)].pred)
        m_match[m_candidates[size_t(q)].x + m_prefix] = m_candidates[size_t(q)].y + m_prefix;
    m_candidates.clear();
    m_candidates.shrink_to_fit();
    m_class.clear();
    m_member.clear();
    m_klist.clear();
}

bool DiffEngine::linesEqual(const QString &a, const QString &b) const
{
    if (m_whitespace == WhitespaceExact)
        return a == b;
    return a.simplified() == b.simplified();
}

void DiffEngine::confirmMatches()
{
    for (int i = 1; i <= m_len[0]; ++i) {
        const int j = m_match[i];
        if (j != 0 && !linesEqual(m_input[0].at(i - 1), m_input[1].at(j - 1)))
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
