#include "downloads/downloadswindow.h"

#include "downloads/downloader.h"
#include "downloads/downloadslistview.h"
#include "downloads/downloadslistviewitem.h"
#include "downloads/internetoptions.h"
#include "gui/images/imagecatalogue.h"
#include "settings/environmentpropertyvalue.h"

#include <QTimer>
#include <QVBoxLayout>

namespace {

DownloadsWindow *s_window = nullptr;

// Connects a row's signal to a requester's slot given as a SLOT() text or
// as a bare method name taking the DownloadInfo; requesters name their
// slots at run time, so this is a connection by name.
void connectByName(DownloadsListViewItem *item, const char *signal, QObject *receiver, const char *slot,
                   Qt::ConnectionType type = Qt::AutoConnection)
{
    if (!receiver || !slot || !*slot)
        return;
    QByteArray method(slot);
    if (method.at(0) != '1' && method.at(0) != '2')
        method = '1' + method + "(DownloadInfo)";
    QObject::connect(item, signal, receiver, method.constData(), type);
}

} // namespace

DownloadsWindow::DownloadsWindow(QWidget *parent, const char *name)
    : ZorvanDockWindow(parent, name)
    , m_list(new DownloadsListView(this, "downloads-list"))
{
    qRegisterMetaType<DownloadInfo>();
    setWindowTitle(QStringLiteral("Downloads"));
    mainLayout()->addWidget(m_list);
    if (const QPixmap *image = webDocumentPixmap())
        m_list->setDownloadImage(*image);
    m_list->restoreHistory();
    if (!s_window)
        s_window = this;
}

DownloadsWindow::~DownloadsWindow()
{
    if (s_window == this)
        s_window = nullptr;
}

DownloadsWindow *DownloadsWindow::instance()
{
    return s_window;
}

DownloadInfo *DownloadsWindow::download(const QUrl &url, const QString &directory, void *userData, int flags,
                                        QObject *progressReceiver, const char *progressSlot,
                                        QObject *finishedReceiver, const char *finishedSlot,
                                        QObject *errorReceiver, const char *errorSlot, const QString &description,
                                        const QString &expectedMd5)
{
    DownloadsListViewItem *item = m_list->addDownload(url, directory, userData, flags);
    item->handle()->description = description;
    item->setExpectedMd5(expectedMd5);
    connectByName(item, SIGNAL(progress(DownloadInfo)), progressReceiver, progressSlot);
    connectByName(item, SIGNAL(finished(DownloadInfo)), finishedReceiver, finishedSlot);
    connectByName(item, SIGNAL(error(DownloadInfo)), errorReceiver, errorSlot);
    connect(item, &DownloadsListViewItem::progress, this, &DownloadsWindow::progress);
    connect(item, &DownloadsListViewItem::finished, this, &DownloadsWindow::finished);
    return item->handle();
}

void DownloadsWindow::download(const QUrl &url, const QString &directory, QObject *finishedReceiver,
                               const char *finishedSlot, QObject *errorReceiver, const char *errorSlot)
{
    // The error slot comes first, so that the package list has told of the
    // failure before it reads the older copy.
    DownloadsListViewItem *item = m_list->addDownload(
            url, directory, nullptr, DownloadsListViewItem::Hidden | DownloadsListViewItem::Overwrite);
    connectByName(item, SIGNAL(error(DownloadInfo)), errorReceiver, errorSlot);
    connect(item, &DownloadsListViewItem::progress, this, &DownloadsWindow::progress);
    connect(item, &DownloadsListViewItem::finished, this, &DownloadsWindow::finished);
    connectByName(item, SIGNAL(finished(DownloadInfo)), finishedReceiver, finishedSlot, Qt::QueuedConnection);
}

void DownloadsWindow::showEvent(QShowEvent *event)
{
    ZorvanDockWindow::showEvent(event);
    // From the event loop, once the window has been laid out: the load
    // only starts its thread here.
    QTimer::singleShot(0, this, [] {
        if (InternetOptions::instance().downloaderKind()->value() == QLatin1String(QtDownloaderKind))
            prepareNetworkDownloader();
        else
            prepareThreadedDownloader();
    });
}

DownloadsListViewItem *DownloadsWindow::itemOf(const DownloadInfo *handle) const
{
    for (DownloadsListViewItem *row : m_list->items())
        if (row->handle() == handle)
            return row;
    return nullptr;
}
