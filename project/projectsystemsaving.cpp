// Saving a solution to its file.

#include "project/projectsystem.h"

#include "foundation/savefile.h"
#include "foundation/xml/xmldocument.h"
#include "project/solutionwriter.h"


void ProjectSystem::setFileName(ProjectElement *element, const QString &fileName, bool modified)
{
    if (!element)
        return;
    element->properties.insert(QStringLiteral("file_name"), fileName);
    element->resolved = false;
    element->modified = modified;
}

bool ProjectSystem::saveSolution(ProjectElement *solution, bool sorted)
{
    if (!solution || solution->kind != ProjectElement::Solution)
        return false;
    // An imported solution is written as the root of its own file.
    const bool imported = solution->imported;
    const QString importName = solution->getFileName();
    if (imported) {
        solution->properties.remove(QStringLiteral("file_name"));
        solution->imported = false;
        solution->canModify = true;
    }
    if (!solution->hasProperty(QStringLiteral("target"))) {
        solution->properties.insert(QStringLiteral("target"), QStringLiteral("8"));
        solution->modified = true;
    }
    XMLDocument document;
    document.setDoctype(QByteArrayLiteral("Quilldar_Project_File"));
    document.setRoot(solutionToXml(document, solution, sorted));
    if (imported) {
        solution->imported = true;
        if (!importName.isNull())
            solution->properties.insert(QStringLiteral("file_name"), importName);
    }

    m_saveError.clear();
    solution->resolvePath(commonConfiguration());
    const Path path = solution->resolvedPath;
    if (path.isEmpty())
        return false;
    // Replaced whole or not at all, through a link and keeping the file's
    // mode, group and ACL: a full disk, a failed sync or a kill never leaves
    // a cut-off solution behind.
    QTx::SaveFile file(path.absFilePath());
    if (!file.open(QIODevice::WriteOnly) || !document.write(&file, 2, 75) || !file.commit()) {
        m_saveError = file.errorString();
        return false;
    }

    path.refresh();
    solution->fileTime = path.lastModified();
    clearModified(solution, false);
    emit fileSaved(path);
    return true;
}
