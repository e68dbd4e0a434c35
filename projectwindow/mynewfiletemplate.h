// The file kinds the project window offers itself: the file is created and
// opened, never added to a project, and the kind remembers it.
#pragma once

#include "projectwindow/newfiletemplate.h"

class MyNewFileTemplate : public NewFileTemplate
{
    Q_OBJECT
public:
    using NewFileTemplate::NewFileTemplate;

    // The row is not used; answers null.
    ProjectElement *createFile(ProjectItem *item, const QString &path,
                               const MacroMap &macros) override;
    // The last file this kind created; empty at first.
    QString lastFile() const { return m_lastFile; }

private:
    QString m_lastFile;
};
