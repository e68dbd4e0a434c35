// A value held in the object itself: read-only facts shown in property lists
// and texts being edited before they are stored elsewhere.
#pragma once

#include "settings/propertyvalue.h"

class SimplePropertyValue : public PropertyValue
{
public:
    SimplePropertyValue(PropertyClass *propertyClass, const QString &text);

    using PropertyValue::setValue;
    PropertyValue *clone() const override;
    void setValue(const QString &text) override { m_text = text; }
    QString value() const override { return m_text; }

private:
    QString m_text;
};
