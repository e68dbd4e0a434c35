// The project window's answer when a templated project being loaded names
// no template: the user picks one in the template chooser, and a choice
// made for all projects holds for the rest of that load.
#pragma once

#include "project/solutionloaderror.h"

#include <QString>

class QWidget;

class ProjectWindowTemplateNotFoundErrorHandler : public TemplateNotFoundErrorHandler
{
public:
    explicit ProjectWindowTemplateNotFoundErrorHandler(QWidget *parent = nullptr)
        : m_parent(parent) { }
    bool chooseTemplate(ProjectTemplates &templates, const QString &projectName,
                        QString &templateName) override;

private:
    QWidget *m_parent;
    QString m_remembered;
    bool m_useForAll = false;
};
