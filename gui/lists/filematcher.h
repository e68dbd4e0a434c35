// Lists the folder a typed path names: the entries whose names begin with
// the path's last, partial name (compared without regard to case).
#pragma once

#include "gui/lists/match.h"

class FileMatcher : public MatchIterator
{
public:
    // mode 1 lists folders only, any other value folders and files.
    explicit FileMatcher(int mode) : m_mode(mode) { }

    QList<Match> matches(const QString &text) override;

private:
    int m_mode;
};
