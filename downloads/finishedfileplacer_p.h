// Installs the finished-file placer, for tests that hold the placing up.
// Not installed: a host has no use for it.
#pragma once

class FinishedFilePlacer;

// The placer FinishedFilePlacer::instance() answers. Not owned; null
// restores the library's own. Installed while no download is finishing.
void setFinishedFilePlacer(const FinishedFilePlacer *placer);
