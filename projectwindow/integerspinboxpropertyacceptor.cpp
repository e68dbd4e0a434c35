/*
 * Shows an integer property in a spin box and writes it back only if the shown number has changed.
 * The constructor and refresh() both load the value and then record what the box shows; accept()
 * compares against that record.
 */
#include "projectwindow/integerspinboxpropertyacceptor.h"

#include "settings/propertyclass.h"
#include "settings/propertyvalue.h"

#include <limits>

IntegerSpinBoxPropertyAcceptor::IntegerSpinBoxPropertyAcceptor(QWidget *parent,
                                                               PropertyValue *value)
    : QSpinBox(parent), PropertyAcceptorInterface(value)
{
    setSingleStep(1);
    const PropertyClass *propertyClass = value->propertyClass();
    int minimum = propertyClass->minimum();
    int maximum = propertyClass->maximum();
    // A class that states no range (both limits 0) would otherwise pin every
    // value to 0 and write 0 back when the page is applied.
    if (minimum == 0 && maximum == 0) {
        minimum = std::numeric_limits<int>::min();
        maximum = std::numeric_limits<int>::max();
    }
    setRange(minimum, maximum);
    if (!propertyClass->specialValueText().isEmpty())
        setSpecialValueText(propertyClass->specialValueText());
    if (!propertyClass->suffix().isEmpty())
        setSuffix(QLatin1Char(' ') + propertyClass->suffix());
    setValue(value->toInt());
    // Read back from the box, not from the property, since setValue() clamps. With a range of 0 to
    // 100 and a stored 250 the box shows 100 and 100 is recorded, so an untouched box writes
    // nothing and 250 survives.
    m_shown = QSpinBox::value();
    setWhatsThis(propertyClass->longText());
}

void IntegerSpinBoxPropertyAcceptor::refresh()
{
    setValue(m_propertyValue->toInt());
    m_shown = QSpinBox::value();
}

void IntegerSpinBoxPropertyAcceptor::accept()
{
    if (value() != m_shown)
        m_propertyValue->setValue(value());
}
