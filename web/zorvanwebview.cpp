#include "web/zorvanwebview.h"

#include "mainwindow/zorvanwindow.h"
#include "web/javascriptzorvanobject.h"
#include "web/webschemes.h"
#include "web/zorvanwebpage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>

namespace {

const QString ObjectName = QStringLiteral("zorvan");

} // namespace

ZorvanWebView::ZorvanWebView(QWidget *parent)
    : QWebEngineView(parent)
    , m_page(new ZorvanWebPage(this))
    , m_channel(new QWebChannel(this))
{
    setPage(m_page);
    m_page->setWebChannel(m_channel, QWebEngineScript::MainWorld);
    // The page script that builds window.zorvan is the profile's, brought up
    // to date by the page as each main-frame navigation begins
    // (updatePageBridge): it applies the own-page rule per document.
    connect(m_page, &ZorvanWebPage::mainFrameNavigationAccepted, this,
            &ZorvanWebView::mainFrameNavigationAccepted, Qt::UniqueConnection);
    connect(m_page, &QWebEnginePage::urlChanged, this, &ZorvanWebView::mainFrameUrlChanged,
            Qt::UniqueConnection);
    // A failed load leaves the engine's error page, or ours, shown as HTML.
    connect(m_page, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo &info) {
                if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
                    dropScriptObject();
            });
    connect(m_page, &QWebEnginePage::linkHovered, this, &ZorvanWebView::linkHovered,
            Qt::UniqueConnection);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_baseZoomFactor = screen->logicalDotsPerInchX() / 96.0;
    setZoomFactor(m_baseZoomFactor);
}

ZorvanWebView::~ZorvanWebView()
{
    m_page->disconnect(this);
    dropScriptObject();
}

bool ZorvanWebView::showsOwnPage() const
{
    return isOwnPageUrl(m_page->url());
}

void ZorvanWebView::linkHovered(const QString &link)
{
    if (mainWindow)
        mainWindow->showMessage(link);
}

void ZorvanWebView::mainFrameNavigationAccepted(const QUrl &url)
{
    dropScriptObject();
    if (!isOwnPageUrl(url))
        return;
    JavaScriptZorvanObject *object = mainWindow ? mainWindow->createPageScriptObject(this) : nullptr;
    if (!object)
        object = new JavaScriptZorvanObject(this);
    m_zorvanObject = object;
    emit javaScriptZorvanObjectCreated(object);
    m_channel->registerObject(ObjectName, object);
}

void ZorvanWebView::mainFrameUrlChanged(const QUrl &url)
{
    // The committed document decides; a navigation that ended elsewhere than
    // it started (a redirect, HTML given as text) loses the object.
    if (m_zorvanObject && !isOwnPageUrl(url))
        dropScriptObject();
}

void ZorvanWebView::dropScriptObject()
{
    if (!m_zorvanObject)
        return;
    JavaScriptZorvanObject *object = m_zorvanObject;
    m_zorvanObject = nullptr;
    m_channel->deregisterObject(object);
    object->deleteWhenIdle();
}
