/*
 * Turns the calculator's state into the texts its display paints. Stack entries pass through
 * valueText, which reads each word in the current mode and width and leaves the stored 64 bits as
 * they are.
 */
#include "editortools/calcpadstate.h"

#include <bit>
#include <cstring>

namespace {

// Shifting a 64-bit word by 64 is undefined, so the full width has its own case; width 8 gives
// 0xFF.
quint64 calcpadstateWidthMask(int width)
{
    return width >= 64 ? ~quint64(0) : (quint64(1) << width) - 1;
}

} // namespace

QString CalcpadState::valueText(quint64 value) const
{
    switch (mode) {
    case Floating:
        // Nine significant digits are enough to tell any two singles apart, as 17 are for doubles.
        if (width == 32)
            return QString::number(double(std::bit_cast<float>(quint32(value))), 'g', 9);
        if (width == 64)
            return QString::number(std::bit_cast<double>(value), 'g', 17);
        // No floating format of this width: the raw word.
        return QStringLiteral("0x") + QString::number(value, 16).toUpper();
    case Hexadecimal:
        return QStringLiteral("0x") + QString::number(value & calcpadstateWidthMask(width), 16).toUpper();
    case Binary:
        return QStringLiteral("%") + QString::number(value & calcpadstateWidthMask(width), 2);
    default: {
        // Decimal shows the word as a signed number of the width, as the
        // user reads "5 neg".
        const quint64 masked = value & calcpadstateWidthMask(width);
        // At width 8 the word 251 has this bit set and shows as 251 - 255 - 1 = -5; at width 64
        // the cast below gives the sign by itself.
        const quint64 sign = quint64(1) << (width - 1);
        if (width < 64 && (masked & sign))
            return QString::number(qint64(masked) - qint64(calcpadstateWidthMask(width)) - 1);
        return QString::number(qint64(masked));
    }
    }
}

QStringList CalcpadState::stackTexts() const
{
    QStringList texts;
    // The top is stored first, so the walk runs backwards to put it last.
    for (auto it = stack.crbegin(); it != stack.crend(); ++it)
        texts << valueText(*it);
    return texts;
}

QString CalcpadState::modeText() const
{
    QString name;
    switch (mode) {
    case Floating: name = QStringLiteral("FLT"); break;
    case Binary: name = QStringLiteral("BIN"); break;
    case Hexadecimal: name = QStringLiteral("HEX"); break;
    default: name = QStringLiteral("DEC"); break;
    }
    return name + QLatin1Char(' ') + QString::number(width);
}
