// The one call through which the package system fetches its catalogue. The
// downloads window implements it and installs itself while it exists.
#pragma once

#include <QString>
#include <QUrl>

class QObject;

class CatalogueDownloader
{
public:
    virtual ~CatalogueDownloader();

    // Fetches the URL into the directory under the URL's file name, replacing
    // an older copy. Returns at once; from the event loop it calls the error
    // slot (when the download failed and a receiver is given) and then the
    // finished slot, each by name with the download's DownloadInfo.
    virtual void download(const QUrl &url, const QString &directory, QObject *finishedReceiver,
                          const char *finishedSlot, QObject *errorReceiver, const char *errorSlot) = 0;

    // The downloader in use, or null while none is installed. Not owned.
    static CatalogueDownloader *instance();
    static void setInstance(CatalogueDownloader *downloader);
};
