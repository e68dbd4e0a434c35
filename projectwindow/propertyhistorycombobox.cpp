/*
 * Rebuilds the box from its option, once at construction and again on each change the option
 * reports, with the first entry made current.
 */
#include "projectwindow/propertyhistorycombobox.h"

#include "settings/environmentpropertyvalue.h"

PropertyHistoryComboBox::PropertyHistoryComboBox(EnvironmentPropertyValue *value,
                                                 QWidget *parent, bool keepEmpty,
                                                 const char *name)
    : ZorvanComboBox(true, parent, name), m_value(value), m_keepEmpty(keepEmpty)
{
    setInsertPolicy(QComboBox::InsertAtTop);
    setDuplicatesEnabled(false);
    if (value)
        connect(value, &EnvironmentPropertyValue::changed, this,
                &PropertyHistoryComboBox::propertyChanged);
    // The signal reports later changes only, so the first fill is done by hand; with a null option
    // it just clears the box.
    propertyChanged();
}

QSize PropertyHistoryComboBox::sizeHint() const
{
    return QSize(150, ZorvanComboBox::sizeHint().height());
}

void PropertyHistoryComboBox::propertyChanged()
{
    clear();
    if (!m_value)
        return;
    addItems(m_value->toStringList(m_keepEmpty));
    if (count() > 0)
        setCurrentIndex(0);
}
