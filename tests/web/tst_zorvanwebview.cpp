/*
 * Loads pages into real web views and checks which documents get the zorvan object, how links,
 * failed loads and console output are handled, and how page text is built. Most tests write a page
 * into the fixture's installation, load it and wait for the end of that load, then question the
 * page by script or by its title. The title serves as the channel for results that arrive later
 * than the load. Whether a page is the IDE's own depends on its address and on the PackagesDir
 * macro, so the tests vary both. The request tables, that macro, the debug flags and the global
 * style sheet outlive a single view, so tests that change them put them back.
 */
#include "webtestsupport.h"

#include "foundation/debugprint.h"
#include "foundation/xml/macroexpander.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"
#include "web/htmlview.h"
#include "web/javascriptzorvanobject.h"
#include "web/webrequestrules.h"
#include "web/zorvanwebpage.h"
#include "web/zorvanwebwidget.h"

#include "common/qtprinters.h"

#include <QPointer>
#include <QStatusBar>

#include <vector>

using namespace webtest;

namespace {

// The page has no script of its own, so whatever a test finds in its window was put there by the
// view.
const QByteArray ProbePage = "<html><head><title>probe</title></head><body>probe</body></html>";

// Base of the tests that need pages on disk. The request tables are static and outlive the
// fixture, so they are emptied after each test, whether or not the test filled them.
class WebViewTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        WebRequestRules::staticContent.clear();
        WebRequestRules::urlRewrites.clear();
    }

    // Pages written through this count as the IDE's own, except those below the packages folder
    // while PackagesDir points to it.
    Installation installation;
};

// What the tests wait for: the end of the load they started, even when it
// was reported before the wait began (something else turned the event
// loop) or the watch was made just after the load was asked for, and not
// the end of a load it replaced.
TEST_F(WebViewTest, WaitingForALoadTakesItsOwnEndOnly)
{
    ZorvanWebView view;
    const QUrl first = installation.page(QStringLiteral("first.html"), ProbePage);
    const QUrl second = installation.page(QStringLiteral("second.html"),
                                          "<html><head><title>second</title></head></html>");
    ASSERT_TRUE(loadAndWait(&view, first));

    LoadWatch ended(view.page());
    // This plain spy turns the event loop until the load has ended, so the watch made before it
    // must answer from what it has already noted.
    QSignalSpy finished(view.page(), &QWebEnginePage::loadFinished);
    view.load(second);
    ASSERT_TRUE(finished.wait(LoadWait));
    // No other load comes: a wait that missed this end would run out.
    EXPECT_TRUE(ended.wait());

    // The second load replaces the first before the event loop turns. If the wait took the end of
    // the first, the address and title below would not yet be those of the second page.
    LoadWatch replaced(view.page());
    view.load(first);
    view.load(second);
    EXPECT_TRUE(replaced.wait());
    EXPECT_EQ(view.url(), second);
    EXPECT_EQ(view.title(), QStringLiteral("second"));

    // A watch made after the load was asked for, before the event loop
    // turned, as for a dialog that loads its page when it is made.
    view.load(first);
    LoadWatch late(view.page());
    EXPECT_TRUE(late.wait());
    EXPECT_EQ(view.url(), first);
}

TEST_F(WebViewTest, OwnPageAwaitsASettingInOneStatement)
{
    EnvironmentSettings settings;
    PropertyClass optionClass(QStringLiteral("K"), QStringLiteral("Page"), QStringLiteral("Group"),
                              QStringLiteral("K"), QString(), QString(), PropertyClass::Text);
    // The option is a local handed over by address, so it has to live until the page has had its
    // answer.
    EnvironmentPropertyValue option(&optionClass, 0);
    settings.addPropertyValue(QStringLiteral("Page"), &option);
    option.setValue(QStringLiteral("the value"));

    // A module script may use await at its top level, so the page needs no wrapping function. The
    // title starts as a dash, which cannot be mistaken for the value.
    const QUrl url = installation.page(
            QStringLiteral("html/own.html"),
            "<html><head><title>-</title><script type=\"module\">"
            "document.title = await zorvan.getEnvironmentSetting('K');"
            "</script></head><body></body></html>");
    ZorvanWebView view;
    ASSERT_TRUE(loadAndWait(&view, url));
    // The answer comes back asynchronously and may arrive after the load has ended, so the title
    // is waited for separately.
    waitForTitle(&view, QStringLiteral("the value"));
    EXPECT_EQ(view.title(), QStringLiteral("the value"));
    EXPECT_NE(view.zorvanObject(), nullptr);
}

