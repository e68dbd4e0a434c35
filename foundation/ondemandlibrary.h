// Parts of the library that would cost every host their load time (the web
// engine's views, libcurl's transport) live in libraries of their own that
// no level links. They sit beside the levels, in the build tree and in an
// installation alike, and are loaded when first needed.
#pragma once

#include <QString>

// The entry point `symbol` of the library `fileName` beside the levels,
// loading it; nullptr when it cannot be loaded or lacks the symbol, with
// the reason in `error`. A library once loaded stays in the process.
void *resolveOnDemandLibrary(const char *fileName, const char *symbol, QString *error);
