/*
 * Keeps one process-wide downloader pointer, null until set; the last one set replaces the earlier
 * without deleting it.
 */
#include "packages/cataloguedownloader.h"

namespace {

CatalogueDownloader *s_instance = nullptr;

} // namespace

CatalogueDownloader::~CatalogueDownloader() = default;

CatalogueDownloader *CatalogueDownloader::instance()
{
    return s_instance;
}

void CatalogueDownloader::setInstance(CatalogueDownloader *downloader)
{
    s_instance = downloader;
}
