// Searching one line of text for a pattern, as the find commands of every
// view do it. It sits at the bottom level so that the base widgets (the text
// log) and the editor tools search alike.
#pragma once

#include <QRegularExpression>
#include <QString>

// The index of the first match starting at or after `from` (forwards) or of
// the last one starting at or before it (backwards); -1 when there is none or
// `from` is -1. Empty matches never count; with whole words a match must
// stand between non-identifier characters (ASCII letters, digits, "_") or
// the text's edges. On success `matched` (when given) receives the match.
int searchRegExp(const QRegularExpression &pattern, const QString &text, int from, bool forwards,
                 bool wholeWords, QString *matched = nullptr);
