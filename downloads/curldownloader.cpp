#include "downloads/curldownloader.h"

#include <curl/curl.h>

#include <mutex>

namespace {

// libcurl's process-wide set-up, once, before any worker uses it: the loader
// runs it in its own thread right after loading this library. Never undone,
// since a download may still end while the program does.
void curldownloaderGlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

struct CurlDownloader::Handles
{
    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    curl_slist *headers = nullptr;
    bool added = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

CurlDownloader::CurlDownloader(QObject *parent)
    : ThreadedDownloader(parent)
{
    curldownloaderGlobalInit();
}

CurlDownloader::~CurlDownloader()
{
    // The transfer uses this object's members: it ends before they go.
    stopThread();
}

void CurlDownloader::wakeTransfer()
{
    QMutexLocker lock(&m_handleMutex);
    if (m_handles && m_handles->multi)
        curl_multi_wakeup(m_handles->multi);
}

std::size_t CurlDownloader::writeCallback(char *data, std::size_t size, std::size_t count, void *downloader)
{
    const std::size_t bytes = size * count;
    // Fewer bytes than given make libcurl end the transfer with an error.
    return static_cast<CurlDownloader *>(downloader)->receive(data, qint64(bytes)) ? bytes : 0;
}

std::size_t CurlDownloader::headerCallback(char *data, std::size_t size, std::size_t count, void *downloader)
{
    const std::size_t bytes = size * count;
    static_cast<CurlDownloader *>(downloader)->header(QByteArray(data, qsizetype(bytes)));
    return bytes;
}

void CurlDownloader::header(const QByteArray &line)
{
    m_sinceData.restart();
    if (line.startsWith("HTTP/")) {
        // A new reply's header (after a redirect or an interim reply).
        m_contentRange.clear();
        const QList<QByteArray> words = line.trimmed().split(' ');
        m_reason = words.mid(2).join(' ');
        return;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == "content-range")
        m_contentRange = line.mid(colon + 1).trimmed();
}

bool CurlDownloader::fail(const QString &text)
{
    setErrorText(text);
    return false;
}

bool CurlDownloader::acceptResponse()
{
    CURL *easy = m_handles->easy;
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    m_length = length;
    if (!isHttpUrl(m_url)) {
        // Other schemes (file:) are read whole: no range was asked for.
        setResponse(0, m_length);
        m_accepted = true;
        return true;
    }
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    qint64 dataOffset = 0;
    if (status == 200) {
        // A server that ignores the Range sends the whole file again.
        dataOffset = 0;
    } else if (status == 206) {
        const qint64 first = contentRangeStart(m_contentRange);
        if (first != m_offset && first != 0) {
            m_refused = true;
            return fail(QStringLiteral("Unexpected range in the reply (%1) for a download from %2")
                                .arg(QString::fromLatin1(m_contentRange)).arg(m_offset));
        }
        dataOffset = first;
    } else if (status == 416) {
        m_refused = true;
        return fail(QStringLiteral("offset beyond file length"));
    } else {
        m_refused = true;
        return fail(QStringLiteral("Error transferring %1 - server replied: %2 %3")
                            .arg(m_url.toString()).arg(status).arg(QString::fromLatin1(m_reason)));
    }
    setResponse(dataOffset, m_length);
    m_accepted = true;
    return true;
}

bool CurlDownloader::receive(const char *data, qint64 size)
{
    m_sinceData.restart();
    if (isCancelled())
        return false;
    if (!m_accepted && !acceptResponse())
        return false;
    m_received += size;
    // What one read gave goes on at once, so that a slow server's bytes are
    // not held back until a whole block is in; a fast one fills the blocks.
    while (size > 0) {
        const qint64 take = qMin<qint64>(size, BlockSize);
        if (!postBlock(QByteArray(data, qsizetype(take))))
            return false;
        data += take;
        size -= take;
    }
    return true;
}

bool CurlDownloader::transfer()
{
    m_contentRange.clear();
    m_reason.clear();
    m_received = 0;
    m_length = -1;
    m_accepted = false;
    m_refused = false;
    m_sinceData.start();

    {
        QMutexLocker lock(&m_handleMutex);
        m_handles = std::make_unique<Handles>();
        m_handles->multi = curl_multi_init();
        m_handles->easy = curl_easy_init();
    }
    Handles &handles = *m_handles;
    if (!handles.multi || !handles.easy)
        return fail(QStringLiteral("Cannot start a transfer"));

    const bool http = isHttpUrl(m_url);
    const bool https = m_url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const QByteArray address = m_url.toEncoded();
    const QByteArray agent = m_userAgent.toUtf8();
    const QByteArray range = QByteArray::number(m_offset) + '-';
    const QByteArray proxy = m_proxyHost.toUtf8();

    CURL *easy = handles.easy;
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, handles.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_URL, address.constData());
    // Signals are the program's; the resolver runs in a thread of its own.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Redirects are followed, but never from https down to http.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.constData());
    handles.headers = curl_slist_append(handles.headers, "Keep-Alive: 300");
    handles.headers = curl_slist_append(handles.headers, "Connection: Keep-Alive");
    if (!m_allowCaching)
        handles.headers = curl_slist_append(handles.headers, "Cache-Control: no-cache, no-store, must-revalidate");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, handles.headers);
    // A plain Range rather than libcurl's resume: a server that answers with
    // the whole file is taken at its word, as the network downloader does.
    if (http && m_offset > 0)
        curl_easy_setopt(easy, CURLOPT_RANGE, range.constData());
    if (!proxy.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_PROXY, proxy.constData());
        curl_easy_setopt(easy, CURLOPT_PROXYPORT, long(m_proxyPort));
        curl_easy_setopt(easy, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
    }
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, long(BlockSize));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlDownloader::writeCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlDownloader::headerCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);

    if (curl_multi_add_handle(handles.multi, easy) != CURLM_OK)
        return fail(QStringLiteral("Cannot start a transfer"));
    handles.added = true;

    CURLcode result = CURLE_OK;
    for (bool done = false; !done;) {
        if (isCancelled())
            return fail(QStringLiteral("Operation canceled"));
        int running = 0;
        const CURLMcode code = curl_multi_perform(handles.multi, &running);
        if (code != CURLM_OK)
            return fail(QString::fromUtf8(curl_multi_strerror(code)));
        int queued = 0;
        while (CURLMsg *message = curl_multi_info_read(handles.multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        if (done)
            break;
        const qint64 quiet = m_sinceData.elapsed();
        if (m_timeoutMs > 0 && quiet >= m_timeoutMs)
            return fail(QStringLiteral("No data received for %1 seconds").arg(qMax(1, m_timeoutMs / 1000)));
        // Woken early by the network, or by abort.
        const int wait = m_timeoutMs > 0 ? int(qBound(qint64(1), qint64(m_timeoutMs) - quiet, qint64(1000))) : 1000;
        curl_multi_poll(handles.multi, nullptr, 0, wait, nullptr);
    }

    if (isCancelled())
        return fail(QStringLiteral("Operation canceled"));
    if (m_refused)
        return false;
    if (result != CURLE_OK) {
        // What came before the break was handed on: the owner resumes after it.
        if (result == CURLE_PARTIAL_FILE && m_accepted && m_length >= 0)
            return fail(QStringLiteral("The connection closed after %1 of %2 bytes").arg(m_received).arg(m_length));
        return fail(handles.errorBuffer[0] ? QString::fromUtf8(handles.errorBuffer)
                                           : QString::fromUtf8(curl_easy_strerror(result)));
    }
    // A reply without a body was never checked.
    if (!m_accepted && !acceptResponse())
        return false;
    return true;
}

void CurlDownloader::cleanup()
{
    QMutexLocker lock(&m_handleMutex);
    if (!m_handles)
        return;
    if (m_handles->added)
        curl_multi_remove_handle(m_handles->multi, m_handles->easy);
    if (m_handles->easy)
        curl_easy_cleanup(m_handles->easy);
    if (m_handles->multi)
        curl_multi_cleanup(m_handles->multi);
    curl_slist_free_all(m_handles->headers);
    m_handles.reset();
}

// What the services level resolves when it loads this library: the set-up,
// called once from the loading thread, and the downloaders' maker.
extern "C" Q_DECL_EXPORT void zorvanInitCurlTransport()
{
    curldownloaderGlobalInit();
}

extern "C" Q_DECL_EXPORT Downloader *zorvanCreateCurlDownloader(QObject *parent)
{
    return new CurlDownloader(parent);
}
