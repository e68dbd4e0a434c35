/*
 * Parses in the base first, then checks the range; a number too large for int fails parsing and is
 * Invalid.
 */
#include "gui/basevalidator.h"

QValidator::State BaseValidator::validate(QString &text, int &) const
{
    if (text.isEmpty())
        return Intermediate;
    bool ok = false;
    const int value = text.toInt(&ok, m_base);
    if (!ok)
        return Invalid;
    return value >= bottom() && value <= top() ? Acceptable : Intermediate;
}
