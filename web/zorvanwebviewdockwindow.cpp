#include "web/zorvanwebviewdockwindow.h"

#include "web/zorvanwebview.h"

#include <QVBoxLayout>

ZorvanWebViewDockWindow::ZorvanWebViewDockWindow(QWidget *parent, ZorvanWebView *view)
    : QWidget(parent)
    , m_webView(view ? view : new ZorvanWebView)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);
    connect(m_webView, &QWebEngineView::titleChanged, this,
            &ZorvanWebViewDockWindow::pageTitleChanged);
}

void ZorvanWebViewDockWindow::pageTitleChanged(const QString &title)
{
    if (m_followPageTitle && !title.isEmpty())
        setWindowTitle(title);
}
