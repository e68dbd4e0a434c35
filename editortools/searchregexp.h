// The editor tools' find rules: building a find expression, searching and
// counting in a line, expanding replacement captures and file-type wildcard
// lists. They are implemented at the bottom level (foundation/textsearch)
// because the text log widget below the editors searches with them too; the
// editor tools reach them through this header.
#pragma once

#include "foundation/findparameters.h"
#include "foundation/textsearch.h"
