#include "downloads/downloadslistviewitem.h"

#include "downloads/downloadclock.h"
#include "downloads/downloader.h"
#include "downloads/downloadslistview.h"
#include "downloads/finishedfileplacer.h"
#include "foundation/hexception.h"
#include "foundation/punctuationprovider.h"
#include "foundation/savefile.h"
#include "foundation/textformatting.h"
#include "gui/images/imagecatalogue.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTimer>

#include <cmath>

#include <sys/stat.h>

namespace {

constexpr int ShortRowHeight = 48;
constexpr int TallRowHeight = 64;

QString finishedStatus(const DownloadInfo &info)
{
    const QFileInfo file(info.path.toString());
    const QString size = file.isFile() ? formatMegaSize(quint64(file.size()), 0, true) : QStringLiteral("missing");
    return size + QLatin1Char(' ') + PunctuationProvider::instance().emDash() + QLatin1Char(' ') + info.url.host();
}

} // namespace

DownloadsListViewItem::DownloadsListViewItem(DownloadsListView *view, const QUrl &url, const Path &target,
                                             void *userData, int flags, bool queued)
    : ZorvanListViewItem(view, ZorvanListView::lastChild(view), url.toString())
    , m_flags(flags)
    , m_queued(queued)
{
    m_info.url = url;
    m_info.path = target;
    m_info.userData = userData;
    setVisible(!(flags & Hidden) && !queued);
    setRowHeight(ShortRowHeight);
    m_progressPaint.setSingleShot(true);
    connect(&m_progressPaint, &QTimer::timeout, this, &DownloadsListViewItem::repaintProgress);
    connect(&m_part, &PartFileWriter::failed, this, &DownloadsListViewItem::writeFailed);
    connect(&m_part, &PartFileWriter::finished, this, &DownloadsListViewItem::writeFinished);
    connect(&m_part, &PartFileWriter::drained, this, &DownloadsListViewItem::writeDrained);
}

DownloadsListViewItem::DownloadsListViewItem(DownloadsListView *view, const QUrl &url, const Path &target,
                                             const QString &description)
    : ZorvanListViewItem(view, ZorvanListView::lastChild(view), url.toString())
{
    m_info.url = url;
    m_info.path = target;
    m_info.finished = true;
    m_info.description = description;
    m_statusText = finishedStatus(m_info);
    setRowHeight(ShortRowHeight);
}

DownloadsListViewItem::~DownloadsListViewItem()
{
    // The downloader is a child object and goes with the row; the ".part"
    // of a download cut short stays for nobody to resume, so it goes too.
    if (m_active) {
        delete m_downloader.data();
        m_part.remove();
    }
}

QString DownloadsListViewItem::partPath() const
{
    const QString made = m_part.path();
    return made.isEmpty() ? m_info.path.toString() + QLatin1String(".part") : made;
}

void DownloadsListViewItem::setQueued(bool queued)
{
    m_queued = queued;
    setVisible(!(m_flags & Hidden) && !queued);
}

void DownloadsListViewItem::start()
{
    m_writeError.clear();
    m_holding = false;
    if (!m_part.open(m_info.path.toString() + QLatin1String(".part")))
        throw HException(QStringLiteral("cannot open %1.part for writing: %2")
                                 .arg(m_info.path.toString(), m_part.errorString()));

    m_downloader = createDownloader(this);
    connect(m_downloader, &Downloader::dataReceived, this, &DownloadsListViewItem::dataReceived);
    connect(m_downloader, &Downloader::downloadProgress, this, &DownloadsListViewItem::readProgress);
    connect(m_downloader, &Downloader::downloadComplete, this,
            qOverload<bool>(&DownloadsListViewItem::downloadComplete));

    m_startTime = DownloadClock::instance()->milliseconds();
    m_progressMade = false;
    m_resumeOffset = 0;
    m_retries = 0;
    m_active = true;
    m_downloader->start(m_info.url, 0);
    networkLog(QStringLiteral("download: %1").arg(m_info.url.toString()));
}

