#include "web/webviews.h"

#include "foundation/ondemandlibrary.h"

#include <QTextBrowser>
#include <QUrl>

namespace {

// The views on the engine's library, beside this library (in the build tree
// and in an installation alike).
constexpr char WebviewsEngineLibrary[] = "libzorvan_webengine.so";
// What the engine's library exports: its maker, made on the first call.
constexpr char WebviewsEntry[] = "zorvanWebEngineViews";
using WebviewsEntryFunction = WebViews *(*)();

QString &webviewsError()
{
    static QString error;
    return error;
}

// Without the engine a page is shown as rich text, local files only, and
// its links go nowhere: better than no window at all.
class WebviewsTextBrowser : public QTextBrowser, public HelpPage, public HtmlPanel
{
public:
    explicit WebviewsTextBrowser(QWidget *parent) : QTextBrowser(parent)
    {
        setOpenLinks(false);
        setReadOnly(true);
    }

    QWidget *widget() override { return this; }
    void showUrl(const QString &address, const QString &title) override
    {
        const QUrl url(address);
        setSource(url.scheme().isEmpty() ? QUrl::fromLocalFile(address) : url);
        setDocumentTitle(title);
    }
    void showHtml(const QString &html, const QString &title, const QString &baseAddress) override
    {
        setHtml(html);
        setDocumentTitle(title);
    }
    void setStyleSheetText(const QString &css) override { document()->setDefaultStyleSheet(css); }
    void setBodyHtml(const QString &bodyHtml) override { setHtml(bodyHtml); }
};

class WebviewsFallback : public WebViews
{
public:
    HelpPage *createHelpPage(QWidget *parent) override { return new WebviewsTextBrowser(parent); }
    HtmlPanel *createHtmlPanel(QWidget *parent) override { return new WebviewsTextBrowser(parent); }
};

WebViews *webviewsLoad()
{
    if (auto entry = reinterpret_cast<WebviewsEntryFunction>(
                resolveOnDemandLibrary(WebviewsEngineLibrary, WebviewsEntry, &webviewsError())))
        if (WebViews *views = entry())
            return views;
    qWarning("The web engine's views cannot be loaded (%s); pages are shown as plain text.",
             qPrintable(webviewsError()));
    static WebviewsFallback fallback;
    return &fallback;
}

} // namespace

WebViews &WebViews::instance()
{
    static WebViews *const views = webviewsLoad();
    return *views;
}

QString WebViews::loadError()
{
    return webviewsError();
}
