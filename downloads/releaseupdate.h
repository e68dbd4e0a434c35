// The newest release of the product that the release-update check found:
// its download address (empty while none is known) and its version. One
// record for the whole process; the release icon writes it and the page
// scripting object reads it.
#pragma once

#include "foundation/version.h"

#include <QString>

struct ReleaseUpdate
{
    QString url;
    Version version;
};

const ReleaseUpdate &releaseUpdate();
void setReleaseUpdate(const ReleaseUpdate &update);