void DownloadsListViewItem::startOrFail()
{
    try {
        start();
    } catch (const HException &failure) {
        // Reported like any failed download, once the requester has had the
        // chance to connect to the row's signals.
        const QString text = QString::fromStdString(failure.message());
        m_active = true;
        QTimer::singleShot(0, this, [this, text] { end(text); });
    }
}

void DownloadsListViewItem::adoptDataOffset()
{
    if (!m_downloader || m_downloader->dataOffset() == m_resumeOffset)
        return;
    const qint64 offset = m_downloader->dataOffset();
    networkLog(QStringLiteral("restarting at %1 (from %2)").arg(offset).arg(m_resumeOffset));
    // A cut that fails comes back as the writer's failure.
    m_part.truncate(offset);
    m_resumeOffset = offset;
}

void DownloadsListViewItem::dataReceived(const QByteArray &bytes)
{
    if (!m_active || !m_part.isOpen() || !m_writeError.isEmpty())
        return;
    adoptDataOffset();
    m_part.write(bytes);
    m_progressMade = true;
    // A disk behind the network: the transfer waits for it rather than
    // the file filling memory, and the GUI thread waits only where the
    // downloader cannot hold its data back.
    if (!m_holding && m_part.isFull()) {
        m_holding = m_downloader && m_downloader->setHeld(true);
        if (!m_holding)
            m_part.waitForRoom();
    }
}

void DownloadsListViewItem::writeDrained()
{
    if (!m_holding)
        return;
    m_holding = false;
    if (m_downloader)
        m_downloader->setHeld(false);
}

QString DownloadsListViewItem::remainingText(qint64 elapsed, qint64 total, qint64 done, qint64 bytesDone)
{
    if (bytesDone <= 0 || total < done)
        return QString();
    const double minutes = std::ceil(double(elapsed) * double(total - done) / double(bytesDone) / 60000.0);
    if (minutes < 2)
        return QStringLiteral("1 minute remaining");
    return QStringLiteral("%1 minutes remaining").arg(qint64(minutes));
}

void DownloadsListViewItem::readProgress(qint64 done, qint64 total)
{
    if (!m_active)
        return;
    adoptDataOffset();
    if (networkLogEnabled())
        networkLog(QStringLiteral("readProgress: done = %1, total=%2 offset=%3").arg(done).arg(total).arg(m_resumeOffset));
    m_info.bytesDone = m_resumeOffset + done;
    if (total >= 0) {
        if (m_info.bytesTotal < 0) {
            m_info.bytesTotal = total + m_resumeOffset;
            setRowHeight(TallRowHeight);
        }
        const QString remaining = remainingText(DownloadClock::instance()->milliseconds() - m_startTime, total,
                                                done, m_info.bytesDone);
        if (!remaining.isEmpty())
            m_statusText = remaining;
    }
    emit progress(m_info);
    repaintProgress();
}

void DownloadsListViewItem::repaintProgress()
{
    const qint64 since = m_sinceProgressPaint.isValid() ? m_sinceProgressPaint.elapsed() : ProgressPaintInterval;
    if (since < ProgressPaintInterval) {
        if (!m_progressPaint.isActive())
            m_progressPaint.start(int(ProgressPaintInterval - since));
        return;
    }
    m_progressPaint.stop();
    m_sinceProgressPaint.start();
    repaint();
}

void DownloadsListViewItem::downloadComplete(bool failed)
{
    if (!m_active)
        return;
    networkLog(QStringLiteral("readFinished: (error = %1)").arg(failed ? 1 : 0));
    if (!m_writeError.isEmpty()) {
        fail(m_writeError);
        return;
    }
    if (!m_part.isOpen())
        return; // already finishing
    if (failed && m_progressMade && m_retries < MaxRetries) {
        ++m_retries;
        QTimer::singleShot(0, this, &DownloadsListViewItem::retryDownload);
        return;
    }
    if (failed) {
        fail(m_downloader && !m_downloader->errorString().isEmpty() ? m_downloader->errorString()
                                                                    : QStringLiteral("Download failed"));
        return;
    }
    // The checks and the rename wait for the last block to reach the disk,
    // and are made by the writer's thread too: a folder's sync or the
    // replacement of a large file would stall the window.
    m_part.finish(!m_expectedMd5.isEmpty(),
                  [part = m_part.madeFile(), target = m_info.path.toString(), overwrite = bool(m_flags & Overwrite),
                   expected = m_expectedMd5, log = networkLogEnabled()](const QString &md5) {
                      return completeFile(part, target, overwrite, expected, md5, log);
                  });
}

