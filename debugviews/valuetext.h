// The display formats of evaluated values and the text of a value in one:
// the variable views, the data tips and the immediate window show values
// through these.
#pragma once

#include "foundation/expression/expressionvalue.h"

#include <QString>

namespace DisplayFormat {

enum Format : int {
    // A row's own format only: follow the environment's.
    EnvironmentDefault = -1,
    Character = 1,
    Binary = 2,
    Octal = 8,
    Decimal = 10,
    UnsignedDecimal = 11,
    Hexadecimal = 16,
};

} // namespace DisplayFormat

// The environment's display format as a code: "Hexadecimal" 16, "Decimal"
// 10, "Binary" 2, "Unsigned Decimal" 11, "ASCII" 1, any other text 8
// (compared exactly).
int displayRadixSetting();
int displayRadixOfText(const QString &text);

// The value in the format; -1 follows the environment, except that doubles
// then show in decimal.
QString valueText(const ExpressionValue &value, int format);
