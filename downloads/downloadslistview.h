// The list of the downloads window: one row per download, newest last, at
// most four running at once while further ones wait hidden in a queue.
// Finished rows stay as history, which is kept in an environment option and
// read back when the list is made.
#pragma once

#include "gui/lists/zorvanlistview.h"

#include <QPixmap>
#include <QUrl>

struct DownloadInfo;
class DownloadsListViewItem;
class Q3ListViewItem;

class DownloadsListView : public ZorvanListView
{
    Q_OBJECT
public:
    static constexpr int MaxRunning = 4;
    // Numbered names tried before a download gives up finding a free one.
    static constexpr int MaxNameNumber = 9999;

    explicit DownloadsListView(QWidget *parent = nullptr, const char *name = nullptr);
    ~DownloadsListView() override;

    // A new row downloading the URL into the directory (made when missing),
    // started at once unless four run already. Never throws: a download
    // that cannot start ends with an error from the event loop.
    DownloadsListViewItem *addDownload(const QUrl &url, const QString &directory, void *userData, int flags);

    // The file name a download of the URL gets before numbering: the URL's
    // file name, or with NameFromUrl the whole URL with the characters file
    // names cannot hold written as two lower-case hexadecimal digits.
    static QString targetFileName(const QUrl &url, int flags);
    // The target path in the directory: without Overwrite the first of
    // "name", "base(1).rest", "base(2).rest", … that nothing (no file, no
    // link, even one to nothing), no ".part" file and no unfinished row
    // holds, where base is the name up to its first '.'.
    QString freeTargetPath(const QString &directory, const QString &fileName, int flags) const;

    // Finished rows for the entries of the history option.
    void restoreHistory();

    int runningCount() const { return m_running; }
    QList<DownloadsListViewItem *> items() const;
    QPixmap downloadImage() const { return m_downloadImage; }
    void setDownloadImage(const QPixmap &image) { m_downloadImage = image; }

public slots:
    void finished(const DownloadInfo &download);
    void contextMenuRequested(Q3ListViewItem *item, const QPoint &position, int column);
    void clearHistory();
    void viewContainingDirectory();

private:
    bool isTaken(const QString &path) const;
    void writeHistory();

    int m_running = 0;
    QPixmap m_downloadImage;
};
