#include "downloads/downloader.h"
#include "downloads/downloader_p.h"

#include "downloads/internetoptions.h"
#include "foundation/ondemandlibrary.h"
#include "foundation/productidentity.h"
#include "foundation/systeminformation.h"
#include "mainwindow/outputwindow.h"
#include "mainwindow/zorvanwindow.h"
#include "project/buildlog.h"
#include "settings/environmentpropertyvalue.h"

#include <QPointer>
#include <QRegularExpression>

#include <atomic>
#include <thread>
#include <utility>

namespace {

// A minute without a byte: long enough for a slow proxy to answer, short
// enough that a server that stopped talking does not keep a row for ever.
int s_transferTimeout = 60000;

// The threaded downloader's transport, libcurl's, is a library of its own
// loaded with the first threaded downloader (see curldownloader.h).
constexpr char CurlTransportLibrary[] = "libzorvan_curltransport.so";
constexpr char CurlTransportEntry[] = "zorvanCreateCurlDownloader";
using CurlTransportEntryFunction = Downloader *(*)(QObject *parent);

constexpr char CurlTransportInit[] = "zorvanInitCurlTransport";
using CurlTransportInitFunction = void (*)();

std::atomic<bool (*)()> s_loadHook { nullptr };

// The network downloader, on Qt's network access manager, is a library of
// its own that no level links, so that Qt Network and what it brings
// (Kerberos, libproxy) load with the first download and not with every
// start (see qhttpdownloader.h).
constexpr char NetworkLibrary[] = "libzorvan_network.so";
constexpr char NetworkDownloaderEntry[] = "zorvanCreateQtDownloader";
using NetworkDownloaderEntryFunction = Downloader *(*)(QObject *parent);

// Sets up, in the loading thread, what the first network download would
// otherwise set up on the GUI thread.
constexpr char NetworkInit[] = "zorvanInitNetwork";
using NetworkInitFunction = void (*)();

std::atomic<bool (*)()> s_networkLoadHook { nullptr };

// Stands for the network downloader when its library cannot be loaded:
// each attempt fails, and the error says why.
class UnloadableDownloader final : public Downloader
{
public:
    UnloadableDownloader(const QString &error, QObject *parent)
        : Downloader(parent)
        , m_error(error)
    {
    }

    int start(const QUrl &, qint64) override
    {
        const int attempt = ++m_attempt;
        QMetaObject::invokeMethod(this, [this, attempt] {
            if (attempt == m_attempt)
                emit downloadComplete(true);
        }, Qt::QueuedConnection);
        return 0;
    }
    // The attempt fails all the same.
    void abort() override { }
    QString errorString() const override { return m_error; }

private:
    QString m_error;
    int m_attempt = 0;
};

// Stands for a downloader while its library loads, and then hands
// everything on to the real one. A start before then is kept and made once
// the load has ended.
class PendingDownloader final : public Downloader
{
public:
    explicit PendingDownloader(QObject *parent)
        : Downloader(parent)
    {
    }

    int start(const QUrl &url, qint64 offset) override
    {
        if (m_real)
            return m_real->start(url, offset);
        m_url = url;
        m_offset = offset;
        m_started = true;
        m_error.clear();
        ++m_attempt;
        return 0;
    }

    void abort() override
    {
        if (m_real) {
            m_real->abort();
            return;
        }
        if (!m_started)
            return;
        m_started = false;
        m_error = QStringLiteral("Operation canceled");
        const int attempt = m_attempt;
        QMetaObject::invokeMethod(this, [this, attempt] {
            if (!m_real && !m_started && attempt == m_attempt)
                emit downloadComplete(true);
        }, Qt::QueuedConnection);
    }

    QString errorString() const override { return m_real ? m_real->errorString() : m_error; }

    // Nothing comes before the real downloader is there; whether it can
    // hold is its own answer.
    bool setHeld(bool held) override { return m_real && m_real->setHeld(held); }

