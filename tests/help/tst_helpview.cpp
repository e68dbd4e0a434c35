/*
 * Drives the help view with a live web engine page and checks its header, searching, text size and
 * link handling, along with the progress dialog's limits. Pages are written below the
 * installation's html folder or handed over as text, then shown. The engine answers loads,
 * searches and clicks later, so the helpers set up their watch first, trigger the action and then
 * wait. Whether a page is listed in the contents tree decides what the header shows for it.
 */
#include "helptestsupport.h"

#include "help/helpfindwidget.h"
#include "help/helpheader.h"
#include "help/helpprogressdialog.h"
#include "help/helpview.h"
#include "settings/environmentsettings.h"
#include "settings/environmentpropertyvalue.h"
#include "web/htmlview.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProgressBar>

using namespace helptest;
using namespace webtest;

namespace {

class HelpViewTest : public HelpFixture
{
protected:
    // A help page in the installation's html folder, listed in the contents.
    QString helpPage(const QString &name, const QByteArray &html, bool listed = true)
    {
        const QString path = installation.root() + QStringLiteral("/html/") + name;
        writeFile(path, html);
        if (listed) {
            // The parent entry is made with the first listed page, and later pages join it. An
            // unlisted page adds nothing to the tree, so the view has no place in the contents to
            // show for it.
            if (!top)
                top = new ContentsListViewItem(list(), QStringLiteral("Manual"), installation.root()
                                                       + QStringLiteral("/html/index.htm"));
            new ContentsListViewItem(top, QStringLiteral("Entry ") + name, path);
        }
        return path;
    }
    bool showAndWait(const QString &address, const QString &title = QString())
    {
        // The watch has to exist before the load starts, or a quick load could finish unnoticed.
        LoadWatch load(view.webView()->page());
        view.showUrl(address, title);
        return load.wait();
    }
    bool htmlAndWait(const QString &html, const QString &title, const QString &base = QString(),
                     int limit = LoadWait)
    {
        LoadWatch load(view.webView()->page());
        view.showHtml(html, title, base);
        return load.wait(limit);
    }
    // Waits for an answer of the engine's that counts the matches expected,
    // however long a busy machine takes to give it: a search first ends the
    // highlighting of the last one, which is answered with none. The count
    // last given, which a failure shows.
    int answeredCount(QSignalSpy &found, int expected)
    {
        // An earlier search may have left the very count expected, so at least one new signal is
        // required as well. The spy must therefore be made before the search. On a timeout the
        // last count is still returned, and the caller's comparison fails with it.
        QTest::qWaitFor(
                [&] { return !found.isEmpty() && view.lastFindResult().numberOfMatches() == expected; },
                LoadWait);
        return view.lastFindResult().numberOfMatches();
    }
    // Runs the search and waits for the engine's count.
    int matches(void (HelpView::*search)(), int expected)
    {
        QSignalSpy found(view.webView()->page(), &QWebEnginePage::findTextFinished);
        (view.*search)();
        return answeredCount(found, expected);
    }

    // A mouse click in the middle of the element.
    void clickElement(const QString &id)
    {
        // The script returns the centre as a JSON array, relative to the visible part of the page,
        // so the element must be in view. A box at x 10 with width 25 gives 22.5, rounded to 23.
        const QString centre = evaluate(view.webView(), QStringLiteral(
                "(() => { const r = document.getElementById('%1').getBoundingClientRect();"
                " return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]; })()").arg(id));
        const QJsonArray xy = QJsonDocument::fromJson(centre.toUtf8()).array();
        // A web engine view takes mouse input through its focus proxy, a child widget; a click
        // sent to the view itself would not reach the page.
        QWidget *target = view.webView()->focusProxy() ? view.webView()->focusProxy() : view.webView();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(xy.at(0).toInt(), xy.at(1).toInt()));
        // Gives the engine time to act on this click before the caller sends another.
        QTest::qWait(100);
    }

