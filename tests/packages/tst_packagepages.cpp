// The dynamic package pages, built from records the package system read.
#include "packagelisttestsupport.h"

#include "foundation/checksums.h"

#include <QRegularExpression>
#include <QUrl>

using namespace packagetest;

namespace {

// Adds one helper to the shared list fixture: a test first fills the package system through
// load(), then asks page() for an address and compares the HTML and the title.
class PackagePages : public PackageListFixture
{
protected:
    // Hands the address to packagePageHtml and returns the HTML. The title starts as "(unset)", so
    // a test can tell a page that never set its title from one that set an empty title. Pass a
    // pointer only where the title matters.
    QString page(const QString &address, QString *title = nullptr)
    {
        QString html;
        QString pageTitle = QStringLiteral("(unset)");
        system->packagePageHtml(QUrl(address), html, pageTitle);
        if (title)
            *title = pageTitle;
        return html;
    }
};

TEST_F(PackagePages, StatusPageChecksEveryInstalledFile)
{
    const QString folder = packagesDir + QStringLiteral("/lib");
    writeFile(folder + QStringLiteral("/same.c"), "same");
    writeFile(folder + QStringLiteral("/changed.c"), "changed");
    // Four entries, one for each outcome: same.c carries its real checksum in base 16, changed.c a
    // wrong one, gone.c was never written, and the last names the package's own manifest.
    const QString manifestChildren = QStringLiteral("<installed_file file_name=\"same.c\" crc32=\"0x%1\"/>"
                                                    "<installed_file file_name=\"changed.c\" crc32=\"0x1\"/>"
                                                    "<installed_file file_name=\"gone.c\" crc32=\"0x2\"/>"
                                                    "<installed_file file_name=\"lib_package.xml\" crc32=\"0x3\"/>")
                                             .arg(crc32("same", 4), 0, 16);
    // Installed is 1.0 and offered is 1.1. The installation directory uses $(PackagesDir), which
    // has to expand to the parent of the folder filled above, or no file would be found.
    load({ { QStringLiteral("lib"), QStringLiteral("Lib"), {}, QStringLiteral("1.0"), QStringLiteral("1.1"),
             QStringLiteral("installation_directory=\"$(PackagesDir)/lib\" author=\"A &amp; B\"") } },
         { { QStringLiteral("lib"), manifestChildren } });
    QString title;
    const QString html = page(QStringLiteral("dynamic://packages/status/lib"), &title);
    EXPECT_EQ(title, QStringLiteral("Lib - Status"));
    // The prefix is joined after toUpper(), since otherwise its x would become a capital too. The
    // number is padded with zeros to eight digits.
    const QString changedCrc = QStringLiteral("0x") + QStringLiteral("%1").arg(crc32("changed", 7), 8, 16, QLatin1Char('0')).toUpper();
    EXPECT_TRUE(html.contains(QStringLiteral(">changed.c</a></p></td><td><font color=\"#ff0000\">Modified</font></td><td>")
                              + changedCrc + QStringLiteral("</td></tr>")))
            << html.toStdString();
    // Checks the expected text itself, so a mistake in building it can't pass unnoticed.
    EXPECT_TRUE(changedCrc.contains(QRegularExpression(QStringLiteral("^0x[0-9A-F]{8}$"))));
    // A removed file has no checksum to show, so its last cell stays empty.
    EXPECT_TRUE(html.contains(QStringLiteral(">gone.c</a></p></td><td><font color=\"#ff0000\">Removed</font></td><td></td>")));
    EXPECT_TRUE(html.contains(QStringLiteral(">same.c</a></p></td><td>OK</td><td>0x")));
    // The manifest names itself among the installed files, but the page must not list it as one of
    // them.
    EXPECT_FALSE(html.contains(QStringLiteral("lib_package.xml")));
    // With a changed and a missing file in the list, the installed 1.0 is shown as 1.00 and marked
    // as modified.
    EXPECT_TRUE(html.contains(QStringLiteral("1.00 <font color=\"#ff0000\">(modified)</font>")));
    // The XML reader turns the attribute into "A & B", so the page has to escape the ampersand
    // again.
    EXPECT_TRUE(html.contains(QStringLiteral("<td>A &amp; B</td>")));
    // Files table after the information table.
    EXPECT_LT(html.indexOf(QStringLiteral("Package Information")), html.indexOf(QStringLiteral("Installed Files")));
    // A further path segment after the package name is not accepted on a status address.
    EXPECT_EQ(page(QStringLiteral("dynamic://packages/status/lib/extra"), &title), QString());
}

TEST_F(PackagePages, SharedTitleGetsTheMajorNumberAndMissingRequirementsWarnOnlyWhenInstalled)
{
    // "one" is only offered, as its installed version is empty, while "two" is installed. Both
    // share a title and depend on "req", which is offered but not installed.
    load({ { QStringLiteral("one"), QStringLiteral("Same"), {}, {}, QStringLiteral("1.0"),
             QStringLiteral("dependencies=\"req\"") },
           { QStringLiteral("two"), QStringLiteral("Same"), {}, QStringLiteral("2.0"), QStringLiteral("2.0"),
             QStringLiteral("dependencies=\"req\"") },
           { QStringLiteral("req"), QStringLiteral("Required"), {}, {}, QStringLiteral("1.0") } });
    QString title;
    const QString installed = page(QStringLiteral("dynamic://packages/docs/two"), &title);
    EXPECT_EQ(title, QStringLiteral("Same v2"));
    EXPECT_TRUE(installed.contains(QStringLiteral("have not been installed:<ul><li>req</li></ul></p>")));
    const QString offered = page(QStringLiteral("dynamic://packages/docs/one"), &title);
    // "one" has no installed version, so the 1 in its title can only come from the offered 1.0.
    EXPECT_EQ(title, QStringLiteral("Same v1"));
    EXPECT_FALSE(offered.contains(QStringLiteral("Warning")));
    // endsWith also proves that nothing follows the status link.
    EXPECT_TRUE(offered.endsWith(QStringLiteral("<a href=\"dynamic://packages/status/one\">Show Package Status</a>&nbsp;</p>")));
}

// One address and what its page must show. The title is compared whole, while contains is only
// searched for in the HTML.
struct PageRow
{
    const char *name;
    const char *address;
    const char *title;
    const char *contains;
};

class PageKinds : public PackagePages, public ::testing::WithParamInterface<PageRow>
{
};

TEST_P(PageKinds, TitleAndContent)
{
    // The title holds markup so that each row can show whether it was escaped. Installed 1.0
    // against offered 1.2 makes an update available.
    load({ { QStringLiteral("x"), QStringLiteral("<b>A</b>"), {}, QStringLiteral("1.0"), QStringLiteral("1.2"),
             QStringLiteral("description=\"&lt;script&gt;document.title='x'&lt;/script&gt;Desc\"") } });
    QString title;
    const QString html = page(QLatin1String(GetParam().address), &title);
    EXPECT_EQ(title, QLatin1String(GetParam().title));
    EXPECT_TRUE(html.contains(QLatin1String(GetParam().contains))) << html.toStdString();
    // Holds for each row: the title given back separately keeps its raw markup, but the HTML must
    // carry it only in escaped form.
    EXPECT_FALSE(html.contains(QStringLiteral("<b>A</b>")));
}

// An unknown kind of page falls back to the list of installed packages, and a section that is not
// found still appears in the title. The name of each row becomes part of the test's name.
INSTANTIATE_TEST_SUITE_P(
        Pages, PageKinds,
        ::testing::Values(
                PageRow { "Installed", "dynamic://packages", "Installed Packages",
                          "<a href=\"dynamic://packages/docs/x\">&lt;b&gt;A&lt;/b&gt;</a></p></td><td><p>1.00</p></td><td><p><a "
                          "href=\"qk://update-package/x\">Update Available</a>" },
                PageRow { "UnknownKind", "dynamic://packages/what", "Installed Packages", "Show All Packages" },
                PageRow { "All", "dynamic://packages/all", "All Packages", "<td><p>1.00</p></td><td><p>1.02</p></td>" },
                PageRow { "Docs", "dynamic://packages/docs/x", "<b>A</b>", "<p><script>document.title='x'</script>Desc</p>" },
                PageRow { "MissingSection", "dynamic://packages/docs/x/Nothing", "<b>A</b> - Nothing", "" },
                PageRow { "Preinstall", "dynamic://packages/preinstall/x", "<b>A</b>",
                          "<a href=\"qk://install-package/x\">Install &lt;b&gt;A&lt;/b&gt;</a>" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(PackagePages, UnknownPackageLeavesThePageEmpty)
{
    load({});
    QString title;
    EXPECT_EQ(page(QStringLiteral("dynamic://packages/docs/none"), &title), QString());
    // For a package it doesn't know, packagePageHtml leaves the title as it was.
    EXPECT_EQ(title, QStringLiteral("(unset)"));
    EXPECT_TRUE(page(QStringLiteral("dynamic://packages")).contains(QStringLiteral("No packages are currently installed.")));
}

} // namespace
