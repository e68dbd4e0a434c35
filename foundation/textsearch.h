// How every search of the IDE turns a person's text and options into an
// expression and matches it against one line: the editor's find, the
// incremental bar, find in files and the text logs all go through these
// functions, so a pattern finds the same things everywhere. They sit at the
// bottom level so that the base widgets (the text log) search alike; the
// editor tools reach them through editortools/searchregexp.h.
#pragma once

#include "foundation/findparameters.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

// The expression for a find text. Literal text has the sixteen characters
// \ { } [ ] ( ) : ? ^ $ . + * , | escaped. A regular expression is read as
// the find fields have always taken it: "{,n}" is "{0,n}", "\xhhhh" a
// character by up to four hex digits and "\0ooo" one by up to three octal
// digits; the rest is PCRE2 syntax. \w, \s and \b are Unicode-aware. Without
// match case the match ignores case; unless both a regular expression and
// greedy are asked for, quantifiers match as little as they can. A pattern
// that does not compile gives an invalid expression, which finds nothing.
QRegularExpression buildFindRegExp(const QString &text, bool regularExpression,
                                   bool caseSensitive, bool greedy);
// The same from the options' flags; the record's own findText is ignored.
QRegularExpression regExpFromFindString(const QString &text, const FindParameters &options);
QRegularExpression regExpFromFindParameters(const FindParameters &parameters);

// The index of the first match starting at or after `from` (forwards) or of
// the last one starting at or before it (backwards; the whole line when
// `from` lies past its end); -1 when there is none or
// `from` is -1. Empty matches never count; with whole words a match must
// stand between non-identifier characters (ASCII letters, digits, "_") or
// the text's edges. On success `matched` (when given) receives the matched
// text and `match` (when given) the match with its captures; both are left
// alone otherwise.
//
// Backwards, every start position up to `from` is tried, so a match that
// overlaps a later one is found ("aa" backwards in "aaa" from 2 finds 1).
int searchRegExp(const QRegularExpression &pattern, const QString &text, int from, bool forwards,
                 bool wholeWords, QString *matched = nullptr,
                 QRegularExpressionMatch *match = nullptr);
// searchRegExp with the direction and the whole-word rule of the options.
int searchWithFindFlags(const QRegularExpression &pattern, const QString &text, int from,
                        const FindParameters &options, QString *matched = nullptr,
                        QRegularExpressionMatch *match = nullptr);
// The number of matches that searchRegExp would accept, none overlapping:
// forwards from `from` to the end, each search going on where the last
// accepted match ended; backwards those starting at or before `from`.
// 0 when `from` is -1.
int countMatches(const QRegularExpression &pattern, const QString &text, int from, bool forwards,
                 bool wholeWords);

// Rewrites a replacement text for a match: "\0" is the whole match, "\1" to
// "\9" the groups (empty when a group took no part). One left-to-right pass,
// so captured text is never expanded again; "\10" is group 1 and "0"; no
// other escape exists ("\n" and a doubled backslash stay as they are).
void expandCaptures(const QRegularExpressionMatch &match, QString &replacement);

// The patterns of a file-type list: separated by ";", or by spaces when there
// is no ";", each trimmed, empty ones dropped; case-insensitive wildcards in
// which "*" also crosses "/".
QList<QRegularExpression> wildcardListFromPattern(const QString &pattern);
// Whether one of the patterns matches the whole text; false for no patterns.
bool matchesAnyWildcard(const QList<QRegularExpression> &patterns, const QString &text);
