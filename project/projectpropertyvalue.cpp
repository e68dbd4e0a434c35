/*
 * Ties one property class to an element and a configuration, and passes reads and writes on to the
 * global project system. Reads work in part without that system, by falling back to the element's
 * own setting, but writes are then dropped. The two subclasses store text the same way and
 * afterwards mark the project as changed.
 */
#include "project/projectpropertyvalue.h"

#include "project/projectelement.h"
#include "project/projectsystem.h"
#include "settings/propertyclass.h"

ProjectPropertyValue::ProjectPropertyValue(PropertyClass *propertyClass,
                                           const QString &configuration, ProjectElement *element)
    : PropertyValue(propertyClass)
    , m_element(element)
    , m_configuration(propertyClass && !propertyClass->perConfiguration() ? commonConfiguration()
                                                                          : configuration)
{
    setOwnedByList(true);
}

PropertyValue *ProjectPropertyValue::clone() const
{
    return new ProjectPropertyValue(propertyClass(), m_configuration, m_element);
}

// A missing element, configuration child or class counts as inherited too.
bool ProjectPropertyValue::isInherited() const
{
    const ProjectElement *child =
            m_element ? m_element->configurations.value(m_configuration) : nullptr;
    return !child || !propertyClass() || !child->hasProperty(propertyClass()->name());
}

QString ProjectPropertyValue::value() const
{
    const PropertyClass *cls = propertyClass();
    if (!cls)
        return {};
    if (cls->type() == PropertyClass::AccumulatingList)
        return configurationPropertyValue(m_element, cls, m_configuration);
    // Without a project system there is nothing to inherit from.
    if (!projectSystem)
        return configurationPropertyValue(m_element, cls, m_configuration);
    return projectSystem->propertyValue(m_element, cls, m_configuration);
}

PropertyTrace ProjectPropertyValue::inheritedValues() const
{
    PropertyTrace hits;
    if (projectSystem && propertyClass())
        projectSystem->propertyValue(m_element, propertyClass(), m_configuration, &hits);
    return hits;
}

bool ProjectPropertyValue::isModified() const
{
    const PropertyTrace hits = inheritedValues();
    // A lone default record gives false, a lone record with an element true. Two or more records
    // mean that at least one was really set.
    return hits.size() >= 2 || (hits.size() == 1 && hits.first().element);
}

void ProjectPropertyValue::setValue(const QString &text)
{
    PropertyClass *cls = propertyClass();
    if (!projectSystem || !cls || !m_element)
        return;
    projectSystem->setPropertyValue(m_element, cls, m_configuration, text);
    QString linkedText;
    // The linked property follows in the same configuration, but only when the class has a linked
    // value for this text.
    if (cls->linkedClass() && cls->linkedValue(text, linkedText))
        projectSystem->setPropertyValue(m_element, cls->linkedClass(), m_configuration, linkedText);
}

// Needs its own override: the inherited clone would yield a plain ProjectPropertyValue, whose
// setValue does not mark the project.
PropertyValue *ProjectDirectoryProjectPropertyValue::clone() const
{
    return new ProjectDirectoryProjectPropertyValue(propertyClass(), configuration(), element());
}

void ProjectDirectoryProjectPropertyValue::setValue(const QString &text)
{
    ProjectPropertyValue::setValue(text);
    // Marked after the write, so paths resolved from then on see the new directory.
    if (projectSystem)
        projectSystem->markProjectChanged(element());
}

PropertyValue *ProjectMacrosProjectPropertyValue::clone() const
{
    return new ProjectMacrosProjectPropertyValue(propertyClass(), configuration(), element());
}

void ProjectMacrosProjectPropertyValue::setValue(const QString &text)
{
    ProjectPropertyValue::setValue(text);
    if (projectSystem)
        projectSystem->markProjectChanged(element());
}
