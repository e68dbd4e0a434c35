// One entry of the Forth interpreter's stacks and the value of a compiled
// literal: an integer, a floating-point number, or a kind of the words' own.
#pragma once

#include <QString>

struct ForthCell
{
    enum Kind { Integer = 3, Float = 4 };

    static ForthCell fromInteger(qint64 value)
    {
        ForthCell cell;
        cell.integer = value;
        cell.kind = Integer;
        return cell;
    }
    static ForthCell fromFloat(double value)
    {
        ForthCell cell;
        cell.floating = value;
        cell.kind = Float;
        return cell;
    }

    // Used by cells of the words' own kinds.
    quint64 word1 = 0;
    qint64 integer = 0;
    double floating = 0;
    // Used by cells of the words' own kinds.
    quint64 word2 = 0;
    qint32 kind = 0;
    QString text;
};