    // Takes the real downloader, a child of this one.
    void settle(Downloader *real)
    {
        real->allowCaching = allowCaching;
        connect(real, &Downloader::dataReceived, this, [this](const QByteArray &bytes) {
            m_dataOffset = m_real->dataOffset();
            emit dataReceived(bytes);
        });
        connect(real, &Downloader::downloadProgress, this, &Downloader::downloadProgress);
        connect(real, &Downloader::downloadComplete, this, &Downloader::downloadComplete);
        m_real = real;
        if (m_started)
            real->start(m_url, m_offset);
    }

private:
    Downloader *m_real = nullptr;
    QUrl m_url;
    qint64 m_offset = 0;
    QString m_error;
    int m_attempt = 0;
    bool m_started = false;
};

// Loads a downloader's library in a thread of its own: opening it and what
// it brings, and its process-wide set-up, take tens of milliseconds on a
// busy machine, which the GUI thread must not wait for. Lives on the GUI
// thread, where the outcome is handed to the stand-ins waiting for it.
class LibraryLoader : public QObject
{
public:
    // The load, in the loading thread: the entry point, or nullptr with
    // the reason in `error`.
    using Load = void *(*)(QString *error);
    // Makes the real downloader for a stand-in, as a child of it, from the
    // entry point (nullptr when the load failed).
    using Make = Downloader *(*)(void *entry, const QString &error, QObject *parent);

    LibraryLoader(Load load, Make make, bool retryFailed)
        : m_load(load), m_make(make), m_retryFailed(retryFailed)
    {
    }

    // Starts the load unless it has begun; true once it has ended. A
    // loader that retries a failed load begins again after one.
    bool begin()
    {
        if (!m_begun) {
            m_begun = true;
            std::thread([this] {
                QString error = QStringLiteral("loading was stopped");
                void *entry = m_load(&error);
                QMetaObject::invokeMethod(this, [this, entry, error] { settle(entry, error); }, Qt::QueuedConnection);
            }).detach();
        }
        return m_settled;
    }

    void *entry() const { return m_entry; }

    // A stand-in for a downloader while the load runs; begins it if need
    // be.
    Downloader *pending(QObject *parent)
    {
        begin();
        auto *downloader = new PendingDownloader(parent);
        m_waiting.append(downloader);
        return downloader;
    }

private:
    void settle(void *entry, const QString &error)
    {
        m_entry = entry;
        m_settled = true;
        const QList<QPointer<PendingDownloader>> waiting = std::exchange(m_waiting, {});
        for (const QPointer<PendingDownloader> &downloader : waiting)
            if (downloader)
                downloader->settle(m_make(entry, error, downloader));
        // The next downloader tries again.
        if (!entry && m_retryFailed)
            m_begun = m_settled = false;
    }

    Load m_load;
    Make m_make;
    QList<QPointer<PendingDownloader>> m_waiting;
    void *m_entry = nullptr;
    bool m_retryFailed;
    bool m_begun = false;
    bool m_settled = false;
};

LibraryLoader &networkLoader()
{
    // Never deleted: the loading thread may still report while the program
    // ends. A failed load is tried again with the next downloader.
    static LibraryLoader *loader = new LibraryLoader(
            [](QString *error) -> void * {
                bool (*hook)() = s_networkLoadHook.load();
                if (hook && !hook())
                    return nullptr;
                void *entry = resolveOnDemandLibrary(NetworkLibrary, NetworkDownloaderEntry, error);
                if (!entry)
                    return nullptr;
                if (auto init = reinterpret_cast<NetworkInitFunction>(
                            resolveOnDemandLibrary(NetworkLibrary, NetworkInit, error)))
                    init();
                return entry;
            },
            [](void *entry, const QString &error, QObject *parent) -> Downloader * {
                if (entry)
                    return reinterpret_cast<NetworkDownloaderEntryFunction>(entry)(parent);
                const QString text = QStringLiteral("The network downloader cannot be loaded (%1)").arg(error);
                qWarning("%s", qPrintable(text));
                return new UnloadableDownloader(text, parent);
            },
            true);
    return *loader;
}

// The network downloader, or its stand-in while its library loads in the
// background.
Downloader *createNetworkDownloader(QObject *parent)
{
    LibraryLoader &loader = networkLoader();
    if (void *entry = loader.entry())
        return reinterpret_cast<NetworkDownloaderEntryFunction>(entry)(parent);
    return loader.pending(parent);
}

LibraryLoader &curlTransportLoader()
{
    // Never deleted, as the network one. A failed load stands: the threaded
    // downloaders go to the network downloader from then on.
    static LibraryLoader *loader = new LibraryLoader(
            [](QString *error) -> void * {
                bool (*hook)() = s_loadHook.load();
                void *entry = !hook || hook()
                        ? resolveOnDemandLibrary(CurlTransportLibrary, CurlTransportEntry, error)
                        : nullptr;
                auto init = entry ? reinterpret_cast<CurlTransportInitFunction>(
                                            resolveOnDemandLibrary(CurlTransportLibrary, CurlTransportInit, error))
                                  : nullptr;
                if (!init) {
                    // Once, however many downloaders wait.
                    qWarning("The threaded downloader cannot be loaded (%s); downloads use the network downloader.",
                             qPrintable(*error));
                    return nullptr;
                }
                init();
                return entry;
            },
            [](void *entry, const QString &, QObject *parent) -> Downloader * {
                if (entry)
                    return reinterpret_cast<CurlTransportEntryFunction>(entry)(parent);
                return createNetworkDownloader(parent);
            },
            false);
    return *loader;
}

} // namespace

