// The project system's template operations: placing new files by folder
// filter, expanding a template body into the tree and merging template
// configurations into the solution.

#include "project/projectsystem.h"

#include "foundation/xml/macroexpander.h"
#include "project/projecttemplates.h"
#include "project/projectxml.h"
#include "project/propertyvaluegroupclass.h"
#include "project/propertyvaluegroupfile.h"
#include "project/propertyvaluegroupvalue.h"
#include "settings/propertyclass.h"

namespace {

const QString &configurationMarker()
{
    static const QString marker = QStringLiteral("$(Configuration)");
    return marker;
}

// The extension as filters list it: after the last '.' of the file's own
// name, lower-cased; empty without one.
QString filterExtension(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')),
                                     path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // "src/Main.CPP" gives "cpp". In "a.b/c" the dot at 1 lies before the slash at 3, so the
    // result is empty, as it is when both searches return -1.
    return dot > slash ? path.mid(dot + 1).toLower() : QString();
}

// A filter entry may be written "c", ".c" or "*.c".
bool filterListsExtension(const QString &filter, const QString &extension)
{
    // Without this test a bare "*." entry, which is stripped to an empty text below, would match a
    // file that has no extension.
    if (extension.isEmpty())
        return false;
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    for (QString entry : filter.split(separators, Qt::SkipEmptyParts)) {
        entry = entry.trimmed();
        // The star has to go before the dot: "*.c" becomes ".c" here and "c" in the next step.
        if (entry.startsWith(QLatin1Char('*')))
            entry.remove(0, 1);
        if (entry.startsWith(QLatin1Char('.')))
            entry.remove(0, 1);
        if (entry == extension)
            return true;
    }
    return false;
}

// Looks the child up before creating it, so that several settings of one configuration end up in
// the same child.
ProjectElement *configurationChild(ProjectElement *element, const QString &configuration)
{
    ProjectElement *child = ProjectSystem::configurationElement(element, configuration);
    return child ? child : ProjectSystem::createConfiguration(element, configuration);
}

void setModifiedProperty(ProjectElement *element, const QString &name, const QString &value)
{
    element->setProperty(name, value);
    element->modified = true;
}

// Asks only the child stored for exactly this configuration. A value held by another
// configuration, Common included, does not count, so a template can still write its own value over
// one that would otherwise come from there.
bool hasOwnSetting(const ProjectElement *element, const QString &configuration,
                   const QString &name)
{
    const ProjectElement *child = element->configurations.value(configuration);
    return child && child->hasProperty(name);
}

// One configuration a body element applies to: the template configuration
// it stands for (null when the attribute names no "$(Configuration)") and
// the attribute with it filled in ("Common" for an empty attribute).
struct TemplateConfiguration
{
    QString templateName;
    QString name;
};

// With the configurations Debug and Release, "$(Configuration)|Win32" gives "Debug|Win32" and
// "Release|Win32", with Debug and Release as template names. A text without the marker gives
// exactly one entry, whatever the list holds. The marker with an empty list gives no entry at all,
// so the callers' loops then do nothing.
QList<TemplateConfiguration> templateConfigurations(const QString &attribute,
                                                    const QStringList &configurations)
{
    if (!attribute.contains(configurationMarker()))
        return { { QString(), attribute.isEmpty() ? commonConfiguration() : attribute } };
    QList<TemplateConfiguration> list;
    for (const QString &configuration : configurations)
        list.append({ configuration, QString(attribute).replace(configurationMarker(), configuration) });
    return list;
}

} // namespace

// A folder takes the file directly. For another node, the first direct child folder whose filter
// lists the extension gets it, and the node itself does when none matches; deeper folders are not
// searched. No check for an existing file is made here, so expandTemplateElement calls
// findFileChild first.
ProjectElement *ProjectSystem::addFile(ProjectElement *node, const QString &path)
{
    if (!node)
        return nullptr;
    ProjectElement *destination = node;
    if (node->kind != ProjectElement::Folder) {
        const QString extension = filterExtension(path);
        const PropertyClass *filterClass = roleClass(FolderFilterRole);
        for (ProjectElement *child = node->firstChildElement(); child;
             child = child->nextSiblingElement()) {
            if (child->kind != ProjectElement::Folder)
                continue;
            // The folder's own "filter" property wins even when it is empty. Otherwise the filter
            // class supplies the value for Common, and without such a class the filter stays empty
            // and matches nothing.
            const QString filter = child->hasProperty(QStringLiteral("filter"))
                    ? child->property(QStringLiteral("filter"))
                    : filterClass ? propertyValue(child, filterClass, commonConfiguration())
                                  : QString();
            if (filterListsExtension(filter, extension)) {
                destination = child;
                break;
            }
        }
    }
    auto *file = new ProjectElement(QByteArrayLiteral("file"));
    file->modified = true;
    destination->appendChild(file);
    file->properties.insert(QStringLiteral("file_name"), path);
    file->resolved = false;
    return file;
}

