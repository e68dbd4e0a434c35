/*
 * Reads property-group files and turns the entries an element has chosen into packages, macros and
 * project settings. load() parses and preprocesses the file, then builds a class for each group
 * element that is left. packages(), addMacros() and applyToProject() look up the element's value
 * for a group, find the entry of that name and use the settings in it that groupSettingApplies()
 * accepts. The classes point into the file's XML tree, and a file may also list groups owned by a
 * package file, so the cache has to release files with these pointers in mind.
 */
#include "project/propertyvaluegroupfile.h"

#include "foundation/xml/xmlpp.h"
#include "project/projectsystem.h"
#include "project/propertyvaluegroupclass.h"
#include "project/projectxml.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QDateTime modificationTime(const QString &path)
{
    return QFileInfo(path).lastModified();
}

} // namespace

bool groupSettingApplies(const XMLElement *setting, ProjectElement *element,
                         const QString &configuration)
{
    if (setting->hasAttribute("configuration")) {
        const QString wanted = attributeText(setting, "configuration");
        // Asked for "Debug", a setting for "Release" still applies when the nearest solution lists
        // "Release" among the configurations that "Debug" inherits. Without an element there is no
        // solution to ask, so such a setting is refused.
        if (wanted != commonConfiguration() && wanted != configuration) {
            const ProjectElement *solution =
                    element ? element->nearest(ProjectElement::Solution) : nullptr;
            if (!solution || !solution->inheritedConfigurations(configuration).contains(wanted))
                return false;
        }
    }
    // Both conditions must hold when both are given; a setting with neither attribute applies
    // everywhere.
    if (setting->hasAttribute("property")) {
        // A name that names no class reads as an empty value.
        const PropertyClass *cls = projectSystem
                ? projectSystem->findPropertyClass(attributeText(setting, "property"))
                : nullptr;
        const QString value =
                cls ? projectSystem->propertyValue(element, cls, configuration) : QString();
        if (value != attributeText(setting, "property_value"))
            return false;
    }
    return true;
}

PropertyValueGroupFile::PropertyValueGroupFile(const QString &path)
    : m_path(path)
{
}

PropertyValueGroupFile::~PropertyValueGroupFile() = default;

void PropertyValueGroupFile::warning(const QString &text)
{
    printPreprocessorWarning(text);
}

bool PropertyValueGroupFile::load(bool package)
{
    if (!XMLPP2::load(m_path))
        return false;
    // Conditionals run before the groups are built: a class keeps a pointer to its element, so an
    // element removed later would leave that pointer dangling.
    XmlPP::processConditionals(*this, root(), m_path, parseMacroList(QString()), false);
    if (!root())
        return false;
    m_time = modificationTime(m_path);
    forEachChildElement(root(), [&](XMLElement *child) {
        if (child->tagName() != "group")
            return;
        // m_ownGroups holds the ownership, while m_groups is the list that the other methods walk
        // and that can also hold groups of package files. Both are appended to without being
        // cleared, so load() expects a fresh object.
        m_ownGroups.push_back(std::make_unique<PropertyValueGroupClass>(child, package));
        m_groups.append(m_ownGroups.back().get());
    });
    return true;
}

bool PropertyValueGroupFile::isUpToDate() const
{
    // A file that was not loaded has an invalid time and is out of date; so is one deleted since,
    // because its time on disk is then invalid and differs from the stored one.
    return m_time.isValid() && modificationTime(m_path) == m_time;
}

void PropertyValueGroupFile::appendGroupsOf(const PropertyValueGroupFile &package)
{
    // A package without groups leaves no pointers here, so it is not recorded and dropStale() need
    // not drop this file on its account. For a recorded one, the package file must live as long as
    // this list is used.
    if (package.groups().isEmpty())
        return;
    for (PropertyValueGroupClass *group : package.groups())
        m_groups.append(group);
    m_packages.push_back(&package);
}

bool PropertyValueGroupFile::sharesGroupsOf(const PropertyValueGroupFile *package) const
{
    return std::find(m_packages.begin(), m_packages.end(), package) != m_packages.end();
}

void PropertyGroupFileCache::dropStale()
{
    if (stale.empty())
        return;
    // Takes a file that is not null, hence the separate test of unnamed below.
    const auto sharesStale = [this](const std::unique_ptr<PropertyValueGroupFile> &file) {
        return std::any_of(stale.begin(), stale.end(), [&](const auto &old) {
            return file->sharesGroupsOf(old.get());
        });
    };
    // The files that share groups go before the stale list is cleared; otherwise they would be
    // left holding pointers to deleted classes.
    std::erase_if(files, sharesStale);
    if (unnamed && sharesStale(unnamed))
        unnamed.reset();
    stale.clear();
}

