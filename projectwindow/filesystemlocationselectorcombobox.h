// The file chooser of a location property. It shows an absolute path of a
// project value through a path macro when one holds it ($(ProjectDir)/src/
// main.c), and browses from the path with the value's macros expanded.
#pragma once

#include "gui/fileselectorcombobox.h"

class PropertyValue;

class FileSystemLocationSelectorComboBox : public FileSelectorComboBox
{
    Q_OBJECT
public:
    // mode as FileSelectorComboBox's.
    FileSystemLocationSelectorComboBox(int mode, PropertyValue *value, QWidget *parent = nullptr,
                                       const char *name = nullptr);

    // A project value's absolute path is shown relative to the first path
    // macro (the listed path macro names, then "ProjectDir") whose folder
    // holds it; a text with a macro, and any other value's text, unchanged.
    void setText(const QString &path) override;
    // Where Browse starts: the text with a project value's macros replaced.
    QString text() const override;

    PropertyValue *propertyValue() const { return m_value; }

    // The display form of a path for the value (what setText shows).
    static QString displayText(const PropertyValue *value, const QString &path);

private:
    PropertyValue *m_value; // not owned
};
