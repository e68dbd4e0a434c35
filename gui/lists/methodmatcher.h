// The function chooser's matcher: the functions whose names contain the
// typed text, shown with their scope, alphabetically.
#pragma once

#include "gui/lists/match.h"
#include "gui/lists/matchcandidate.h"

class MethodMatcher : public MatchIterator
{
public:
    MethodMatcher() = default;
    explicit MethodMatcher(QList<MatchCandidate> candidates) : m_candidates(std::move(candidates)) { }

    QList<MatchCandidate> &candidates() { return m_candidates; }
    QList<Match> matches(const QString &text) override;

private:
    QList<MatchCandidate> m_candidates;
};
