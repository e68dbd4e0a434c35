// Every HTML surface of the IDE: a web view on a ZorvanWebPage with a zoom
// that follows the screen's resolution, hovered links in the status bar, and
// the page scripting object "zorvan" for the IDE's own pages, reached over a
// web channel of its own. Each navigation of the main frame ends the old
// page's object before the new document exists; an own page gets a new one.
#pragma once

#include "web/javascriptzorvanobject.h"

#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

class QWebChannel;
class ZorvanWebPage;

class ZorvanWebView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit ZorvanWebView(QWidget *parent = nullptr);
    ~ZorvanWebView() override;

    ZorvanWebPage *zorvanPage() const { return m_page; }
    JavaScriptZorvanObject *zorvanObject() const { return m_zorvanObject; }
    double baseZoomFactor() const { return m_baseZoomFactor; }

    // True while the main frame shows one of the IDE's own pages.
    bool showsOwnPage() const;

signals:
    void javaScriptZorvanObjectCreated(JavaScriptZorvanObject *zorvanObject);

public slots:
    void linkHovered(const QString &link);

private:
    void mainFrameNavigationAccepted(const QUrl &url);
    void mainFrameUrlChanged(const QUrl &url);
    void dropScriptObject();

    ZorvanWebPage *m_page;
    QWebChannel *m_channel;
    QPointer<JavaScriptZorvanObject> m_zorvanObject;
    double m_baseZoomFactor = 1.0;
};
