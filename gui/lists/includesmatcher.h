// The include chooser's matcher: the include lines of the document that
// contain the typed text, alphabetically.
#pragma once

#include "gui/lists/match.h"
#include "gui/lists/matchcandidate.h"

class IncludesMatcher : public MatchIterator
{
public:
    IncludesMatcher() = default;
    explicit IncludesMatcher(QList<MatchCandidate> candidates) : m_candidates(std::move(candidates)) { }

    QList<MatchCandidate> &candidates() { return m_candidates; }
    QList<Match> matches(const QString &text) override;

private:
    QList<MatchCandidate> m_candidates;
};
