/*
 * Keeps one shared source pointer, which a source clears on its own destruction if it is still
 * installed.
 */
#include "editortools/symbolsource.h"

namespace {
SymbolSource *installedSource = nullptr;
} // namespace

SymbolSource::~SymbolSource()
{
    if (installedSource == this)
        installedSource = nullptr;
}

SymbolSource *SymbolSource::installed()
{
    return installedSource;
}

void SymbolSource::install(SymbolSource *source)
{
    installedSource = source;
}
