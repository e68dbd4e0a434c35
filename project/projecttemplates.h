// Project templates: the files a solution names, read once into a set of
// project templates (by "template_name") and configuration templates (the
// children of "configurations" elements, by "name"). The elements stay in
// their files' documents, which the set owns.
#pragma once

#include "foundation/xml/xmlpp2.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class ProjectElement;
class XMLElement;

class ProjectTemplateFile : public XMLPP2
{
public:
    // Preprocessor warnings go to the debug print when warnings are on.
    void warning(const QString &text) override;
};

// Template elements by name, in name order (case-sensitive). Of two
// elements registered under one name the later one is found.
class ProjectTemplateNodeList
{
public:
    void add(const QString &name, XMLElement *element);
    XMLElement *find(const QString &name) const;
    QList<QString> names() const;
    bool isEmpty() const { return m_nodes.empty(); }

private:
    // The newest element of a name is last.
    std::map<QString, std::vector<XMLElement *>> m_nodes;
};

class ProjectTemplates
{
public:
    // The files of a ';'-separated list whose parts may hold '*' and '?'.
    // A file that cannot be read stays in the set without templates.
    explicit ProjectTemplates(const QString &fileList);
    virtual ~ProjectTemplates();

    ProjectTemplates(const ProjectTemplates &) = delete;
    ProjectTemplates &operator=(const ProjectTemplates &) = delete;

    const std::vector<std::unique_ptr<ProjectTemplateFile>> &files() const { return m_files; }

    // The solution and project an expansion works on; not owned.
    ProjectElement *currentSolution = nullptr;
    ProjectElement *currentProject = nullptr;

    ProjectTemplateNodeList projects;
    ProjectTemplateNodeList configurations;

    // The project templates' names that are not empty, in name order: what
    // a chooser of templates offers.
    QStringList nonEmptyNames() const;

private:
    void registerTree(XMLElement *root);

    std::vector<std::unique_ptr<ProjectTemplateFile>> m_files;
};
