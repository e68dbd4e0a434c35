#include "web/webdashboard.h"

#include "mainwindow/linkorigin.h"
#include "mainwindow/zorvanwindow.h"
#include "web/htmlview.h"
#include "web/webschemes.h"
#include "web/zorvanwebpage.h"

WebDashboard::WebDashboard(QWidget *parent)
    : ZorvanWebViewDockWindow(parent, new HTMLView, "WebDashboard")
{
    connect(htmlView()->zorvanPage(), &ZorvanWebPage::linkClicked, this,
            &WebDashboard::urlLinkClicked);
}

HTMLView *WebDashboard::htmlView() const
{
    return static_cast<HTMLView *>(webView());
}

QString WebDashboard::linkText(const QUrl &url)
{
    // A local path keeps its leading "/": cutting "file:///" off the text
    // would leave a path relative to the working folder.
    if (url.isLocalFile())
        return url.toLocalFile();
    return url.toString();
}

void WebDashboard::urlLinkClicked(const QUrl &url)
{
    // A link of a page the dashboard was led to from elsewhere is not the
    // IDE's own word.
    if (mainWindow)
        mainWindow->linkClicked(linkText(url), isOwnPageUrl(htmlView()->url())
                                                       ? LinkOrigin::Trusted
                                                       : LinkOrigin::Untrusted);
}