    ContentsListViewItem *top = nullptr;
    // As a member of the derived class, the view is destroyed before the window and installation
    // of the fixture.
    HelpView view;
};

TEST_F(HelpViewTest, PlainPathsLoadAsLocalFiles)
{
    const QString path = helpPage(QStringLiteral("a.htm"), "<html><head><title>A</title></head></html>");
    ASSERT_TRUE(showAndWait(path, QStringLiteral("Given")));
    EXPECT_EQ(view.webView()->url(), QUrl::fromLocalFile(path));
    EXPECT_EQ(view.currentUrl(), path);
    EXPECT_FALSE(view.header()->isHidden());
    // The title passed in wins over the page's own title "A".
    EXPECT_EQ(view.header()->title(), QStringLiteral("Given"));
    EXPECT_EQ(view.header()->path().value(3), QStringLiteral("Manual"));

    const QString second = helpPage(QStringLiteral("a2.htm"), "<html><body><p id=\"part\">p</p></body></html>");
    // The part after "#" must reach the engine as a fragment; taken as part of the file name, it
    // would name a file that does not exist.
    ASSERT_TRUE(showAndWait(second + QStringLiteral("#part")));
    EXPECT_EQ(view.webView()->url().fragment(), QStringLiteral("part"));
    EXPECT_EQ(view.webView()->url().path(), second);

    // The scheme is recognised in capitals too, while currentUrl() returns the address exactly as
    // it was given.
    const QString capitals = QStringLiteral("FILE://") + path;
    ASSERT_TRUE(showAndWait(capitals));
    EXPECT_EQ(view.webView()->url().path(), path);
    EXPECT_EQ(view.currentUrl(), capitals);
}

TEST_F(HelpViewTest, APageOutsideTheContentsHasNoHeader)
{
    const QString path = helpPage(QStringLiteral("b.htm"), "<html><head><title>B</title></head></html>", false);
    ASSERT_TRUE(showAndWait(path, QStringLiteral("Known title")));
    // The title was given here as well, so it is the missing contents entry that hides the header.
    EXPECT_TRUE(view.header()->isHidden());
}

TEST_F(HelpViewTest, HtmlTextWithATitleAndNoBaseShowsTheTitleAlone)
{
    ASSERT_TRUE(htmlAndWait(QStringLiteral("<html><body>text</body></html>"), QStringLiteral("Preview")));
    EXPECT_FALSE(view.header()->isHidden());
    EXPECT_EQ(view.header()->title(), QStringLiteral("Preview"));
    EXPECT_TRUE(view.header()->path().isEmpty());
    EXPECT_EQ(view.currentUrl(), QString());

    // The view is used a second time on purpose: the title "Preview" must not linger once untitled
    // text is shown.
    ASSERT_TRUE(htmlAndWait(QStringLiteral("<html><body>untitled</body></html>"), QString()));
    EXPECT_TRUE(view.header()->isHidden());
}