// Walks the template body in document order and leaves the work for each element to
// expandTemplateElement. When that call names a target, the element's children are expanded into
// it before the next sibling is taken. A null element or an empty body leaves the stack empty, and
// nothing happens.
void ProjectSystem::expandTemplate(ProjectTemplates &templates, ProjectElement *element,
                                   XMLElement *first, const QStringList &configurations)
{
    // A body and the bodies of its folders and files, on a stack of its own:
    // each level keeps its target, its next body element and its list of
    // template configurations.
    struct Level
    {
        ProjectElement *target;
        XMLNode *next;
        QStringList configurations;
    };
    std::vector<Level> stack;
    if (element && first)
        stack.push_back({ element, first, configurations });
    while (!stack.empty()) {
        Level &level = stack.back();
        XMLNode *node = level.next;
        if (!node) {
            stack.pop_back();
            continue;
        }
        // The step to the next sibling is stored before anything is pushed: push_back may move the
        // levels in memory, after which the reference to this one must not be used.
        level.next = node->nextSibling();
        if (node->type() != XMLNode::Element)
            continue;
        auto *body = static_cast<XMLElement *>(node);
        ProjectElement *bodyTarget = nullptr;
        // The level's list is passed by reference, so configurations filled in for one element are
        // still there for its later siblings.
        expandTemplateElement(templates, level.target, body, level.configurations, bodyTarget);
        XMLElement *inner = firstChildElement(body);
        // Only folders and files set a target, so the children of other tags are not visited. The
        // new level starts with an empty list, which is filled from the project when an element
        // first needs it, not from the enclosing level.
        if (bodyTarget && inner)
            stack.push_back({ bodyTarget, inner, {} });
    }
}