std::size_t PropertyGroupFileCache::fileCount() const
{
    return files.size() + (unnamed ? 1 : 0) + stale.size() + packageFiles.size();
}

PropertyValueGroupClass *PropertyValueGroupFile::findGroup(const QString &name) const
{
    for (PropertyValueGroupClass *group : m_groups) {
        if (attributeText(group->groupElement(), "name") == name)
            return group;
    }
    return nullptr;
}

void PropertyValueGroupFile::packages(ProjectElement *element, const QString &configuration,
                                      QStringList &out) const
{
    if (!projectSystem)
        return;
    for (PropertyValueGroupClass *group : m_groups) {
        const XMLElement *entry = group->findGroupEntry(
                projectSystem->propertyValue(element, group, configuration));
        forEachChildElement(entry, [&](const XMLElement *setting) {
            if (setting->tagName() != "package"
                || !groupSettingApplies(setting, element, configuration))
                return;
            QString name = attributeText(setting, "name");
            // The build macros are gathered just for names with a '$', which spares that work for
            // plain names.
            if (name.contains(QLatin1Char('$')))
                name = MacroExpander::instance()->expand(
                        name, projectSystem->buildMacros(element, configuration), true, true);
            out.append(name);
        });
    }
}

void PropertyValueGroupFile::addMacros(ProjectElement *element, const QString &configuration,
                                       MacroMap &macros) const
{
    if (!projectSystem)
        return;
    for (PropertyValueGroupClass *group : m_groups) {
        const QString value = projectSystem->propertyValue(element, group, configuration);
        // The group's own macro is set even when the value names no entry; the macros inside an
        // entry need one.
        macros.insert(attributeText(group->groupElement(), "name"), value);
        const XMLElement *entry = group->findGroupEntry(value);
        if (!entry)
            continue;
        forEachChildElement(entry, [&](const XMLElement *setting) {
            if (setting->tagName() == "macro"
                && groupSettingApplies(setting, element, configuration))
                macros.insert(attributeText(setting, "name"), attributeText(setting, "value"));
        });
    }
}

void PropertyValueGroupFile::applyToProject(ProjectElement *project,
                                            const QString &configuration) const
{
    if (!projectSystem || !project)
        return;
    const PropertyClass *macros = projectSystem->roleClass(ProjectSystem::MacrosRole);
    for (PropertyValueGroupClass *group : m_groups) {
        // A hidden group is skipped whole: neither its choice nor the settings of its entry reach
        // the project.
        if (group->isHidden())
            continue;
        const QString value = projectSystem->propertyValue(project, group, configuration);
        if (macros)
            project->appendPropertyValue(commonConfiguration(), macros,
                                         attributeText(group->groupElement(), "name")
                                             + QLatin1Char('=') + value);
        const XMLElement *entry = group->findGroupEntry(value);
        if (!entry)
            continue;
        forEachChildElement(entry, [&](const XMLElement *setting) {
            // PropertyRoleCount stands for "no role" and stays in place for tags not handled
            // below, such as "package", which are then dropped because they have no target.
            ProjectSystem::PropertyRole role = ProjectSystem::PropertyRoleCount;
            QString text;
            const QByteArray &tag = setting->tagName();
            if (tag == "cdefine") {
                role = ProjectSystem::PreprocessorDefinitionsRole;
                text = attributeText(setting, "name");
                // Name "LEVEL" with value "2" gives "LEVEL=2"; without a value attribute the text
                // is the bare name.
                if (setting->hasAttribute("value"))
                    text += QLatin1Char('=') + attributeText(setting, "value");
            } else if (tag == "cinclude") {
                role = ProjectSystem::UserIncludeDirectoriesRole;
                text = attributeText(setting, "value");
            } else if (tag == "library") {
                role = ProjectSystem::AdditionalLibrariesRole;
                text = attributeText(setting, "name");
            } else if (tag == "macro") {
                role = ProjectSystem::MacrosRole;
                text = attributeText(setting, "name") + QLatin1Char('=')
                    + attributeText(setting, "value");
            }
            const PropertyClass *target
                = role == ProjectSystem::PropertyRoleCount ? nullptr : projectSystem->roleClass(role);
            if (!target || !groupSettingApplies(setting, project, configuration))
                return;
            // The setting's own configuration decides the list, not the one asked for: a "Release"
            // setting accepted while applying "Debug" through inheritance is appended to
            // "Release".
            const QString settingConfiguration = setting->hasAttribute("configuration")
                ? attributeText(setting, "configuration")
                : commonConfiguration();
            project->appendPropertyValue(settingConfiguration, target, text);
        });
    }
}
