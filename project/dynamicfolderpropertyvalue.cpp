/*
 * Reads the folder's property under the class's name once, at construction, and hands that text to
 * the base as the starting value.
 */
#include "project/dynamicfolderpropertyvalue.h"

#include "project/projectelement.h"
#include "settings/propertyclass.h"

namespace {

// Runs before m_folder is set, hence the parameters; a null folder or class gives a null string.
QString folderSetting(const PropertyClass *propertyClass, const ProjectElement *folder)
{
    return folder && propertyClass ? folder->property(propertyClass->name()) : QString();
}

} // namespace

DynamicFolderPropertyValue::DynamicFolderPropertyValue(PropertyClass *propertyClass,
                                                       ProjectElement *folder)
    : SimplePropertyValue(propertyClass, folderSetting(propertyClass, folder))
    , m_folder(folder)
{
    setReadOnly(false);
}

PropertyValue *DynamicFolderPropertyValue::clone() const
{
    return new DynamicFolderPropertyValue(propertyClass(), m_folder);
}
