// The editor of a script value: the script's lines in a plain list edit.
#pragma once

#include "projectwindow/stringlistpropertyeditor.h"

class JavaScriptPropertyEditor : public StringListPropertyEditor
{
    Q_OBJECT
public:
    JavaScriptPropertyEditor(PropertyValue *value, QWidget *parent = nullptr,
                             const char *name = nullptr);

    // The lines, blank ones dropped, joined by line feeds; lines of spaces
    // are kept as they are.
    QString editedValue() override;
    void createEditingWidget(QGridLayout *grid, int row) override;
};
