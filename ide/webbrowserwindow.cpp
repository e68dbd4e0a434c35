/*
 * Wraps one help page, made through the shared WebViews object, in a dock window and passes
 * addresses and HTML text on to it.
 */
#include "ide/webbrowserwindow.h"

#include "web/webviews.h"

#include <QVBoxLayout>

WebBrowserWindow::WebBrowserWindow(QWidget *parent)
    : ZorvanDockWindow(parent, "WebBrowserWindow")
    , m_view(WebViews::instance().createHelpPage(this))
{
    setWindowTitle(tr("Web Browser"));
    mainLayout()->addWidget(m_view->widget(), 1);
    // Focus given to the window goes on to the page's widget.
    setFocusProxy(m_view->widget());
}

WebBrowserWindow::~WebBrowserWindow() = default;

void WebBrowserWindow::showUrl(const QString &address, const QString &title)
{
    m_view->showUrl(address, title);
}

void WebBrowserWindow::showHtml(const QString &html, const QString &title,
                                const QString &baseAddress)
{
    m_view->showHtml(html, title, baseAddress);
}
