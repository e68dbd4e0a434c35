#include "downloads/downloader.h"

#include "downloads/internetoptions.h"
#include "downloads/qhttpdownloader.h"
#include "foundation/ondemandlibrary.h"
#include "foundation/productidentity.h"
#include "foundation/systeminformation.h"
#include "mainwindow/zorvanwindow.h"
#include "project/buildlog.h"
#include "settings/environmentpropertyvalue.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

// A minute without a byte: long enough for a slow proxy to answer, short
// enough that a server that stopped talking does not keep a row for ever.
int s_transferTimeout = 60000;

// The threaded downloader's transport, libcurl's, is a library of its own
// loaded with the first threaded downloader (see curldownloader.h).
constexpr char CurlTransportLibrary[] = "libzorvan_curltransport.so";
constexpr char CurlTransportEntry[] = "zorvanCreateCurlDownloader";
using CurlTransportEntryFunction = Downloader *(*)(QObject *parent);

CurlTransportEntryFunction curlTransport()
{
    static const CurlTransportEntryFunction entry = [] {
        QString error;
        auto found = reinterpret_cast<CurlTransportEntryFunction>(
                resolveOnDemandLibrary(CurlTransportLibrary, CurlTransportEntry, &error));
        if (!found)
            qWarning("The threaded downloader cannot be loaded (%s); downloads use the network downloader.",
                     qPrintable(error));
        return found;
    }();
    return entry;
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
    Downloader *downloader = nullptr;
    if (InternetOptions::instance().downloaderKind()->value() != QLatin1String(QtDownloaderKind))
        if (CurlTransportEntryFunction make = curlTransport())
            downloader = make(parent);
    if (!downloader)
        downloader = new QHttpDownloader(parent);
    downloader->allowCaching = InternetOptions::instance().allowCaching()->toBool();
    return downloader;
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
        log = new BuildLog(nullptr, "network-log");
        mainWindow->attachLog(log, QStringLiteral("&Network Log"));
    }
    if (log)
        log->addMessage(text);
}
