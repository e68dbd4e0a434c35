// The editor of a file or folder location: a location chooser that shows
// the path through a path macro where one holds it.
#pragma once

#include "projectwindow/propertyeditor.h"

class FileSystemLocationSelectorComboBox;

class FileSystemLocationEditor : public PropertyEditor
{
    Q_OBJECT
public:
    FileSystemLocationEditor(PropertyValue *value, QWidget *parent = nullptr,
                             const char *name = nullptr);

    // The chooser's text as typed, macros left as they are.
    QString editedValue() override;
    void createEditingWidget(QGridLayout *grid, int row) override;

    FileSystemLocationSelectorComboBox *selector() const { return m_selector; }

private:
    FileSystemLocationSelectorComboBox *m_selector = nullptr;
};
