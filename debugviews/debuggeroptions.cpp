/*
 * Describes the debugger's environment options in one table and reads their current values with
 * defaults to fall back on. Each option is identified by the EnvironmentSettings member that holds
 * it, and the table ties that member to a setting name, a type, a default text and the choices.
 * debuggerOptionText() does the lookup, debuggerOptionNumber() converts its result, and
 * debuggerOptionFlag() uses it when there is no option object to ask.
 */
#include "debugviews/debuggeroptions.h"

#include "settings/environmentpropertyvalue.h"
#include "settings/propertyclass.h"

namespace {

// Searches the table by comparing member pointers. The result points into the static list, so it
// stays valid; null means that the member has no entry.
const DebuggerOptionSpec *specOf(EnvironmentPropertyValue *EnvironmentSettings::*member)
{
    for (const DebuggerOptionSpec &spec : debuggerOptionSpecs())
        if (spec.member == member)
            return &spec;
    return nullptr;
}

} // namespace

// The list is built on the first call and shared from then on, so the returned reference can be
// kept. Defaults are stored as text whatever the type, which is why the readers below parse them.
const QList<DebuggerOptionSpec> &debuggerOptionSpecs()
{
    const QStringList noYes { QStringLiteral("No"), QStringLiteral("Yes") };
    static const QList<DebuggerOptionSpec> specs {
        { &EnvironmentSettings::debuggerDisplayFormat, QStringLiteral("Environment/Debugger/Display Format"),
          PropertyClass::Enumeration, QStringLiteral("Decimal"),
          { QStringLiteral("Hexadecimal"), QStringLiteral("Decimal"), QStringLiteral("Binary"),
            QStringLiteral("Unsigned Decimal"), QStringLiteral("ASCII"), QStringLiteral("Octal") } },
        { &EnvironmentSettings::debuggerFloatFormat, QStringLiteral("Environment/Debugger/Floating Point Format"),
          PropertyClass::Text, QStringLiteral("%g"), {} },
        { &EnvironmentSettings::debuggerCharPointersAsStrings,
          QStringLiteral("Environment/Debugger/Character Pointers As Strings"), PropertyClass::Boolean,
          QStringLiteral("Yes"), noYes },
        { &EnvironmentSettings::debuggerArrayElementsShown,
          QStringLiteral("Environment/Debugger/Array Elements Shown"), PropertyClass::Integer,
          QStringLiteral("16"), {} },
        { &EnvironmentSettings::debuggerLargestArrayExpanded,
          QStringLiteral("Environment/Debugger/Largest Array Expanded"), PropertyClass::Integer,
          QStringLiteral("1000"), {} },
        { &EnvironmentSettings::debuggerTipAscii, QStringLiteral("Environment/Debugger/Data Tip/ASCII"),
          PropertyClass::Boolean, QStringLiteral("No"), noYes },
        { &EnvironmentSettings::debuggerTipBinary, QStringLiteral("Environment/Debugger/Data Tip/Binary"),
          PropertyClass::Boolean, QStringLiteral("No"), noYes },
        { &EnvironmentSettings::debuggerTipOctal, QStringLiteral("Environment/Debugger/Data Tip/Octal"),
          PropertyClass::Boolean, QStringLiteral("No"), noYes },
        { &EnvironmentSettings::debuggerTipDecimal, QStringLiteral("Environment/Debugger/Data Tip/Decimal"),
          PropertyClass::Boolean, QStringLiteral("No"), noYes },
        { &EnvironmentSettings::debuggerTipUnsigned, QStringLiteral("Environment/Debugger/Data Tip/Unsigned"),
          PropertyClass::Boolean, QStringLiteral("No"), noYes },
        { &EnvironmentSettings::debuggerTipHexadecimal,
          QStringLiteral("Environment/Debugger/Data Tip/Hexadecimal"), PropertyClass::Boolean,
          QStringLiteral("No"), noYes },
        { &EnvironmentSettings::debuggerMemoryPowerOfTwoColumns,
          QStringLiteral("Environment/Debugger/Memory/Power Of Two Columns"), PropertyClass::Boolean,
          QStringLiteral("Yes"), noYes },
        { &EnvironmentSettings::debuggerMemoryAskLargeSize,
          QStringLiteral("Environment/Debugger/Memory/Ask Before Large Displays"), PropertyClass::Boolean,
          QStringLiteral("Yes"), noYes },
    };
    return specs;
}

// Takes the first source that applies: the option's own text, then its property class's default,
// then the table's default. An empty stored value counts as unset. A class default is returned
// even when it is empty, and a member found nowhere gives an empty string.
QString debuggerOptionText(EnvironmentPropertyValue *EnvironmentSettings::*member)
{
    if (const PropertyValue *option = environmentOption(member)) {
        const QString text = option->value();
        if (!text.isEmpty())
            return text;
        if (option->propertyClass())
            return option->propertyClass()->defaultValue();
    }
    const DebuggerOptionSpec *spec = specOf(member);
    return spec ? spec->defaultText : QString();
}

bool debuggerOptionFlag(EnvironmentPropertyValue *EnvironmentSettings::*member)
{
    if (const PropertyValue *option = environmentOption(member))
        return option->toBool();
    // Without an option object this comes down to the table's default: "Yes" is lowered to "yes"
    // and gives true, "No" gives false. Any text other than the three accepted words counts as
    // false.
    const QString text = debuggerOptionText(member).toLower();
    return text == QLatin1String("true") || text == QLatin1String("yes") || text == QLatin1String("1");
}

int debuggerOptionNumber(EnvironmentPropertyValue *EnvironmentSettings::*member)
{
    bool ok = false;
    // Base 0 takes the base from the prefix: "0x10" is 16, and "010" is octal and gives 8.
    const int number = debuggerOptionText(member).trimmed().toInt(&ok, 0);
    if (ok)
        return number;
    // Text that is not a number falls back to the table: "abc" for the largest expanded array
    // gives 1000. A default that is no number itself, such as "Decimal", gives 0, as does a member
    // without an entry.
    const DebuggerOptionSpec *spec = specOf(member);
    return spec ? spec->defaultText.toInt() : 0;
}
