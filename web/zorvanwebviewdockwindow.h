// A tool window that shows a web page, and may take the page's title as its
// own. It stands on a plain widget until the dock-window base exists.
#pragma once

#include <QWidget>

class ZorvanWebView;

class ZorvanWebViewDockWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ZorvanWebViewDockWindow(QWidget *parent = nullptr, ZorvanWebView *view = nullptr);

    ZorvanWebView *webView() const { return m_webView; }
    bool followPageTitle() const { return m_followPageTitle; }
    void setFollowPageTitle(bool follow) { m_followPageTitle = follow; }

public slots:
    void pageTitleChanged(const QString &title);

private:
    ZorvanWebView *m_webView;
    bool m_followPageTitle = false;
};
