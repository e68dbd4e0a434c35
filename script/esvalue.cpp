/*
 * Defines the shared infinity and quiet NaN from the standard limits.
 */
#include "script/esvalue.h"

#include <limits>

const double positiveInfinity = std::numeric_limits<double>::infinity();
const double notANumber = std::numeric_limits<double>::quiet_NaN();
