// The lines of the generated C files the code editor benchmarks run on:
// functions of 50 lines, a blank line, block comments every seventh line.
#pragma once

#include <QString>

inline QString generatedCLine(int i)
{
    switch (i % 50) {
    case 0:
        return QStringLiteral("static int function_%1(int a, int b)").arg(i);
    case 1:
        return QStringLiteral("{");
    case 49:
        return QStringLiteral("}");
    case 2:
        return QString();
    default:
        if (i % 7 == 3)
            return QStringLiteral("    /* keep value %1 in range */").arg(i);
        return QStringLiteral("    value_%1 = compute(a, %2) + b;").arg(i % 1000).arg(i % 97);
    }
}
