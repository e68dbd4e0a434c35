/*
 * Lists a solution's configuration names by walking its configuration map in key order.
 */
#include "projectwindow/solutionconfigurations.h"

#include "project/projectelement.h"
#include "project/projectpropertyvalue.h"
#include "project/projectsystem.h"

QStringList solutionConfigurations(const PropertyValue *value, bool hidden)
{
    const auto *projectValue = dynamic_cast<const ProjectPropertyValue *>(value);
    ProjectElement *element = projectValue ? projectValue->element() : nullptr;
    // The loaded solution serves only values without an element; an element with no solution above
    // it gives an empty list.
    ProjectElement *solution = element ? element->nearest(ProjectElement::Solution)
                                       : (projectSystem ? projectSystem->solution() : nullptr);
    QStringList names;
    if (!solution)
        return names;
    // Each call returns one side of the "hidden" test, so showing both kinds takes two calls.
    for (auto it = solution->configurations.cbegin(); it != solution->configurations.cend(); ++it)
        if (it.key() != commonConfiguration()
            && it.value()->hasProperty(QStringLiteral("hidden")) == hidden)
            names.append(it.key());
    return names;
}
