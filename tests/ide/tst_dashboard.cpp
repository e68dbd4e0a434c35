/*
 * Checks the IDE's start page through a real TestIdeWindow: recent projects, example projects,
 * pinned links and software updates. The tests put entries into the window's history stores or
 * change options, let the dashboard rebuild, then read panel titles, counts and link texts through
 * the small helpers below. Where the rebuild is deferred, settle() has to run between the change
 * and the check; the favourites and release tests call the populate method directly instead.
 * Clicks are observed with a signal spy on the dashboard, after the fixture has cut the window's
 * own connections to it.
 */
#include "testidewindow.h"

#include "editortools/historymanager.h"
#include "foundation/productidentity.h"
#include "foundation/textformatting.h"
#include "gui/disclosurepanel.h"
#include "gui/disclosurewidget.h"
#include "gui/filedialog.h"
#include "gui/linkbutton.h"
#include "gui/titlelabel.h"
#include "gui/zorvantoolbutton.h"
#include "ide/dashboard.h"
#include "ide/ideoptions.h"
#include "packages/installbutton.h"
#include "packages/packageupdatebutton.h"
#include "projectwindow/environmentpropertycheckslider.h"
#include "settings/environmentpropertyvalue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The sub-panels of a panel, in the order they were made.
QList<DisclosurePanel *> subPanels(DisclosurePanel *panel)
{
    // Only direct children count, so panels nested inside a sub-panel do not shift the positions
    // the tests index by.
    return panel->contentFrame()->findChildren<DisclosurePanel *>(Qt::FindDirectChildrenOnly);
}

QString title(DisclosurePanel *panel)
{
    return panel->header()->titleLabel()->m_title;
}

QString count(DisclosurePanel *panel)
{
    return panel->header()->titleLabel()->m_trailingText;
}

QStringList linkTexts(DisclosurePanel *panel)
{
    QStringList texts;
    // This search is recursive, unlike the one in subPanels(): links inside nested panels are
    // collected too.
    for (LinkButton *button : panel->contentFrame()->findChildren<LinkButton *>())
        texts.append(button->linkText());
    return texts;
}

class DashboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        board = window.dashboard();
        // The window would follow the links; the tests only watch them.
        QObject::disconnect(board, nullptr, &window, nullptr);
    }
    // The update option is reached through IdeOptions rather than held by the fixture, so the
    // value the software update test switches off is put back for the tests that follow.
    void TearDown() override { IdeOptions::checkForUpdates()->setValue(true); }

    // The age is counted back from now: daysAgo 20 stores a last visit of twenty days ago, at the
    // present time of day. Call settle() afterwards, before reading the panels.
    void addSolution(const QString &address, const QString &name, int daysAgo, bool pinned = false)
    {
        Bookmark entry(address, -1, -1, name);
        entry.setLastVisited(QDateTime::currentDateTime().addDays(-daysAgo));
        entry.setPinned(pinned);
        window.solutionHistory()->storeEntry(entry);
    }
    // Runs the events already queued, which is when the dashboard catches up with a changed store
    // or option.
    void settle() { QCoreApplication::processEvents(); }

    // Declared before the window so that it is constructed first and destroyed last; the window
    // lives entirely within it.
    IdeTestSettings settings;
    TestIdeWindow window;
    Dashboard *board = nullptr;
};

TEST_F(DashboardTest, WithoutRecentProjectsTodayHoldsThePlaceholder)
{
    // Nothing was stored, so the panels are read just as the window built them: a hidden pinned
    // group and the group for today.
    const QList<DisclosurePanel *> panels = subPanels(board->projectsPanel());
    ASSERT_EQ(panels.size(), 2);
    EXPECT_TRUE(panels[0]->isHidden()); // no pinned projects
    EXPECT_EQ(title(panels[1]), "Today");
    EXPECT_FALSE(panels[1]->header()->isConcealed());
    EXPECT_TRUE(count(panels[1]).isEmpty());
    const QList<PackageUpdateButton *> buttons
            = panels[1]->contentFrame()->findChildren<PackageUpdateButton *>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), QString::fromUtf8("No history \u2014 Click to open project"));

    // The placeholder opens a solution through the file dialog.
    int asked = 0;
    // Stands in for the file dialog, so that no real one opens. It counts the requests and returns
    // a default-constructed answer.
    setFileDialogRunner([&](const FileDialogRequest &request) {
        ++asked;
        EXPECT_EQ(request.title, "Open Solution");
        return FileDialogAnswer();
    });
    buttons[0]->click();
    // The runner refers to the local counter and must be taken out before this test returns.
    setFileDialogRunner({});
    EXPECT_EQ(asked, 1);
}

