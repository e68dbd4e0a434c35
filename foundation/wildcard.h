// Wildcard patterns in which "*" also crosses "/" (file filters, include and
// exclude lists): Qt's own wildcard conversion stops "*" at a separator.
#pragma once

#include <QRegularExpression>
#include <QString>

// An anchored expression for the pattern: "*" matches any run of characters,
// "/" included; "?" matches one character; "[...]" is a character class
// ("[!...]" negated); every other character stands for itself.
QRegularExpression wildcardRegularExpression(
    const QString &pattern, Qt::CaseSensitivity cs = Qt::CaseSensitive);
// Whether the whole text matches the pattern.
bool wildcardMatch(
    const QString &pattern, const QString &text, Qt::CaseSensitivity cs = Qt::CaseSensitive);