TEST_F(WebViewTest, PagesHearTheObjectsSignals)
{
    const QUrl url = installation.page(
            QStringLiteral("signals.html"),
            "<html><head><title>-</title><script type=\"module\">"
            "zorvan.sessionSettingChanged.connect((name, value) => document.title = name + '=' + value);"
            // A call after the connection: it answers only once the
            // connection has reached the object.
            "await zorvan.getUserSetting('x');"
            "document.title = 'connected';"
            "</script></head><body></body></html>");
    ZorvanWebView view;
    ASSERT_TRUE(loadAndWait(&view, url));
    // A signal sent before the page has connected would be lost, so the test goes on only when the
    // page says it is connected.
    waitForTitle(&view, QStringLiteral("connected"));
    ASSERT_NE(view.zorvanObject(), nullptr);
    // The page joins the two arguments with an equals sign, so theme and dark must arrive in this
    // order to give theme=dark.
    emit view.zorvanObject()->sessionSettingChanged(QStringLiteral("theme"), QStringLiteral("dark"));
    waitForTitle(&view, QStringLiteral("theme=dark"));
    EXPECT_EQ(view.title(), QStringLiteral("theme=dark"));
}

TEST_F(WebViewTest, NavigatingAwayDeletesTheObject)
{
    ZorvanWebView view;
    // Counts the objects made: one for each own document, none for a foreign one.
    QSignalSpy created(&view, &ZorvanWebView::javaScriptZorvanObjectCreated);
    ASSERT_TRUE(loadAndWait(&view, installation.page(QStringLiteral("a.html"), ProbePage)));
    ASSERT_EQ(created.count(), 1);
    // The QPointer shows when the object is deleted; a plain pointer would be left dangling by the
    // next load.
    QPointer<JavaScriptZorvanObject> first = view.zorvanObject();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parent(), &view);

    // Moving from one own page to another does not reuse the object: the old one goes and the
    // count rises from 1 to 2.
    ASSERT_TRUE(loadAndWait(&view, installation.page(QStringLiteral("b.html"), ProbePage)));
    EXPECT_TRUE(first.isNull());
    ASSERT_EQ(created.count(), 2);
    QPointer<JavaScriptZorvanObject> second = view.zorvanObject();
    EXPECT_TRUE(second);

    // This folder lies outside the installation, so the second object is deleted and no third
    // takes its place.
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath(QStringLiteral("c.html")), ProbePage);
    ASSERT_TRUE(loadAndWait(&view, QUrl::fromLocalFile(elsewhere.filePath(QStringLiteral("c.html")))));
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(view.zorvanObject(), nullptr);
    // evaluate() gives a string result with its quotes, hence the quotes inside the expected text.
    EXPECT_EQ(evaluate(&view, QStringLiteral("typeof zorvan")), QStringLiteral("\"undefined\""));
}

// Pages that are not the IDE's own never reach the object. Where the page's
// address tells (all but HTML given as text, whose address is its base),
// they do not even see window.zorvan.
struct ForeignPage
{
    const char *name;
    enum Kind { Remote, OtherFile, PackagesFile, HtmlText, Dynamic } kind;
    // False only for HTML given as text: there window.zorvan exists, but calls on it are turned
    // down with a message.
    bool seesNoBridge;
};

class ForeignPageTest : public WebViewTest, public ::testing::WithParamInterface<ForeignPage>
{
};

