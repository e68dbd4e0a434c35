// A temporary tree for the property-group and template tests: files written
// below one folder, the package folders' macros pointing into it, and a
// solution with configurations Debug, Release and "Debug Flash" (inheriting
// Debug) holding one project App.
#pragma once

#include "foundation/xml/macroexpander.h"
#include "project/projectsystem.h"

#include "project/host/projecthost.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class GroupTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = QDir(dir.path()).canonicalPath();
        MacroExpander *expander = MacroExpander::instance();
        savedSystemMacros = expander->systemMacros;
        expander->systemMacros.insert("ZorvanDir", root + "/zorvan");
        expander->systemMacros.insert("PackagesDir", root + "/packages");
        solution = host.newSolution(root + "/s.hvProject", "s");
        ProjectHost::addConfiguration(solution, "Debug");
        ProjectHost::addConfiguration(solution, "Release");
        ProjectHost::addConfiguration(solution, "Debug Flash", "Debug");
        app = ProjectHost::addProject(solution, "App");
        host.mapProjects();
    }

    void TearDown() override { MacroExpander::instance()->systemMacros = savedSystemMacros; }

    QString write(const QString &relative, const QByteArray &text)
    {
        const QString path = root + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }

    // Moves the file's time on, so that a rewrite is seen whatever the
    // file system's time resolution.
    static void touchLater(const QString &path, int seconds)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(seconds),
                                     QFileDevice::FileModificationTime));
    }

    // Names the file as App's property-group file in "Common".
    void useGroupFile(const QString &path)
    {
        ProjectHost::setValue(app, "Common",
                              host.roleClass(ProjectSystem::PropertyGroupsFileRole), path);
    }

    QTemporaryDir dir;
    QString root;
    MacroMap savedSystemMacros;
    ProjectHost host;
    ProjectElement *solution;
    ProjectElement *app;
};