void DownloadsListViewItem::fail(const QString &text)
{
    networkLog(QStringLiteral("readFinished: error, removing file %1 (error = %2)").arg(partPath(), text));
    m_part.remove();
    end(text);
}

void DownloadsListViewItem::writeFailed(const QString &reason)
{
    if (!m_active || !m_writeError.isEmpty())
        return;
    m_writeError = QTx::cannotWriteText(partPath(), reason);
    networkLog(QStringLiteral("dataReceived: %1").arg(m_writeError));
    // The transfer ends with an error, which then reports this one; a
    // downloader between attempts has nothing to end, and the retry does.
    if (m_downloader)
        m_downloader->abort();
}

void DownloadsListViewItem::writeFinished(const QString &error, const QString &outcome)
{
    if (!m_active)
        return;
    if (!error.isEmpty()) {
        fail(QTx::cannotWriteText(partPath(), error));
        return;
    }
    end(outcome);
}

QString DownloadsListViewItem::completeFile(const MadeFile &part, const QString &target, bool overwrite,
                                            const QString &expectedMd5, const QString &md5, bool log)
{
    // The log is the Output window's, on the GUI thread: its lines are
    // posted there, ahead of the outcome.
    const auto note = [log](const QString &text) {
        if (log)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [text] { networkLog(text); },
                                      Qt::QueuedConnection);
    };
    note(QStringLiteral("readFinished: success"));
    if (!expectedMd5.isEmpty() && md5.compare(expectedMd5, Qt::CaseInsensitive) != 0) {
        note(QStringLiteral("Incorrect MD5 sum for %1 (expected %2 got %3)").arg(part.path, expectedMd5, md5));
        part.removeIfUnchanged();
        return QStringLiteral("MD5 verification failed");
    }
    note(QStringLiteral("readFinished: renaming %1 to %2").arg(part.path, target));
    // The ".part" file, synced by its writer, is the new file's temporary
    // copy, committed as the one writer commits one: an overwrite replaces
    // the older file in one step and keeps what the user set on it; without
    // overwrite a file that appeared meanwhile under the chosen name is never
    // replaced.
    QString reason;
    if (FinishedFilePlacer::instance()->place(part.path, target, overwrite, &reason))
        return QString();
    // The whole download is still in the ".part" file, which stays: the
    // user is told where, to place it by hand.
    const QString refused = QTx::cannotWriteText(target, reason);
    struct stat status;
    if (::lstat(QFile::encodeName(part.path).constData(), &status) != 0 || status.st_dev != part.device
        || status.st_ino != part.inode)
        return refused;
    return refused + QLatin1Char(' ') + QStringLiteral("The download is kept in %1.").arg(part.path);
}

void DownloadsListViewItem::end(const QString &errorText)
{
    m_part.discard();
    m_info.finished = true;
    m_info.errorText = errorText;
    m_info.bytesTotal = -1;
    m_active = false;
    setRowHeight(ShortRowHeight);
    m_statusText = errorText.isEmpty() ? finishedStatus(m_info) : errorText;
    moveBelowRunningRows();
    m_progressPaint.stop();
    repaint();
    // The downloader may be the sender of this call: it goes from the event
    // loop.
    QTimer::singleShot(0, this, qOverload<>(&DownloadsListViewItem::downloadComplete));

    const DownloadInfo info = m_info;
    emit progress(info);
    emit finished(info);
    if (!errorText.isEmpty())
        emit error(info);
}

