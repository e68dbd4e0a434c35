#include "foundation/textsearch.h"

#include "foundation/wildcard.h"

#include <algorithm>
#include <memory>

namespace {

bool isIdentifierChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool textsearchIsHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

bool isOctalDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '7';
}

bool isDecimalDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

QString escapedLiteral(const QString &text)
{
    static const QString special = QStringLiteral("\\{}[]():?^$.+*,|");
    QString escaped;
    escaped.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (special.contains(c))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

// The digits of an escape's number: up to `limit` of them from `start`.
qsizetype textsearchDigitRun(const QString &text, qsizetype start, qsizetype limit, bool (*digit)(QChar))
{
    qsizetype end = start;
    while (end < text.size() && end - start < limit && digit(text[end]))
        ++end;
    return end - start;
}

// Rewrites the forms that the find fields have always accepted and PCRE2
// reads otherwise: "{,n}" (PCRE2 10.42 takes it as text, and the pattern menu
// inserts it), "\xhhhh" (PCRE2 takes two digits) and "\0ooo" (PCRE2 takes
// two more octal digits). Escapes, quoted runs and character classes are
// stepped over as PCRE2 reads them, so a "{" in them stays a character.
QString pcrePatternOf(const QString &pattern)
{
    QString out;
    out.reserve(pattern.size() + 8);
    const qsizetype n = pattern.size();
    bool inClass = false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\\') && i + 1 < n) {
            const QChar e = pattern[i + 1];
            if (e == QLatin1Char('x')) {
                const qsizetype digits = textsearchDigitRun(pattern, i + 2, 4, textsearchIsHexDigit);
                if (digits > 0) {
                    out += QLatin1String("\\x{") + pattern.mid(i + 2, digits) + QLatin1Char('}');
                    i += 1 + digits;
                    continue;
                }
            } else if (e == QLatin1Char('0')) {
                const qsizetype digits = textsearchDigitRun(pattern, i + 2, 3, isOctalDigit);
                if (digits > 0) {
                    out += QLatin1String("\\o{") + pattern.mid(i + 2, digits) + QLatin1Char('}');
                    i += 1 + digits;
                    continue;
                }
            } else if (e == QLatin1Char('Q')) {
                const qsizetype close = pattern.indexOf(QLatin1String("\\E"), i + 2);
                const qsizetype end = close < 0 ? n : close + 2;
                out += QStringView(pattern).mid(i, end - i);
                i = end - 1;
                continue;
            }
            out += c;
            out += e;
            ++i;
            continue;
        }
        if (inClass) {
            if (c == QLatin1Char('[') && i + 1 < n && pattern[i + 1] == QLatin1Char(':')) {
                const qsizetype close = pattern.indexOf(QLatin1String(":]"), i + 2);
                if (close >= 0) {
                    out += QStringView(pattern).mid(i, close + 2 - i);
                    i = close + 1;
                    continue;
                }
            }
            if (c == QLatin1Char(']'))
                inClass = false;
            out += c;
            continue;
        }
        if (c == QLatin1Char('[')) {
            inClass = true;
            out += c;
            // A "]" first in the class (after any "^") is a member of it.
            qsizetype j = i + 1;
            if (j < n && pattern[j] == QLatin1Char('^'))
                out += pattern[j++];
            if (j < n && pattern[j] == QLatin1Char(']'))
                out += pattern[j++];
            i = j - 1;
            continue;
        }
        out += c;
        if (c == QLatin1Char('{') && i + 1 < n && pattern[i + 1] == QLatin1Char(',')) {
            const qsizetype close = i + 2 + textsearchDigitRun(pattern, i + 2, n, isDecimalDigit);
            if (close < n && pattern[close] == QLatin1Char('}'))
                out += QLatin1Char('0');
        }
    }
    return out;
}

// PCRE2 refuses to start inside a surrogate pair (and reports no match), so a
// search that moves on by one character steps over the pair's second half.
int characterStart(const QString &text, int from)
{
    if (from > 0 && from < text.size() && text.at(from).isLowSurrogate()
        && text.at(from - 1).isHighSurrogate())
        return from + 1;
    return from;
}

bool accepted(const QString &text, qsizetype index, qsizetype end, bool wholeWords)
{
    if (end <= index)
        return false;
    return !wholeWords
           || ((index == 0 || !isIdentifierChar(text.at(index - 1)))
               && (end >= text.size() || !isIdentifierChar(text.at(end))));
}

// Walks the successive matches of the line from its start that begin at or
// before `from`, calling `take` with each candidate the search would try (the
// last match at each start position). Stops early when `take` says so.
template <typename Take>
void forEachCandidateUpTo(const QRegularExpression &pattern, const QString &text, int from,
                          Take take)
{
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    QRegularExpressionMatch pending;
    bool hasPending = false;
    while (it.hasNext()) {
        QRegularExpressionMatch next = it.next();
        if (next.capturedStart(0) > from)
            break;
        if (hasPending && next.capturedStart(0) != pending.capturedStart(0))
            take(pending);
        pending = std::move(next);
        hasPending = true;
    }
    if (hasPending)
        take(pending);
}

