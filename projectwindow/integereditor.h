// The editor of an integer value: a spin box over the full 32-bit range, or
// over the class's limits for a bounded integer.
#pragma once

#include "projectwindow/propertyeditor.h"

class QSpinBox;

class IntegerEditor : public PropertyEditor
{
    Q_OBJECT
public:
    IntegerEditor(PropertyValue *value, QWidget *parent = nullptr, const char *name = nullptr);

    // The number in decimal.
    QString editedValue() override;
    void createEditingWidget(QGridLayout *grid, int row) override;

    QSpinBox *spinBox() const { return m_spinBox; }

private:
    QSpinBox *m_spinBox = nullptr;
};
