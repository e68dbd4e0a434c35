/*
 * Keeps one process-wide pointer to the installed indexer, without owning it, and clears it when
 * that indexer is destroyed.
 */
#include "debugviews/sourceindexer.h"

namespace {

SourceIndexer *&slot()
{
    static SourceIndexer *indexer = nullptr;
    return indexer;
}

} // namespace

SourceIndexer::~SourceIndexer()
{
    if (slot() == this)
        slot() = nullptr;
}

SourceIndexer *SourceIndexer::installed()
{
    return slot();
}

void SourceIndexer::install(SourceIndexer *indexer)
{
    slot() = indexer;
}