// The text that an expression matches when it is a plain run of characters:
// every character either stands for itself or is one of the sixteen that
// escapedLiteral escapes, behind a backslash. Such a search is an indexOf
// with the same case rule. Anything else (other escapes, metacharacters,
// options that change what a character means, unpaired surrogates) leaves
// the expression to the regular-expression engine.
struct LiteralPattern
{
    bool literal = false;
    Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
    QString needle;
};

LiteralPattern literalPatternOf(const QRegularExpression &pattern)
{
    static const QString escapable = QStringLiteral("\\{}[]():?^$.+*,|");
    static const QString special = QStringLiteral("\\^$.[|()?*+{");
    constexpr QRegularExpression::PatternOptions plain =
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption
        | QRegularExpression::InvertedGreedinessOption;
    LiteralPattern result;
    if (pattern.patternOptions() & ~plain)
        return result;
    const QString text = pattern.pattern();
    QString needle;
    needle.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            if (i + 1 >= text.size() || !escapable.contains(text.at(i + 1)))
                return result;
            c = text.at(++i);
        } else if (special.contains(c)) {
            return result;
        } else if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return result;
            needle += c;
            c = text.at(++i);
        } else if (c.isLowSurrogate()) {
            return result;
        }
        needle += c;
    }
    result.literal = !needle.isEmpty();
    result.needle = needle;
    result.caseSensitivity = pattern.patternOptions() & QRegularExpression::CaseInsensitiveOption
                                 ? Qt::CaseInsensitive
                                 : Qt::CaseSensitive;
    return result;
}

// A search runs the same expression over every line of a text, so the last
// expression's reading is kept for each thread: a copy of the expression
// holds its shared data, and comparing with it first compares that data's
// address, which costs next to nothing. The pointer the fast path reads is a
// plain thread-local in the static block (no lookup call per line); its
// owner is only reached when another expression comes.
struct LastPattern
{
    QRegularExpression pattern;
    LiteralPattern reading;
};

[[gnu::tls_model("initial-exec")]] thread_local LastPattern *t_lastPattern = nullptr;

const LiteralPattern &readPattern(const QRegularExpression &pattern)
{
    thread_local std::unique_ptr<LastPattern> owner;
    if (!owner)
        owner = std::make_unique<LastPattern>();
    owner->reading = literalPatternOf(pattern);
    owner->pattern = pattern;
    t_lastPattern = owner.get();
    return owner->reading;
}

inline const LiteralPattern &literalPattern(const QRegularExpression &pattern)
{
    const LastPattern *last = t_lastPattern;
    return last && last->pattern == pattern ? last->reading : readPattern(pattern);
}

// The literal counterparts of the searches below; the same rules, with
// indexOf and lastIndexOf finding the candidates.
int searchLiteral(const LiteralPattern &literal, const QString &text, int from, bool forwards,
                  bool wholeWords)
{
    const qsizetype length = literal.needle.size();
    if (forwards) {
        qsizetype index = from;
        while ((index = text.indexOf(literal.needle, index, literal.caseSensitivity)) >= 0) {
            if (accepted(text, index, index + length, wholeWords))
                return int(index);
            ++index;
        }
        return -1;
    }
    qsizetype index = std::min<qsizetype>(from, text.size());
    while (index >= 0
           && (index = text.lastIndexOf(literal.needle, index, literal.caseSensitivity)) >= 0) {
        if (accepted(text, index, index + length, wholeWords))
            return int(index);
        --index;
    }
    return -1;
}

int countLiteral(const LiteralPattern &literal, const QString &text, int from, bool forwards,
                 bool wholeWords)
{
    const qsizetype length = literal.needle.size();
    int count = 0;
    qsizetype index = forwards ? from : 0;
    while ((index = text.indexOf(literal.needle, index, literal.caseSensitivity)) >= 0) {
        if (!forwards && index > from)
            break;
        if (accepted(text, index, index + length, wholeWords)) {
            ++count;
            index += length;
        } else {
            // Backwards the candidates are the line's successive matches
            // from its start, whether accepted or not.
            index += forwards ? 1 : length;
        }
    }
    return count;
}

} // namespace

QRegularExpression buildFindRegExp(const QString &text, bool regularExpression,
                                   bool caseSensitive, bool greedy)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (!caseSensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    if (!(regularExpression && greedy))
        options |= QRegularExpression::InvertedGreedinessOption;
    return QRegularExpression(regularExpression ? pcrePatternOf(text) : escapedLiteral(text),
                              options);
}

QRegularExpression regExpFromFindString(const QString &text, const FindParameters &options)
{
    return buildFindRegExp(text, options.flags & FindParameters::RegularExpression,
                           options.flags & FindParameters::MatchCase,
                           options.flags & FindParameters::Greedy);
}

