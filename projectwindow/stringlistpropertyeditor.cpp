/*
 * Edits a string-list property as lines in a list widget, turning the value into items on opening
 * and the items back into one escaped string in editedValue. Building is split in two so that a
 * subclass can reuse the layout and fill the list differently.
 */
#include "projectwindow/stringlistpropertyeditor.h"

#include "foundation/xml/macroexpander.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"
#include "projectwindow/qpathlistedit.h"

#include <QGridLayout>
#include <QLabel>
#include <QTextEdit>

StringListPropertyEditor::StringListPropertyEditor(PropertyValue *value, QWidget *parent,
                                                   const char *name, const char *geometryName)
    : PropertyEditor(value, parent, name, geometryName)
{
}

QString StringListPropertyEditor::editedValue()
{
    if (!m_listEdit)
        return QString();
    QStringList items = m_listEdit->paths();
    for (QString &item : items)
        item = item.trimmed();
    return joinEscapedList(items);
}

void StringListPropertyEditor::createListEdit(QGridLayout *grid, int row)
{
    QWidget *page = grid->parentWidget();
    // The value is used unchecked, so it must not be null.
    const QString shortText = m_value->propertyClass()->shortText();
    grid->addWidget(new QLabel(shortText + QLatin1Char(':'), page), row, 0, 1, 2,
                    Qt::AlignLeft | Qt::AlignBottom);
    m_listEdit = new QPathListEdit(page);
    grid->addWidget(m_listEdit, row + 1, 0, 1, 2);
    m_editingWidget = m_listEdit;
}

void StringListPropertyEditor::createEditingWidget(QGridLayout *grid, int row)
{
    // Must come first: it creates the m_listEdit that is filled next.
    createListEdit(grid, row);
    m_listEdit->setPaths(m_value->toStringList());
}
