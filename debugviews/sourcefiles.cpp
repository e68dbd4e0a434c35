#include "debugviews/sourcefiles.h"

#include "mainwindow/zorvanwindow.h"
#include "project/projectelement.h"
#include "projectwindow/projectwindow.h"

namespace {

SourceFiles::Lister &listerSlot()
{
    static SourceFiles::Lister lister;
    return lister;
}

bool isCOrCpp(const QString &name)
{
    static const QStringList suffixes = { QStringLiteral(".c"), QStringLiteral(".cpp"),
                                          QStringLiteral(".cc"), QStringLiteral(".cxx"),
                                          QStringLiteral(".C") };
    for (const QString &suffix : suffixes)
        if (name.endsWith(suffix))
            return true;
    return false;
}

} // namespace

QStringList SourceFiles::arguments(const QStringList &parserArguments,
                                   const QString &projectDirectory, const Path &file)
{
    QStringList result = parserArguments;
    result.append(QStringLiteral("-working-directory=") + projectDirectory);
    result.append(file.toString());
    return result;
}

void SourceFiles::setLister(Lister lister)
{
    listerSlot() = std::move(lister);
}

bool SourceFiles::hasProject()
{
    return listerSlot() || (projectWindow && projectWindow->getActiveProject());
}

QList<SourceFile> SourceFiles::ofActiveProject()
{
    if (listerSlot())
        return listerSlot()();
    ProjectElement *project = projectWindow ? projectWindow->getActiveProject() : nullptr;
    if (!project)
        return {};
    const QString configuration = mainWindow ? mainWindow->buildConfiguration() : QString();
    QList<SourceFile> files;
    walkSubtree(project, [&](ProjectElement *element) {
        if (element->kind == ProjectElement::File && isCOrCpp(element->getFileName())) {
            const QString directory = element->getCommonPath();
            element->resolved = false;
            element->resolvePath(configuration);
            files.append({ element->resolvedPath, directory,
                           arguments({}, directory, element->resolvedPath) });
        }
        return element->kind != ProjectElement::File;
    });
    return files;
}