TEST_F(HelpViewTest, LargeHtmlTextShows)
{
    // Serves only as the base address. The relative style.css is looked up beside it, and the
    // green text checked below proves that it was found.
    const QString base = helpPage(QStringLiteral("base.htm"), "<html></html>");
    writeFile(installation.root() + QStringLiteral("/html/style.css"), "p { color: green }");
    QString html = QStringLiteral("<!DOCTYPE html><html><head><title>Big</title>"
                                  "<link rel=stylesheet href=\"style.css\"></head><body><p id=\"last\">");
    // This gives 3 * 1024 * 1024 = 3145728 characters, more than the 2 MB that
    // QWebEnginePage::setHtml() can show. The script below counts them to prove that none was
    // lost.
    html += QString(3 * 1024 * 1024, QLatin1Char('x'));
    html += QStringLiteral("</p></body></html>");
    // Three mebibytes from a file, parsed and styled: 1 to 2 s alone, about
    // 10 among a dozen such runs on two processors, past a minute once in a
    // whole parallel test run on a busy machine.
    ASSERT_TRUE(htmlAndWait(html, QString(), base, 4 * LoadWait));
    EXPECT_EQ(evaluate(view.webView(), QStringLiteral("document.getElementById('last').textContent.length")),
              QStringLiteral("3145728"));
    // CSS1Compat means standards mode, so the doctype still comes first; a tag put before it would
    // give BackCompat.
    EXPECT_EQ(evaluate(view.webView(), QStringLiteral("document.compatMode")), QStringLiteral("\"CSS1Compat\""));
    EXPECT_EQ(evaluate(view.webView(), QStringLiteral("getComputedStyle(document.getElementById('last')).color")),
              QStringLiteral("\"rgb(0, 128, 0)\""));
    // The page's title can arrive after the load has ended, so it is waited for before the header
    // is read.
    waitForTitle(view.webView(), QStringLiteral("Big"));
    EXPECT_EQ(view.header()->title(), QStringLiteral("Big"));
}

TEST_F(HelpViewTest, FindHighlightsMatchesAndCancelClearsThem)
{
    const QString path = helpPage(QStringLiteral("find.htm"),
                                  "<html><body><p>GPIO pins. gpio mode. Gpio speed.</p></body></html>");
    ASSERT_TRUE(showAndWait(path));
    view.findWidget()->lineEdit()->setText(QStringLiteral("gpio"));
    // Case is ignored at first, so GPIO, gpio and Gpio all count.
    EXPECT_EQ(matches(&HelpView::find, 3), 3);
    view.findWidget()->lineEdit()->setText(QStringLiteral("GPIO"));
    // Unchecking first makes the next line a real change whatever the box's state was, since a
    // check box signals only changes. With case respected, GPIO alone matches.
    view.findWidget()->caseSensitiveBox()->setChecked(false);
    view.findWidget()->caseSensitiveBox()->setChecked(true);
    EXPECT_EQ(matches(&HelpView::findString, 1), 1);
    EXPECT_EQ(matches(&HelpView::findNextString, 1), 1);
    // A fresh spy, so that the zero awaited comes from the cancelling and not from an answer to an
    // earlier search.
    QSignalSpy found(view.webView()->page(), &QWebEnginePage::findTextFinished);
    view.findWidget()->cancelFind();
    EXPECT_EQ(answeredCount(found, 0), 0);
    EXPECT_TRUE(view.findWidget()->isHidden());
    // evaluate() returns JSON, so an empty selection is a pair of quotes and not an empty string.
    EXPECT_EQ(evaluate(view.webView(), QStringLiteral("window.getSelection().toString()")), QStringLiteral("\"\""));
}

struct TextSizeRow
{
    const char *name;
    const char *value;
    // Multiplies the view's base zoom factor, which need not be 1.
    double factor;
    const char *checked; // the action checked, or ""
};

class HelpTextSize : public HelpViewTest, public ::testing::WithParamInterface<TextSizeRow>
{
};

TEST_P(HelpTextSize, FollowsTheOption)
{
    HelpView::textSizeOption()->setValue(QString::fromUtf8(GetParam().value));
    // The view is told of the change by hand, with the option's key.
    view.settingChanged(HelpView::textSizeKey());
    EXPECT_DOUBLE_EQ(view.webView()->zoomFactor(), view.webView()->baseZoomFactor() * GetParam().factor);
    // Gathering the names of all checked actions exposes two being checked at once as well as the
    // wrong one.
    QStringList checked;
    for (const char *name : { "browseSmallestTextSize", "browseSmallerTextSize", "browseMediumTextSize",
                              "browseLargerTextSize", "browseLargestTextSize" })
        if (window.command(name)->isOn())
            checked << QLatin1String(name);
    EXPECT_EQ(checked.join(QLatin1Char(',')), QString::fromUtf8(GetParam().checked));
    // The option is reached through a static function and outlives this test, so the medium size
    // is put back for later ones. The checks above are EXPECTs, so a failure there still gets
    // here.
    HelpView::textSizeOption()->setValue(QStringLiteral("2"));
}

