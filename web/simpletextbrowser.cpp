/*
 * Keeps QTextBrowser from following a clicked link itself and passes the link's text to the main
 * window instead; while there is no main window, a click does nothing.
 */
#include "web/simpletextbrowser.h"

#include "mainwindow/zorvanwindow.h"

SimpleTextBrowser::SimpleTextBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setReadOnly(true);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &link) { emitLinkClicked(link.toString()); });
}

void SimpleTextBrowser::emitLinkClicked(const QString &link)
{
    if (mainWindow)
        mainWindow->externalBrowserShowURL(link);
}
