/*
 * Answers each request for the scheme with a page generated in full from the requested address,
 * once install has registered a handler.
 */
#include "ide/dynamicpageschemehandler.h"

#include "ide/idewindow.h"
#include "web/webschemes.h"

#include <QBuffer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>

void DynamicPageSchemeHandler::install(QWebEngineProfile *profile)
{
    if (!profile || profile->urlSchemeHandler(DynamicScheme))
        return;
    profile->installUrlSchemeHandler(DynamicScheme, new DynamicPageSchemeHandler(profile));
}

void DynamicPageSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    // The job is the buffer's parent, so the data stays readable for as long as the job needs it.
    auto *buffer = new QBuffer(job);
    buffer->setData(IdeWindow::dynamicPageHtml(job->requestUrl()).toUtf8());
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/html;charset=utf-8"), buffer);
}
