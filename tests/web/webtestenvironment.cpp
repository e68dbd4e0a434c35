// The web engine takes its switches and scheme registrations only before the
// application object exists; the shared test main creates it, so this suite
// sets them up during static initialisation. Tests run as root in CI, where
// the engine's sandbox cannot start, and without a GPU.
#include "web/webschemes.h"

#include <QCoreApplication>

namespace {

struct WebTestEnvironment
{
    WebTestEnvironment()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu --disable-logging");
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        registerWebSchemes();
    }
};

const WebTestEnvironment environment;

} // namespace
