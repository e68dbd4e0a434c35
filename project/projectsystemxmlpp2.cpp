#include "project/projectsystemxmlpp2.h"

#include "project/projectelement.h"

XMLElement *ProjectSystemXMLPP2::createElement(const QByteArray &tagName)
{
    return new ProjectElement(tagName);
}

void ProjectSystemXMLPP2::warning(const QString &)
{
    // Solution files are read quietly: a problem shows in the loaded tree.
}
