// One dynamic-folder setting of a folder, taken from the folder's own
// property and edited in the object; the folder itself is not changed.
#pragma once

#include "settings/simplepropertyvalue.h"

class ProjectElement;

class DynamicFolderPropertyValue : public SimplePropertyValue
{
public:
    DynamicFolderPropertyValue(PropertyClass *propertyClass, ProjectElement *folder);

    // Reads the folder again, so local edits are not copied.
    PropertyValue *clone() const override;
    ProjectElement *folder() const { return m_folder; }

private:
    ProjectElement *m_folder; // not owned
};