TEST_F(DashboardTest, RecentProjectsAreGroupedByAgeAndOnlyRecentGroupsOpen)
{
    // Three entries give four panels, because the pinned one has its own group at the top and its
    // age of 40 days still produces a dated group at the end.
    addSolution("/work/a/a.hvProject", "Alpha", 0);
    addSolution("/work/b/b.hvProject", "Beta", 20);
    addSolution("/work/p/p.hvProject", "Pinned", 40, true);
    settle();

    const QList<DisclosurePanel *> panels = subPanels(board->projectsPanel());
    ASSERT_EQ(panels.size(), 4);
    EXPECT_EQ(title(panels[0]), "Pinned Projects");
    EXPECT_FALSE(panels[0]->isHidden());
    EXPECT_EQ(linkTexts(panels[0]), QStringList {"Pinned"});

    EXPECT_EQ(title(panels[1]), "Today");
    EXPECT_EQ(linkTexts(panels[1]), QStringList {"Alpha"});
    EXPECT_EQ(count(panels[1]), "(1)");
    EXPECT_FALSE(panels[1]->header()->isConcealed());

    const QDate today = QDate::currentDate();
    // The expected title comes from the same function with the same two dates, since the name of a
    // group depends on the day the test runs.
    EXPECT_EQ(title(panels[2]), relativeDateGroup(today.addDays(-20), today));
    EXPECT_EQ(linkTexts(panels[2]), QStringList {"Beta"});
    EXPECT_TRUE(panels[2]->header()->isConcealed());
    EXPECT_EQ(title(panels[3]), relativeDateGroup(today.addDays(-40), today));

    // A click reports the entry's address.
    QSignalSpy links(board, qOverload<const QString &>(&Dashboard::linkClicked));
    panels[1]->contentFrame()->findChildren<LinkButton *>().first()->click();
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0][0].toString(), "/work/a/a.hvProject");

    // Clear List empties the store; the panel is rebuilt after the click.
    ZorvanToolButton *clear
            = board->projectsPanel()->contentFrame()->findChild<ZorvanToolButton *>(
                    "tool-no-background");
    // The button was looked up by object name; the text check below confirms that the one found is
    // the intended one.
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->text(), "Clear List");
    clear->click();
    settle();
    EXPECT_EQ(window.solutionHistory()->count(), 0);
    // The sub-panels are fetched again, because the list taken before the click may point at
    // panels the rebuild has removed.
    EXPECT_EQ(title(subPanels(board->projectsPanel()).last()), "Today");
}

TEST_F(DashboardTest, ExampleProjectsComeFromInstalledPackageFiles)
{
    struct Row
    {
        const char *address;
        const char *title;
    };
    // The two usb rows share a title and are expected as a single link, and the Guide row is
    // expected to give none, so four files end as two links and the count "(2)".
    for (const Row &row : {Row {"/pkg/usb/usb.hvProject", "USB Samples"},
                           Row {"/pkg/usb/main.c", "USB Samples"},
                           Row {"/pkg/can/can.TZP", "CAN Examples"},
                           Row {"/pkg/doc/guide.hvProject", "Guide"}}) {
        Bookmark entry(QString::fromLatin1(row.address), -1, -1, QString::fromLatin1(row.title));
        window.packageFileHistory()->storeEntry(entry);
    }
    settle();
    DisclosurePanel *examples = nullptr;
    for (DisclosurePanel *panel : subPanels(board->projectsPanel()))
        if (title(panel) == "Example Projects")
            examples = panel;
    ASSERT_NE(examples, nullptr);
    EXPECT_TRUE(examples->header()->isConcealed());
    QStringList texts = linkTexts(examples);
    // Sorted before comparing, so the test does not depend on the order in which the examples are
    // listed.
    texts.sort();
    EXPECT_EQ(texts, QStringList({"CAN Examples", "USB Samples"}));
    EXPECT_EQ(count(examples), "(2)");
}

