// The "Dynamic Folder" dialog: the source folder, filter, exclude list and
// recursion of a folder whose files are found on disk. Unlike the other
// editors it stores the settings itself on OK, and always ends rejected so
// that the caller writes nothing.
#pragma once

#include "projectwindow/propertyeditor.h"

class FileSystemLocationSelectorComboBox;
class QCheckBox;
class ZorvanLineEdit;

class DynamicFolderEditor : public PropertyEditor
{
    Q_OBJECT
public:
    // value: a dynamic-folder value naming the folder.
    DynamicFolderEditor(PropertyValue *value, QWidget *parent = nullptr,
                        const char *name = nullptr);

    // Loads the widgets from the folder's own four settings; empty widgets
    // for another kind of value or one without a folder.
    void setPropertyValue(PropertyValue *value) override;
    // Never used: the dialog never ends accepted.
    QString editedValue() override;

    FileSystemLocationSelectorComboBox *folderSelector() const { return m_folder; }
    ZorvanLineEdit *filterEdit() const { return m_filter; }
    ZorvanLineEdit *excludeEdit() const { return m_exclude; }
    QCheckBox *recurseBox() const { return m_recurse; }

public slots:
    // Stores the four settings and closes the dialog as rejected.
    void accept() override;

private:
    FileSystemLocationSelectorComboBox *m_folder;
    ZorvanLineEdit *m_filter;
    ZorvanLineEdit *m_exclude;
    QCheckBox *m_recurse;
};
