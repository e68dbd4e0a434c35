// A main window standing in for the IDE's host in the help tests: it records
// the links it is asked to open (with their origin), the windows it shows
// and focuses and the pages sent to the external browser, and holds the
// named commands the help window and view enable and check.
#pragma once

#include "mainwindow/zorvanwindow.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class HelpHostWindow : public ZorvanWindow
{
public:
    HelpHostWindow();

    void linkClicked(const QString &link, LinkOrigin origin) override
    {
        links << link;
        originLinks.append({ link, origin });
    }
    void externalBrowserShowURL(const QString &link) override { external << link; }
    void showWindow(QWidget *window) override { shown << window; }
    void focusWindow(QWidget *window) override { focused << window; }

    // The holder's command of that name.
    Q3Action *command(const char *name) const;

    QStringList links;
    QList<QPair<QString, LinkOrigin>> originLinks;
    QStringList external;
    QList<QWidget *> shown;
    QList<QWidget *> focused;
};
