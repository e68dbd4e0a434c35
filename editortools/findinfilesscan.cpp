/*
 * Searches raw bytes for one fixed text, and picks such a text out of a regular expression. The
 * constructor turns the text into two byte arrays of equal length, a needle and a mask per byte,
 * which the search compares together; nothing changes them afterwards, so one object can serve
 * many buffers. A flag set in the same pass records whether case-free bytes could miss a non-ASCII
 * spelling, and callers ask about that per buffer before relying on the search. The static
 * functions use no object state, and the expression reader gives up with an empty text rather than
 * guess.
 */
#include "editortools/findinfilesscan.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool scanIsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool scanIsAsciiAlnum(QChar c)
{
    // The range test has to come before the narrowing to char: U+0141 cut to its low byte is 0x41
    // and would pass for "A".
    const char16_t u = c.unicode();
    return u < 0x80 && (scanIsAsciiLetter(char(u)) || (u >= '0' && u <= '9'));
}

// The ASCII letters that some non-ASCII character folds to, as U+212A (the
// Kelvin sign) folds to "k": a case-free search for them can match text
// that holds no ASCII form of them.
const std::array<bool, 128> &scanFoldedFromNonAscii()
{
    // Built on the first call and kept, since it walks every code unit from 0x80 to 0xFFFF. Both
    // mappings are asked because a character may reach ASCII through either one.
    static const std::array<bool, 128> letters = [] {
        std::array<bool, 128> result{};
        for (char32_t c = 0x80; c < 0x10000; ++c) {
            const char32_t folded = QChar::toCaseFolded(c);
            const char32_t lower = QChar::toLower(c);
            if (folded < 0x80)
                result[folded] = true;
            if (lower < 0x80)
                result[lower] = true;
        }
        return result;
    }();
    return letters;
}

bool scanIsAscii(QByteArrayView data)
{
    // Ors all bytes together and tests the top bit of each once at the end, so it reads the data
    // to the end even when the first byte is not ASCII. Empty data counts as ASCII.
    const char *p = data.data();
    const qsizetype n = data.size();
    qsizetype i = 0;
    quint64 any = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        // Copied rather than read through a cast pointer, as p + i need not be aligned for a
        // quint64.
        std::memcpy(&word, p + i, 8);
        any |= word;
    }
    for (; i < n; ++i)
        any |= quint8(p[i]);
    return (any & 0x8080808080808080ull) == 0;
}

} // namespace

FindInFilesScan::FindInFilesScan(const QString &text, bool caseFree)
{
    m_needle = text.toUtf8();
    // All-zero masks make the comparison exact, which is what a case-sensitive search keeps.
    m_masks = QByteArray(m_needle.size(), '\0');
    if (!caseFree)
        return;
    const std::array<bool, 128> &folded = scanFoldedFromNonAscii();
    for (qsizetype i = 0; i < m_needle.size(); ++i) {
        const char c = m_needle.at(i);
        // Only letters get the mask. The bit 0x20 is the one difference between "K" (0x4B) and "k"
        // (0x6B), but it also separates "[" from "{", so masking other bytes would let different
        // punctuation match.
        if (scanIsAsciiLetter(c)) {
            m_needle[i] = char(c | 0x20);
            m_masks[i] = 0x20;
            if (folded[uchar(c | 0x20)])
                m_foldedFromNonAscii = true;
        }
    }
}

// Compares the whole needle at one place. The caller must make sure that as many bytes as the
// needle has can be read from there.
bool FindInFilesScan::matchesAt(const char *at) const
{
    const char *needle = m_needle.constData();
    const char *masks = m_masks.constData();
    for (qsizetype i = 0; i < m_needle.size(); ++i) {
        if (char(at[i] | masks[i]) != needle[i])
            return false;
    }
    return true;
}

qsizetype FindInFilesScan::find(QByteArrayView data, qsizetype from) const
{
    const qsizetype n = m_needle.size();
    const qsizetype size = data.size();
    // The subtraction also catches a start beyond the end: the remainder is then negative and so
    // less than n.
    if (n == 0 || from < 0 || size - from < n)
        return -1;
    const char *p = data.data();
    const char first = m_needle.at(0);
    const char firstMask = m_masks.at(0);
    const char last = m_needle.at(n - 1);
    const char lastMask = m_masks.at(n - 1);
    // A single letter searched case-free has a mask and goes on to the loops below, because memchr
    // can look for one byte value only.
    if (n == 1 && firstMask == 0) {
        // One byte, as a common punctuation search is: the C library's
        // search is wider than the loop below.
        const void *at = std::memchr(p + from, first, size_t(size - from));
        return at ? static_cast<const char *>(at) - p : -1;
    }
    qsizetype i = from;
#if defined(__SSE2__)
    // Sixteen starting places at a time: the first and the last byte of the
    // needle must both be in place before the rest is compared.
    const __m128i firstBytes = _mm_set1_epi8(first);
    const __m128i firstMasks = _mm_set1_epi8(firstMask);
    const __m128i lastBytes = _mm_set1_epi8(last);
    const __m128i lastMasks = _mm_set1_epi8(lastMask);
    // The bound keeps the second load, which starts n - 1 bytes further on, inside the data. With
    // n = 3 and 20 bytes, one block covers starts 0 to 15 (0 + 2 + 16 = 18); a second would run
    // past the end, so the last loop tries 16 and 17.
    for (; i + n - 1 + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + n - 1));
        const __m128i both =
            _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstMasks), firstBytes),
                          _mm_cmpeq_epi8(_mm_or_si128(b, lastMasks), lastBytes));
        unsigned mask = unsigned(_mm_movemask_epi8(both));
        while (mask) {
            // The lowest set bit is the earliest start, so candidates are tried in order and the
            // first full match is the first in the data.
            const qsizetype at = i + __builtin_ctz(mask);
            if (matchesAt(p + at))
                return at;
            // Clears the lowest set bit, moving on to the next candidate in the block.
            mask &= mask - 1;
        }
    }
