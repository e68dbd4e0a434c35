/*
 * Lays out a given or newly made web view and forwards its title changes to the window.
 */
#include "web/zorvanwebviewdockwindow.h"

#include "web/zorvanwebview.h"

#include <QVBoxLayout>

ZorvanWebViewDockWindow::ZorvanWebViewDockWindow(QWidget *parent, ZorvanWebView *view,
                                                 const char *name)
    : ZorvanDockWindow(parent, name)
    , m_webView(view ? view : new ZorvanWebView)
{
    mainLayout()->addWidget(m_webView);
    connect(m_webView, &QWebEngineView::titleChanged, this,
            &ZorvanWebViewDockWindow::pageTitleChanged);
}

void ZorvanWebViewDockWindow::pageTitleChanged(const QString &title)
{
    // Turning the flag on changes nothing until the next title arrives.
    if (m_followPageTitle && !title.isEmpty())
        setWindowTitle(title);
}
