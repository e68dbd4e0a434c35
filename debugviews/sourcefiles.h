// The C and C++ files the source browser indexes and the references window
// searches: the source files of the active project and of the projects it
// depends on (ProjectSystem::browsedSourceFiles), each with the arguments the
// indexer parses it with (ProjectSystem::parserArguments). A host or a test
// may supply the list itself.
#pragma once

#include "foundation/path.h"

#include <QList>
#include <QStringList>

#include <functional>

struct SourceFile
{
    Path file;
    // The project's directory: relative paths in diagnostics are based here.
    QString projectDirectory;
    // The parser's arguments, "-working-directory=" and the file itself last.
    QStringList arguments;
};

class SourceFiles
{
public:
    using Lister = std::function<QList<SourceFile>()>;

    // Whether there is an active project (or a lister) to take files from.
    static bool hasProject();
    // The files of the active project and its dependencies in the build
    // configuration.
    static QList<SourceFile> ofActiveProject();
    // Replaces where the files come from; an empty lister restores the
    // project window's active project.
    static void setLister(Lister lister);
    static QStringList arguments(const QStringList &parserArguments, const QString &projectDirectory,
                                 const Path &file);
};
