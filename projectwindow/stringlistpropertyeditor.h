// The editor of a string-list value: one item per line.
#pragma once

#include "projectwindow/propertyeditor.h"

class QPathListEdit;

class StringListPropertyEditor : public PropertyEditor
{
    Q_OBJECT
public:
    StringListPropertyEditor(PropertyValue *value, QWidget *parent = nullptr,
                             const char *name = nullptr,
                             const char *geometryName = "String List Property Editor");

    // The lines, blank ones dropped and each trimmed (a line of spaces
    // becomes an empty item), joined as an escaped ";" list.
    QString editedValue() override;
    // The value's items, empty ones dropped, one per line.
    void createEditingWidget(QGridLayout *grid, int row) override;

    QPathListEdit *listEdit() const { return m_listEdit; }

protected:
    // Lays out the label and the list; the subclass fills it.
    void createListEdit(QGridLayout *grid, int row);

    QPathListEdit *m_listEdit = nullptr;
};
