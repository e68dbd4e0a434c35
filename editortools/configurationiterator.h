// The configuration selector's matcher: the build configurations of the
// active project (or of the solution) that contain every typed word, with
// each occurrence of each word marked.
#pragma once

#include "gui/lists/match.h"

class ConfigurationIterator : public MatchIterator
{
public:
    QList<Match> matches(const QString &text) override;
};
