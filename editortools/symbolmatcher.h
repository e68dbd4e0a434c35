// The go-to-symbol chooser's matcher: the source browser's symbols whose
// names contain the typed text. A name listed once is shown bare; overloads
// keep their parameter lists so they can be told apart.
#pragma once

#include "gui/lists/match.h"

class SymbolMatcher : public MatchIterator
{
public:
    QList<Match> matches(const QString &text) override;
};
