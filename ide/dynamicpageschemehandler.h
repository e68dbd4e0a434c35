// Serves the "dynamic" addresses to the web engine: the package pages built
// from the package system's records, in the IDE's page frame. The pages are
// made from downloaded catalogue text, so they are never the IDE's own: the
// page bridge is not published to them and their links reach the main
// window as untrusted.
#pragma once

#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

class DynamicPageSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // Installs a handler in the profile unless it has one for the scheme.
    static void install(QWebEngineProfile *profile);

    void requestStarted(QWebEngineUrlRequestJob *job) override;
};
