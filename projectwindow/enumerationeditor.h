// The editor of a Boolean or enumeration value without choice descriptions:
// a combo box of the choices, editable when the class allows other texts.
#pragma once

#include "projectwindow/propertyeditor.h"

class ZorvanComboBox;

class EnumerationEditor : public PropertyEditor
{
    Q_OBJECT
public:
    EnumerationEditor(PropertyValue *value, QWidget *parent = nullptr,
                      const char *name = nullptr);

    QString editedValue() override;
    void createEditingWidget(QGridLayout *grid, int row) override;

    ZorvanComboBox *comboBox() const { return m_comboBox; }

private:
    ZorvanComboBox *m_comboBox = nullptr;
};
