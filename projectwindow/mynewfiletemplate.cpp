/*
 * Runs the inherited create and open steps in that order, since openInEditor() passes over a file
 * that does not exist.
 */
#include "projectwindow/mynewfiletemplate.h"

ProjectElement *MyNewFileTemplate::createFile(ProjectItem *, const QString &path,
                                              const MacroMap &)
{
    createEmptyFile(path);
    openInEditor(path);
    m_lastFile = path;
    return nullptr;
}
