// The editor of a serial-port property: an editable combo box of the
// present serial ports. The edited value is the chosen port's device path,
// or the text typed.
#pragma once

#include "projectwindow/propertyeditor.h"

class ZorvanComboBox;

class COMPortEditor : public PropertyEditor
{
    Q_OBJECT
public:
    explicit COMPortEditor(PropertyValue *value, QWidget *parent = nullptr);

    QString editedValue() override;
    void createEditingWidget(QGridLayout *grid, int row) override;

    ZorvanComboBox *comboBox() const { return m_comboBox; }

    // The port an entry names: the text in its last parentheses, else the
    // whole text.
    static QString portOfEntry(const QString &entry);
    // Makes this the editor of serial-port properties.
    static void registerCreator();

private:
    ZorvanComboBox *m_comboBox = nullptr;
};
