/*
 * Lays out a caption row with the location chooser below it across both columns, and fills the
 * chooser from the stored value. The property class's type decides the chooser's mode. Choosing a
 * file accepts the dialog at once, while a typed path waits to be read by editedValue().
 */
#include "projectwindow/filesystemlocationeditor.h"

#include "gui/fontscale.h"
#include "gui/zorvanlineedit.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"
#include "projectwindow/filesystemlocationselectorcombobox.h"

#include <QGridLayout>
#include <QLabel>

FileSystemLocationEditor::FileSystemLocationEditor(PropertyValue *value, QWidget *parent,
                                                   const char *name)
    : PropertyEditor(value, parent, name, "File System Location Property Editor")
{
}

QString FileSystemLocationEditor::editedValue()
{
    // Reads the line edit and not the chooser's text(), which would replace a project value's
    // macros and so store the expanded path. Before createEditingWidget() has run the answer is a
    // null string.
    return m_selector ? m_selector->lineEdit()->text() : QString();
}

void FileSystemLocationEditor::createEditingWidget(QGridLayout *grid, int row)
{
    QWidget *page = grid->parentWidget();
    const PropertyClass *propertyClass = m_value->propertyClass();
    const int type = propertyClass->type();
    // Types other than Directory and NewFileName use mode 0.
    const int mode = type == PropertyClass::Directory ? 1
            : type == PropertyClass::NewFileName     ? 2
                                                     : 0;
    m_selector = new FileSystemLocationSelectorComboBox(mode, m_value, page);
    m_selector->setMinimumWidth(scaledToFont(480, m_selector));
    m_selector->setText(m_value->value());
    connect(m_selector, &FileSelectorComboBox::fileSelected, this, &PropertyEditor::accept);
    grid->addWidget(new QLabel(propertyClass->shortText() + QLatin1Char(':'), page), row, 0, 1, 2);
    grid->addWidget(m_selector, row + 1, 0, 1, 2);
    m_editingWidget = m_selector;
    m_selector->lineEdit()->setFocus();
    m_selector->lineEdit()->selectAll();
}