void DownloadsListViewItem::retryDownload()
{
    if (!m_active || !m_downloader)
        return;
    if (!m_writeError.isEmpty()) {
        fail(m_writeError);
        return;
    }
    m_resumeOffset = m_part.size();
    m_progressMade = false;
    m_downloader->start(m_info.url, m_resumeOffset);
    networkLog(QStringLiteral("retrying download: %1 (from %2)").arg(m_info.url.toString()).arg(m_resumeOffset));
}

void DownloadsListViewItem::downloadComplete()
{
    networkLog(QStringLiteral("downloadComplete"));
    if (m_downloader && !m_active)
        m_downloader->deleteLater();
}

void DownloadsListViewItem::setRowHeight(int height)
{
    setHeight(height);
    if (Q3ListView *view = listView())
        view->triggerUpdate();
}

void DownloadsListViewItem::moveBelowRunningRows()
{
    // Finished rows collect under the running ones.
    Q3ListViewItem *after = nullptr;
    for (Q3ListViewItem *row = nextSibling(); row; row = row->nextSibling()) {
        auto *item = static_cast<DownloadsListViewItem *>(row);
        if (item->isActive() || item->isQueued())
            after = row;
    }
    if (after)
        moveItem(after);
}

DownloadsListView *DownloadsListViewItem::downloadsView() const
{
    return static_cast<DownloadsListView *>(listView());
}

void DownloadsListViewItem::setup()
{
    ZorvanListViewItem::setup();
    setHeight(m_info.bytesTotal >= 0 ? TallRowHeight : ShortRowHeight);
}

int DownloadsListViewItem::width(const QFontMetrics &, const Q3ListView *view, int) const
{
    return view ? view->viewport()->width() : 0;
}

void DownloadsListViewItem::paintCell(QPainter *painter, const QPalette &palette, int column, int width,
                                      int alignment)
{
    if (column != 0) {
        ZorvanListViewItem::paintCell(painter, palette, column, width, alignment);
        return;
    }
    const int rowHeight = height();
    QPixmap canvas(qMax(1, width), qMax(1, rowHeight));
    QPainter p(&canvas);
    p.setFont(painter->font());
    if (isSelected())
        paintSelection(&p, palette, QRect(0, 0, width, rowHeight));
    else
        p.fillRect(0, 0, width, rowHeight, palette.color(QPalette::Base));
    p.setPen(QColor(204, 204, 204));
    p.drawLine(0, 0, width, 0);

    const QPixmap image = downloadsView() ? downloadsView()->downloadImage() : QPixmap();
    const int imageWidth = image.width();
    if (!image.isNull())
        p.drawPixmap(8, (rowHeight - 16 - image.height()) / 2 + 8, image);
    const int left = imageWidth + 16;
    p.setPen(palette.color(QPalette::Text));
    // What the caller called the download, else its address.
    p.drawText(QRect(left, 8, qMax(0, width - left - 8), rowHeight), Qt::AlignLeft | Qt::AlignTop,
               m_info.description.isEmpty() ? m_info.url.toString() : m_info.description);

    if (m_info.bytesTotal >= 0) {
        const QPixmap *stop = stopPixmap();
        const int stopWidth = stop ? stop->width() : 16;
        drawProgressBar(&p, left, rowHeight / 2 - 8, qMax(0, width - imageWidth - stopWidth - 32), 16,
                        m_info.bytesTotal, qMax<qint64>(0, m_info.bytesDone));
        if ((m_flags & StopImage) && stop)
            p.drawPixmap(width - 8 - stop->width(), (rowHeight - stop->height()) / 2, *stop);
    }
    // A failed download says why in red, so that it never passes for a good one.
    const bool failedRow = m_info.finished && !m_info.errorText.isEmpty();
    p.setPen(failedRow ? QColor(200, 30, 30) : palette.color(QPalette::Dark));
    const int fontHeight = p.fontMetrics().height();
    p.drawText(QRect(left, rowHeight - fontHeight - 8, qMax(0, width - left - 8), fontHeight),
               Qt::AlignLeft | Qt::AlignTop, m_statusText);
    p.end();
    painter->drawPixmap(0, 0, canvas);
}
