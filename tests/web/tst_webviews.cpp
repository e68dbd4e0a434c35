// The web engine's views as the levels make them (WebViews): the engine's
// own, from the library loaded on first use, owned by their parents.
#include "webtestsupport.h"

#include "help/helpview.h"
#include "web/webschemes.h"
#include "web/webviews.h"
#include "web/zorvanwebwidget.h"

#include <QPointer>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>
#include <QWidget>

#include <memory>

TEST(WebViews, TheEnginesLibraryIsLoadedAndHasRegisteredTheSchemes)
{
    // Loading happens on the first use of the instance, so loadError() has an answer only after
    // this call.
    WebViews::instance();
    EXPECT_TRUE(WebViews::loadError().isEmpty()) << qPrintable(WebViews::loadError());
    // schemeByName() gives a scheme with an empty name when nothing is registered under the name,
    // so getting the same name back proves the registration.
    for (const char *name : { InternalScheme, DynamicScheme, "action", "qk" })
        EXPECT_EQ(QWebEngineUrlScheme::schemeByName(name).name(), QByteArray(name)) << name;
}

TEST(WebViews, AHelpPageIsTheHelpViewOwnedByItsParent)
{
    auto parent = std::make_unique<QWidget>();
    HelpPage *page = WebViews::instance().createHelpPage(parent.get());
    ASSERT_NE(page, nullptr);
    // The QPointer turns null when the widget is destroyed, which is how the last check sees that
    // the parent took the widget with it.
    QPointer<QWidget> widget = page->widget();
    EXPECT_EQ(widget->parentWidget(), parent.get());
    auto *view = dynamic_cast<HelpView *>(page);
    ASSERT_NE(view, nullptr);
    page->showHtml(QStringLiteral("<p>x</p>"), QStringLiteral("Title"));
    // HTML given as text has no address of its own, so the view reports an empty one.
    EXPECT_TRUE(view->currentUrl().isEmpty());
    parent.reset();
    EXPECT_TRUE(widget.isNull());
}

TEST(WebViews, AnHtmlPanelRunsNoScriptAndWrapsItsBody)
{
    QWidget parent;
    HtmlPanel *panel = WebViews::instance().createHtmlPanel(&parent);
    auto *widget = dynamic_cast<ZorvanWebWidget *>(panel);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(panel->widget(), widget);
    EXPECT_FALSE(widget->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    panel->setStyleSheetText(QStringLiteral("p { color: red; }"));
    // pageHtml() only builds the text, so the style sheet can be checked without loading a page.
    EXPECT_TRUE(widget->pageHtml(QStringLiteral("<p>x</p>")).contains(QLatin1String("p { color: red; }")));
}
