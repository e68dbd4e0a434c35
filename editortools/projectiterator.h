// The project selector's matcher: the projects of the loaded solution whose
// names contain the typed text. A project below folders shows as
// "Name in Outer > Inner"; the active one carries the note "Active".
#pragma once

#include "gui/lists/match.h"

class ProjectIterator : public MatchIterator
{
public:
    QList<Match> matches(const QString &text) override;

    // The name the main window holds as its active project.
    static QString activeProjectName();
    // The matches among the project list's entries, as matches() finds them
    // in the project system's list.
    static QList<Match> matchesIn(const QStringList &entries, const QString &text, const QString &active);
};
