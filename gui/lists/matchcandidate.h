// One candidate of the code editor's function and include choosers, as the
// chooser collects it from the document; the matchers turn the ones that
// contain the typed text into Match entries.
#pragma once

#include <QString>

struct MatchCandidate
{
    // The include directive's source line (or the file name when the line is
    // unknown); empty for functions.
    QString text;
    // What the typed text is compared with: the function name.
    QString key;
    // The function name shown, or the included file's name.
    QString display;
    // Shown before "::" when not empty.
    QString scope;
    // 0-based; -1 when unknown.
    int line = -1;
};