Downloader::Downloader(QObject *parent)
    : QObject(parent)
{
}

Downloader::~Downloader() = default;

bool Downloader::setHeld(bool)
{
    return false;
}

int Downloader::transferTimeout()
{
    return s_transferTimeout;
}

void Downloader::setTransferTimeout(int milliseconds)
{
    s_transferTimeout = qMax(0, milliseconds);
}

Downloader *createDownloader(QObject *parent)
{
    // "Qt" (the default) is the network downloader on the GUI thread; any
    // other kind, such as "Threaded", transfers in a worker thread. Without
    // the threaded one's library the download still goes, on the network
    // downloader, and the warning says why.
    // Each library's first load runs in the background; until it ends the
    // downloader made is a stand-in that passes on to the real one.
    Downloader *downloader = nullptr;
    if (InternetOptions::instance().downloaderKind()->value() != QLatin1String(QtDownloaderKind)) {
        LibraryLoader &loader = curlTransportLoader();
        if (!loader.begin())
            downloader = loader.pending(parent);
        else if (void *entry = loader.entry())
            downloader = reinterpret_cast<CurlTransportEntryFunction>(entry)(parent);
    }
    if (!downloader)
        downloader = createNetworkDownloader(parent);
    downloader->allowCaching = InternetOptions::instance().allowCaching()->toBool();
    return downloader;
}

bool prepareThreadedDownloader()
{
    return curlTransportLoader().begin();
}

bool prepareNetworkDownloader()
{
    LibraryLoader &loader = networkLoader();
    return loader.entry() || loader.begin();
}

void setThreadedDownloaderLoadHook(bool (*hook)())
{
    s_loadHook = hook;
}

void setNetworkDownloaderLoadHook(bool (*hook)())
{
    s_networkLoadHook = hook;
}

QString userAgent()
{
    static const QString text = [] {
        const QString application = QString::fromUtf8(productName()) + QLatin1Char('-')
                + QString::fromUtf8(targetFamilyName()) + QLatin1Char('/')
                + QString::fromUtf8(versionText()).replace(QLatin1Char(' '), QLatin1Char('_'))
                + QLatin1Char('.') + QString::fromUtf8(buildId()) + QLatin1Char('.')
                + QString::fromUtf8(buildNumber());
        // The system part keeps its three fields; the last one names the
        // running architecture rather than a fixed one.
        const QString architecture = processorArchitectureName();
        const QString system = windowsVersionName() + QLatin1Char(';') + architecture + QLatin1Char(';')
                + architecture;
        return application + QLatin1String(" (") + system + QLatin1String(";)");
    }();
    return text;
}

bool networkLogEnabled()
{
    return InternetOptions::instance().networkLog()->toBool();
}

bool isHttpUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

qint64 contentRangeStart(const QByteArray &value)
{
    static const QRegularExpression form(QStringLiteral("^\\s*bytes\\s+(\\d{1,18})-\\d{1,18}/(\\d{1,18}|\\*)\\s*$"));
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(value));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

void networkLog(const QString &text)
{
    if (!networkLogEnabled())
        return;
    static QPointer<BuildLog> log;
    if (!log && mainWindow && mainWindow->outputWindow()) {
        // Made in the Output window, which deletes it with itself.
        log = new BuildLog(mainWindow->outputWindow(), "network-log");
        mainWindow->attachLog(log, QStringLiteral("&Network Log"));
    }
    if (log)
        log->addMessage(text);
}
