/*
 * Supplies the check list editor with the solution's configurations as the choices to tick.
 */
#include "projectwindow/inheritedconfigurationeditor.h"

#include "projectwindow/solutionconfigurations.h"

InheritedConfigurationEditor::InheritedConfigurationEditor(PropertyValue *value, QWidget *parent)
    : CheckListEditor(value, parent, "InheritedConfigurationEditor",
                      "Inherited Configuration Editor")
{
    // Virtual calls made from this constructor already reach candidates() below; from the base
    // constructor they would not.
    if (value)
        buildDialog(false);
}

QStringList InheritedConfigurationEditor::candidates() const
{
    return solutionConfigurations(propertyValue(), true);
}
