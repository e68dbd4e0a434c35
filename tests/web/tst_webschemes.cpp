/*
 * Checks how addresses are sorted into the installation's own pages and foreign ones, and how
 * pages of the dynamic scheme are built and shown. The first half feeds a table of addresses to
 * isOwnPageUrl against a temporary directory tree. The second registers a provider for one host,
 * then inspects the HTML from dynamicPageDocument directly or loads it in a real view. The macro
 * table and the provider registry outlive a single test, so the fixtures undo their entries.
 */
#include "webtestsupport.h"

#include "foundation/xml/macroexpander.h"
#include "packages/packagesystem.h"
#include "web/webschemes.h"

using namespace webtest;

namespace {

struct OwnRow
{
    // Used as the suffix of the generated test name, so it must be unique in the table and contain
    // no spaces or punctuation.
    const char *name;
    // "$I" stands for the installation root, "$O" for a folder outside it.
    const char *url;
    bool own;
};

class OwnPageRule : public ::testing::TestWithParam<OwnRow>
{
protected:
    void SetUp() override
    {
        writeFile(installation.root() + QStringLiteral("/html/a.html"), "a");
        writeFile(outside.filePath(QStringLiteral("b.html")), "b");
        // The link sits inside the installation but points outside, so $I/linked/b.html reaches
        // the same file as $O/b.html.
        QFile::link(outside.path(), installation.root() + QStringLiteral("/linked"));
        // Places the packages folder below the installation root, so the PackagesFolder row is
        // refused although its path begins with the root.
        MacroExpander::instance()->systemMacros.insert(QStringLiteral("PackagesDir"),
                                                       installation.root() + QStringLiteral("/packages"));
    }
    void TearDown() override { MacroExpander::instance()->systemMacros.remove(QStringLiteral("PackagesDir")); }

    Installation installation;
    QTemporaryDir outside;
};

TEST_P(OwnPageRule, Decides)
{
    // Placeholders are filled in before parsing, because the temporary paths are known only at run
    // time.
    QString text = QString::fromUtf8(GetParam().url);
    text.replace(QStringLiteral("$I"), installation.root());
    text.replace(QStringLiteral("$O"), outside.path());
    EXPECT_EQ(isOwnPageUrl(QUrl(text)), GetParam().own) << text.toStdString();
}

// A path below the root is not enough to be own. With a root of /tmp/x, $I/html/../../b.html comes
// to /tmp/b.html, outside it. The file need not exist, as the NotYetWritten row shows, but a file
// address that names a host is refused.
INSTANTIATE_TEST_SUITE_P(
        Urls, OwnPageRule,
        ::testing::Values(OwnRow { "InstalledFile", "file://$I/html/a.html", true },
                          OwnRow { "InstalledFileNotYetWritten", "file://$I/html/new.html", true },
                          OwnRow { "FileOutside", "file://$O/b.html", false },
                          OwnRow { "DotDotOutOfTheInstallation", "file://$I/html/../../b.html", false },
                          OwnRow { "LinkLeadingOutside", "file://$I/linked/b.html", false },
                          OwnRow { "PackagesFolder", "file://$I/packages/v/p.html", false },
                          OwnRow { "FileWithHost", "file://server$I/html/a.html", false },
                          OwnRow { "InternalScheme", "zorvan-static:/aGVsbG8", true },
                          OwnRow { "Remote", "http://127.0.0.1/html/a.html", false },
                          OwnRow { "Secure", "https://example.com/", false },
                          OwnRow { "DynamicPage", "dynamic://packages", false },
                          OwnRow { "Data", "data:text/html,<p>x</p>", false },
                          OwnRow { "Blank", "about:blank", false },
                          OwnRow { "Empty", "", false }),
        [](const auto &info) { return std::string(info.param.name); });

TEST(OwnPageRuleWithoutInstallation, NoFileIsOwn)
{
    Installation::clearInstallation();
    ASSERT_TRUE(installationDirectory().isEmpty());
    EXPECT_FALSE(isOwnPageUrl(QUrl(QStringLiteral("file:///"))));
}

// A provider for the host "test": the title and body the test sets.
class DynamicPages : public ::testing::Test
{
protected:
    DynamicPages()
    {
        // The lambda captures this and reads title and body at call time, so a test may set them
        // after construction.
        registerDynamicPages(QStringLiteral("test"),
                             [this](const QUrl &address, QString &pageTitle, QString &pageBody) {
                                 asked << address.toString();
                                 pageTitle = title;
                                 pageBody = body;
                             });
    }
    // Replaces the provider while the members it refers to still exist; left registered, it would
    // point into a destroyed fixture.
    ~DynamicPages() override { registerDynamicPages(QStringLiteral("test"), DynamicPageProvider()); }

