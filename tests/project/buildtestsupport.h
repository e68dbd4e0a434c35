// A temporary folder holding a solution "Sol" (configuration Debug) on the
// build host, for builds and exports that run real processes, and projects of
// generated C files in it.
#pragma once

#include "project/projectsystem.h"

#include "project/host/buildhost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Writes the file, making its folders first.
inline void writeFileMakingFolders(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class GeneratedSolutionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = QDir(dir.path()).canonicalPath() + rootFolder;
        ASSERT_TRUE(QDir().mkpath(root));
        solution = host.newSolution(root + "/sol.hvProject", "Sol");
        ProjectHost::addConfiguration(solution, "Debug");
    }

    // A project in its own folder with `count` C files; the first holds main.
    ProjectElement *addProject(const QString &name, int count)
    {
        ProjectElement *project = ProjectHost::addProject(solution, name);
        ProjectHost::setValue(project, "Common",
                              host.roleClass(ProjectSystem::ProjectDirectoryRole), name);
        for (int i = 0; i < count; ++i) {
            writeFileMakingFolders(
                    QStringLiteral("%1/%2/f%3.c").arg(root, name).arg(i),
                    i == 0 ? QByteArray("int main(void) { return 0; }\n")
                           : QStringLiteral("int f%1(void) { return %1; }\n").arg(i).toUtf8());
            ProjectHost::addFile(project, QStringLiteral("f%1.c").arg(i));
        }
        return project;
    }

    QTemporaryDir dir;
    // A folder below the temporary one that the solution lives in; set by a
    // derived fixture before SetUp (a name with blanks, say).
    QString rootFolder;
    QString root;
    BuildHost host;
    ProjectElement *solution = nullptr;
};
