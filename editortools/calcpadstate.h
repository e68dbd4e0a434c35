// The calculator pad's whole state, copied as one value so a failing line
// can be undone: word width, mode, the stack of 64-bit words (top first),
// named values and the tax rate. Floating values are IEEE bit patterns: a
// single in the low 32 bits at width 32, a double at width 64.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

struct CalcpadState
{
    enum Mode { Floating = 1, Binary = 2, Decimal = 10, Hexadecimal = 16 };

    int width = 64;
    int mode = Decimal;
    // The first element is the top.
    QList<quint64> stack;
    QMap<QString, quint64> names;
    double taxRate = 0.0;

    // The word as the display shows it in this state's mode and width.
    QString valueText(quint64 value) const;
    // The stack from the bottom up, one text per entry.
    QStringList stackTexts() const;
    // The mode and width as the display's heading shows them.
    QString modeText() const;

    bool operator==(const CalcpadState &other) const = default;
};
