#include "packages/cataloguedownloader.h"

#include "foundation/fileoperations.h"
#include "packages/downloadinfo.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace {

CatalogueDownloader *s_instance = nullptr;

void callSlot(QObject *receiver, const char *slot, const DownloadInfo &download)
{
    if (receiver && slot && *slot)
        QMetaObject::invokeMethod(receiver, slot, Qt::DirectConnection, Q_ARG(DownloadInfo, download));
}

} // namespace

CatalogueDownloader::~CatalogueDownloader() = default;

CatalogueDownloader *CatalogueDownloader::instance()
{
    static LocalCopyDownloader standIn;
    return s_instance ? s_instance : &standIn;
}

void CatalogueDownloader::setInstance(CatalogueDownloader *downloader)
{
    s_instance = downloader;
}

void LocalCopyDownloader::download(const QUrl &url, const QString &directory, QObject *finishedReceiver,
                                   const char *finishedSlot, QObject *errorReceiver, const char *errorSlot)
{
    DownloadInfo info;
    info.url = url;
    const QString source = url.isLocalFile() ? url.toLocalFile() : url.toString();
    const QString target = directory + QLatin1Char('/') + QFileInfo(source).fileName();
    info.path = Path(target);

    createDirectory(directory);
    // The copy goes through a sibling, so that a failed copy keeps the older
    // catalogue that the finished slot then reads.
    const QString partial = target + QLatin1String(".part");
    forceRemoveFile(partial);
    if (!QFileInfo(source).isFile()) {
        info.errorText = QLatin1String("cannot open ") + source;
    } else if (!copyFile(source, partial) || !QFile::exists(partial)) {
        info.errorText = QLatin1String("cannot copy ") + source;
    } else {
        forceRemoveFile(target);
        if (!QFile::rename(partial, target))
            info.errorText = QLatin1String("cannot write ") + target;
        else
            info.bytesDone = int(QFileInfo(target).size());
    }
    forceRemoveFile(partial);
    info.finished = true;

    QPointer<QObject> finished = finishedReceiver;
    QPointer<QObject> error = errorReceiver;
    const QByteArray finishedName = finishedSlot;
    const QByteArray errorName = errorSlot;
    QTimer::singleShot(0, [=] {
        if (!info.errorText.isEmpty() && error)
            callSlot(error, errorName.constData(), info);
        if (finished)
            callSlot(finished, finishedName.constData(), info);
    });
}
