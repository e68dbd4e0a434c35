// A main window standing in for the IDE's host in the web tests: solutions
// that open (noted) or fail (".bad" files), and projects activated by name,
// the first one for an unknown name.
#pragma once

#include "mainwindow/linkorigin.h"
#include "mainwindow/zorvanwindow.h"

#include <QList>
#include <QString>
#include <QStringList>

class WebHostWindow : public ZorvanWindow
{
public:
    void openSolution(const QString &path, bool clearBuildLog) override;
    void setActiveProjectByName(const QString &name) override;
    QString activeProjectName() const override { return active; }
    DebuggerInterface *debuggerInterface() override { return debugger; }
    void locateToPC(uint address) override { located << address; }
    void externalBrowserShowURL(const QString &link) override { browsed << link; }
    using ZorvanWindow::linkClicked;
    void linkClicked(const QString &link, LinkOrigin origin) override
    {
        clicked << link + (origin == LinkOrigin::Trusted ? QStringLiteral(" trusted")
                                                         : QStringLiteral(" untrusted"));
    }

    // Each opened path with " clear" or " keep" for the build log.
    QStringList opened;
    QStringList projects { QStringLiteral("First"), QStringLiteral("Second") };
    QString active;
    DebuggerInterface *debugger = nullptr;
    QList<uint> located;
    QStringList browsed;
    QStringList clicked;
};
