/*
 * Handles the value of a property group for one element and configuration, where choosing an entry
 * also writes the settings listed inside it. setValue() finds the entry, falls back to the
 * default's entry if there is none, passes its property and file settings to the project system
 * and then stores the entry's name. remove() takes the group's value off again, and description()
 * lists the settings of the current entry as HTML. The group class supplies the entries, while the
 * values themselves live in the project system.
 */
#include "project/propertyvaluegroupvalue.h"

#include "foundation/xml/settingsfile.h"
#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "project/propertyvaluegroupclass.h"
#include "project/projectxml.h"

namespace {

// Makes sure the folder named by the setting holds an element of the
// setting's name with the setting's file name.
void applyFileSetting(ProjectSystem &system, ProjectElement *element, const XMLElement *setting)
{
    // The folder must exist already; without it the setting has no effect.
    ProjectElement *folder = ProjectSystem::findChild(element, attributeText(setting, "folder"));
    if (!folder)
        return;
    const QString name = attributeText(setting, "name");
    const QString fileName = attributeText(setting, "file_name");
    ProjectElement *target = ProjectSystem::findElement(folder, name);
    if (!target) {
        ProjectElement *file = system.addFile(folder, fileName);
        file->properties.insert(QStringLiteral("Name"), name);
        file->modified = true;
        return;
    }
    // An element of that name is kept and pointed at the new file. The path worked out for the old
    // file name no longer holds, so the resolved flag is cleared with it.
    if (target->getFileName() != fileName) {
        target->properties.insert(QStringLiteral("file_name"), fileName);
        target->modified = true;
        target->resolved = false;
    }
}

} // namespace

PropertyValueGroupValue::PropertyValueGroupValue(PropertyValueGroupClass *group,
                                                 const QString &configuration,
                                                 ProjectElement *element)
    : ProjectPropertyValue(group, configuration, element)
{
}

PropertyValueGroupClass *PropertyValueGroupValue::groupClass() const
{
    // The cast holds because the constructor accepts no other kind of class; a null class stays
    // null.
    return static_cast<PropertyValueGroupClass *>(propertyClass());
}

PropertyValue *PropertyValueGroupValue::clone() const
{
    // Copying is disabled in PropertyValue, so a clone is built anew from the three constructor
    // arguments. Nothing here keeps the pointer, so releasing it falls to the caller.
    return new PropertyValueGroupValue(groupClass(), configuration(), element());
}

QString PropertyValueGroupValue::description() const
{
    const PropertyValueGroupClass *group = groupClass();
    if (!group)
        return {};
    QString text = group->longText();
    const XMLElement *entry = group->findGroupEntry(value());
    QString items;
    forEachChildElement(entry, [&](const XMLElement *setting) {
        // A macro setting MODE with value fast for Debug shows as "macro MODE=fast(Debug)". The
        // attribute texts are escaped because the result is read as HTML.
        items += QLatin1String("<li><b>") + QString::fromUtf8(setting->tagName())
                + QLatin1String("</b> ");
        const bool hasName = setting->hasAttribute("name");
        if (hasName)
            items += escapeXml(attributeText(setting, "name"));
        if (setting->hasAttribute("value")) {
            if (hasName)
                items += QLatin1Char('=');
            items += escapeXml(attributeText(setting, "value"));
        }
        if (setting->hasAttribute("configuration"))
            items += QLatin1Char('(') + escapeXml(attributeText(setting, "configuration"))
                    + QLatin1Char(')');
        items += QLatin1String("</li>");
    });
    if (!items.isEmpty())
        text += QLatin1String("<ul>") + items + QLatin1String("</ul>");
    return text;
}

void PropertyValueGroupValue::setValue(const QString &text)
{
    PropertyValueGroupClass *group = groupClass();
    ProjectElement *target = element();
    if (!projectSystem || !group || !target)
        return;
    QString stored = text;
    const XMLElement *entry = group->findGroupEntry(text);
    if (!entry) {
        // With default "Normal", the unknown text "Turbo" applies the settings of "Normal" and
        // stores "Normal".
        entry = group->findGroupEntry(group->defaultValue());
        if (entry)
            stored = group->defaultValue();
    }
    // Applied at every choice, also when the same entry is chosen again.
    forEachChildElement(entry, [&](const XMLElement *setting) {
        if (setting->tagName() == "property") {
            const PropertyClass *cls =
                    projectSystem->findPropertyClass(attributeText(setting, "name"));
            if (!cls)
                return;
            // A property setting that names no configuration goes into the one this value belongs
            // to.
            const QString wanted = attributeText(setting, "configuration");
            projectSystem->setPropertyValue(target, cls,
                                            wanted.isEmpty() ? configuration() : wanted,
                                            attributeText(setting, "value"));
        } else if (setting->tagName() == "file") {
            applyFileSetting(*projectSystem, target, setting);
        }
    });
    // The group's own value is written last, so a property setting in the entry that names the
    // group itself for this configuration does not have the final word.
    projectSystem->setPropertyValue(target, group, configuration(), stored);
}

void PropertyValueGroupValue::remove()
{
    PropertyValueGroupClass *group = groupClass();
    ProjectElement *target = element();
    if (!projectSystem || !group || !target)
        return;
    projectSystem->removePropertyValue(target, group, configuration());
    const XMLElement *entry = group->findGroupEntry(group->defaultValue());
    // Just the property settings are taken back; files that setValue() added to the tree stay
    // there. A setting without a configuration is removed from the one this value belongs to, the
    // same rule by which setValue() wrote it.
    forEachChildElement(entry, [&](const XMLElement *setting) {
        if (setting->tagName() != "property")
            return;
        const PropertyClass *cls = projectSystem->findPropertyClass(attributeText(setting, "name"));
        if (!cls)
            return;
        const QString wanted = attributeText(setting, "configuration");
        projectSystem->removePropertyValue(target, cls, wanted.isEmpty() ? configuration() : wanted);
    });
}
