/*
 * Ties a check box to an option with two signal connections, one for each direction.
 */
#include "projectwindow/propertycheckbox.h"

#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

#include <QSignalBlocker>

PropertyCheckBox::PropertyCheckBox(EnvironmentPropertyValue *value, const QString &text,
                                   QWidget *parent)
    : QCheckBox(text, parent), m_value(value)
{
    // An unbound box gets no connections, so no signal reaches the slots, which use m_value
    // unchecked.
    if (!value)
        return;
    if (value->propertyClass())
        setWhatsThis(value->propertyClass()->longText());
    connect(this, &QCheckBox::stateChanged, this, &PropertyCheckBox::stateChanged);
    connect(value, &EnvironmentPropertyValue::changed, this, &PropertyCheckBox::propertyChanged);
    propertyChanged();
}

void PropertyCheckBox::stateChanged(int state)
{
    // A partially checked box counts as on.
    m_value->setValue(state != Qt::Unchecked);
}

void PropertyCheckBox::propertyChanged()
{
    // Blocked, so that following the option never writes it back.
    const QSignalBlocker blocker(this);
    // Other listeners to the box's signals do not hear of this change either.
    setChecked(m_value->toBool());
}