#endif
    // Takes the starts too near the end for a full block, or all of them without SSE2.
    for (; i + n <= size; ++i) {
        if (char(p[i] | firstMask) == first && matchesAt(p + i))
            return i;
    }
    return -1;
}

bool FindInFilesScan::isAscii(QByteArrayView data)
{
    return scanIsAscii(data);
}

bool FindInFilesScan::suits(QByteArrayView data) const
{
    // A needle with none of the folded letters suits any data and skips the scan. Case-free "key"
    // holds "k", so it suits only data that is ASCII throughout.
    return !m_foldedFromNonAscii || scanIsAscii(data);
}

qsizetype FindInFilesScan::countLineFeeds(QByteArrayView data)
{
    const char *p = data.data();
    const qsizetype n = data.size();
    qsizetype count = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i feeds = _mm_set1_epi8('\n');
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        // Up to 255 blocks add their matches per byte lane (a match is -1)
        // before the lanes are summed.
        __m128i lanes = zero;
        // A byte lane grows by at most 1 per block, so 255 blocks cannot wrap it. For 5000 bytes
        // the rounds are 255 and 57 blocks, and the last 8 bytes are counted singly.
        const qsizetype blocks = std::min<qsizetype>((n - i) / 16, 255);
        for (qsizetype b = 0; b < blocks; ++b, i += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(x, feeds));
        }
        // Gives one sum for each half of the register, at most 8 * 255 = 2040, so reading 16 bits
        // of the upper one loses nothing.
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
#endif
    for (; i < n; ++i)
        count += p[i] == '\n';
    return count;
}

