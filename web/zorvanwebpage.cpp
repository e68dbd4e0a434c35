#include "web/zorvanwebpage.h"

#include "foundation/debugprint.h"
#include "platform/shellopener.h"
#include "web/pagebridge.h"
#include "web/webschemes.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>

namespace {

// Answers the request with HTML built in memory.
void replyHtml(QWebEngineUrlRequestJob *job, const QString &html)
{
    auto *buffer = new QBuffer(job);
    buffer->setData(html.toUtf8());
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/html;charset=utf-8"), buffer);
}

} // namespace

// Serves the static pages under the internal scheme, from memory.
class ZorvanStaticSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const QUrl original = originalUrlOfInternalPage(job->requestUrl());
        const RequestDecision decision = WebRequestRules::decide(original);
        if (original.isEmpty() || decision.kind != RequestDecision::StaticPage) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        replyHtml(job, decision.html);
    }
};

// Serves the dynamic pages from their providers.
class ZorvanDynamicSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        replyHtml(job, dynamicPageDocument(job->requestUrl()));
    }
};

// Command links never load: with a handler the engine knows their schemes
// and asks the page's navigation check, which reports them as clicks.
class ZorvanCommandSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
    }
};

// Applies the tables to every request of one page, and keeps own pages free
// of frames from elsewhere, which would otherwise share their document's
// standing.
class ZorvanRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        QUrl target = info.requestUrl();
        const RequestDecision decision = WebRequestRules::decide(target);
        if (decision.kind == RequestDecision::StaticPage)
            target = internalPageUrl(target);
        else if (decision.kind == RequestDecision::Rewritten)
            target = decision.target;
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeSubFrame
            && isOwnPageUrl(info.firstPartyUrl()) && !isOwnPageUrl(target)) {
            info.block(true);
            return;
        }
        if (target != info.requestUrl())
            info.redirect(target);
    }
};

namespace {

void installSchemeHandlers(QWebEngineProfile *profile)
{
    if (!profile->urlSchemeHandler(InternalScheme))
        profile->installUrlSchemeHandler(InternalScheme, new ZorvanStaticSchemeHandler(profile));
    for (const char *scheme : { "action", "qk" }) {
        if (!profile->urlSchemeHandler(scheme))
            profile->installUrlSchemeHandler(scheme, new ZorvanCommandSchemeHandler(profile));
    }
    if (!profile->urlSchemeHandler(DynamicScheme))
        profile->installUrlSchemeHandler(DynamicScheme, new ZorvanDynamicSchemeHandler(profile));
}

} // namespace

ZorvanWebPage::ZorvanWebPage(QObject *parent)
    : QWebEnginePage(parent)
    , m_manager(this)
    , m_interceptor(new ZorvanRequestInterceptor(this))
{
    installSchemeHandlers(profile());
    updatePageBridge(profile());
    setUrlRequestInterceptor(m_interceptor);
    connect(this, &QWebEnginePage::loadingChanged, this, &ZorvanWebPage::handleLoadingChanged);
}

ZorvanWebPage::~ZorvanWebPage()
{
    setUrlRequestInterceptor(nullptr);
}

bool ZorvanWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (isMainFrame && url.scheme() == QLatin1String("https")) {
        ShellOpener::instance()->openUrl(url);
        return false;
    }
    if (isCommandScheme(url.scheme())) {
        if (type == NavigationTypeLinkClicked)
            emit linkClicked(url);
        return false;
    }
    if (m_delegateLinks && type == NavigationTypeLinkClicked) {
        emit linkClicked(url);
        return false;
    }
    if (isMainFrame) {
        // A static match of the main frame goes to the internal scheme as a
        // navigation of its own: the engine refuses to redirect a page from
        // a web address to a local one.
        const RequestDecision decision = WebRequestRules::decide(url);
        if (decision.kind == RequestDecision::StaticPage
            && url.scheme() != QLatin1String(InternalScheme)) {
            const QUrl internal = internalPageUrl(url);
            QMetaObject::invokeMethod(this, [this, internal] { load(internal); },
                                      Qt::QueuedConnection);
            return false;
        }
        // The bridge script of the folders as they are now reaches the
        // renderer before the document this navigation makes.
        updatePageBridge(profile());
        emit mainFrameNavigationAccepted(url);
    }
    return true;
}

void ZorvanWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                             const QString &message, int lineNumber,
                                             const QString &sourceId)
{
    if (DebugPrint::enabled(DebugPrint::ScriptOutput))
        debugPrintf(nullptr, 0x1, "JavaScript: %s", message.toUtf8().constData());
    QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceId);
}

bool ZorvanWebPage::errorPage(const QUrl &failingUrl, QByteArray *content, QUrl *baseUrl) const
{
    *baseUrl = failingUrl;
    if (!m_errorPageUrl.isEmpty() && m_errorPageUrl.isLocalFile()) {
        QFile file(m_errorPageUrl.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        *content = file.readAll();
        *baseUrl = m_errorPageUrl;
        return true;
    }
    if (!m_errorPageHtml.isEmpty()) {
        *content = m_errorPageHtml.toUtf8();
        return true;
    }
    return false;
}

void ZorvanWebPage::handleLoadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    // A navigation this page refused (a secure link sent to the browser, a
    // static page reloaded under the internal scheme) is no failure to show.
    if (info.errorDomain() == QWebEngineLoadingInfo::InternalErrorDomain
        && info.errorCode() == -3)
        return;
    QByteArray content;
    QUrl baseUrl;
    if (errorPage(info.url(), &content, &baseUrl))
        setContent(content, QStringLiteral("text/html;charset=UTF-8"), baseUrl);
}
