// The value of a property of a solution element in one configuration, read
// through the inheriting lookup and written through the project system's
// logged write. The two subclasses also make the project's paths stale,
// since a directory or a macro change moves the files that rest on them.
#pragma once

#include "project/projectelement.h"
#include "settings/propertyvalue.h"

class ProjectPropertyValue : public PropertyValue
{
public:
    // A class that is not per configuration always reads and writes "Common".
    ProjectPropertyValue(PropertyClass *propertyClass, const QString &configuration,
                         ProjectElement *element);

    using PropertyValue::setValue;
    PropertyValue *clone() const override;
    // False only when the element's own configuration child holds the value.
    bool isInherited() const override;
    void setValue(const QString &text) override;
    // Accumulating lists answer only the element's own part: that is what
    // is edited; the gathered list is for building.
    QString value() const override;

    ProjectElement *element() const { return m_element; }
    QString configuration() const { return m_configuration; }

    // Every setting the inheriting lookup meets for this value, in lookup
    // order (accumulating lists gather them all, others stop at the first);
    // one record without an element for the class default when none is set.
    PropertyTrace inheritedValues() const;
    // Set somewhere along the lookup: anything but the default record alone.
    bool isModified() const;

private:
    ProjectElement *m_element; // not owned
    QString m_configuration;
};

class ProjectDirectoryProjectPropertyValue : public ProjectPropertyValue
{
public:
    using ProjectPropertyValue::ProjectPropertyValue;
    using PropertyValue::setValue;
    PropertyValue *clone() const override;
    void setValue(const QString &text) override;
};

class ProjectMacrosProjectPropertyValue : public ProjectPropertyValue
{
public:
    using ProjectPropertyValue::ProjectPropertyValue;
    using PropertyValue::setValue;
    PropertyValue *clone() const override;
    void setValue(const QString &text) override;
};
