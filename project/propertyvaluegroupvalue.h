// The value of a property group for an element in a configuration. Setting
// it applies the chosen entry's "property" and "file" settings to the
// element and then stores the entry's name as the group's value.
#pragma once

#include "project/projectpropertyvalue.h"

class PropertyValueGroupClass;

class PropertyValueGroupValue : public ProjectPropertyValue
{
public:
    PropertyValueGroupValue(PropertyValueGroupClass *group, const QString &configuration,
                            ProjectElement *element);

    using PropertyValue::setValue;
    PropertyValue *clone() const override;
    // The group's long text and a list of what the chosen entry sets.
    QString description() const override;
    // A text that names no entry applies the default's entry and stores the
    // default; when the default names none either, the text is stored alone.
    void setValue(const QString &text) override;

    PropertyValueGroupClass *groupClass() const;
    // Takes the group's setting off the element in this configuration, and
    // with it the member settings that the default's entry names.
    void remove();
};
