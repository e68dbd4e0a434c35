// The downloader libraries' load hooks, for tests. Not installed: a host has
// no use for them.
#pragma once

// A function the loading thread runs before it loads the threaded
// downloader's library; when it returns false the library counts as one
// that cannot be loaded. Null: none.
void setThreadedDownloaderLoadHook(bool (*hook)());
// The same for the network downloader's library.
void setNetworkDownloaderLoadHook(bool (*hook)());