QRegularExpression regExpFromFindParameters(const FindParameters &parameters)
{
    return regExpFromFindString(parameters.findText, parameters);
}

int searchRegExp(const QRegularExpression &pattern, const QString &text, int from, bool forwards,
                 bool wholeWords, QString *matched, QRegularExpressionMatch *match)
{
    if (from < 0 || (forwards && from > text.size()))
        return -1;
    if (!match) {
        const LiteralPattern &literal = literalPattern(pattern);
        if (literal.literal) {
            const int index = searchLiteral(literal, text, from, forwards, wholeWords);
            if (index >= 0 && matched)
                *matched = text.mid(index, literal.needle.size());
            return index;
        }
    }
    if (!pattern.isValid())
        return -1;
    QRegularExpressionMatch found;
    if (forwards) {
        while ((from = characterStart(text, from)) <= text.size()) {
            QRegularExpressionMatch candidate = pattern.match(text, from);
            if (!candidate.hasMatch())
                return -1;
            const qsizetype index = candidate.capturedStart(0);
            if (accepted(text, index, candidate.capturedEnd(0), wholeWords)) {
                found = std::move(candidate);
                break;
            }
            from = int(index) + 1;
        }
    } else {
        // Every start position up to `from` is tried, so a match that
        // overlaps a later one is still found: each search goes on one
        // character after the last match's start, not after its end.
        const qsizetype last = std::min<qsizetype>(from, text.size());
        int start = 0;
        while ((start = characterStart(text, start)) <= last) {
            QRegularExpressionMatch candidate = pattern.match(text, start);
            if (!candidate.hasMatch() || candidate.capturedStart(0) > last)
                break;
            const qsizetype index = candidate.capturedStart(0);
            if (accepted(text, index, candidate.capturedEnd(0), wholeWords))
                found = std::move(candidate);
            start = int(index) + 1;
        }
    }
    if (!found.hasMatch())
        return -1;
    if (matched)
        *matched = found.captured(0);
    const int index = int(found.capturedStart(0));
    if (match)
        *match = std::move(found);
    return index;
}

int searchWithFindFlags(const QRegularExpression &pattern, const QString &text, int from,
                        const FindParameters &options, QString *matched,
                        QRegularExpressionMatch *match)
{
    return searchRegExp(pattern, text, from, !(options.flags & FindParameters::Backwards),
                        options.flags & FindParameters::WholeWord, matched, match);
}

int countMatches(const QRegularExpression &pattern, const QString &text, int from, bool forwards,
                 bool wholeWords)
{
    if (from < 0 || (forwards && from > text.size()))
        return 0;
    const LiteralPattern &literal = literalPattern(pattern);
    if (literal.literal)
        return countLiteral(literal, text, from, forwards, wholeWords);
    if (!pattern.isValid())
        return 0;
    int count = 0;
    if (forwards) {
        while ((from = characterStart(text, from)) <= text.size()) {
            const QRegularExpressionMatch candidate = pattern.match(text, from);
            if (!candidate.hasMatch())
                break;
            const qsizetype index = candidate.capturedStart(0);
            const qsizetype end = candidate.capturedEnd(0);
            if (accepted(text, index, end, wholeWords)) {
                ++count;
                from = int(end);
            } else {
                from = int(index) + 1;
            }
        }
    } else {
        forEachCandidateUpTo(pattern, text, from, [&](const QRegularExpressionMatch &candidate) {
            if (accepted(text, candidate.capturedStart(0), candidate.capturedEnd(0), wholeWords))
                ++count;
        });
    }
    return count;
}

void expandCaptures(const QRegularExpressionMatch &match, QString &replacement)
{
    if (!replacement.contains(QLatin1Char('\\')))
        return;
    QString expanded;
    expanded.reserve(replacement.size());
    const qsizetype n = replacement.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = replacement[i];
        if (c == QLatin1Char('\\') && i + 1 < n && isDecimalDigit(replacement[i + 1])) {
            expanded += match.captured(replacement[i + 1].unicode() - '0');
            ++i;
        } else {
            expanded += c;
        }
    }
    replacement = expanded;
}

QList<QRegularExpression> wildcardListFromPattern(const QString &pattern)
{
    QList<QRegularExpression> patterns;
    const QChar separator = !pattern.contains(QLatin1Char(';')) && pattern.contains(QLatin1Char(' '))
                                ? QLatin1Char(' ')
                                : QLatin1Char(';');
    for (const QString &part : pattern.split(separator, Qt::SkipEmptyParts)) {
        const QString trimmed = part.trimmed();
        // "*.c; ;*.h": a part of blanks alone names no file.
        if (!trimmed.isEmpty())
            patterns.append(wildcardRegularExpression(trimmed, Qt::CaseInsensitive));
    }
    return patterns;
}

bool matchesAnyWildcard(const QList<QRegularExpression> &patterns, const QString &text)
{
    for (const QRegularExpression &pattern : patterns) {
        if (pattern.match(text).hasMatch())
            return true;
    }
    return false;
}
