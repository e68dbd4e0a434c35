// The configuration names of the solution a value belongs to (the loaded
// solution for a value of no element), in name order, without "Common":
// the private ones (hidden) or the public ones.
#pragma once

#include <QStringList>

class PropertyValue;

QStringList solutionConfigurations(const PropertyValue *value, bool hidden);
