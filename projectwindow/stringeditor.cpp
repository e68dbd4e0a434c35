/*
 * Edits a property's text in a single line edit inside the dialog of its base class; editedValue
 * reads the text back from that field.
 */
#include "projectwindow/stringeditor.h"

#include "gui/fontscale.h"
#include "gui/zorvanlineedit.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <QGridLayout>
#include <QLabel>

StringEditor::StringEditor(PropertyValue *value, QWidget *parent, const char *name)
    : PropertyEditor(value, parent, name, "String Property Editor")
{
    // Called from this constructor because virtual calls made while the base is under construction
    // would not reach the overrides here.
    buildDialog(true);
}

QString StringEditor::editedValue()
{
    return m_lineEdit ? m_lineEdit->text() : QString();
}

void StringEditor::createEditingWidget(QGridLayout *grid, int row)
{
    QWidget *page = grid->parentWidget();
    const QString shortText = m_value ? m_value->propertyClass()->shortText() : QString();
    grid->addWidget(new QLabel(shortText + QLatin1Char(':'), page), row, 0, Qt::AlignLeft);
    m_lineEdit = new ZorvanLineEdit(page, "property-edit");
    m_lineEdit->setMinimumWidth(scaledToFont(300, m_lineEdit));
    if (m_value)
        m_lineEdit->setText(m_value->value());
    grid->addWidget(m_lineEdit, row + 1, 0, 1, 2);
    m_editingWidget = m_lineEdit;
    m_lineEdit->setFocus();
    // With the old text selected, the first key typed replaces it.
    m_lineEdit->selectAll();
}