// Handles one body element according to its tag; an unknown tag has no effect. The target stays
// null unless a folder or file was found or created, and a null target makes expandTemplate skip
// the element's children. Settings that are already present take precedence over the template's in
// the property and propertygroup branches, so expanding the same body again does not replace them.
void ProjectSystem::expandTemplateElement(ProjectTemplates &templates, ProjectElement *element,
                                          XMLElement *body, QStringList &configurations,
                                          ProjectElement *&bodyTarget)
{
    const QByteArray &tag = body->tagName();
    // The project and solution set in the templates object come before the ones found from the
    // element. Either may still be null, and each branch that needs one has to check.
    ProjectElement *project =
            templates.currentProject ? templates.currentProject : element->nearest(ProjectElement::Project);
    ProjectElement *solution = templates.currentSolution ? templates.currentSolution
                                                         : element->nearest(ProjectElement::Solution);
    const auto attribute = [body](const char *name) { return attributeText(body, name); };
    // An empty list is taken from the project's "configurations", for this
    // element and the ones after it.
    const auto completeConfigurations = [&] {
        // A list that already has entries is never replaced. For a project with "configurations"
        // set to "Debug;;Release" the empty part is dropped and the list becomes Debug and
        // Release.
        if (configurations.isEmpty() && project
            && project->hasProperty(QStringLiteral("configurations")))
            configurations = project->property(QStringLiteral("configurations"))
                                     .split(QLatin1Char(';'), Qt::SkipEmptyParts);
    };

    if (tag == "folder") {
        const QString name = attribute("name");
        const QString filter = attribute("filter");
        // An existing folder of this name is reused, and it receives the template's filter only if
        // configurationValue finds none for Common. Its "path" attribute is not looked at in this
        // case.
        if (ProjectElement *existing = findChild(element, name)) {
            QString own;
            const PropertyClass *filterClass = roleClass(FolderFilterRole);
            if (filterClass
                && !existing->configurationValue(commonConfiguration(), filterClass->name(), own))
                setModifiedProperty(configurationChild(existing, commonConfiguration()),
                                    filterClass->name(), filter);
            bodyTarget = existing;
        } else if (!body->hasAttribute("path")) {
            bodyTarget = findOrCreateFolder(element, name, filter);
        } else if (!body->hasAttribute("choose")) {
            // The folder is created without a filter because the filter goes to setDynamicFolder
            // with the path. An element that has both "path" and "choose" matches no branch, so
            // its target stays null and its children are skipped.
            bodyTarget = findOrCreateFolder(element, name, QString());
            setDynamicFolder(bodyTarget, attribute("path"), filter, body->hasAttribute("recurse"),
                             attribute("exclude"));
        }
        return;
    }

    if (tag == "file") {
        QString name = attribute("name");
        // File names are expanded unless "expand" says "no", the reverse of property values below,
        // which are expanded only on "yes".
        if (attribute("expand").toLower() != QLatin1String("no") && name.contains(QLatin1Char('$')))
            name = MacroExpander::instance()->expand(name, buildMacros(element, commonConfiguration()),
                                                     true, true);
        if (body->hasAttribute("source")) {
            // Leaving here keeps the target null, so the settings nested in the file element are
            // dropped along with the file.
            if (!project
                || project->property(QStringLiteral("with_source")).toLower() != QLatin1String("yes"))
                return;
            const QString source = attribute("source");
            // The source path identifies the file, while the "name" attribute is only stored as
            // the "Name" property of a newly added one. A file that is already there keeps its
            // properties but still becomes the target for nested settings.
            bodyTarget = findFileChild(element, source);
            if (!bodyTarget) {
                bodyTarget = addFile(element, source);
                bodyTarget->properties.insert(QStringLiteral("Name"), name);
            }
        } else {
            bodyTarget = findFileChild(element, name);
            if (!bodyTarget)
                bodyTarget = addFile(element, name);
        }
        return;
    }

    if (tag == "property" || tag == "solutionproperty") {
        if (!body->hasAttribute("name")
            || !(body->hasAttribute("value") || body->hasAttribute("value_win32")))
            return;
        const QString name = attribute("name");
        QString value = attribute("value");
        // An empty "value" counts as missing here, so "value_win32" is used even when both
        // attributes are present.
        if (value.isEmpty())
            value = attribute("value_win32");
        completeConfigurations();
        ProjectElement *target = tag == "property" ? element : solution;
        if (!target)
            return;
        const bool expand = attribute("expand").toLower() == QLatin1String("yes")
                && value.contains(QLatin1Char('$'));
        // Expansion happens once, with the macros of Common, so every configuration in the loop
        // below receives the same text.
        if (expand)
            value = MacroExpander::instance()->expand(value, buildMacros(target, commonConfiguration()),
                                                      true, true);
        for (const TemplateConfiguration &c :
             templateConfigurations(attribute("configuration"), configurations)) {
            // The first value stays: a setting the target already has, or one written by an
            // earlier element of the same body, is not overwritten.
            if (!hasOwnSetting(target, c.name, name))
                setModifiedProperty(configurationChild(target, c.name), name, value);
        }
        return;
    }

    if (tag == "propertygroup") {
        const QString name = attribute("name");
        if (name.isEmpty())
            return;
        completeConfigurations();
        const PropertyClass *groupsFile = roleClass(PropertyGroupsFileRole);
        for (const TemplateConfiguration &c :
             templateConfigurations(attribute("configuration"), configurations)) {
            // The element's own setting for this configuration is preferred to the template's
            // value, and the result is handed to the group even if the setting was there before.
            const QString value = hasOwnSetting(element, c.name, name)
                    ? element->configurations.value(c.name)->property(name)
                    : attribute("value");
            // The group file is looked up per configuration because its path may contain macros
            // that differ between them. A configuration whose file or group is not found is passed
            // over.
            const QString fileName = groupsFile
                    ? replaceMacros(element, propertyValue(element, groupsFile, c.name), c.name)
                    : QString();
            PropertyValueGroupFile *file = findPropertyGroupFile(fileName);
            if (PropertyValueGroupClass *group = file ? file->findGroup(name) : nullptr)
                PropertyValueGroupValue(group, c.name, element).setValue(value);
        }
        return;
    }

    if (tag == "configuration") {
        if (!solution)
            return;
        completeConfigurations();
        for (const TemplateConfiguration &c :
             templateConfigurations(attribute("name"), configurations)) {
            // A configuration template of this name takes over completely: the element's own
            // "inherited_configurations" is then not read.
            if (applyTemplateConfiguration(templates, solution, project, c.name))
                continue;
            if (body->hasAttribute("inherited_configurations")) {
                QString inherited = attribute("inherited_configurations");
                // The bare template name is filled in, not the full one. With the name
                // "$(Configuration)|Win32" and the inherited text "$(Configuration)", Debug yields
                // the configuration "Debug|Win32" inheriting from "Debug".
                if (!c.templateName.isNull())
                    inherited.replace(configurationMarker(), c.templateName);
                setModifiedProperty(configurationChild(solution, c.name),
                                    QStringLiteral("inherited_configurations"), inherited);
                solution->updateInheritedConfigurations();
                // Inherited names without a template definition are ignored here, since the result
                // of the call is not used.
                for (const QString &from : inherited.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                    applyTemplateConfiguration(templates, solution, project, from);
            } else if (!configurations.isEmpty()) {
                // Only makes sure that the configuration exists in the solution. With an empty
                // list even a literal name creates nothing.
                configurationChild(solution, c.name);
            }
        }
        return;
    }

    if (tag == "import" && solution)
        importSolution(solution, attribute("name"), nullptr, nullptr);
}

// Starts a merge with an empty chain of names. The result tells whether a template of that name
// exists, not whether anything was changed.
bool ProjectSystem::applyTemplateConfiguration(ProjectTemplates &templates,
                                               ProjectElement *solution, ProjectElement *project,
                                               const QString &configuration)
{
    QStringList merging;
    return mergeTemplateConfiguration(templates, solution, project, configuration, merging);
}

// Copies a configuration template into the solution's configuration of the same name and follows
// its inherited configurations recursively. The merging list holds the names on the current chain:
// if A inherits B and B inherits A, the second visit to A returns at once. That return is true,
// because the definition does exist.
bool ProjectSystem::mergeTemplateConfiguration(ProjectTemplates &templates,
                                               ProjectElement *solution, ProjectElement *project,
                                               const QString &configuration, QStringList &merging)
{
    const XMLElement *definition = templates.configurations.find(configuration);
    if (!definition)
        return false;
    if (!solution || merging.contains(configuration))
        return true;
    merging.append(configuration);
    ProjectElement *target = configurationChild(solution, configuration);
    forEachChildElement(definition, [&](const XMLElement *setting) {
        const QString name = attributeText(setting, "name");
        const QString value = attributeText(setting, "value");
        if (name.isEmpty() || value.isEmpty())
            return;
        // Unlike the other settings, the inheritance list replaces what the solution had. The
        // templates it names are merged right away, each into its own configuration, so settings
        // that follow in this definition are applied after them.
        if (name == QLatin1String("inherited_configurations")) {
            setModifiedProperty(target, name, value);
            solution->updateInheritedConfigurations();
            for (const QString &from : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                mergeTemplateConfiguration(templates, solution, project, from, merging);
            return;
        }
        // If the solution holds "0" and the template "2", the solution keeps "0" and the project's
        // configuration gets "2". Equal values need no entry in the project, and without a project
        // the differing template value is dropped.
        if (!target->hasProperty(name))
            setModifiedProperty(target, name, value);
        else if (target->property(name) != value && project)
            // The project keeps the template's setting; the solution's stays.
            setModifiedProperty(configurationChild(project, configuration), name, value);
    });
    // Taking the name off again limits the check to the current chain, so a base shared by two
    // configurations is still visited from both.
    merging.removeLast();
    return true;
}

// Sets the current solution and project before expanding, because expandTemplateElement prefers
// them to the element's ancestors. They stay set after the return, so both elements have to
// outlive any later expansion with the same templates object.
void ProjectSystem::expandTemplatedProject(ProjectTemplates &templates, ProjectElement *solution,
                                           ProjectElement *project, XMLElement *templateElement,
                                           const QStringList &configurations)
{
    if (!project || !templateElement)
        return;
    templates.currentSolution = solution;
    templates.currentProject = project;
    // The type is written before the body is expanded. A property element of the same name for
    // Common then finds it already set and leaves it alone.
    if (const PropertyClass *typeClass = roleClass(ProjectTypeRole))
        setModifiedProperty(configurationChild(project, commonConfiguration()), typeClass->name(),
                            attributeText(templateElement, "type"));
    expandTemplate(templates, project, firstChildElement(templateElement), configurations);
}
