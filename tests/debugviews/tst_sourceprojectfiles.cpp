// The source browser and the references window take their files from the
// project system: the active project and the projects it depends on, each
// file parsed with the defines and include folders the project gives it.
#include "debughostwindow.h"
#include "projecthost.h"

#include "debugviews/clangsourceindexer.h"
#include "debugviews/referenceswindow.h"
#include "debugviews/sourcebrowserwindow.h"
#include "debugviews/sourcefiles.h"
#include "gui/lists/zorvanlistview.h"
#include "projectwindow/projectitem.h"
#include "projectwindow/projectwindow.h"

#include "common/qtprinters.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A solution in a temporary folder: App (executable) depends on Lib (a
// library); both include board.h from a folder only the project's
// arguments name, and App's variable exists only under a define.
class SourceProjectFilesTest : public testing::Test
{
protected:
    SourceProjectFilesTest()
    {
        write("include/board.h", "typedef unsigned board_pin;\n");
        write("app/main.c", "#include \"board.h\"\n"
                            "int led_on(void);\n"
                            "#ifdef BOARD_LEDS\n"
                            "int app_leds = BOARD_LEDS;\n"
                            "#endif\n"
                            "int main(void) { return led_on(); }\n");
        write("lib/led.c", "#include \"board.h\"\n"
                           "board_pin led_pin;\n"
                           "int led_on(void) { return (int)led_pin; }\n");
        solution = project.newSolution(dir.filePath("s.hvProject"), "S");
        app = ProjectHost::addProject(solution, "App");
        ProjectElement *lib = ProjectHost::addProject(solution, "Lib");
        ProjectElement *tool = ProjectHost::addProject(solution, "Tool");
        ProjectHost::addFile(app, "app/main.c");
        ProjectHost::addFile(app, "include/board.h");
        ProjectHost::addFile(lib, "lib/led.c");
        // A project App does not depend on is not searched.
        write("tool/tool.c", "int tool_only;\n");
        ProjectHost::addFile(tool, "tool/tool.c");
        ProjectHost::setValue(lib, "Common", project.roleClass(ProjectSystem::ProjectTypeRole), "Library");
        ProjectHost::setValue(app, "Common", project.roleClass(ProjectSystem::ProjectDependenciesRole), "Lib");
        project.compilerArguments = { "-DBOARD_LEDS=4", "-I" + path("include") };
        project.mapProjects();
        int count = 0;
        projects.buildItems(solution, nullptr, nullptr, 0, count);
        projects.setActiveProjectItem(dynamic_cast<ProjectItem *>(app->listItem));
        SourceIndexer::install(&indexer);
    }

    ~SourceProjectFilesTest() override { SourceIndexer::install(nullptr); }

    QString path(const QString &name) const { return QDir::cleanPath(dir.filePath(name)); }

    void write(const QString &name, const QByteArray &text)
    {
        QDir(dir.path()).mkpath(QFileInfo(path(name)).path());
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QStringList headingRows(const SourceBrowserWindow &browser, const QString &text) const
    {
        QStringList texts;
        for (Q3ListViewItem *row = browser.listView()->firstChild(); row; row = row->nextSibling())
            if (row->text(0) == text)
                for (Q3ListViewItem *child = row->firstChild(); child; child = child->nextSibling())
                    texts.append(child->text(0));
        return texts;
    }

    QTemporaryDir dir;
    DebugHostWindow host;
    ProjectHost project;
    ProjectElement *solution = nullptr;
    ProjectElement *app = nullptr;
    ProjectWindow projects;
    ClangSourceIndexer indexer;
};

} // namespace

TEST_F(SourceProjectFilesTest, TheActiveProjectAndItsDependenciesAreListedWithTheirArguments)
{
    ASSERT_TRUE(SourceFiles::hasProject());
    const QList<SourceFile> files = SourceFiles::ofActiveProject();
    QStringList listed;
    for (const SourceFile &file : files)
        listed.append(file.file.toString());
    EXPECT_EQ(listed, QStringList({ path("app/main.c"), path("lib/led.c") }));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files.at(1).arguments,
              QStringList({ "-DBOARD_LEDS=4", "-I" + path("include"),
                            "-working-directory=" + files.at(1).projectDirectory, path("lib/led.c") }));
}

TEST_F(SourceProjectFilesTest, TheSourceBrowserIndexesWithTheProjectsDefinesAndIncludeFolders)
{
    SourceBrowserWindow browser;
    browser.update();
    // The work runs on a worker thread: wait for it by the clock, not by a
    // count of idle turns, which a loaded machine runs through first.
    for (const QDeadlineTimer deadline(60000); browser.state() == SourceBrowserWindow::Indexing && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(browser.state(), SourceBrowserWindow::Indexed);
    EXPECT_EQ(headingRows(browser, "Functions"), QStringList({ "led_on()", "main()" }));
    EXPECT_EQ(headingRows(browser, "Typedefs"), QStringList({ "board_pin" }));
    EXPECT_EQ(headingRows(browser, "Variables"), QStringList({ "app_leds", "led_pin" }));
    // led_on's row is its definition, in the library.
    for (Q3ListViewItem *row = browser.listView()->firstChild(); row; row = row->nextSibling())
        if (row->text(0) == "Functions")
            browser.listView()->setCurrentItem(row->firstChild());
    host.requests.clear();
    browser.goToDefinition();
    EXPECT_EQ(host.requests, QStringList({ "locateTextEditor " + path("lib/led.c") + " 5 3" }));
}

TEST_F(SourceProjectFilesTest, TheReferencesWindowSearchesTheProjectsTheActiveOneDependsOn)
{
    ReferencesWindow references;
    references.findReferences(QStringLiteral("c:@F@led_on"), QStringLiteral("led_on"));
    // The work runs on a worker thread: wait for it by the clock, not by a
    // count of idle turns, which a loaded machine runs through first.
    for (const QDeadlineTimer deadline(60000); references.isSearching() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(references.matches(), 3);
    EXPECT_TRUE(references.statusText().endsWith("3 matches in 2 files")) << qPrintable(references.statusText());
}
