#include "solutionfixture.h"

#include "sourcecontrol/gitprovider.h"
#include "sourcecontrol/sourcecontrol.h"
#include "sourcecontrol/sourcecontrolregistry.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QStringList entryTexts(QMenu &menu)
{
    QStringList texts;
    for (QAction *action : menu.actions())
        texts.append(action->text());
    return texts;
}

TEST(SourceControlMenu, ExtraCommandsListedOnceHoweverOftenOpened)
{
    testsupport::SolutionFixture fixture;
    GitProvider git;
    SourceControlRegistry &registry = SourceControl::instance().registry;
    registry.add(QStringLiteral("Git"), &git);
    registry.setCurrent(int(registry.registrations().size()) - 1);
    QMenu menu;
    menu.addAction(QStringLiteral("Commit..."));
    fixture.window.setSourceControlMenu(&menu);

    // Without source control in the project window the menu is left alone.
    emit menu.aboutToShow();
    EXPECT_EQ(entryTexts(menu), QStringList({ "Commit..." }));

    fixture.projects.vcsActive = true;
    emit menu.aboutToShow();
    emit menu.aboutToShow();
    const QStringList expected = QStringList({ "Commit..." }) + git.extraCommands();
    EXPECT_EQ(entryTexts(menu), expected);

    fixture.window.activatedXtra(1);
    fixture.window.activatedXtra(99);
    // An index past the list chooses nothing, so nothing runs.
    fixture.window.runXtra();
    registry.clear();
}

TEST(CrashTest, CommandsDoNothingWithoutTheFlag)
{
    IdeTestSettings settings;
    TestIdeWindow window;
    IdeWindow::crashTestEnabled = false;
    window.crashTestClicked();
    window.crashTest2Clicked();
    SUCCEED();
}

TEST(CrashTestDeathTest, SecondCommandEndsTheProcessByAccessFault)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    IdeTestSettings settings;
    TestIdeWindow window;
    EXPECT_EXIT(
        {
            IdeWindow::crashTestEnabled = true;
            window.crashTest2Clicked();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
}

} // namespace
