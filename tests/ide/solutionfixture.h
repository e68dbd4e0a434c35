// The IDE window with a project system, a project window and a main build
// log, over a temporary folder, as the solution, session and build tests
// need them.
#pragma once

#include "testidewindow.h"

#include "buildhost.h"
#include "project/buildlog.h"
#include "project/buildlogitem.h"
#include "project/buildloglistview.h"
#include "projectwindow/projectwindow.h"

#include <QDir>
#include <QFile>

namespace testsupport {

// The texts of the build log's top-level rows.
inline QStringList topLevelTexts(const BuildLog &log)
{
    QStringList texts;
    for (Q3ListViewItem *row = log.listView()->firstChild(); row; row = row->nextSibling())
        if (auto *item = dynamic_cast<BuildLogItem *>(row))
            texts.append(item->itemText());
    return texts;
}

// Window: the IDE window to test, a TestIdeWindow or one derived from it.
template <typename Window>
struct SolutionFixtureWith
{
    SolutionFixtureWith() { mainBuildLog = &log; }
    ~SolutionFixtureWith()
    {
        // The rows go before the model they point into.
        projects.closeSolution();
        mainBuildLog = nullptr;
    }

    // A solution file with the projects (B depending on A when asked) and
    // the configurations Debug and Release.
    QString writeSolution(const QString &name, const QStringList &projectNames,
                          bool secondDependsOnFirst = false)
    {
        QByteArray text = "<!DOCTYPE Quilldar_Project_File>\n<solution Name=\"s\">\n";
        for (int i = 0; i < projectNames.size(); ++i) {
            text += "  <project Name=\"" + projectNames.at(i).toUtf8() + "\"";
            if (i == 1 && secondDependsOnFirst)
                text += " project_dependencies=\"" + projectNames.at(0).toUtf8() + "\"";
            text += ">\n    <file file_name=\"" + projectNames.at(i).toUtf8() + ".c\"/>\n"
                    "  </project>\n";
        }
        text += "  <configuration Name=\"Debug\"/>\n  <configuration Name=\"Release\"/>\n"
                "</solution>\n";
        for (const QString &project : projectNames)
            window.writeFile(project + QStringLiteral(".c"), "int main(void) { return 0; }\n");
        return window.writeFile(name, text);
    }

    QStringList logTexts() const { return topLevelTexts(log); }

    IdeTestSettings settings;
    BuildHost host;
    BuildLog log;
    Window window;
    ProjectWindow projects;
};

using SolutionFixture = SolutionFixtureWith<TestIdeWindow>;

} // namespace testsupport
