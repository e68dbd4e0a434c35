// Fetches one URL with a GET request, optionally from a byte offset so that a
// broken download can go on where it stopped, and hands the bytes to its
// owner as they arrive. The owner is a row of the downloads window, which
// has them written to the ".part" file, shows the progress and retries.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class Downloader : public QObject
{
    Q_OBJECT
public:
    explicit Downloader(QObject *parent = nullptr);
    ~Downloader() override;

    // Begins a download of the URL from the offset (0: the whole file).
    // Returns 0; failures come as downloadComplete(true).
    virtual int start(const QUrl &url, qint64 offset) = 0;
    // Stops the download; it then completes with an error.
    virtual void abort() = 0;
    // What went wrong in the last attempt.
    virtual QString errorString() const = 0;
    // Holds the data back (true) or lets it come again (false), for an
    // owner whose disk is behind: while held, no dataReceived or
    // downloadComplete comes, and the transport stops reading once its
    // own buffer is full. The hold outlasts a new start. False when this
    // downloader cannot hold; the owner then waits for its disk itself.
    virtual bool setHeld(bool held);

    // Where in the file the bytes of the current attempt begin: the offset
    // asked for, or 0 when the server sent the whole file again. Valid from
    // the first dataReceived of an attempt on.
    qint64 dataOffset() const { return m_dataOffset; }

    // When false every request asks that no cached copy be used.
    bool allowCaching = false;

    // Milliseconds without any byte after which an attempt fails; tests make
    // it short. 0 waits for ever.
    static int transferTimeout();
    static void setTransferTimeout(int milliseconds);

signals:
    void dataReceived(const QByteArray &bytes);
    // Bytes received in this attempt, and the bytes this attempt will
    // deliver (-1 while unknown).
    void downloadProgress(qint64 done, qint64 total);
    // True means the attempt failed.
    void downloadComplete(bool error);

protected:
    qint64 m_dataOffset = 0;
};

// The downloader-kind option's values: the network downloader on Qt's
// access manager (the default), and the threaded one on libcurl. Any text
// other than the first one chooses the threaded downloader.
inline constexpr char QtDownloaderKind[] = "Qt";
inline constexpr char ThreadedDownloaderKind[] = "Threaded";

// A new downloader for one download, of the kind its option names, with
// caching as its option says. Each kind is a library of its own, loaded in
// the background with its first downloader; a downloader made before that
// has ended passes everything on to the real one once it is there. When the
// threaded one's library cannot be loaded, that is the network downloader,
// with a warning; when the network downloader's cannot be, every attempt of
// the downloader fails with an error that says so, and the next downloader
// tries the load again.
Downloader *createDownloader(QObject *parent);
// Starts loading the threaded downloader's library in the background unless
// that has begun; true once the load has ended, loaded or not. Call on the
// GUI thread.
bool prepareThreadedDownloader();
// Starts loading the network downloader's library in the background unless
// that has begun; true once it is loaded. Call on the GUI thread.
bool prepareNetworkDownloader();

// The User-Agent every request sends: the application identifier and, in
// parentheses, the system's description.
QString userAgent();

// Appends a line to the "&Network Log" output page when the network log
// option is on and the main window has an output window.
void networkLog(const QString &text);
// Whether the network log option is on; callers that log for every block
// ask first, so that the off case builds no text.
bool networkLogEnabled();

// Whether the address is one that a request with a Range header applies to
// (http or https).
bool isHttpUrl(const QUrl &url);
// The first byte of a Content-Range value "bytes first-last/length"; -1 when
// the value has another form.
qint64 contentRangeStart(const QByteArray &value);
