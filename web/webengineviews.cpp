// The maker of the web engine's views, which the services level loads with
// this library (web/webviews.h). Loading it registers the IDE's schemes: the
// engine takes them until its first page exists, so a library loaded after
// the application object still registers in time.
#include "web/webviews.h"

#include "help/helpview.h"
#include "web/webschemes.h"
#include "web/zorvanwebwidget.h"

#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>

namespace {

void webengineviewsRegisterSchemes()
{
    // Local: remote pages may neither link to it nor load it in frames.
    QWebEngineUrlScheme internal(InternalScheme);
    internal.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    internal.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed
                      | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(internal);

    for (const char *name : { "action", "qk" }) {
        QWebEngineUrlScheme command(name);
        command.setSyntax(QWebEngineUrlScheme::Syntax::Path);
        QWebEngineUrlScheme::registerScheme(command);
    }

    // Local access lets its pages load the installation's style sheets.
    QWebEngineUrlScheme dynamic(DynamicScheme);
    dynamic.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    dynamic.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(dynamic);
}

class WebEngineViews : public WebViews
{
public:
    WebEngineViews() { webengineviewsRegisterSchemes(); }

    HelpPage *createHelpPage(QWidget *parent) override { return new HelpView(parent); }
    HtmlPanel *createHtmlPanel(QWidget *parent) override
    {
        auto *panel = new ZorvanWebWidget(parent);
        panel->page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        return panel;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT WebViews *zorvanWebEngineViews()
{
    static WebEngineViews views;
    return &views;
}