    Installation installation;
    QString title;
    QString body;
    QStringList asked;
};

TEST_F(DynamicPages, DocumentForbidsScriptsBeforeAnythingElse)
{
    title = QStringLiteral("A <b> & \"c\"");
    body = QStringLiteral("<p>body</p>");
    const QString html = dynamicPageDocument(QUrl(QStringLiteral("dynamic://test/page")));
    EXPECT_EQ(asked, QStringList({ "dynamic://test/page" }));
    const qsizetype head = html.indexOf(QLatin1String("<head>"));
    ASSERT_GE(head, 0);
    // The offset 6 is the length of "<head>". A policy in a meta element does not cover content
    // before it, so nothing may come between.
    EXPECT_TRUE(html.mid(head + 6).startsWith(
            QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'\">")))
            << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<title>A &lt;b&gt; &amp; &quot;c&quot;</title>")));
    const QString styles = QUrl::fromLocalFile(installation.root()).toString()
            + QStringLiteral("/html/kmt/styles/");
    const qsizetype first = html.indexOf(styles + QStringLiteral("qsx-default.css"));
    const qsizetype second = html.indexOf(styles + QStringLiteral("qsx.css"));
    const qsizetype third = html.indexOf(styles + QStringLiteral("theme.css"));
    // A missing sheet gives -1, which fails this chain. The order matters because later sheets
    // override equal rules in earlier ones.
    EXPECT_TRUE(first > 0 && first < second && second < third) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<body><div id=\"kmt-content\"><p>body</p></div></body>")));
}

TEST_F(DynamicPages, UnknownHostServesAnEmptyPage)
{
    const QString html = dynamicPageDocument(QUrl(QStringLiteral("dynamic://nothing/x")));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(html.contains(QStringLiteral("<title></title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<div id=\"kmt-content\"></div>")));
}

TEST_F(DynamicPages, PageShowsItsBodyButRunsNoScript)
{
    writeFile(installation.root() + QStringLiteral("/html/kmt/styles/theme.css"),
              "#kmt-content { margin-left: 37px; }");
    title = QStringLiteral("Served");
    // Tries both an inline script and an error handler on an image that cannot load. Either would
    // change the title to x or y, so a title of "Served" shows that neither ran.
    body = QStringLiteral("<p id=\"p\">text</p><script>document.title='x'</script>"
                          "<img src=\"none\" onerror=\"document.title='y'\">");
    ZorvanWebView view;
    ASSERT_TRUE(loadAndWait(&view, QUrl(QStringLiteral("dynamic://test/a"))));
    EXPECT_EQ(view.title(), QStringLiteral("Served"));
    // Evaluation from the test still works under the page's policy. String results arrive with
    // their quotes, hence the escaped ones in the expected value.
    EXPECT_EQ(evaluate(&view, QStringLiteral("document.getElementById('p').textContent")),
              QStringLiteral("\"text\""));
    EXPECT_EQ(evaluate(&view, QStringLiteral("getComputedStyle(document.getElementById('kmt-content')).marginLeft")),
              QStringLiteral("\"37px\"")) << "the installation's style sheets load";
    EXPECT_EQ(view.zorvanObject(), nullptr);
    EXPECT_EQ(evaluate(&view, QStringLiteral("typeof zorvan")), QStringLiteral("\"undefined\""));
}

TEST_F(DynamicPages, PackageSystemServesThePackagesHost)
{
    // Declared outside the inner block so that the directory outlives the system using it.
    QTemporaryDir packages;
    {
        PackageSystem system(packages.path());
        ASSERT_EQ(packageSystem, &system);
        const QString html = dynamicPageDocument(QUrl(QStringLiteral("dynamic://packages/all")));
        EXPECT_TRUE(html.contains(QStringLiteral("<title>All Packages</title>"))) << html.toStdString();
    }
    // The system was destroyed at the end of the block, so the same address now gives the empty
    // title of an unknown host.
    const QString html = dynamicPageDocument(QUrl(QStringLiteral("dynamic://packages/all")));
    EXPECT_TRUE(html.contains(QStringLiteral("<title></title>"))) << "the host goes with its system";
}

} // namespace
