// The editor of a text value: one line edit, with the macro list.
#pragma once

#include "projectwindow/propertyeditor.h"

class ZorvanLineEdit;

class StringEditor : public PropertyEditor
{
    Q_OBJECT
public:
    // Builds its dialog at once.
    StringEditor(PropertyValue *value, QWidget *parent = nullptr, const char *name = nullptr);

    QString editedValue() override;
    void createEditingWidget(QGridLayout *grid, int row) override;

    ZorvanLineEdit *lineEdit() const { return m_lineEdit; }

private:
    ZorvanLineEdit *m_lineEdit = nullptr;
};