// "7" and "big" fall back to the medium factor 1.0 but check no action, which sets them apart from
// a real "2".
INSTANTIATE_TEST_SUITE_P(
        Sizes, HelpTextSize,
        ::testing::Values(TextSizeRow { "Smallest", "0", 0.5, "browseSmallestTextSize" },
                          TextSizeRow { "Medium", "2", 1.0, "browseMediumTextSize" },
                          TextSizeRow { "Largest", "4", 2.0, "browseLargestTextSize" },
                          TextSizeRow { "OutOfRange", "7", 1.0, "" },
                          TextSizeRow { "NotANumber", "big", 1.0, "" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(HelpProgressDialog, HasAtLeastTwoSteps)
{
    HelpProgressDialog dialog;
    // Totals of 0 and 1 are both raised to 2, while 40 is kept as it is.
    dialog.setTotalSteps(0);
    EXPECT_EQ(dialog.progressBar()->maximum(), 2);
    dialog.setTotalSteps(1);
    EXPECT_EQ(dialog.progressBar()->maximum(), 2);
    dialog.setTotalSteps(40);
    dialog.setProgress(7);
    EXPECT_EQ(dialog.progressBar()->maximum(), 40);
    EXPECT_EQ(dialog.progressBar()->value(), 7);
}

struct OriginRow
{
    const char *name;
    bool dynamicPage;
    const char *link;
    // The origin the window should be handed together with the link.
    LinkOrigin origin;
};

class HelpLinkOrigin : public HelpViewTest, public ::testing::WithParamInterface<OriginRow>
{
};

TEST_P(HelpLinkOrigin, MarksLinksByTheirPage)
{
    // One link leads out of the page, the other to an anchor inside it.
    const QString body = QStringLiteral("<html><body><a id=\"a\" href=\"%1\">go</a>"
                                        "<a id=\"in\" href=\"#end\">end</a><p id=\"end\">end</p></body></html>")
                                 .arg(QString::fromUtf8(GetParam().link));
    // The two ways of showing the same body are what the row varies: text under a dynamic:
    // address, or a file listed in the help contents.
    if (GetParam().dynamicPage) {
        ASSERT_TRUE(htmlAndWait(body, QStringLiteral("Packages"), QStringLiteral("dynamic://packages")));
    } else {
        ASSERT_TRUE(showAndWait(helpPage(QStringLiteral("links.htm"), body.toUtf8())));
    }
    // A move within the page stays in the view. Links to other schemes are
    // followed only on a person's click.
    view.resize(640, 480);
    view.show();
    // The clicks aim at positions on the screen, so the window has to be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The inner link is clicked first. Were it handed to the window too, the list would hold two
    // links and the size check below would fail.
    clickElement(QStringLiteral("in"));
    clickElement(QStringLiteral("a"));
    // The click passes through the engine, so the link reaches the window some time after
    // clickElement() returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.originLinks.isEmpty(); }, LoadWait));
    ASSERT_EQ(window.originLinks.size(), 1);
    EXPECT_EQ(window.originLinks.first().first, QString::fromUtf8(GetParam().link));
    EXPECT_EQ(window.originLinks.first().second, GetParam().origin);
}

INSTANTIATE_TEST_SUITE_P(
        Pages, HelpLinkOrigin,
        ::testing::Values(OriginRow { "CommandInADynamicPage", true, "action:ViewOutput", LinkOrigin::Untrusted },
                          OriginRow { "CommandInAHelpPage", false, "qk:open", LinkOrigin::Trusted }),
        [](const auto &info) { return std::string(info.param.name); });

} // namespace