TEST_F(DashboardTest, OnlyPinnedFavouritesAreListedAndTheirClickIsReported)
{
    Bookmark pinned(QStringLiteral("https://example.test/pinned"), -1, -1, QStringLiteral("Pinned site"));
    pinned.setPinned(true);
    Bookmark loose(QStringLiteral("https://example.test/loose"), -1, -1, QStringLiteral("Loose site"));
    window.favouritesHistory()->storeEntry(pinned);
    window.favouritesHistory()->storeEntry(loose);
    // Rebuilds the panel at once, so no settle() is needed before reading it.
    board->populateFavorites();

    const QList<DisclosurePanel *> panels = subPanels(board->favoritesPanel());
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(title(panels[0]), "Pinned Links");
    EXPECT_EQ(linkTexts(panels[0]), QStringList {"Pinned site"});

    QSignalSpy links(board, qOverload<const QString &>(&Dashboard::linkClicked));
    panels[0]->contentFrame()->findChildren<LinkButton *>().first()->click();
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0][0].toString(), "https://example.test/pinned");
}

TEST_F(DashboardTest, SoftwareUpdatesFollowTheCheckAndTheRelease)
{
    // Looks the label up afresh on each call, because an update may replace the panel's contents.
    // Without a label it gives a null string, and the comparison fails instead of crashing.
    auto label = [&] {
        QLabel *shown = board->softwareUpdatesPanel()->contentFrame()->findChild<QLabel *>();
        return shown ? shown->text() : QString();
    };
    EnvironmentPropertyValue *check = IdeOptions::checkForUpdates();
    check->setValue(false);
    settle();
    EXPECT_EQ(label(), "Update check disabled");

    // The switch turns the check on; the panel follows after the click.
    auto *slider = board->softwareUpdatesPanel()->contentFrame()
                           ->findChild<EnvironmentPropertyCheckSlider *>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->toolTip(), "Check for Updates Disabled");
    // The option and the tooltip are both checked before settle(), so nothing reads the slider
    // after the panel has been updated.
    slider->click();
    EXPECT_TRUE(check->toBool());
    EXPECT_EQ(slider->toolTip(), "Check for Updates Enabled");
    settle();
    EXPECT_EQ(label(), "No updates available");

    // Takes the download address first and the version second: the version goes into the button's
    // texts, the address is what its click reports.
    board->setRelease("https://example.test/setup-5.1", "5.1");
    board->populateSoftwareUpdates();
    ASSERT_NE(board->releaseButton(), nullptr);
    const QString product = QString::fromUtf8(productTitle());
    EXPECT_EQ(board->releaseButton()->text(), "New " + product + " version 5.1 available");
    EXPECT_EQ(board->releaseButton()->toolTip(), "Click to download " + product + " version 5.1");
    QSignalSpy links(board, qOverload<const QString &>(&Dashboard::linkClicked));
    board->releaseButton()->click();
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0][0].toString(), "https://example.test/setup-5.1");
}

TEST_F(DashboardTest, ClicksFromOtherSendersAreIgnored)
{
    QSignalSpy links(board, qOverload<const QString &>(&Dashboard::linkClicked));
    InstallButton install("board-support", nullptr);
    // The overload without arguments is the receiving slot; the spy watches the one that carries
    // an address. The sender here is a real button, but not of a kind whose click the dashboard
    // reports.
    QObject::connect(&install, &QToolButton::clicked, board, qOverload<>(&Dashboard::linkClicked));
    install.click();
    // Called directly, not through a signal, so QObject::sender() is null inside it.
    board->tamsolinUpdateClicked(); // no sender at all
    EXPECT_TRUE(links.isEmpty());
}

} // namespace
