/*
 * Asks for a template in a modal dialog, or hands back the remembered name without asking once an
 * accepted dialog had its choice for all projects set.
 */
#include "projectwindow/projectwindowtemplatenotfounderrorhandler.h"

#include "project/projecttemplates.h"
#include "projectwindow/projecttemplatechooserdialog.h"

bool ProjectWindowTemplateNotFoundErrorHandler::chooseTemplate(ProjectTemplates &templates,
                                                               const QString &projectName,
                                                               QString &templateName)
{
    if (m_useForAll) {
        templateName = m_remembered;
        return true;
    }
    ProjectTemplateChooserDialog dialog(m_parent, templates, projectName, m_remembered,
                                        templates.nonEmptyNames());
    // Cancelling leaves templateName and the remembered choice as they were.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_remembered = dialog.chosenName();
    templateName = m_remembered;
    m_useForAll = dialog.useForAllProjects();
    return true;
}
