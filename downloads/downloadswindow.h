// The one place through which the IDE downloads files: the package
// catalogue, package files, the release-update file and news feeds ask it
// for downloads, which it lists as rows of its DownloadsListView and
// announces through its own progress and finished signals. The package
// system fetches its catalogue through it while it exists.
#pragma once

#include "downloads/downloadinfo.h"
#include "mainwindow/zorvandockwindow.h"

class DownloadsListView;
class DownloadsListViewItem;

class DownloadsWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    // The host makes one; it lists the history again as finished rows.
    explicit DownloadsWindow(QWidget *parent = nullptr, const char *name = "Downloads");
    ~DownloadsWindow() override;

    // The window, or null while there is none.
    static DownloadsWindow *instance();

    // Starts a download of the URL into the directory and returns its handle
    // (the row's own record, valid while the row lives). Flags are those of
    // DownloadsListViewItem. Each receiver and slot pair is optional; a slot
    // is a SLOT() text or a bare method name, called with the DownloadInfo.
    // The description is kept in the history; a non-empty expected MD5
    // (hexadecimal, any case) is checked before the file takes its name.
    DownloadInfo *download(const QUrl &url, const QString &directory, void *userData, int flags,
                           QObject *progressReceiver, const char *progressSlot, QObject *finishedReceiver,
                           const char *finishedSlot, QObject *errorReceiver, const char *errorSlot,
                           const QString &description = QString(), const QString &expectedMd5 = QString());
    // The package catalogue's download: replaces the older copy, hidden.
    // From the event loop it calls the error slot (when the download failed
    // and a receiver is given) and then the finished slot, each by name.
    void download(const QUrl &url, const QString &directory, QObject *finishedReceiver, const char *finishedSlot,
                  QObject *errorReceiver, const char *errorSlot);

    DownloadsListView *listView() const { return m_list; }
    // The row of a handle returned by download, or null.
    DownloadsListViewItem *itemOf(const DownloadInfo *handle) const;

signals:
    void progress(const DownloadInfo &download);
    void finished(const DownloadInfo &download);

protected:
    // A window shown is a download to come: the downloader's library of the
    // chosen kind starts loading then, in a thread of its own, so that the
    // first download does not wait for it.
    void showEvent(QShowEvent *event) override;

private:
    DownloadsListView *m_list;
};
