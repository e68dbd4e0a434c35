/*
 * Package descriptions are written as XML text, read into a PackageInfoList, and the HTML
 * collected on the resulting record is compared with expected strings. The read() helper fills the
 * list held by the fixture's system object, so signals from that object can be observed, while one
 * test also uses a separate list to read a package as not installed. The installation test goes
 * the longer way through an archive, installPackage and refreshPackageList before it looks the
 * record up. Links are grouped by heading in documentationLinks, whereas sections, release notes,
 * keywords and trademarks have fields of their own.
 */
#include "packagetestsupport.h"

#include "foundation/xml/domdocumentbuilder.h"
#include "packages/packagedocumentation.h"
#include "packages/packageinstaller.h"

#include <QSignalSpy>
#include <QUrl>

using namespace packagetest;

namespace {

class Documentation : public PackageFixture
{
protected:
    // Returns a record that stays usable after the local document is gone, since it belongs to the
    // system's list. The parse check has to be an EXPECT: a fatal ASSERT returns void and would
    // not compile in a function that returns a pointer.
    PackageInfo *read(const QString &text, bool installed)
    {
        QDomDocument document;
        EXPECT_TRUE(DomDocumentBuilder::build(document, text));
        return system->packages.readPackages(document, installed, true, true, nullptr);
    }
};

TEST_F(Documentation, FileLinksFollowInstallation)
{
    // Each element exercises one rule: a macro with backslashes, a project with dependencies, an
    // external viewer, an internal group, a version limit, a web link, and files inside and after
    // a group.
    const QString text = QStringLiteral(
            "<package name=\"d\" version=\"1.0\">"
            "<file file_name=\"$(PackagesDir)\\docs\\manual.htm\" title=\"Manual\"/>"
            "<file file_name=\"ex/Blinky.hvProject\" title=\"Blinky\" dependencies=\"lib\"/>"
            "<file file_name=\"notes.pdf\" title=\"Notes\" external-viewer=\"\"/>"
            "<file file_name=\"hidden.htm\" title=\"Hidden\" group=\"(Internal)\"/>"
            "<file file_name=\"later.htm\" title=\"Later\" qsx_versions=\"9.00-\"/>"
            "<link title=\"Site\" url=\"https://example.org\"/>"
            "<group title=\"Guides\"><file file_name=\"g1.htm\" title=\"G1\"/></group>"
            "<file file_name=\"g2.htm\" title=\"G2\"/>"
            "</package>");
    // The spy must be connected before the read, because the signals are emitted while the
    // description is being read.
    QSignalSpy announced(system.get(), &PackageSystem::documentedFileInstalled);
    PackageInfo *record = read(text, true);
    ASSERT_NE(record, nullptr);
    // The backslashes after $(PackagesDir) have to come out as forward slashes in the link, so the
    // expected URL is built from a slash-separated path.
    const QString manual = QUrl::fromLocalFile(packagesDir + "/docs/manual.htm").toString();
    EXPECT_TRUE(manual.startsWith("file:///"));
    EXPECT_EQ(record->documentationLinks.value("Package Documentation"),
              "<tr><td><p><a href=\"" + manual + "\">Manual</a></p></td></tr>");
    // A relative project path stays relative, and its dependencies attribute travels along as the
    // package_dependencies query.
    EXPECT_EQ(record->documentationLinks.value("Solution Files"),
              "<tr><td><p><a href=\"file:ex/Blinky.hvProject?package_dependencies=lib\">Blinky</a></p></td></tr>");
    // The external-viewer attribute counts even with an empty value: it moves the file under the
    // ZZ heading and changes the scheme to external-file.
    EXPECT_EQ(record->documentationLinks.value("ZZ"),
              "<tr><td><p><a href=\"external-file:notes.pdf\">Notes</a></p></td></tr>");
    EXPECT_EQ(record->documentationLinks.value("Links"),
              "<tr><td><p><a href=\"https://example.org\">Site</a></p></td></tr>");
    EXPECT_TRUE(record->documentationLinks.value("Guides").contains(">G1<"));
    EXPECT_TRUE(record->documentationLinks.value("Guides").contains(">G2<")) << "a file after the group is in it";
    EXPECT_FALSE(record->documentationLinks.contains("(Internal)"));
    // Of the seven file elements, hidden.htm and later.htm drop out, which leaves five
    // announcements; the link element adds none.
    EXPECT_EQ(announced.count(), 5);
    EXPECT_EQ(announced.first().at(1).toString(), manual);

    PackageInfoList offered;
    QDomDocument document;
    // Replacing works in place, so a copy of the constant text is edited. The new name e then
    // shows up in the preinstall links below.
    DomDocumentBuilder::build(document, QString(text).replace("name=\"d\"", "name=\"e\""));
    // Read as not installed, the same entries can't point at files on disk, so the manual and the
    // project both lead to the package's preinstall page.
    PackageInfo *offer = offered.readPackages(document, false, true, true, nullptr);
    EXPECT_EQ(offer->documentationLinks.value("Package Documentation"),
              "<tr><td><p><a href=\"dynamic://packages/preinstall/e\">Manual</a></p></td></tr>");
    EXPECT_EQ(offer->documentationLinks.value("Solution Files"),
              "<tr><td><p><a href=\"dynamic://packages/preinstall/e\">Blinky</a></p></td></tr>");
}

TEST_F(Documentation, ReleaseNotesListTheHighestVersionFirst)
{
    // Version 1.2 is normalised to 1.02, which places it below 1.10. Compared as raw text, 1.2
    // would come out higher and the order would flip.
    PackageInfo *record = read(QStringLiteral("<package name=\"r\"><history>"
                                              "<version name=\"1.2\"><description>Old <b>one</b></description></version>"
                                              "<version name=\"1.10\"><description>New</description>"
                                              "<description>More</description></version>"
                                              "</history></package>"),
                               false);
    const QString html = record->releaseNotesHtml;
    EXPECT_LT(html.indexOf("<h4>1.10</h4>"), html.indexOf("<h4>1.02</h4>"));
    EXPECT_TRUE(html.endsWith("</table>"));
    // Two descriptions under one version are joined. Calling simplified() keeps the check
    // independent of the white space between them.
    EXPECT_EQ(record->releaseNotes.value("1.10").simplified(), "New More");
    EXPECT_EQ(record->releaseNotes.value("1.02").trimmed(), "Old <b>one</b>");
    EXPECT_TRUE(record->documentationLinks.value("Package Documentation")
                        .contains("dynamic://packages/docs/r/history\">Release Notes<"));
}

TEST_F(Documentation, SectionsAndTargetsBecomeTables)
{
    // The macro table is shared through the singleton, so the entry has to exist before the read
    // that expands $(Site).
    MacroExpander::instance()->globalMacros.insert(QStringLiteral("Site"), QStringLiteral("https://s.example"));
    PackageInfo *record = read(QStringLiteral("<package name=\"t\" keywords=\"k\">"
                                              "<documentation><section name=\"Intro\"><p>See <a href=\"$(Site)/x\">x</a></p></section></documentation>"
                                              "<targets><category name=\"Family\"><cpu name=\"M3\" alt_name=\"CM3\"/><cpu name=\"M4\"/></category></targets>"
                                              "<trademark>Mark (TM)</trademark>"
                                              "</package>"),
                               false);
    // Removal comes before the first ASSERT, which could leave the test early and leak the macro
    // into later tests. The link checked below still holds the expanded address, so expansion took
    // place during the read.
    MacroExpander::instance()->globalMacros.remove(QStringLiteral("Site"));
    // One section comes from the documentation element, and the second is generated from the
    // targets.
    ASSERT_EQ(record->documentationSections.size(), 2);
    EXPECT_EQ(record->documentationSections.at(0).first, "Intro");
    EXPECT_TRUE(record->documentationSections.at(0).second.contains("href=\"https://s.example/x\""));
    // The row lists the cpu names, joined by commas and closed with a full stop; the alternative
    // name CM3 doesn't appear in it.
    EXPECT_TRUE(record->documentationSections.at(1).second.contains(
            "<tr bgcolor=\"#dedede\"><td><h4>Family</h4></td></tr><tr><td><p>M3, M4.</p></td></tr>"));
    // The package's own keyword comes first, followed by the cpu names and alternative names in
    // lower case.
    EXPECT_EQ(record->keywords, QStringList({ "k", "m3", "cm3", "m4" }));
    EXPECT_EQ(record->trademarks, QStringList({ "Mark (TM)" }));
    EXPECT_TRUE(record->documentationLinks.value("Package Documentation")
                        .contains("dynamic://packages/docs/t/Supported Targets\">Supported Targets<"));
}

TEST_F(Documentation, InstalledPagesGiveTitlesAndBrokenPagesKeepTheirNames)
{
    // The wildcard covers doc/ but not other.txt. In broken.htm the title element is never closed,
    // so no title can be read and the link falls back to the file name.
    const QString path = makeArchive(
            QStringLiteral("w.hvPackage"),
            { { QStringLiteral("w_package.xml"),
                description(QStringLiteral("name=\"w\" version=\"1.0\""),
                            QStringLiteral("<files wildcard=\"doc/*\" group=\"Docs\"/>")) },
              { QStringLiteral("doc/good.htm"), "<html><head><title>Good &amp; Well</title></head></html>" },
              { QStringLiteral("doc/broken.htm"), "<html><head><title>Broken</head>" },
              { QStringLiteral("other.txt"), "x" } });
    QString name;
    ASSERT_TRUE(installPackage(system.get(), path, name, false, false, nullptr));
    // The record is looked up after the refresh, which brings the system's list in line with what
    // was just installed.
    system->refreshPackageList();
    const PackageInfo *record = system->packages.find(QStringLiteral("w"));
    ASSERT_NE(record, nullptr) << "the refresh ran to its end";
    const QString rows = record->documentationLinks.value("Docs");
    EXPECT_TRUE(rows.contains(">Good &amp; Well<"));
    EXPECT_TRUE(rows.contains(">broken.htm<"));
    EXPECT_FALSE(rows.contains("other.txt"));
    EXPECT_TRUE(rows.contains("href=\"" + QUrl::fromLocalFile(packagesDir + "/doc/good.htm").toString() + "\""));
}

// The search goes depth first: id 1 sits inside a, yet is found before its parent's sibling id 2.
// Giving an attribute name and value skips earlier elements that don't match, and a failed search
// yields a null element.
TEST(FindDomElement, SearchesChildrenBeforeLaterSiblings)
{
    QDomDocument document;
    DomDocumentBuilder::build(document, QStringLiteral("<r><a><b id=\"1\"/></a><b id=\"2\"/><b id=\"3\"/></r>"));
    EXPECT_EQ(findDomElement(document.firstChild(), "b", QString(), QString()).attribute("id"), "1");
    EXPECT_EQ(findDomElement(document.firstChild(), "b", "id", "3").attribute("id"), "3");
    EXPECT_TRUE(findDomElement(document.firstChild(), "c", QString(), QString()).isNull());
    DocumentationContext context;
    EXPECT_FALSE(context.macros.value("Year").isEmpty());
}

} // namespace
