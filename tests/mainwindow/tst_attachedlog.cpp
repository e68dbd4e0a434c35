// The main window shows the build logs attached to it in its output window
// and hands their messages to its status bar.
#include "foundation/bookmark.h"
#include "mainwindow/zorvanstatusbar.h"
#include "mainwindow/zorvanwindow.h"
#include "project/buildlog.h"
#include "mainwindow/outputwindow.h"

#include <QComboBox>
#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(OutputWindow, AttachedLogTalksToTheMainWindow)
{
    ZorvanWindow main;
    OutputWindow window;
    main.setOutputWindow(&window);
    main.attachLog(nullptr, "Nothing");
    EXPECT_EQ(window.pageSelector()->count(), 0);

    auto *log = new BuildLog(&window, "build-log");
    main.attachLog(log, "&Build");
    EXPECT_EQ(window.pageSelector()->itemText(0), "Build");
    log->addResult(Bookmark(QStringLiteral("/w/a.c"), 5, 1, "e", Bookmark::Error), 0);
    emit main.fileLinesChanged(Path("/w/a.c"), 1, 2);
    QSignalSpy located(log, &BuildLog::locateBookmark);
    log->locateNext();
    ASSERT_EQ(located.count(), 1);
    EXPECT_EQ(located.at(0).at(0).value<Bookmark>().line(), 7);
    emit log->message("built");
    EXPECT_EQ(main.statusBar()->currentMessage(), "built");
    emit log->error("failed");
    EXPECT_EQ(main.statusBar()->currentMessage(), "failed");
}