TEST_P(ForeignPageTest, HasNoZorvan)
{
    // One folder serves two cases: the same page is fetched over HTTP as the remote page and
    // opened directly as a file outside the installation.
    QTemporaryDir served;
    writeFile(served.filePath(QStringLiteral("page.html")), ProbePage);
    LoopbackWebServer server(served.path());
    ZorvanWebView view;
    switch (GetParam().kind) {
    case ForeignPage::Remote:
        ASSERT_TRUE(loadAndWait(&view, server.url(QStringLiteral("page.html"))));
        break;
    case ForeignPage::OtherFile:
        ASSERT_TRUE(loadAndWait(&view, QUrl::fromLocalFile(served.filePath(QStringLiteral("page.html")))));
        break;
    case ForeignPage::PackagesFile: {
        // The macro must be set before the load, because it is what makes this page foreign
        // although it lies inside the installation.
        MacroExpander::instance()->systemMacros.insert(QStringLiteral("PackagesDir"),
                                                       installation.root() + QStringLiteral("/packages"));
        const QUrl url = installation.page(QStringLiteral("packages/vendor/page.html"), ProbePage);
        const bool loaded = loadAndWait(&view, url);
        // The macro lives in a shared instance. It is removed before the assertion, since a
        // failing ASSERT leaves the test at once and would keep it set for later tests.
        MacroExpander::instance()->systemMacros.remove(QStringLiteral("PackagesDir"));
        ASSERT_TRUE(loaded);
        break;
    }
    case ForeignPage::HtmlText:
        // The base address lies inside the installation, so judged by address alone this text
        // would pass for an own page.
        ASSERT_TRUE(setHtmlAndWait(&view, QString::fromUtf8(ProbePage),
                                   QUrl::fromLocalFile(installation.root() + QStringLiteral("/index.html"))));
        break;
    case ForeignPage::Dynamic:
        ASSERT_TRUE(loadAndWait(&view, QUrl(QStringLiteral("dynamic://packages/all"))));
        break;
    }
    // Checked for every kind: whatever the page can see, the view has made no object for it.
    EXPECT_EQ(view.zorvanObject(), nullptr);
    if (GetParam().seesNoBridge) {
        EXPECT_EQ(evaluate(&view, QStringLiteral("typeof zorvan")), QStringLiteral("\"undefined\""));
        return;
    }
    // Both outcomes write the title: a fulfilled call would show that the object was reached, a
    // rejected one shows the reason. That way a wrong result is told apart from no answer.
    evaluate(&view, QStringLiteral("zorvan.getEnvironmentSetting('K').then("
                                   "function () { document.title = 'reached'; },"
                                   "function (e) { document.title = e.message; })"));
    waitForTitle(&view, QStringLiteral("zorvan is not available on this page"));
    EXPECT_EQ(view.title(), QStringLiteral("zorvan is not available on this page"));
}

INSTANTIATE_TEST_SUITE_P(Pages, ForeignPageTest,
                         ::testing::Values(ForeignPage { "RemotePage", ForeignPage::Remote, true },
                                           ForeignPage { "FileOutsideInstallation", ForeignPage::OtherFile, true },
                                           ForeignPage { "FileInPackagesFolder", ForeignPage::PackagesFile, true },
                                           ForeignPage { "HtmlGivenAsText", ForeignPage::HtmlText, false },
                                           ForeignPage { "DynamicPage", ForeignPage::Dynamic, true }),
                         [](const auto &info) { return std::string(info.param.name); });

struct BridgeBeforeScriptCase
{
    const char *name;
    // What the view shows before the static page: nothing at all, a page from the web server, or a
    // page of the installation.
    enum Before { Nothing, ForeignPage, OwnFile } before;
};

class BridgeBeforeScript : public WebViewTest,
                           public ::testing::WithParamInterface<BridgeBeforeScriptCase>
{
};

