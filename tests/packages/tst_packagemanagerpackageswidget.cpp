// The first page of the package manager: display options, the information
// panel and the daily offer to fetch the package catalogue.
#include "packagelisttestsupport.h"

#include "common/scriptedanswers.h"
#include "common/testsupport.h"
#include "gui/lists/searchbox.h"
#include "gui/zorvanlineedit.h"
#include "packages/packagemanagerpackageswidget.h"

#include "web/zorvanwebwidget.h"
#include "loadwatch.h"

#include <QAction>
#include <QTest>
#include <QWebEngineScript>

#include <optional>

using namespace packagetest;

namespace {

// Checks the package manager's first page against small made-up catalogues. A test loads its
// packages before it builds the page, then drives the page's own actions, list and search box and
// reads back the list's state, the names shown or the panel's HTML. The options reached through
// system are shared with the page, so a test that needs a different value sets it before building
// that page. The time of the last check question is static and outlives a page, so the test that
// uses it clears it at both ends.
class PackagesPage : public PackageListFixture
{
protected:
    void SetUp() override
    {
        PackageListFixture::SetUp();
        // With both options at No, showing a page brings no check question. The tests for the
        // empty catalogue and the daily question set Yes themselves.
        system->fetchOnRefreshOption()->setValue(QStringLiteral("No"));
        system->askToCheckOption()->setValue(QStringLiteral("No"));
    }
    std::vector<Package> catalogue()
    {
        // Package a is installed at 1.0 with 1.1 on offer, b is up to date and c is not installed.
        // The totals expected further down, 3 packages, 2 installed and 1 update, follow from
        // this. The attributes are escaped like XML, and a names b as its dependency.
        return { { QStringLiteral("a"), QStringLiteral("A <b>"), {}, QStringLiteral("1.0"), QStringLiteral("1.1"),
                   QStringLiteral("author=\"X &amp; Y\" dependencies=\"b\" description=\"&lt;i&gt;Desc&lt;/i&gt;\"") },
                 { QStringLiteral("b"), QStringLiteral("B"), {}, QStringLiteral("1.0"), QStringLiteral("1.0") },
                 { QStringLiteral("c"), QStringLiteral("C"), {}, {}, QStringLiteral("1.0") } };
    }
};

TEST_F(PackagesPage, DisplayOptionsMoveTheCheckAndSetTheStatusFilter)
{
    load(catalogue());
    PackageManagerPackagesWidget page;
    PackageManagerListView *list = page.listView();
    EXPECT_TRUE(page.optionAction(PackageManagerPackagesWidget::AllOption)->isChecked());
    page.optionAction(PackageManagerPackagesWidget::UpdatesOption)->trigger();
    EXPECT_TRUE(page.optionAction(PackageManagerPackagesWidget::UpdatesOption)->isChecked());
    EXPECT_FALSE(page.optionAction(PackageManagerPackagesWidget::AllOption)->isChecked());
    EXPECT_TRUE(list->statusFilterEnabled());
    // Only a has a newer version than the installed one; b is current and c has none installed.
    EXPECT_EQ(shownNames(*list), QStringList({ QStringLiteral("a") }));
    page.optionAction(PackageManagerPackagesWidget::AllOption)->trigger();
    EXPECT_TRUE(page.optionAction(PackageManagerPackagesWidget::AllOption)->isChecked());
    EXPECT_FALSE(page.optionAction(PackageManagerPackagesWidget::UpdatesOption)->isChecked());
    EXPECT_FALSE(list->statusFilterEnabled());
    EXPECT_EQ(shownNames(*list).size(), 3);

    // The legacy option toggles on its own: All keeps its check while this one goes on and off.
    page.optionAction(PackageManagerPackagesWidget::LegacyOption)->trigger();
    EXPECT_TRUE(page.optionAction(PackageManagerPackagesWidget::LegacyOption)->isChecked());
    EXPECT_TRUE(list->showLegacyPackages());
    EXPECT_TRUE(page.optionAction(PackageManagerPackagesWidget::AllOption)->isChecked());
    page.optionAction(PackageManagerPackagesWidget::LegacyOption)->trigger();
    EXPECT_FALSE(list->showLegacyPackages());
    EXPECT_FALSE(page.optionAction(PackageManagerPackagesWidget::LegacyOption)->isChecked());
}

TEST_F(PackagesPage, PanelDescribesOnePackageAndTotalsForSeveral)
{
    load(catalogue());
    PackageManagerPackagesWidget page;
    PackageManagerListView *list = page.listView();
    // Start from an empty selection, so that a is the one package described.
    list->clearSelection();
    list->setSelected(list->findPackageItem(QStringLiteral("a")), true);
    const QString one = page.panelHtml();
    // The description is unescaped once and kept as markup, so &lt;i&gt; becomes a real italic
    // tag, while the author is still escaped in the HTML. Versions are shown with a two-digit
    // second part, 1.1 as 1.01, and the dependency b appears by its title, B.
    EXPECT_TRUE(one.contains(QStringLiteral("<tr><td><p><b>Description</b></p></td><td><i>Desc</i></td></tr>")));
    EXPECT_TRUE(one.contains(QStringLiteral("<tr><td><p><b>Author</b></p></td><td>X &amp; Y</td></tr>")));
    EXPECT_TRUE(one.contains(QStringLiteral("<tr><td><p><b>Installed Version</b></p></td><td>1.00</td></tr>")));
    EXPECT_TRUE(one.contains(QStringLiteral("<tr><td><p><b>Latest Version</b></p></td><td>1.01</td></tr>")));
    EXPECT_TRUE(one.contains(QStringLiteral("<b>Required Additional Packages</b></p></td><td>B</td>")));

    // This adds to the selection, as a stays selected. Of the two, only a is installed and has an
    // update, hence 2, 1 and 1 in the selected rows; c, with no installed version, is not counted
    // as an update.
    list->setSelected(list->findPackageItem(QStringLiteral("c")), true);
    const QString two = page.panelHtml();
    for (const char *row : { "<b>Total Packages</b></p></td><td>3</td>", "<b>Total Packages Installed</b></p></td><td>2</td>",
                             "<b>Total Packages With Updates Available</b></p></td><td>1</td>",
                             "<b>Total Selected Packages</b></p></td><td>2</td>",
                             "<b>Total Selected Packages Installed</b></p></td><td>1</td>",
                             "<b>Total Selected Packages With Updates Available</b></p></td><td>1</td>" })
        EXPECT_TRUE(two.contains(QLatin1String(row))) << row;
}

TEST_F(PackagesPage, ADescriptionsScriptDoesNotRunInThePanel)
{
    load({ { QStringLiteral("s"), QStringLiteral("S"), {}, {}, QStringLiteral("1.0"),
             QStringLiteral("description=\"&lt;script&gt;document.title='ran'&lt;/script&gt;Plain\"") } });
    PackageManagerPackagesWidget page;
    page.resize(600, 500);
    page.show();
    auto *panel = dynamic_cast<ZorvanWebWidget *>(page.informationPanel());
    ASSERT_NE(panel, nullptr);
    // The watch is made before the selection changes, so that it is in place for the load this
    // causes. From here on the local name hides the fixture's load().
    webtest::LoadWatch load(panel->page());
    page.listView()->clearSelection();
    page.listView()->setSelected(page.listView()->findPackageItem(QStringLiteral("s")), true);
    // Without this the title checks could pass merely because the script never reached the panel.
    ASSERT_TRUE(page.panelHtml().contains(QStringLiteral("<script>")));
    // The last load, that of the package's page, ends well; a script in it
    // runs while the page is read, before that end. The page's title is
    // asked of the page itself, from the application's own world (the page's
    // scripts are off): its answer comes after what the page did.
    ASSERT_TRUE(load.wait());
    // The answer arrives asynchronously; an optional tells no answer yet from an empty title.
    std::optional<QString> title;
    panel->page()->runJavaScript(QStringLiteral("document.title"), QWebEngineScript::ApplicationWorld,
                                 [&title](const QVariant &value) { title = value.toString(); });
    ASSERT_TRUE(QTest::qWaitFor([&title] { return title.has_value(); }, webtest::LoadWait));
    EXPECT_NE(*title, QStringLiteral("ran"));
    EXPECT_NE(panel->title(), QStringLiteral("ran"));
}

TEST_F(PackagesPage, TypingFiltersTheList)
{
    load(catalogue());
    PackageManagerPackagesWidget page;
    // Setting the text is enough to filter; no key press or button follows.
    page.searchBox()->lineEdit()->setText(QStringLiteral("C"));
    EXPECT_EQ(page.listView()->filterString(), QStringLiteral("C"));
    EXPECT_EQ(shownNames(*page.listView()), QStringList({ QStringLiteral("c") }));
}

TEST_F(PackagesPage, WarningWhenThereAreNoPackages)
{
    load({});
    {
        PackageManagerPackagesWidget page;
        EXPECT_TRUE(page.panelHtml().contains(QStringLiteral("environment option is set to <b>No</b>")));
    }
    // The page's text depends on this option, so the first page is destroyed and a second one
    // built after the change.
    system->fetchOnRefreshOption()->setValue(QStringLiteral("Yes"));
    PackageManagerPackagesWidget page;
    EXPECT_TRUE(page.panelHtml().contains(QStringLiteral("has been unable to download a list of available packages.")));
}

TEST_F(PackagesPage, CheckQuestionComesOnceACalendarDay)
{
    load(catalogue());
    system->askToCheckOption()->setValue(QStringLiteral("Yes"));
    const QString cataloguePath = packagesDir + QStringLiteral("/downloads/available_packages.xml");
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    QFile file(cataloguePath);
    // Setting a file's time needs it open. ReadWrite creates the file if it is absent and does not
    // truncate what it holds.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(yesterday, QFileDevice::FileModificationTime));
    file.close();
    // A null time stands for never asked, whatever earlier pages left behind.
    PackageManagerPackagesWidget::setLastCheckQuestion(QDateTime());

    ScriptedAnswers answers(QStringList { QStringLiteral("No") });
    // The question comes 100 ms after the page shows, on a timer started
    // as it shows; every timer due by then has fired once one started just
    // after for twice that has (a loaded machine only makes both later).
    const auto showAndWait = [](const ScriptedAnswers &asked, int expected) {
        PackageManagerPackagesWidget page;
        page.show();
        ASSERT_TRUE(testsupport::passTimersDueWithin(200));
        // The headings add up over the life of the answers object, so the count is a running total
        // and not that of this page alone.
        EXPECT_EQ(asked.headings.size(), expected);
    };
    showAndWait(answers, 1);
    EXPECT_EQ(answers.headings, QStringList({ QStringLiteral("Check For Packages") }));
    // Still 1: a second question on the same day would make it 2.
    showAndWait(answers, 1);
    // A new calendar day asks again.
    PackageManagerPackagesWidget::setLastCheckQuestion(yesterday);
    // A fresh object counts from zero, so 1 here means that the question came again.
    ScriptedAnswers again(QStringList { QStringLiteral("No") });
    showAndWait(again, 1);
    PackageManagerPackagesWidget::setLastCheckQuestion(QDateTime());
}

} // namespace
