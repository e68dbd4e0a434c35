// A host's build log attached to the IDE window's Output window as the
// hosting guide says, kept whichever way the host keeps it: the window ends
// without freeing a log it was not given to own, and deletes one that came
// with a parent.
#include "testidewindow.h"

#include "foundation/bookmark.h"
#include "mainwindow/outputwindow.h"
#include "mainwindow/windowgroup.h"
#include "project/buildlog.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The IDE window with an Output window docked below and the log attached
// as its "Build" page, shown, with a message the user would see.
std::unique_ptr<TestIdeWindow> windowShowing(BuildLog *log)
{
    auto window = std::make_unique<TestIdeWindow>();
    auto *bottom = new WindowGroup(window.get(), "BottomGroup");
    window->addWindowGroup(bottom, Qt::BottomDockWidgetArea);
    auto *output = new OutputWindow(window.get(), "Output");
    bottom->addWidget(output, WindowGroup::Current);
    window->setOutputWindow(output);
    window->attachLog(log, QStringLiteral("&Build"));
    window->resize(800, 600);
    window->show();
    log->addResult(Bookmark(QStringLiteral("/w/main.c"), 12, 5, QStringLiteral("expected ';'"),
                            Bookmark::Error),
                   0);
    QCoreApplication::processEvents();
    return window;
}

TEST(IdeLogOwnership, LogOnTheStackOutlivesTheWindow)
{
    // The guide's order: the log before the window; so the window ends first.
    BuildLog log(nullptr, "BuildLog");
    mainBuildLog = &log;
    auto window = windowShowing(&log);
    EXPECT_EQ(window->outputWindow()->page(QStringLiteral("&Build")), &log);
    window.reset();
    // Still the host's, with its message, and ended by the host alone.
    EXPECT_EQ(log.parent(), nullptr);
    ASSERT_EQ(log.messageCount(), 1);
    EXPECT_EQ(log.messageBookmark(0).title(), QStringLiteral("expected ';'"));
    EXPECT_EQ(mainBuildLog, &log);
}

TEST(IdeLogOwnership, LogInAUniquePointerMayGoBeforeOrAfterTheWindow)
{
    {
        auto log = std::make_unique<BuildLog>(nullptr, "BuildLog");
        mainBuildLog = log.get();
        auto window = windowShowing(log.get());
        window.reset();
        EXPECT_EQ(log->parent(), nullptr);
    }
    EXPECT_EQ(mainBuildLog, nullptr);
    {
        auto log = std::make_unique<BuildLog>(nullptr, "BuildLog");
        mainBuildLog = log.get();
        auto window = windowShowing(log.get());
        log.reset();
        EXPECT_EQ(mainBuildLog, nullptr);
        EXPECT_EQ(window->outputWindow()->page(QStringLiteral("&Build")), nullptr);
        QCoreApplication::processEvents();
    }
}

TEST(IdeLogOwnership, LogMadeWithAParentGoesWithTheWindow)
{
    auto window = std::make_unique<TestIdeWindow>();
    QPointer<BuildLog> log = new BuildLog(window.get(), "BuildLog");
    auto *bottom = new WindowGroup(window.get(), "BottomGroup");
    window->addWindowGroup(bottom, Qt::BottomDockWidgetArea);
    auto *output = new OutputWindow(window.get(), "Output");
    bottom->addWidget(output, WindowGroup::Current);
    window->setOutputWindow(output);
    window->attachLog(log, QStringLiteral("&Build"));
    EXPECT_EQ(output->page(QStringLiteral("&Build")), log.data());
    window.reset();
    EXPECT_TRUE(log.isNull());
}

} // namespace
