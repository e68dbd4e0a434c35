/*
 * Sets up Number for scripts and runs its builtins when they are called. install ties each
 * function to an id from NumberBuiltin, and callBuiltin switches on the builtinId of the function
 * being called, so the two must agree on the ids. Arguments arrive in argv and the result leaves
 * through argv[0], which therefore needs a slot even when argc is 0. A construct call first runs
 * the plain conversion and then wraps the number it gives.
 */
#include "script/esnativenumber.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

enum NumberBuiltin {
    NumberConstructor = 0,
    NumberToString = 2,
    NumberToFixed = 3,
    NumberValueOf = 4,
};

// Copying the bytes keeps to C++'s aliasing rules, which reading the integer through a double
// pointer would break. Limits given as bits are exact, with no decimal literal to round.
double fromBits(quint64 bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// "%40.*f" with the padding removed. The text is as long as the number needs:
// 1e300 with 20 digits is more than 300 characters, far beyond the 40 of the
// field width.
QString formatFixed(double value, int digits)
{
    // This first call writes nothing and only measures. For 3.14159 with 2 digits it returns 40:
    // 36 spaces of padding and "3.14".
    const int size = std::snprintf(nullptr, 0, "%40.*f", digits, value);
    if (size <= 0)
        return QString();
    // The extra byte takes the terminating zero that snprintf writes; truncate drops it again so
    // that it doesn't end up in the text.
    QByteArray buffer(size + 1, '\0');
    std::snprintf(buffer.data(), size_t(buffer.size()), "%40.*f", digits, value);
    buffer.truncate(size);
    return QString::fromLatin1(buffer.trimmed());
}

} // namespace

ESNativeNumber::ESNativeNumber() : ESClass("Number") {}

ESNativeNumber::~ESNativeNumber() = default;

void ESNativeNumber::install(ESContext *cx)
{
    ESObject *prototype = cx->numberPrototype();
    // The prototype holds a number of its own, so a method that reads thisObject->value finds 0
    // when called on Number.prototype itself.
    prototype->value = ESValue::fromNumber(0);
    ESBuiltinMethod method;
    ESObject *constructor = cx->defineBuiltinConstructor(
        *makeBuiltinMethod(&method, "Number", "Number", 1, 1, NumberConstructor), prototype, this);
    const quint32 constant = PropertyEntry::ReadOnly | PropertyEntry::DontEnum
        | PropertyEntry::DontDelete;
    constructor->appendProperty(internName(QLatin1StringView("MAX_VALUE")), constant,
                                ESValue::fromNumber(fromBits(0x7FEFFFFFFFFFFFFFull)));
    // The smallest positive denormal double, about 4.9e-324. std::numeric_limits<double>::min()
    // would not do here: it is the smallest normal one, about 2.2e-308.
    constructor->appendProperty(internName(QLatin1StringView("MIN_VALUE")), constant,
                                ESValue::fromNumber(fromBits(0x0000000000000001ull)));
    constructor->appendProperty(internName(QLatin1StringView("NaN")), constant,
                                ESValue::fromNumber(notANumber));
    constructor->appendProperty(internName(QLatin1StringView("NEGATIVE_INFINITY")), constant,
                                ESValue::fromNumber(-positiveInfinity));
    constructor->appendProperty(internName(QLatin1StringView("POSITIVE_INFINITY")), constant,
                                ESValue::fromNumber(positiveInfinity));

    // The same descriptor is refilled for each builtin, so each define call must come before the
    // next makeBuiltinMethod.
    makeBuiltinMethod(&method, "toString", "Number.prototype.toString", 1, 0, NumberToString);
    cx->defineBuiltinMethod(prototype, method, cx->functionPrototype(), this);
    makeBuiltinMethod(&method, "toFixed", "Number.prototype.toFixed", 1, 0, NumberToFixed);
    cx->defineBuiltinMethod(prototype, method, cx->functionPrototype(), this);
    makeBuiltinMethod(&method, "valueOf", "Number.prototype.valueOf", 0, 0, NumberValueOf);
    cx->defineBuiltinMethod(prototype, method, cx->functionPrototype(), this);
}

void ESNativeNumber::callBuiltin(ESContext *cx, ESObject *function, ESObject *thisObject,
                                 int argc, ESValue *argv)
{
    // A copy, because argv[0] is both the first argument and the place of the result.
    const ESValue argument = ESContext::argumentAt(argc, argv, 0);
    switch (function->builtinId) {
    case NumberConstructor:
        argv[0] = ESValue::fromNumber(cx->toNumber(argument));
        return;
    case NumberToString: {
        // raiseError must not return: thisObject may be null here and is dereferenced below.
        if (!thisObject || !cx->isNumber(ESValue::fromObject(thisObject)))
            cx->raiseError(ESNativeKind::TypeError,
                           QStringLiteral("Number.prototype.toString called on non-Number object"));
        // A missing radix converts to 0, which stands for decimal; an explicit 0 is treated the
        // same way.
        int radix = cx->toInt32(argument);
        if (radix == 0)
            radix = 10;
        argv[0] = ESValue::fromAtom(internName(cx->toString(thisObject->value, radix)));
        return;
    }
    case NumberToFixed: {
        // The range is checked on the double, before the cast to int, so the cast can't overflow.
        // A fraction within the range is cut off: 2.9 formats with 2 digits.
        const double digits = argument.isUndefined() ? 0.0 : cx->toNumber(argument);
        if (digits < 0 || digits > 20)
            cx->raiseError(ESNativeKind::RangeError,
                           QStringLiteral("fraction digits should 0 through 20"));
        const double value = thisObject ? cx->toNumber(thisObject->value) : notANumber;
        // NaN passes the range check; it formats with no fraction digits.
        const int precision = std::isnan(digits) ? 0 : int(digits);
        argv[0] = ESValue::fromAtom(internName(formatFixed(value, precision)));
        return;
    }
    case NumberValueOf:
        if (!thisObject || !cx->isNumber(ESValue::fromObject(thisObject)))
            cx->raiseError(ESNativeKind::TypeError,
                           QStringLiteral("Number.prototype.valueOf called on non-Number object"));
        argv[0] = thisObject->value;
        return;
    default:
        cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin call"));
    }
}

ESObject *ESNativeNumber::constructBuiltin(ESContext *cx, ESObject *function, int argc,
                                           const ESValue *argv)
{
    if (function->builtinId != NumberConstructor)
        cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin construct"));
    ESValue result;
    // Goes through the constructor's plain call, so that Number(x) and new Number(x) share one
    // conversion; wrapPrimitive then replaces the primitive in result with its wrapper.
    cx->callFunction(function, nullptr, argc, argv, &result);
    cx->wrapPrimitive(&result);
    return result.isObject() ? result.object : nullptr;
}
