/*
 * Turns an evaluated value into the text that is shown for it. The environment's format option is
 * mapped to a code, and valueText settles which code applies before the value's own toText writes
 * the digits.
 */
#include "debugviews/valuetext.h"

#include "debugviews/debuggeroptions.h"

int displayRadixOfText(const QString &text)
{
    if (text == QLatin1String("Hexadecimal"))
        return DisplayFormat::Hexadecimal;
    if (text == QLatin1String("Decimal"))
        return DisplayFormat::Decimal;
    if (text == QLatin1String("Binary"))
        return DisplayFormat::Binary;
    if (text == QLatin1String("Unsigned Decimal"))
        return DisplayFormat::UnsignedDecimal;
    if (text == QLatin1String("ASCII"))
        return DisplayFormat::Character;
    return DisplayFormat::Octal;
}

int displayRadixSetting()
{
    return displayRadixOfText(debuggerOptionText(&EnvironmentSettings::debuggerDisplayFormat));
}

QString valueText(const ExpressionValue &value, int format)
{
    // With the option at "Hexadecimal", an integer resolves to 16 here while a double still gets
    // 10.
    if (format == DisplayFormat::EnvironmentDefault)
        format = value.kind() == ExpressionValue::Floating ? int(DisplayFormat::Decimal)
                                                          : displayRadixSetting();
    // Code 11 is no radix, so it goes on as radix 10 with the second argument set.
    if (format == DisplayFormat::UnsignedDecimal)
        return value.toText(10, true, false, QString());
    return value.toText(format, false, format == DisplayFormat::Character,
                        debuggerOptionText(&EnvironmentSettings::debuggerFloatFormat));
}
