// The page behind every ZorvanWebView: secure links go to the desktop's
// browser, static pages and rewrites come from the network access manager's
// tables, failed loads show the page's own error page, and script console
// messages reach the diagnostic channel.
#pragma once

#include "web/zorvannetworkaccessmanager.h"

#include <QString>
#include <QUrl>
#include <QWebEnginePage>

class QWebEngineLoadingInfo;
class ZorvanRequestInterceptor;

class ZorvanWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit ZorvanWebPage(QObject *parent = nullptr);
    ~ZorvanWebPage() override;

    // For Qt's network users that want the same tables.
    ZorvanNetworkAccessManager *networkAccessManager() { return &m_manager; }

    // A local file shown when a load fails, else this HTML; neither: the web
    // engine's own error page. A file that cannot be read shows nothing.
    QUrl errorPageUrl() const { return m_errorPageUrl; }
    void setErrorPageUrl(const QUrl &url) { m_errorPageUrl = url; }
    QString errorPageHtml() const { return m_errorPageHtml; }
    void setErrorPageHtml(const QString &html) { m_errorPageHtml = html; }

    // When set, clicked links are not followed but reported by linkClicked.
    void setDelegateLinks(bool delegate) { m_delegateLinks = delegate; }

    // The page that will show the error for the failing URL: its content and
    // base URL; false when no error page applies.
    bool errorPage(const QUrl &failingUrl, QByteArray *content, QUrl *baseUrl) const;

signals:
    // A navigation of the main frame was accepted; the document it replaces
    // is about to go.
    void mainFrameNavigationAccepted(const QUrl &url);
    void linkClicked(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceId) override;

private:
    void handleLoadingChanged(const QWebEngineLoadingInfo &info);

    ZorvanNetworkAccessManager m_manager;
    ZorvanRequestInterceptor *m_interceptor;
    QUrl m_errorPageUrl;
    QString m_errorPageHtml;
    bool m_delegateLinks = false;
};
