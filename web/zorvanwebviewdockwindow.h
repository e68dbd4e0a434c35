// A tool window that shows a web page, and may take the page's title as its
// own.
#pragma once

#include "mainwindow/zorvandockwindow.h"

class ZorvanWebView;

class ZorvanWebViewDockWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    explicit ZorvanWebViewDockWindow(QWidget *parent = nullptr, ZorvanWebView *view = nullptr,
                                     const char *name = nullptr);

    ZorvanWebView *webView() const { return m_webView; }
    bool followPageTitle() const { return m_followPageTitle; }
    void setFollowPageTitle(bool follow) { m_followPageTitle = follow; }

public slots:
    void pageTitleChanged(const QString &title);

private:
    ZorvanWebView *m_webView;
    bool m_followPageTitle = false;
};
