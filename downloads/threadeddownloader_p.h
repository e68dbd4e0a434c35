// The threaded downloader's seam for tests. Not installed: a host has no use
// for it.
#pragma once

class ThreadedDownloader;

// Whether the downloader's worker waits for the GUI thread to handle what it
// posted.
bool threadedDownloaderWorkerWaiting(const ThreadedDownloader &downloader);
