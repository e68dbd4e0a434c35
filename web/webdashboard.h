// The dashboard tool window: the IDE's start page. Its links go to the main
// window's link dispatcher; the populate slots are where the host connects
// its refresh notifications.
#pragma once

#include "web/zorvanwebviewdockwindow.h"

#include <QUrl>

class HTMLView;

class WebDashboard : public ZorvanWebViewDockWindow
{
    Q_OBJECT
public:
    explicit WebDashboard(QWidget *parent = nullptr);

    HTMLView *htmlView() const;
    // The text handed to the dispatcher: a local file as its path.
    static QString linkText(const QUrl &url);

public slots:
    void populatePackages() { }
    void populateSoftwareUpdates() { }
    void populateTasks() { }
    void urlLinkClicked(const QUrl &url);
};
