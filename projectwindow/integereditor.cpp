/*
 * Edits an integer property in a spin box with its caption to the left. The property class
 * supplies the limits, the suffix and the special text; the result is read back as a plain number.
 */
#include "projectwindow/integereditor.h"

#include "gui/fontscale.h"
#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <limits>

IntegerEditor::IntegerEditor(PropertyValue *value, QWidget *parent, const char *name)
    : PropertyEditor(value, parent, name)
{
}

QString IntegerEditor::editedValue()
{
    // Built from value() because the box's text would include the suffix or the special text. It
    // is null until the box exists.
    return m_spinBox ? QString::number(m_spinBox->value()) : QString();
}

void IntegerEditor::createEditingWidget(QGridLayout *grid, int row)
{
    QWidget *page = grid->parentWidget();
    const PropertyClass *propertyClass = m_value->propertyClass();
    m_spinBox = new QSpinBox(page);
    m_spinBox->setMinimumWidth(scaledToFont(130, m_spinBox));
    if (propertyClass->type() == PropertyClass::BoundedInteger)
        m_spinBox->setRange(propertyClass->minimum(), propertyClass->maximum());
    else
        m_spinBox->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // The range has to be set before this: a new spin box runs from 0 to 99 and would clamp a
    // stored 250 to 99.
    m_spinBox->setValue(m_value->toInt());
    if (!propertyClass->suffix().isEmpty())
        m_spinBox->setSuffix(QLatin1Char(' ') + propertyClass->suffix());
    // The box shows this text in place of its minimum, but editedValue() still returns the minimum
    // as a number.
    if (!propertyClass->specialValueText().isEmpty())
        m_spinBox->setSpecialValueText(propertyClass->specialValueText());
    grid->addWidget(new QLabel(propertyClass->shortText() + QLatin1Char(':'), page), row, 0);
    grid->addWidget(m_spinBox, row, 1);
    m_spinBox->selectAll();
    m_editingWidget = m_spinBox;
}
