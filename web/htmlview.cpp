/*
 * Takes link clicks and context menus away from the web view and passes them on as signals.
 */
#include "web/htmlview.h"

#include "web/zorvanwebpage.h"

#include <QContextMenuEvent>

HTMLView::HTMLView(QWidget *parent)
    : ZorvanWebView(parent)
{
    zorvanPage()->setDelegateLinks(true);
    connect(zorvanPage(), &ZorvanWebPage::linkClicked, this, &HTMLView::urlLinkClicked);
}

QString HTMLView::linkText(const QUrl &url)
{
    if (!url.isLocalFile())
        return url.toString();
    QString text = url.toLocalFile();
    if (url.hasFragment())
        text += QLatin1Char('#') + url.fragment();
    return text;
}

void HTMLView::urlLinkClicked(const QUrl &url)
{
    emit linkClicked(linkText(url));
}

void HTMLView::contextMenuEvent(QContextMenuEvent *event)
{
    emit contextMenuRequested(event->globalPos());
    event->accept();
}
