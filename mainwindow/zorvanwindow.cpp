#include "mainwindow/zorvanwindow.h"

#include <QDesktopServices>
#include <QUrl>

ZorvanWindow *mainWindow = nullptr;

ZorvanWindow::ZorvanWindow(QWidget *parent)
    : QMainWindow(parent)
{
    if (!mainWindow)
        mainWindow = this;
}

ZorvanWindow::~ZorvanWindow()
{
    if (mainWindow == this)
        mainWindow = nullptr;
}

void ZorvanWindow::externalBrowserShowURL(const QString &link)
{
    if (link.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromUserInput(link));
}
