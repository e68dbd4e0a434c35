#include "webtestsupport.h"

#include "foundation/xml/macroexpander.h"
#include "web/webschemes.h"

using namespace webtest;

namespace {

struct OwnRow
{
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
        QFile::link(outside.path(), installation.root() + QStringLiteral("/linked"));
        MacroExpander::instance()->systemMacros.insert(QStringLiteral("PackagesDir"),
                                                       installation.root() + QStringLiteral("/packages"));
    }
    void TearDown() override { MacroExpander::instance()->systemMacros.remove(QStringLiteral("PackagesDir")); }

    Installation installation;
    QTemporaryDir outside;
};

TEST_P(OwnPageRule, Decides)
{
    QString text = QString::fromUtf8(GetParam().url);
    text.replace(QStringLiteral("$I"), installation.root());
    text.replace(QStringLiteral("$O"), outside.path());
    EXPECT_EQ(isOwnPageUrl(QUrl(text)), GetParam().own) << text.toStdString();
}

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

} // namespace
