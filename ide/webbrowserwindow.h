// The IDE's web browser window: the tool window in which help pages, the
// package pages and other pages that links lead to are read. It holds one
// help view (made, and the web engine loaded, with the window); the main
// window decides what it shows.
#pragma once

#include "mainwindow/zorvandockwindow.h"

class HelpPage;

class WebBrowserWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    explicit WebBrowserWindow(QWidget *parent = nullptr);
    ~WebBrowserWindow() override;

    HelpPage *helpView() const { return m_view; }
    // Shows a page by its address, under the title (the page's own when
    // empty).
    void showUrl(const QString &address, const QString &title = QString());
    // Shows HTML text whose relative links go from the base address.
    void showHtml(const QString &html, const QString &title, const QString &baseAddress);

private:
    HelpPage *m_view;
};
