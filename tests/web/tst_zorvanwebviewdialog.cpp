/*
 * Tests web dialogs from their property text to their behaviour, then the dashboard's links and
 * the dockable web window. The first two suites are tables that need no window: one parses
 * property strings, the other feeds such strings through the same parser and computes a rectangle
 * from fixed desktop figures. The dialog tests load real HTML files from a temporary installation.
 * A dialog is laid out by the time its load ends, even a failed load, so tests that look at or
 * change its size wait for the load first.
 */
#include "webhostwindow.h"
#include "webtestsupport.h"

#include "mainwindow/zorvanwindow.h"
#include "web/htmlview.h"

#include "settings/environmentsettings.h"
#include "web/javascriptzorvanobject.h"
#include "web/webdashboard.h"
#include "web/webviewdialogproperties.h"
#include "web/zorvanwebviewdialog.h"
#include "web/zorvanwebviewdialogfactory.h"
#include "web/zorvanwebviewdockwindow.h"

#include <QAction>
#include <QVBoxLayout>

using namespace webtest;

namespace {

struct ParseRow
{
    // Becomes the last part of the test's name through the lambda that ends the table, so it must
    // be unique there and hold only letters, digits or underscores.
    const char *name;
    const char *text;
    // Compared as a whole map, so a surplus key fails the row just as a missing one does.
    QMap<QString, DialogProperty> expected;
};

class PropertiesParse : public ::testing::TestWithParam<ParseRow>
{
};

TEST_P(PropertiesParse, Reads)
{
    const WebViewDialogProperties properties(QString::fromUtf8(GetParam().text));
    // Viewed as a plain map so that both sides of the comparison have the same type.
    const QMap<QString, DialogProperty> &read = properties;
    EXPECT_EQ(read, GetParam().expected);
}

using U = DialogPropertyUnit;

INSTANTIATE_TEST_SUITE_P(
        Texts, PropertiesParse,
        ::testing::Values(
                ParseRow { "Empty", "", {} },
                ParseRow { "Units", "width: 40em; height:50%;left:12px ;top: 7",
                           { { "width", { "40", U::Ems } }, { "height", { "50", U::Percent } },
                             { "left", { "12", U::Pixels } }, { "top", { "7", U::Pixels } } } },
                ParseRow { "AutoAndWords", "width: AUTO; frame: None",
                           { { "width", { "auto", U::Auto } }, { "frame", { "none", U::Pixels } } } },
                ParseRow { "QuotedKeepsCase", "frame: 'None'x; title: \"A b\"",
                           { { "frame", { "None", U::Text } }, { "title", { "A b", U::Text } } } },
                ParseRow { "LoneQuoteIsLowerCased", "frame: 'NONE",
                           { { "frame", { "'none", U::Pixels } } } },
                ParseRow { "LaterWinsAndEmptyPartsDrop", ";;width: 1;;width: 2px;name",
                           { { "width", { "2", U::Pixels } }, { "name", { "", U::Pixels } } } },
                ParseRow { "FurtherPiecesIgnored", "url: http://x",
                           { { "url", { "http", U::Pixels } } } }),
        [](const auto &info) { return std::string(info.param.name); });

struct GeometryRow
{
    const char *name;
    const char *properties;
    // The geometry kept from an earlier showing; it matters only when the properties ask for
    // "saved" and hasName is true.
    QRect remembered;
    bool hasName;
    QRect expected;
    bool resizable;
};

class DialogGeometryTest : public ::testing::TestWithParam<GeometryRow>
{
};

// A desktop of 1000 x 800 whose available area starts at (0, 40), one line
// 10 pixels high, characters 6 wide, contents of 300 x 200.
TEST_P(DialogGeometryTest, Computes)
{
    DialogGeometryInput input;
    input.available = QRect(0, 40, 1000, 760);
    input.desktop = QRect(0, 0, 1000, 800);
    // Ems count characters across but lines down: 40em is 40 * 6 = 240 wide, while 10em is 10 * 10
    // = 100 high.
    input.averageCharWidth = 6;
    input.lineHeight = 10;
    input.contentsSize = QSize(300, 200);
    input.hasName = GetParam().hasName;
    input.remembered = GetParam().remembered;
    const DialogGeometry geometry =
            computeDialogGeometry(WebViewDialogProperties(QString::fromUtf8(GetParam().properties)), input);
    EXPECT_EQ(geometry.rect, GetParam().expected);
    EXPECT_EQ(geometry.resizable, GetParam().resizable);
}

// A side that is zero, negative or not a number counts as not given and follows from the other by
// the ratio, 1.618 by default: height 100 gives 161.8, cut to 161, and width 100 gives 61.8, cut
// to 61. Oversized sides are limited to 1000 x 760. Edge alignments count from 0 with the
// available size, so bottom is 760 - 100 = 660; centring adds the area's origin, 40 + (760 - 100)
// / 2 = 370. A remembered rectangle outside the desktop is dropped for both size and position.
INSTANTIATE_TEST_SUITE_P(
        Rules, DialogGeometryTest,
        ::testing::Values(
                // 40 ems = 240; 240 / 1.333 = 180.04; centred in (0,40,1000,760).
                GeometryRow { "EmsFourByThree", "width: 40em; aspect-ratio: four-by-three", {}, false,
                              QRect(380, 330, 240, 180), true },
                // 50% of 760 = 380; 380 * 1.618 = 614.84.
                GeometryRow { "PercentHeightGolden", "height: 50%", {}, false, QRect(193, 230, 614, 380), true },
                GeometryRow { "SixteenByNine", "width: 400; aspect-ratio: sixteen-by-nine; alignment: top-left",
                              {}, false, QRect(0, 0, 400, 224), true },
                GeometryRow { "BothGivenIgnoreTheRatio", "width: 100px; height: 10em; alignment: none", {}, false,
                              QRect(0, 0, 100, 100), true },
                GeometryRow { "NeitherGiven", "alignment: none", {}, false, QRect(0, 0, 0, 0), true },
                GeometryRow { "Auto", "width: auto; height: auto; alignment: bottom-right", {}, false,
                              QRect(700, 560, 300, 200), true },
                GeometryRow { "ClampedToTheAvailableArea", "width: 2000; height: 900; alignment: top-left",
                              {}, false, QRect(0, 0, 1000, 760), true },
                GeometryRow { "NonNumberIsZero", "width: wide; height: 100; alignment: none", {}, false,
                              QRect(0, 0, 161, 100), true },
                GeometryRow { "HugePercentIsTheAvailableSide", "width: 1e9%; height: 100; alignment: none", {},
                              false, QRect(0, 0, 1000, 100), true },
                GeometryRow { "HugeEmsAreTheAvailableSide", "width: 999999999em; height: 100; alignment: none",
                              {}, false, QRect(0, 0, 1000, 100), true },
                GeometryRow { "NegativePixelsAreNoSide", "width: -100px; height: 100; alignment: none", {}, false,
                              QRect(0, 0, 161, 100), true },
                GeometryRow { "NegativePercentIsNoSide", "width: 100; height: -50%; alignment: none", {}, false,
                              QRect(0, 0, 100, 61), true },
                GeometryRow { "NotANumberPercentIsNoSide", "width: nan%; height: 100; alignment: none", {}, false,
                              QRect(0, 0, 161, 100), true },
                GeometryRow { "Top", "width: 100; height: 100; alignment: top", {}, false, QRect(450, 0, 100, 100), true },
                GeometryRow { "Bottom", "width: 100; height: 100; alignment: bottom", {}, false, QRect(450, 660, 100, 100), true },
                GeometryRow { "Left", "width: 100; height: 100; alignment: left", {}, false, QRect(0, 370, 100, 100), true },
                GeometryRow { "Right", "width: 100; height: 100; alignment: right", {}, false, QRect(900, 370, 100, 100), true },
                GeometryRow { "TopRight", "width: 100; height: 100; alignment: top-right", {}, false, QRect(900, 0, 100, 100), true },
                GeometryRow { "BottomLeft", "width: 100; height: 100; alignment: bottom-left", {}, false, QRect(0, 660, 100, 100), true },
                GeometryRow { "UnknownAlignmentCentres", "width: 100; height: 100; alignment: middle", {}, false,
                              QRect(450, 370, 100, 100), true },
                GeometryRow { "FixedSize", "width: 100; height: 100; resize: disabled", {}, false,
                              QRect(450, 370, 100, 100), false },
                GeometryRow { "RememberedSize", "width: 100; height: 100; resize: saved", QRect(5, 6, 200, 150), true,
                              QRect(400, 345, 200, 150), true },
                GeometryRow { "RememberedPositionSkipsAlignment", "width: 100; height: 100; position: saved",
                              QRect(5, 6, 200, 150), true, QRect(5, 6, 100, 100), true },
                GeometryRow { "RememberedOffTheDesktopIsDropped", "width: 100; height: 100; position: saved; resize: saved",
                              QRect(3000, 3000, 200, 150), true, QRect(450, 370, 100, 100), true },
                GeometryRow { "UnnamedDialogRemembersNothing", "width: 100; height: 100; resize: saved",
                              QRect(5, 6, 200, 150), false, QRect(450, 370, 100, 100), true }),
        [](const auto &info) { return std::string(info.param.name); });

// GoogleTest builds a new fixture for each test, so no page file carries over from one test to the
// next. The installation is constructed before the settings and destroyed after them.
class WebDialogTest : public ::testing::Test
{
protected:
    Installation installation;
    EnvironmentSettings settings;
};

TEST_F(WebDialogTest, CloseWindowEndsTheDialogWithItsResult)
{
    const QUrl url = installation.page(QStringLiteral("dialog.html"),
                                       "<html><head><title>Choose</title></head><body>x</body></html>");
    ZorvanWebViewDialogFactory factory;
    QAction action;
    factory.registerDialog(QStringLiteral("Chooser"), url, QStringLiteral("width: 300px; height: 200px"), &action);
    // Neither Rejected (0) nor Accepted (1), so a dialog that never finishes cannot pass for one
    // that did.
    int result = -1;
    QString caption;
    // The dialog is made inside the trigger, so this signal is the test's one chance to reach it,
    // and the connection must exist before the action fires.
    QObject::connect(&factory, &ZorvanWebViewDialogFactory::dialogCreated, [&](ZorvanWebViewDialog *dialog) {
        QObject::connect(dialog, &QDialog::finished, [&result, &caption, dialog](int r) {
            result = r;
            // Copied here because the test keeps no pointer to the dialog once the trigger has
            // returned.
            caption = dialog->windowTitle();
        });
        // Queued, so the script that closes the dialog runs in a later turn of the event loop and
        // not in the middle of the page's own loadFinished signal.
        QObject::connect(dialog->webView()->page(), &QWebEnginePage::loadFinished, dialog, [dialog] {
            dialog->webView()->page()->runJavaScript(QStringLiteral("zorvan.closeWindow(1)"));
        }, Qt::QueuedConnection);
    });
    // Returns only after the dialog has ended, which is why the result can be checked on the next
    // line without waiting.
    action.trigger();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(caption, QStringLiteral("Choose"));
}

TEST_F(WebDialogTest, CloseDuringLoadClosesAtTheFirstLayoutRejected)
{
    const QUrl url = installation.page(QStringLiteral("early.html"), "<html><body>x</body></html>");
    ZorvanWebViewDialogFactory::DialogEntry entry { url, WebViewDialogProperties(QStringLiteral("width: 300px")), nullptr };
    ZorvanWebViewDialog *dialog = ZorvanWebViewDialogFactory::createDialog(QStringLiteral("Early"), entry, nullptr);
    // Asked before exec() runs the event loop, so the page has not finished loading. The request
    // is held until the layout, and its result of 1 is not kept: exec() returns Rejected.
    dialog->closeWindowRequested(1);
    EXPECT_EQ(dialog->exec(), int(QDialog::Rejected));
    EXPECT_TRUE(dialog->isLaidOut());
    delete dialog;
}

TEST_F(WebDialogTest, FailedPageStillLaysTheDialogOut)
{
    ZorvanWebViewDialog dialog(QUrl::fromLocalFile(installation.root() + QStringLiteral("/missing.html")));
    dialog.setProperties(WebViewDialogProperties(QStringLiteral("width: 320px; height: 240px")));
    LoadWatch load(dialog.webView()->page());
    // Waits for one load to end whatever its outcome, as this load is meant to fail.
    ASSERT_TRUE(load.waitForEnds(1));
    EXPECT_EQ(load.outcomes(), std::vector<std::optional<bool>> { false });
    EXPECT_TRUE(dialog.isLaidOut());
    EXPECT_EQ(dialog.size(), QSize(320, 240));
}

// The two dialogs are tied together by the name "Saved". The size set by hand, 250 x 150, differs
// from the declared 300 x 200, so the second dialog can only match by reading what the first
// stored.
TEST_F(WebDialogTest, SavedGeometryIsStoredOnCloseAndReadAtLayout)
{
    const QUrl url = installation.page(QStringLiteral("saved.html"), "<html><body>x</body></html>");
    ZorvanWebViewDialogFactory::DialogEntry entry {
        url, WebViewDialogProperties(QStringLiteral("width: 300px; height: 200px; resize: saved; position: saved")), nullptr
    };
    {
        std::unique_ptr<ZorvanWebViewDialog> dialog(ZorvanWebViewDialogFactory::createDialog(QStringLiteral("Saved"), entry, nullptr));
        LoadWatch load(dialog->webView()->page());
        ASSERT_TRUE(load.wait());
        // Must come after the load, since the layout at its end would replace a geometry set
        // earlier.
        dialog->setGeometry(QRect(20, 30, 250, 150));
        dialog->close();
    }
    std::unique_ptr<ZorvanWebViewDialog> again(ZorvanWebViewDialogFactory::createDialog(QStringLiteral("Saved"), entry, nullptr));
    LoadWatch load(again->webView()->page());
    ASSERT_TRUE(load.wait());
    EXPECT_EQ(again->size(), QSize(250, 150));
    EXPECT_EQ(again->pos(), QPoint(20, 30));
}

// The same key press is sent with and without the debug property, which shows that the shortcut
// alone opens nothing.
TEST_F(WebDialogTest, InspectorOpensOnlyWhenDebugIsEnabled)
{
    for (const bool enabled : { false, true }) {
        const QUrl url = installation.page(QStringLiteral("debug.html"), "<html><body>x</body></html>");
        ZorvanWebViewDialog dialog(url);
        dialog.setProperties(WebViewDialogProperties(
                enabled ? QStringLiteral("width: 300px; height: 200px; debug: enabled")
                        : QStringLiteral("width: 300px; height: 200px")));
        LoadWatch load(dialog.webView()->page());
        ASSERT_TRUE(load.wait());
        QTest::keyClick(&dialog, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
        EXPECT_EQ(dialog.inspector() != nullptr, enabled);
        // The inspector adds 240 to the declared height of 200, giving 440.
        if (enabled)
            EXPECT_EQ(dialog.height(), 200 + 240);
    }
}

// A file URL is reduced to its path, with the space left as it is; other schemes keep the full URL
// text.
TEST(WebDashboard, LocalLinksKeepTheirAbsolutePath)
{
    EXPECT_EQ(WebDashboard::linkText(QUrl(QStringLiteral("file:///opt/z/a b.html"))), QStringLiteral("/opt/z/a b.html"));
    EXPECT_EQ(WebDashboard::linkText(QUrl(QStringLiteral("action:ViewOutput"))), QStringLiteral("action:ViewOutput"));
    EXPECT_EQ(WebDashboard::linkText(QUrl(QStringLiteral("dynamic://packages"))), QStringLiteral("dynamic://packages"));
}

struct OriginRow
{
    const char *name;
    bool remote;
    const char *expected;
};

class DashboardLinkOrigin : public ::testing::TestWithParam<OriginRow>
{
};

// Clicks the same action link in a page served over HTTP and in one from the installation folder.
// Only the page's origin differs, so it alone accounts for the different text the host window
// records.
TEST_P(DashboardLinkOrigin, OnlyOwnPagesAreTrusted)
{
    Installation installation;
    WebHostWindow window;
    const QByteArray html = "<html><body><a id=\"a\" href=\"action:ViewOutput\">run</a></body></html>";
    // Kept apart from the installation folder, so the served page is not one of its files.
    QTemporaryDir served;
    writeFile(served.filePath(QStringLiteral("page.html")), html);
    LoopbackWebServer server(served.path());
    WebDashboard dashboard;
    const QUrl url = GetParam().remote ? server.url(QStringLiteral("page.html"))
                                       : installation.page(QStringLiteral("html/start.html"), html);
    ASSERT_TRUE(loadAndWait(dashboard.htmlView(), url));
    evaluate(dashboard.htmlView(), QStringLiteral("document.getElementById('a').click()"));
    // The click reaches the host window through the event loop, possibly after evaluate() has
    // returned, so the record is polled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.clicked.isEmpty(); }, LoadWait));
    EXPECT_EQ(window.clicked, QStringList({ QString::fromLatin1(GetParam().expected) }));
}

INSTANTIATE_TEST_SUITE_P(Pages, DashboardLinkOrigin,
                         ::testing::Values(OriginRow { "RemotePage", true, "action:ViewOutput untrusted" },
                                           OriginRow { "OwnPage", false, "action:ViewOutput trusted" }),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ZorvanWebViewDockWindow, IsAToolWindow)
{
    ZorvanWebViewDockWindow window(nullptr, nullptr, "Browser");
    // An assertion that ends the test, because the next line dereferences the pointer.
    ASSERT_NE(dockWindows, nullptr);
    EXPECT_TRUE(dockWindows->contains(&window));
    EXPECT_EQ(window.mainLayout()->indexOf(window.webView()), 0);
}

// Page titles are ignored until following is switched on, and an empty title is ignored even then,
// so the window keeps "Start" until a real title arrives.
TEST(ZorvanWebViewDockWindow, FollowsThePageTitleWhenAsked)
{
    ZorvanWebViewDockWindow window;
    window.setWindowTitle(QStringLiteral("Start"));
    window.pageTitleChanged(QStringLiteral("Ignored"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Start"));
    window.setFollowPageTitle(true);
    window.pageTitleChanged(QString());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Start"));
    window.pageTitleChanged(QStringLiteral("Dashboard"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Dashboard"));
}

} // namespace
