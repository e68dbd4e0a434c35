// A property group: an enumeration class built from a "group" element whose
// choices are its "groupEntry" children. Choosing an entry applies the
// settings written inside it (see PropertyValueGroupValue); the entry names
// are the values stored for the group.
#pragma once

#include "settings/propertyclass.h"

class XMLElement;

class PropertyValueGroupClass : public PropertyClass
{
public:
    // The element stays owned by its file's document, which must outlive
    // the class. package: the group came from a package's group file.
    PropertyValueGroupClass(XMLElement *group, bool package);
    ~PropertyValueGroupClass() override;

    XMLElement *groupElement() const { return m_group; }
    bool isPackage() const { return m_package; }
    // hidden="Yes": never listed among an element's values.
    bool isHidden() const { return m_hidden; }
    // executables_only="Yes": listed only for executable projects.
    bool isExecutablesOnly() const { return m_executablesOnly; }

    // The first "groupEntry" child named so (case-sensitive), or null.
    XMLElement *findGroupEntry(const QString &entryName) const;

private:
    XMLElement *m_group; // not owned
    bool m_package;
    bool m_hidden;
    bool m_executablesOnly;
};
