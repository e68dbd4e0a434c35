#include "ide/webbrowserwindow.h"

#include "help/helpview.h"

#include <QVBoxLayout>

WebBrowserWindow::WebBrowserWindow(QWidget *parent)
    : ZorvanDockWindow(parent, "WebBrowserWindow")
    , m_view(new HelpView(this))
{
    setWindowTitle(tr("Web Browser"));
    mainLayout()->addWidget(m_view, 1);
    setFocusProxy(m_view);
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
