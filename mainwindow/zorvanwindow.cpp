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

void ZorvanWindow::setUsesBigPixmaps(bool big)
{
    if (big == m_usesBigPixmaps)
        return;
    m_usesBigPixmaps = big;
    emit pixmapSizeChanged(big);
}

void ZorvanWindow::externalBrowserShowURL(const QString &link)
{
    if (link.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromUserInput(link));
}
