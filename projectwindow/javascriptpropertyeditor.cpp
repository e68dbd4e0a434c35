/*
 * Reuses the string list editor's list edit for a script, loading the value as text and joining
 * the edited lines again.
 */
#include "projectwindow/javascriptpropertyeditor.h"

#include "settings/propertyvalue.h"
#include "projectwindow/qpathlistedit.h"

#include <QTextEdit>

JavaScriptPropertyEditor::JavaScriptPropertyEditor(PropertyValue *value, QWidget *parent,
                                                   const char *name)
    : StringListPropertyEditor(value, parent, name, nullptr)
{
}

QString JavaScriptPropertyEditor::editedValue()
{
    return m_listEdit ? m_listEdit->paths().join(QLatin1Char('\n')) : QString();
}

void JavaScriptPropertyEditor::createEditingWidget(QGridLayout *grid, int row)
{
    createListEdit(grid, row);
    // Set as plain text so that a "<" in the script is not read as markup. createListEdit() comes
    // first, as m_listEdit is used unchecked.
    m_listEdit->textEdit()->setPlainText(m_value->value());
}
