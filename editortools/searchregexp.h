// The editor tools' line search. It is implemented at the bottom level
// (foundation/textsearch) because the text log widget below the editors
// searches with it too; the editor tools reach it through this header.
#pragma once

#include "foundation/textsearch.h"
