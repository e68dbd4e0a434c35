/*
 * Offers the names from solutionConfigurations for ticking in the base class's list.
 */
#include "projectwindow/batchbuildconfigurationseditor.h"

#include "projectwindow/solutionconfigurations.h"

BatchBuildConfigurationsEditor::BatchBuildConfigurationsEditor(PropertyValue *value,
                                                               QWidget *parent)
    : CheckListEditor(value, parent, "BatchBuildConfigurationsEditor",
                      "Batch Build Configurations Editor")
{
    // Built here and not in the base constructor, where the pure virtual candidates() cannot yet
    // reach this class's override.
    if (value)
        buildDialog(false);
}

QStringList BatchBuildConfigurationsEditor::candidates() const
{
    return solutionConfigurations(propertyValue(), false);
}
