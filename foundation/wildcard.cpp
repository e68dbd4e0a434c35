/*
 * Translates a wildcard into a regular expression one character at a time and leaves the matching
 * to QRegularExpression. The match helper builds the expression anew on each call, so a caller
 * testing many texts can keep one expression instead.
 */
#include "foundation/wildcard.h"

QRegularExpression wildcardRegularExpression(const QString &pattern, Qt::CaseSensitivity cs)
{
    QString rx;
    rx.reserve(pattern.size() * 2 + 8);
    rx += QLatin1String("\\A(?:");
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('*')) {
            rx += QLatin1String(".*");
        } else if (c == QLatin1Char('?')) {
            rx += QLatin1Char('.');
        } else if (c == QLatin1Char('[')) {
            // A class runs to the next "]" after its first character; without
            // one the "[" is an ordinary character.
            qsizetype j = i + 1;
            if (j < pattern.size() && pattern[j] == QLatin1Char('!'))
                ++j;
            // A "]" in first place is a member, not the end: in "[]a]" the search starts at index
            // 2 and closes at 3, giving "[\]a]".
            if (j < pattern.size() && pattern[j] == QLatin1Char(']'))
                ++j;
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), j);
            if (close < 0) {
                rx += QLatin1String("\\[");
                continue;
            }
            rx += QLatin1Char('[');
            qsizetype k = i + 1;
            if (pattern[k] == QLatin1Char('!')) {
                rx += QLatin1Char('^');
                ++k;
            }
            // Escapes what would change the meaning of the class; "-" passes through, so "[a-z]"
            // stays a range.
            for (; k < close; ++k) {
                const QChar m = pattern[k];
                if (m == QLatin1Char('\\') || m == QLatin1Char('[') || m == QLatin1Char(']')
                    || m == QLatin1Char('^'))
                    rx += QLatin1Char('\\');
                rx += m;
            }
            rx += QLatin1Char(']');
            i = close;
        } else {
            rx += QRegularExpression::escape(QString(c));
        }
    }
    // "\z" holds only at the very end, whereas "$" would also accept a text with one more line
    // feed.
    rx += QLatin1String(")\\z");
    QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
    if (cs == Qt::CaseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(rx, options);
}

bool wildcardMatch(const QString &pattern, const QString &text, Qt::CaseSensitivity cs)
{
    return wildcardRegularExpression(pattern, cs).match(text).hasMatch();
}