// An own page's inline script finds window.zorvan, whatever the view showed before.
TEST_P(BridgeBeforeScript, InlineScriptOfAStaticPageFindsZorvan)
{
    QTemporaryDir served;
    writeFile(served.filePath(QStringLiteral("page.html")), ProbePage);
    LoopbackWebServer server(served.path());
    // The dots are escaped because the entry is a regular expression. The page's script runs once
    // while the document is parsed and nothing sets the title again, so a bridge that came later
    // would leave the title at undefined.
    WebRequestRules::staticContent.append(
            { QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:1/static")),
              QStringLiteral("<html><head><title>-</title><script>document.title = typeof window.zorvan;"
                             "</script></head><body>static</body></html>") });
    ZorvanWebView view;
    // Each earlier page leaves the view in a different state, without or with an object, and none
    // of them may delay the bridge of the next document.
    switch (GetParam().before) {
    case BridgeBeforeScriptCase::Nothing:
        break;
    case BridgeBeforeScriptCase::ForeignPage:
        ASSERT_TRUE(loadAndWait(&view, server.url(QStringLiteral("page.html"))));
        break;
    case BridgeBeforeScriptCase::OwnFile:
        ASSERT_TRUE(loadAndWait(&view, installation.page(QStringLiteral("own.html"), ProbePage)));
        break;
    }
    ASSERT_TRUE(loadAndWait(&view, QUrl(QStringLiteral("http://127.0.0.1:1/static"))));
    // The typeof of a missing window.zorvan would be undefined; object means that it was there
    // before the inline script ran.
    EXPECT_EQ(view.title(), QStringLiteral("object"));
    EXPECT_NE(view.zorvanObject(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
        Before, BridgeBeforeScript,
        ::testing::Values(BridgeBeforeScriptCase { "Nothing", BridgeBeforeScriptCase::Nothing },
                          BridgeBeforeScriptCase { "ForeignPage", BridgeBeforeScriptCase::ForeignPage },
                          BridgeBeforeScriptCase { "OwnFile", BridgeBeforeScriptCase::OwnFile }),
        [](const auto &info) { return std::string(info.param.name); });

// Each document is judged by the own-page rule as it stands when the document
// is made, whatever the view showed before and whenever the packages folder
// was set: a page of the packages folder never sees window.zorvan, an own
// page always reaches the object. HTML given as text sees the bridge of its
// base address but never reaches the object.
struct BridgeStep
{
    // Whether PackagesDir is set while this step's document is made; it is applied just before the
    // navigation.
    bool packagesFolderSet;
    enum Go { HtmlText, PackagesPage, OwnPage, Reload } go;
    // Kept apart from reachesObject because HTML given as text has the first without the second.
    bool seesBridge;
    bool reachesObject;
};

struct BridgeSequence
{
    const char *name;
    // The steps run in order in one view, so each starts from what the one before it left behind.
    std::vector<BridgeStep> steps;
};

class BridgePerDocument : public WebViewTest, public ::testing::WithParamInterface<BridgeSequence>
{
protected:
    void TearDown() override
    {
        // Done here and not at the end of the test, so that the macro goes even when an ASSERT
        // ends the sequence early. The base class then empties the request tables.
        MacroExpander::instance()->systemMacros.remove(QStringLiteral("PackagesDir"));
        WebViewTest::TearDown();
    }
};

TEST_P(BridgePerDocument, FollowsTheRuleAtEveryDocument)
{
    ZorvanWebView view;
    // The file stays the same through all steps. With the macro set it is a foreign page, with the
    // macro removed it is an own page like any other.
    const QUrl packagesPage = installation.page(QStringLiteral("packages/vendor/page.html"), ProbePage);
    const QUrl ownPage = installation.page(QStringLiteral("html/own.html"), ProbePage);
    int index = 0;
    for (const BridgeStep &step : GetParam().steps) {
        // Adds the index of the step, counted from 0, to each failure message, as all steps share
        // the same checks.
        SCOPED_TRACE(index++);
        // The macro has to be right before the navigation starts, since the rule is applied when
        // the new document is made. Setting it again or removing a missing one does no harm, so
        // steps need not know the previous state.
        if (step.packagesFolderSet)
            MacroExpander::instance()->systemMacros.insert(QStringLiteral("PackagesDir"),
                                                           installation.root() + QStringLiteral("/packages"));
        else
            MacroExpander::instance()->systemMacros.remove(QStringLiteral("PackagesDir"));
        switch (step.go) {
        case BridgeStep::HtmlText:
            ASSERT_TRUE(setHtmlAndWait(&view, QString::fromUtf8(ProbePage),
                                       QUrl::fromLocalFile(installation.root() + QStringLiteral("/index.html"))));
            break;
        case BridgeStep::PackagesPage:
            ASSERT_TRUE(loadAndWait(&view, packagesPage));
            break;
        case BridgeStep::OwnPage:
            ASSERT_TRUE(loadAndWait(&view, ownPage));
            break;
        case BridgeStep::Reload: {
            // The watch is made before the reload is asked for, so it cannot miss its end.
            LoadWatch load(view.page());
            view.reload();
            ASSERT_TRUE(load.wait());
            break;
        }
        }
        // Asked anew after every step, because the bridge belongs to the document and not to the
        // view.
        EXPECT_EQ(evaluate(&view, QStringLiteral("typeof zorvan")),
                  step.seesBridge ? QStringLiteral("\"object\"") : QStringLiteral("\"undefined\""));
        EXPECT_EQ(view.zorvanObject() != nullptr, step.reachesObject);
        // Seeing window.zorvan does not prove that calls get through. zorvanReady is a promise,
        // and its then() runs only once the object has been delivered, so a function type here
        // shows that the page really has it.
        if (step.reachesObject)
            EXPECT_EQ(evaluate(&view, QStringLiteral("zorvanReady.then(z => typeof z.getUserSetting)")),
                      QStringLiteral("\"function\""));
    }
}

// In the third sequence the text is shown with the folder set and sees only the bridge. The macro
// is then removed, and the packages page gets both bridge and object. The two reload sequences
// keep the address and change only the macro, so an answer remembered by address would fail them.
INSTANTIATE_TEST_SUITE_P(
        Sequences, BridgePerDocument,
        ::testing::Values(
                BridgeSequence { "FolderSetBeforeHtmlTextThenPackagesPage",
                                 { { true, BridgeStep::HtmlText, true, false },
                                   { true, BridgeStep::PackagesPage, false, false } } },
                BridgeSequence { "FolderSetAfterHtmlTextThenPackagesPage",
                                 { { false, BridgeStep::HtmlText, true, false },
                                   { true, BridgeStep::PackagesPage, false, false } } },
                BridgeSequence { "FolderUnsetAfterHtmlTextThenPackagesPage",
                                 { { true, BridgeStep::HtmlText, true, false },
                                   { false, BridgeStep::PackagesPage, true, true } } },
                BridgeSequence { "PackagesPageReloadedAfterTheFolderIsSet",
                                 { { false, BridgeStep::PackagesPage, true, true },
                                   { true, BridgeStep::Reload, false, false } } },
                BridgeSequence { "PackagesPageReloadedAfterTheFolderIsUnset",
                                 { { true, BridgeStep::PackagesPage, false, false },
                                   { false, BridgeStep::Reload, true, true } } },
                BridgeSequence { "OwnAndPackagesPagesInTurn",
                                 { { true, BridgeStep::HtmlText, true, false },
                                   { true, BridgeStep::OwnPage, true, true },
                                   { true, BridgeStep::PackagesPage, false, false },
                                   { false, BridgeStep::OwnPage, true, true },
                                   { true, BridgeStep::PackagesPage, false, false } } }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(WebViewTest, OwnPageLoadsNoRemoteFrame)
{
    QTemporaryDir served;
    writeFile(served.filePath(QStringLiteral("frame.html")), ProbePage);
    LoopbackWebServer server(served.path());
    // The outer page is an own page, and only its frame points to the web server.
    const QUrl url = installation.page(
            QStringLiteral("framed.html"),
            QStringLiteral("<html><body><iframe src=\"%1\"></iframe></body></html>")
                    .arg(server.url(QStringLiteral("frame.html")).toString())
                    .toUtf8());
    ZorvanWebView view;
    ASSERT_TRUE(loadAndWait(&view, url));
    // Blocking the frame must cost the outer page nothing: its load succeeds and it keeps bridge
    // and object.
    EXPECT_NE(view.zorvanObject(), nullptr);
    EXPECT_EQ(evaluate(&view, QStringLiteral("typeof zorvan")), QStringLiteral("\"object\""));
    // An empty list shows that the request never left the view; a frame that was fetched and then
    // hidden would appear here.
    EXPECT_EQ(server.requests(), QStringList());
}

TEST_F(WebViewTest, SecureLinkGoesToTheOpenerAndTheViewStays)
{
    // Has to exist before the click, so that the address is recorded in its list.
    ShellOpenerRecorder opener;
    // Names under .invalid are reserved and never resolve, so the link cannot lead to a real site.
    const QUrl url = installation.page(
            QStringLiteral("links.html"),
            "<html><body><a id=\"a\" href=\"https://example.invalid/page\">x</a></body></html>");
    ZorvanWebView view;
    ASSERT_TRUE(loadAndWait(&view, url));
    evaluate(&view, QStringLiteral("document.getElementById('a').click()"));
    // The address may reach the opener after the script call has returned, so the event loop is
    // turned until it does.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, LoadWait));
    ASSERT_EQ(opener.opened, QList<QUrl>({ QUrl(QStringLiteral("https://example.invalid/page")) }));
    // The link was handed over and not followed, so the page and its object are both still there.
    EXPECT_EQ(view.url(), url);
    EXPECT_NE(view.zorvanObject(), nullptr);
}

TEST_F(WebViewTest, EmptyStaticPageLoadsAsAnEmptyDocument)
{
    // A null text is a page too: the load must end well rather than fail for lack of data.
    WebRequestRules::staticContent.append(
            { QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:1/empty")), QString() });
    ZorvanWebView view;
    ASSERT_TRUE(loadAndWait(&view, QUrl(QStringLiteral("http://127.0.0.1:1/empty"))));
    // The script allows for a document without a body, so either form of an empty document gives
    // the empty string.
    EXPECT_EQ(evaluate(&view, QStringLiteral("document.body ? document.body.innerHTML : ''")),
              QStringLiteral("\"\""));
}

TEST_F(WebViewTest, UrlInBothTablesIsAnsweredFromStaticContent)
{
    WebRequestRules::staticContent.append(
            { QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:1/both")),
              QStringLiteral("<html><body>static</body></html>") });
    // This pattern matches every path on the host, /both included, so only the order of the two
    // tables decides. Static content is asked first, as in WebRequestRules::decide().
    WebRequestRules::urlRewrites.append(
            { QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:1/.*")),
              installation.page(QStringLiteral("rewritten.html"), "<html><body>rewritten</body></html>") });
    ZorvanWebView view;
    ASSERT_TRUE(loadAndWait(&view, QUrl(QStringLiteral("http://127.0.0.1:1/both"))));
    EXPECT_EQ(evaluate(&view, QStringLiteral("document.body.textContent")), QStringLiteral("\"static\""));
    // Static pages are the IDE's own.
    EXPECT_NE(view.zorvanObject(), nullptr);
}

TEST_F(WebViewTest, FailedLoadShowsTheErrorPage)
{
    ZorvanWebView view;
    // Set before the load, because the page is needed as soon as the load fails.
    view.zorvanPage()->setErrorPageHtml(QStringLiteral("<html><body>no such page</body></html>"));
    LoadWatch load(view.page());
    view.load(QUrl::fromLocalFile(installation.root() + QStringLiteral("/missing.html")));
    // The file's load fails, and the error page that takes its place loads.
    ASSERT_TRUE(load.waitForEnds(2));
    // The order matters: first the failure of the missing file, then the success of the error
    // page. Waiting for a single end would question the view too early.
    EXPECT_EQ(load.outcomes(), (std::vector<std::optional<bool>> { false, true }));
    EXPECT_EQ(evaluate(&view, QStringLiteral("document.body.textContent")),
              QStringLiteral("\"no such page\""));
    // The missing file lies inside the installation, yet the error page shown for it gets no
    // object.
    EXPECT_EQ(view.zorvanObject(), nullptr);
}

TEST_F(WebViewTest, ConsoleMessagesReachTheDiagnosticChannelWhenAsked)
{
    QTemporaryDir logDir;
    const QString log = logDir.filePath(QStringLiteral("debug.log"));
    // The flags belong to the whole process, so they are kept here and put back after the loop.
    const quint32 flags = DebugPrint::flags();
    // The destination is reset after the name is set, so that output goes to this log.
    DebugPrint::setLogName(log.toLocal8Bit());
    DebugPrint::resetDestination();
    ZorvanWebView view;
    // The hidden message is logged first and the shown one second, both through the same view, so
    // the flag must take effect for a view that already exists.
    for (const bool enabled : { false, true }) {
        DebugPrint::setFlags(enabled ? DebugPrint::ScriptOutput : 0);
        const QByteArray message = enabled ? "shown" : "hidden";
        ASSERT_TRUE(loadAndWait(&view, installation.page(QStringLiteral("console.html"),
                                                         "<script>console.log('" + message + "')</script>")));
        // The message is printed before the load ends; a later round trip
        // makes sure it has come through.
        evaluate(&view, QStringLiteral("1"));
    }
    DebugPrint::setFlags(flags);
    DebugPrint::setLogName(QByteArray());
    DebugPrint::resetDestination();
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares the whole file, which also proves that nothing was printed while the flag was off.
    EXPECT_EQ(file.readAll(), QByteArray("JavaScript: shown\n"));
}

TEST_F(WebViewTest, HoveredLinksShowInTheStatusBar)
{
    // The view is given neither a parent nor a reference to the window, so it has to find the
    // status bar by itself, and the window must exist before a link is hovered.
    ZorvanWindow window;
    ZorvanWebView view;
    view.linkHovered(QStringLiteral("file:///opt/z/a.html"));
    EXPECT_EQ(window.statusBar()->currentMessage(), QStringLiteral("file:///opt/z/a.html"));
    // An empty link means that the pointer has left it, and the message must go.
    view.linkHovered(QString());
    EXPECT_EQ(window.statusBar()->currentMessage(), QString());
}

TEST_F(WebViewTest, HtmlViewReportsClickedLinks)
{
    // No file is written here: the link has to be reported, not followed, so its target need not
    // exist.
    const QString target = installation.root() + QStringLiteral("/doc.html");
    const QUrl url = installation.page(
            QStringLiteral("index.html"),
            QStringLiteral("<html><body><a id=\"a\" href=\"%1#part\">x</a></body></html>")
                    .arg(QUrl::fromLocalFile(target).toString())
                    .toUtf8());
    HTMLView view;
    QSignalSpy clicked(&view, &HTMLView::linkClicked);
    ASSERT_TRUE(loadAndWait(&view, url));
    evaluate(&view, QStringLiteral("document.getElementById('a').click()"));
    // The signal may have come while evaluate() was turning the event loop. The count is looked at
    // first, since wait() answers only to a new signal.
    ASSERT_TRUE(clicked.count() > 0 || clicked.wait(LoadWait));
    // The receiver gets a plain path with the fragment kept, not a file address.
    EXPECT_EQ(clicked.first().at(0).toString(), target + QStringLiteral("#part"));
    EXPECT_EQ(view.url(), url);
}

struct LinkTextRow
{
    const char *name;
    const char *url;
    const char *text;
};

// linkText() is static and works on the address alone, so these rows need neither a view nor an
// installation.
class HtmlViewLinkText : public ::testing::TestWithParam<LinkTextRow>
{
};

TEST_P(HtmlViewLinkText, Reads)
{
    EXPECT_EQ(HTMLView::linkText(QUrl(QString::fromUtf8(GetParam().url))),
              QString::fromUtf8(GetParam().text));
}

// Only file addresses are shortened, to the path plus the fragment if there is one. Others come
// back whole, so a receiver can still tell an action link from a file.
INSTANTIATE_TEST_SUITE_P(
        Links, HtmlViewLinkText,
        ::testing::Values(LinkTextRow { "FileWithFragment", "file:///opt/z/doc.html#intro", "/opt/z/doc.html#intro" },
                          LinkTextRow { "FileWithoutFragment", "file:///opt/z/doc.html", "/opt/z/doc.html" },
                          LinkTextRow { "WebAddress", "http://example.com/a?b=c#d", "http://example.com/a?b=c#d" },
                          LinkTextRow { "ActionLink", "action:ViewOutput", "action:ViewOutput" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(ZorvanWebWidget, WrapsTheBodyInAStyledPage)
{
    ZorvanWebWidget widget;
    // The family name is only copied into the style, so no such font has to be installed.
    QFont font(QStringLiteral("Pinned Sans"));
    font.setPointSize(11);
    widget.setFont(font);
    // Global rules come before the widget's own, so at equal weight the widget's rule wins in CSS.
    ZorvanWebWidget::globalStyleSheet = QStringLiteral("a{}");
    widget.setStyleSheetText(QStringLiteral("p{}"));
    const QString html = widget.pageHtml(QStringLiteral("<p>x</p>"));
    // The sheet is shared by all widgets, so it is cleared before the check, as soon as the text
    // has been built.
    ZorvanWebWidget::globalStyleSheet.clear();
    // The size is repeated for tables because a page without a doctype is laid out in quirks mode,
    // where tables do not inherit the font size of the body. With 11 points set, both rules must
    // say 11pt.
    EXPECT_EQ(html, QStringLiteral("<html><head><style>body { font-family: Pinned Sans; font-size: 11pt; }"
                                   "table { font-size: 11pt; }a{}p{}</style></head><body><p>x</p></body></html>"));
}

} // namespace
