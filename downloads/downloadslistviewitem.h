// One download in the downloads window: a row that owns its downloader,
// writes the data to a file of its own made at the target path followed by
// ".part" (or beside it, when that name is taken), shows a progress
// bar and the time remaining, retries a broken transfer from where it
// stopped, checks the expected MD5, renames the file when it is complete and
// reports through its DownloadInfo.
#pragma once

#include "downloads/downloader.h"
#include "downloads/downloadinfo.h"
#include "downloads/partfilewriter.h"
#include "gui/lists/zorvanlistviewitem.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class DownloadsListView;

class DownloadsListViewItem : public QObject, public ZorvanListViewItem
{
    Q_OBJECT
public:
    // Download flags given by the requester.
    enum Flag {
        Hidden = 0x1,      // never shown, not kept in the history
        StopImage = 0x2,   // the stop image right of the progress bar
        Overwrite = 0x4,   // replace an existing target; no other name is chosen
        NameFromUrl = 0x8, // the file is named after the whole URL
    };
    // A server that keeps dropping the connection after a few bytes must not
    // keep a row busy for ever.
    static constexpr int MaxRetries = 16;
    // The shortest time between two paints of a running row's progress: a
    // fast transfer reports a block every few microseconds, and painting
    // each one would keep the GUI thread from everything else.
    static constexpr int ProgressPaintInterval = 50;

    // Appended after the last row; a queued row waits hidden until started.
    DownloadsListViewItem(DownloadsListView *view, const QUrl &url, const Path &target, void *userData,
                          int flags, bool queued);
    // A finished download read back from the history.
    DownloadsListViewItem(DownloadsListView *view, const QUrl &url, const Path &target,
                          const QString &description);
    ~DownloadsListViewItem() override;

    // Makes the empty ".part" file and starts the downloader; throws
    // HException when the ".part" file cannot be made.
    void start();
    // As start, but a ".part" file that cannot be made ends the download
    // with an error, reported from the event loop.
    void startOrFail();

    // The requester's handle: the row's own record.
    DownloadInfo *handle() { return &m_info; }
    const DownloadInfo &info() const { return m_info; }
    int flags() const { return m_flags; }
    bool isActive() const { return m_active; }
    bool isQueued() const { return m_queued; }
    void setQueued(bool queued);
    QString statusText() const { return m_statusText; }
    // The ".part" file the row made, else the name it makes it under.
    QString partPath() const;
    // The MD5 the finished file must have (hexadecimal, any case); empty
    // checks nothing.
    void setExpectedMd5(const QString &md5) { m_expectedMd5 = md5.trimmed(); }
    Downloader *downloader() const { return m_downloader; }

    // The status text for the time remaining, from the milliseconds since the
    // start, this attempt's total and done counts and the bytes of the file
    // present; empty when nothing can be told.
    static QString remainingText(qint64 elapsed, qint64 total, qint64 done, qint64 bytesDone);

    void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;
    void setup() override;
    int width(const QFontMetrics &metrics, const Q3ListView *view, int column) const override;

signals:
    void progress(const DownloadInfo &download);
    void finished(const DownloadInfo &download);
    void error(const DownloadInfo &download);

public slots:
    void dataReceived(const QByteArray &bytes);
    void readProgress(qint64 done, qint64 total);
    void downloadComplete(bool error);
    void retryDownload();
    void downloadComplete();

private:
    // Takes the offset the downloader's data starts at: a server that sent
    // the whole file again makes the ".part" start again.
    void adoptDataOffset();
    // Where the download ends: success when the text is empty.
    void end(const QString &errorText);
    // In the ".part" file's writer thread, once the file is on disk: the
    // MD5 check (a file that fails it goes) and the rename to the target;
    // returns the text the download ends with, empty for success (a
    // refused rename names the ".part" file, which keeps the bytes). Takes
    // nothing of the row, which may be gone by then.
    static QString completeFile(const MadeFile &part, const QString &target, bool overwrite,
                                const QString &expectedMd5, const QString &md5, bool log);
    // The ".part" file could not take a block: the transfer stops.
    void writeFailed(const QString &reason);
    // Every block is on disk and the file closed, checked and placed, or
    // the error (the write's, or the outcome of the checks and rename).
    void writeFinished(const QString &error, const QString &outcome);
    // The disk caught up with a transfer held back for it.
    void writeDrained();
    // Ends a failed download: the ".part" file the row made goes.
    void fail(const QString &text);
    void setRowHeight(int height);
    // Repaints the row now, or once the paint interval since the last
    // progress paint has passed.
    void repaintProgress();
    void moveBelowRunningRows();
    DownloadsListView *downloadsView() const;

    DownloadInfo m_info;
    int m_flags = 0;
    bool m_active = false;
    bool m_queued = false;
    bool m_progressMade = false;
    int m_retries = 0;
    qint64 m_resumeOffset = 0;
    qint64 m_startTime = 0;
    QString m_statusText;
    QString m_expectedMd5;
    QPointer<Downloader> m_downloader;
    PartFileWriter m_part;
    // Why the ".part" file took no more blocks; the download's error.
    QString m_writeError;
    bool m_holding = false; // the downloader's data is held for the disk
    QElapsedTimer m_sinceProgressPaint;
    QTimer m_progressPaint;
};
