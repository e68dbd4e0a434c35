// A modal dialog that is an HTML page. It is created empty-sized and laid out
// at the page's first load, from its properties; the page closes it through
// the scripting object, and with "debug: enabled" Ctrl+Shift+E shows the
// page inspector.
#pragma once

#include "web/webviewdialogproperties.h"

#include <QDialog>
#include <QUrl>

#include <memory>

class EnvironmentPropertyValue;
class JavaScriptZorvanObject;
class PropertyClass;
class QWebEngineView;
class ZorvanWebView;

class ZorvanWebViewDialog : public QDialog
{
    Q_OBJECT
public:
    ZorvanWebViewDialog(const QUrl &url, QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~ZorvanWebViewDialog() override;

    ZorvanWebView *webView() const { return m_webView; }
    QWebEngineView *inspector() const { return m_inspector; }
    const WebViewDialogProperties &properties() const { return m_properties; }
    void setProperties(const WebViewDialogProperties &properties) { m_properties = properties; }
    bool isLaidOut() const { return m_laidOut; }
    bool debugEnabled() const { return m_debugEnabled; }

    // The rectangle remembered under this name, as stored in the
    // environment settings.
    static QString geometryOptionName(const QString &dialogName);

public slots:
    void initialLayoutCompleted();
    void javaScriptZorvanObjectCreated(JavaScriptZorvanObject *zorvanObject);
    void closeWindowRequested(int result);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void toggleInspector();

    ZorvanWebView *m_webView;
    QWebEngineView *m_inspector = nullptr;
    bool m_debugEnabled = false;
    bool m_closePending = false;
    bool m_laidOut = false;
    WebViewDialogProperties m_properties;
    std::unique_ptr<PropertyClass> m_geometryClass;
    std::unique_ptr<EnvironmentPropertyValue> m_geometryValue;
};
