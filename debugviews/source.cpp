/*
 * A StringSource holds its single line from construction, so refill() always reports none left.
 */
#include "debugviews/source.h"

Source::~Source() = default;

bool StringSource::refill(ForthInterpreter &)
{
    return false;
}
