/*
 * Builds a labelled combo box from the property class's choices and returns its current text as
 * the edited value. Until createEditingWidget has run there is no combo box, and the edited value
 * is a null string.
 */
#include "projectwindow/enumerationeditor.h"

#include "gui/fontscale.h"
#include "gui/zorvancombobox.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <QGridLayout>
#include <QLabel>

EnumerationEditor::EnumerationEditor(PropertyValue *value, QWidget *parent, const char *name)
    : PropertyEditor(value, parent, name)
{
}

QString EnumerationEditor::editedValue()
{
    return m_comboBox ? m_comboBox->currentText() : QString();
}

void EnumerationEditor::createEditingWidget(QGridLayout *grid, int row)
{
    QWidget *page = grid->parentWidget();
    const PropertyClass *propertyClass = m_value->propertyClass();
    grid->addWidget(new QLabel(propertyClass->shortText() + QLatin1Char(':'), page), row, 0);
    const bool editable = propertyClass->editable();
    m_comboBox = new ZorvanComboBox(editable, page, "enumeration-combo");
    m_comboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_comboBox->setMinimumWidth(scaledToFont(130, m_comboBox));
    m_comboBox->addItems(propertyClass->enumerates());
    // An editable class may hold a text outside its choices, so the text itself is shown.
    // Otherwise the value's integer is used as an index into the choices: 2 selects the third
    // entry.
    if (editable) {
        m_comboBox->setEditText(m_value->value());
    } else {
        m_comboBox->setCurrentIndex(m_value->toInt());
        m_comboBox->setFocusPolicy(Qt::NoFocus);
    }
    grid->addWidget(m_comboBox, row, 1);
    m_editingWidget = m_comboBox;
}