// Reads the expression item by item at its top level: a plain character (or
// an escaped punctuation character) belongs to the current run; a character
// that may be left out ("?", "*", "{0,") ends the run before it, one that may
// repeat ("+", "{2,") ends it after it, and anything else (classes, groups,
// escapes of other kinds, anchors, ".") ends it. Alternation at the top
// level, options set inside the pattern and anything not understood give no
// run at all.
QString FindInFilesScan::requiredText(QStringView pattern, bool asciiOnly)
{
    const qsizetype n = pattern.size();
    QString best;
    QString run;
    // Keeps the longer run, and the earlier one on a tie: "fo+bar?" gives the runs "fo" and "ba",
    // and "fo" is returned.
    auto endRun = [&] {
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    // Steps over a character class starting at i ("["); the index after it,
    // or -1 when it does not close.
    auto skipClass = [&](qsizetype i) -> qsizetype {
        ++i;
        if (i < n && pattern[i] == u'^')
            ++i;
        // A "]" right after the opening, or after "^", is a member of the class and does not close
        // it.
        if (i < n && pattern[i] == u']')
            ++i;
        while (i < n) {
            const QChar c = pattern[i];
            if (c == u'\\') {
                i += 2;
            } else if (c == u'[' && i + 1 < n && pattern[i + 1] == u':') {
                const qsizetype close = pattern.indexOf(u":]", i + 2);
                if (close < 0)
                    return -1;
                i = close + 2;
            } else if (c == u']') {
                return i + 1;
            } else {
                ++i;
            }
        }
        return -1;
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern[i];
        QString item;
        bool literal = false;
        if (c == u'\\') {
            if (i + 1 >= n)
                return {};
            const QChar e = pattern[i + 1];
            if (e == u'Q' || e == u'E') {
                return {};
            } else if (!scanIsAsciiAlnum(e)) {
                // An escaped surrogate pair is taken as one item, so that a quantifier after it
                // applies to the whole character.
                if (e.isHighSurrogate() && i + 2 < n && pattern[i + 2].isLowSurrogate()) {
                    item = pattern.mid(i + 1, 2).toString();
                    i += 3;
                } else if (e.isSurrogate()) {
                    return {};
                } else {
                    item = e;
                    i += 2;
                }
                literal = true;
            } else {
                i += 2;
                if (e == u'c') {
                    // After these letters a bracket or quote belongs to the escape, as in
                    // "\k{name}", and is skipped with it. The excluded ones take no argument, so
                    // the brace in "\d{3}" is left for the quantifier code below.
                    ++i;
                } else if (i < n && (pattern[i] == u'{' || pattern[i] == u'<' || pattern[i] == u'\'')
                           && e != u'd' && e != u'D' && e != u's' && e != u'S' && e != u'w'
                           && e != u'W' && e != u'b' && e != u'B') {
                    const char16_t open = pattern[i].unicode();
                    const char16_t close = open == u'{' ? u'}' : open == u'<' ? u'>' : u'\'';
                    const qsizetype end = pattern.indexOf(QChar(close), i + 1);
                    if (end < 0)
                        return {};
                    i = end + 1;
                } else if ((e == u'p' || e == u'P') && i < n) {
                    ++i;
                } else if (e.isDigit()) {
                    while (i < n && pattern[i].isDigit())
                        ++i;
                }
            }
        } else if (c == u'[') {
            i = skipClass(i);
            if (i < 0)
                return {};
        } else if (c == u'(') {
            if (i + 1 < n && pattern[i + 1] == u'*')
                return {};
            if (i + 2 < n && pattern[i + 1] == u'?') {
                const QChar k = pattern[i + 2];
                // Such a group may set options that change how the rest is read, as "(?i)" or
                // "(?x)" do. "P" is let through for named groups.
                if ((k.unicode() < 0x80 && scanIsAsciiLetter(char(k.unicode())) && k != u'P')
                    || k == u'-' || k == u'^')
                    return {};
            }
            // Skips the whole group, nested ones included, so its text never joins a run. Escapes
            // and classes are stepped over on the way, as a ")" inside them closes nothing:
            // "a(b[)]c)d" leaves only "a" and "d".
            int depth = 0;
            while (i < n) {
                const QChar g = pattern[i];
                if (g == u'\\') {
                    if (i + 1 < n && (pattern[i + 1] == u'Q'))
                        return {};
                    i += 2;
                    continue;
                }
                if (g == u'[') {
                    i = skipClass(i);
                    if (i < 0)
                        return {};
                    continue;
                }
                ++i;
                if (g == u'(') {
                    ++depth;
                } else if (g == u')' && --depth == 0) {
                    break;
                }
            }
            if (depth != 0)
                return {};
        } else if (c == u'|' || c == u')' || c == u'*' || c == u'+' || c == u'?') {
            // With "foo|bar" a match may hold either side, so runs already found are dropped as
            // well.
            return {};
        } else if (c == u'.' || c == u'^' || c == u'$' || c == u'{') {
            ++i;
        } else if (c.isHighSurrogate() && i + 1 < n && pattern[i + 1].isLowSurrogate()) {
            item = pattern.mid(i, 2).toString();
            literal = true;
            i += 2;
        } else if (c.isSurrogate()) {
            return {};
        } else {
            item = c;
            literal = true;
            ++i;
        }
        // The quantifier after the item, if any.
        bool optional = false;
        bool repeats = false;
        if (i < n) {
            const QChar q = pattern[i];
            if (q == u'*' || q == u'?') {
                optional = true;
                ++i;
            } else if (q == u'+') {
                repeats = true;
                ++i;
            } else if (q == u'{') {
                qsizetype j = i + 1;
                qsizetype digits = 0;
                qint64 least = 0;
                while (j < n && pattern[j].isDigit() && pattern[j].unicode() < 0x80) {
                    // Only zero or not zero matters here; the cap keeps a long row of digits from
                    // overflowing.
                    least = std::min<qint64>(least * 10 + (pattern[j].unicode() - '0'), 1000000);
                    ++j;
                    ++digits;
                }
                bool valid = digits > 0;
                if (valid && j < n && pattern[j] == u',') {
                    ++j;
                    while (j < n && pattern[j].isDigit() && pattern[j].unicode() < 0x80)
                        ++j;
                }
                valid = valid && j < n && pattern[j] == u'}';
                if (valid) {
                    i = j + 1;
                    if (least == 0)
                        optional = true;
                    else
                        repeats = true;
                } else {
                    // Not a quantifier: the "{" stands for itself, but this
                    // reading takes the item before it as if it could be
                    // left out, which is always safe.
                    optional = true;
                }
            }
            // The lazy or possessive mark belongs to the quantifier. Left in place, the "?" of
            // "a+?" would be read as the next item and end the reading with an empty text.
            if ((optional || repeats) && i < n && (pattern[i] == u'?' || pattern[i] == u'+'))
                ++i;
        }
        if (literal && asciiOnly && item.at(0).unicode() >= 0x80)
            literal = false;
        // A repeated item still joins the run, since it occurs at least once, but nothing may
        // follow it there: "ab+c" matches "abbc", which holds "ab" but not "abc".
        if (literal && !optional) {
            run += item;
            if (repeats)
                endRun();
        } else {
            endRun();
        }
    }
    // The last run has nothing after it to end it, so it is entered here.
    endRun();
    return best;
}
