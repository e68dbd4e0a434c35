/*
 * Sets up String for scripts, runs its builtins and answers "length" for wrappers. callBuiltin
 * works in two stages: the constructor, fromCharCode, toString and valueOf are handled first, as
 * they don't need this converted to text; the remaining ids then share one conversion of this and
 * one copy of the first two arguments. Positions are compared as doubles and brought into range
 * before they become integers. Results go out through argv[0], so arguments must be read before it
 * is written.
 */
#include "script/esnativestring.h"

#include <climits>
#include <cmath>
#include <limits>

namespace {

// The order matters: callBuiltin accepts the ids from StringCharAt to StringTrim as methods that
// work on the text of this. A new method of that sort belongs between these two, or the range test
// there must change.
enum StringBuiltin {
    StringConstructor = 0,
    StringFromCharCode,
    StringToString,
    StringValueOf,
    StringCharAt,
    StringCharCodeAt,
    StringConcat,
    StringIndexOf,
    StringLastIndexOf,
    StringLocaleCompare,
    StringMatch,
    StringReplace,
    StringSearch,
    StringSlice,
    StringSplit,
    StringSubstring,
    StringToLowerCase,
    StringToLocaleLowerCase,
    StringToUpperCase,
    StringToLocaleUpperCase,
    StringTrim,
};

// A position argument made an int for slice and substring: the infinities
// give the ends of the int range, other values are truncated.
int toIntPosition(double value)
{
    // NaN must be caught first: it fails both comparisons below, and casting it to int is
    // undefined, as is casting a double beyond the int range.
    if (std::isnan(value))
        return 0;
    if (value <= double(INT_MIN))
        return INT_MIN;
    if (value >= double(INT_MAX))
        return INT_MAX;
    return int(value);
}

// A position from ToInteger clamped to what QString::indexOf can take.
qsizetype clampPosition(double value, qsizetype length)
{
    // Qt counts a negative start from the end of the text, so -1 would mean the last character;
    // here it becomes 0. The value must not be NaN, which would pass both tests and reach the
    // cast.
    if (value <= 0)
        return 0;
    if (value >= double(length))
        return length;
    return qsizetype(value);
}

// Texts that natives build stop growing here (128 MB of UTF-16), so that a
// replace or concat of huge texts ends in a RangeError, not an allocation failure.
constexpr qsizetype esnativestringMaximumTextLength = qsizetype(1) << 26;

// The length is a double so that callers can add and multiply sizes without integer overflow. A
// text of exactly the maximum, 67108864 code units, is still accepted.
void checkTextLength(ESContext *cx, double length)
{
    if (length > double(esnativestringMaximumTextLength))
        cx->raiseError(ESNativeKind::RangeError, QStringLiteral("text too long"));
}

// Results are texts the context frees once unreachable: atoms would stay
// for the whole process, one for every text a loop ever made.
ESValue textOf(ESContext *cx, const QString &text)
{
    return cx->newString(text);
}

} // namespace

ESNativeString::ESNativeString() : ESClass("String") {}

ESNativeString::~ESNativeString() = default;

void ESNativeString::install(ESContext *cx)
{
    ESObject *prototype = cx->stringPrototype();
    // Gives the prototype a text of its own, so that it can serve as this for its own methods, as
    // a wrapper does.
    prototype->value = ESValue::fromAtom(internName(QString()));
    ESBuiltinMethod method;
    ESObject *constructor = cx->defineBuiltinConstructor(
        *makeBuiltinMethod(&method, "String", "String", 1, 1, StringConstructor), prototype, this);
    // Defined on the constructor, not on the prototype: scripts call it as String.fromCharCode.
    makeBuiltinMethod(&method, "fromCharCode", "String.fromCharCode", 0, 0, StringFromCharCode);
    cx->defineBuiltinMethod(constructor, method, cx->functionPrototype(), this);

    static const struct
    {
        const char *name;
        const char *displayName;
        int argumentCount;
        int id;
    } methods[] = {
        {"toString", "String.prototype.toString", 0, StringToString},
        {"valueOf", "String.prototype.valueOf", 0, StringValueOf},
        {"charAt", "String.prototype.charAt", 1, StringCharAt},
        {"charCodeAt", "String.prototype.charCodeAt", 1, StringCharCodeAt},
        {"concat", "String.prototype.concat", 0, StringConcat},
        {"indexOf", "String.prototype.indexOf", 2, StringIndexOf},
        {"lastIndexOf", "String.prototype.lastIndexOf", 2, StringLastIndexOf},
        {"localeCompare", "String.prototype.localeCompare", 1, StringLocaleCompare},
        {"match", "String.prototype.match", 1, StringMatch},
        {"replace", "String.prototype.replace", 2, StringReplace},
        {"search", "String.prototype.search", 1, StringSearch},
        {"slice", "String.prototype.slice", 2, StringSlice},
        {"split", "String.prototype.split", 2, StringSplit},
        {"substring", "String.prototype.substring", 2, StringSubstring},
        {"toLowerCase", "String.prototype.toLowerCase", 0, StringToLowerCase},
        {"toLocaleLowerCase", "String.prototype.toLocaleLowerCase", 0, StringToLocaleLowerCase},
        {"toUpperCase", "String.prototype.toUpperCase", 0, StringToUpperCase},
        {"toLocaleUpperCase", "String.prototype.toLocaleUpperCase", 0, StringToLocaleUpperCase},
        {"trim", "String.prototype.trim", 0, StringTrim},
    };
    // One descriptor is refilled on each pass, so a method must be defined before the next row is
    // read into it.
    for (const auto &m : methods) {
        makeBuiltinMethod(&method, m.name, m.displayName, m.argumentCount, 0, m.id);
        cx->defineBuiltinMethod(prototype, method, cx->functionPrototype(), this);
    }
}

// Computes "length" from the wrapped text at each read, in UTF-16 code units, so a character
// outside the basic plane counts as 2. Other names take the general lookup.
void ESNativeString::getProperty(ESValue *result, ESContext *cx, ESObject *object, ESAtom *name)
{
    // The class's builtin functions share it; only wrappers answer from their text.
    if (name == atomLength && !object->call && object->value.isString()) {
        *result = ESValue::fromNumber(double(object->value.text().size()));
        return;
    }
    ESClass::getProperty(result, cx, object, name);
}

void ESNativeString::putProperty(ESContext *cx, ESObject *object, ESAtom *name,
                                 const ESValue &value)
{
    // Writing "length" to an object of this class that isn't a function is silently ignored,
    // without an error; otherwise a stored property could disagree with the text.
    if (name == atomLength && !object->call)
        return;
    ESClass::putProperty(cx, object, name, value);
}

void ESNativeString::callBuiltin(ESContext *cx, ESObject *function, ESObject *thisObject,
                                 int argc, ESValue *argv)
{
    const int id = function->builtinId;
    switch (id) {
    case StringConstructor:
        argv[0] = textOf(cx, cx->toString(ESContext::argumentAt(argc, argv, 0)));
        return;
    case StringFromCharCode: {
        QString text;
        text.reserve(argc);
        // toUint16 keeps the low 16 bits, so 65601 gives 65, which is "A". Each argument makes
        // exactly one code unit, hence the reserve.
        for (int i = 0; i < argc; ++i)
            text += QChar(cx->toUint16(argv[i]));
        argv[0] = textOf(cx, text);
        return;
    }
    case StringToString:
    case StringValueOf:
        // raiseError must not return, as thisObject may be null and is dereferenced right after.
        if (!thisObject || !cx->isStringObject(ESValue::fromObject(thisObject)))
            cx->raiseError(ESNativeKind::TypeError,
                           id == StringToString
                               ? QStringLiteral("String.prototype.toString called on non-String object")
                               : QStringLiteral("String.prototype.valueOf called on non-String object"));
        argv[0] = thisObject->value;
        return;
    default:
        break;
    }
    // Stops unknown ids before this is converted, since that conversion can have effects of its
    // own.
    if (id < StringCharAt || id > StringTrim)
        cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin call"));

    // The text of this. A String wrapper's text is read directly: converting
    // the wrapper would look up and call toString for every charAt.
    QString converted;
    // Points either into the wrapper or at converted, which is declared outside the branches so
    // that it outlives them. s below is a reference, not a copy, so the text must stay in place
    // until the method is done.
    const QString *textOfThis = nullptr;
    if (thisObject && thisObject->cls == this && thisObject->value.isString()) {
        textOfThis = &thisObject->value.text();
    } else {
        converted = thisObject ? cx->toString(ESValue::fromObject(thisObject))
                               : cx->toString(ESValue::fromObject(cx->globalObject()));
        textOfThis = &converted;
    }
    const QString &s = *textOfThis;
    const qsizetype length = s.size();
    // Copies, so that writing the result to argv[0] can't change an argument still in use.
    const ESValue a0 = ESContext::argumentAt(argc, argv, 0);
    const ESValue a1 = ESContext::argumentAt(argc, argv, 1);

    switch (id) {
    case StringCharAt: {
        // The range is tested on the double, so an infinite or huge position gives an empty text
        // and never reaches the cast or QString::at, which requires a valid index.
        const double p = cx->toInteger(a0);
        argv[0] = p < 0 || p >= double(length) ? textOf(cx, QString())
                                                : textOf(cx, QString(s.at(qsizetype(p))));
        return;
    }
    case StringCharCodeAt: {
        const double p = cx->toInteger(a0);
        // Shares charAt's range rule, but a position outside the text gives NaN here.
        argv[0] = ESValue::fromNumber(p < 0 || p >= double(length)
                                          ? notANumber
                                          : double(s.at(qsizetype(p)).unicode()));
        return;
    }
    case StringConcat: {
        QString result = s;
        for (int i = 0; i < argc; ++i) {
            const QString part = cx->toString(argv[i]);
            // Checked before each append, so the text never grows past the limit, however many
            // arguments follow.
            checkTextLength(cx, double(result.size()) + double(part.size()));
            result += part;
        }
        argv[0] = textOf(cx, result);
        return;
    }
    case StringIndexOf: {
        const QString t = cx->toString(a0);
        // A start past the end is clamped to the length, where only an empty text can still be
        // found. A text that isn't found gives -1.
        const double p = a1.isUndefined() ? 0.0 : cx->toInteger(a1);
        const qsizetype from = clampPosition(p, length);
        argv[0] = ESValue::fromNumber(double(s.indexOf(t, from, Qt::CaseSensitive)));
        return;
    }
    case StringLastIndexOf: {
        const QString t = cx->toString(a0);
        // A position that is no number searches from the end.
        const double n = cx->toNumber(a1);
        // Infinity is clamped to the length in the next step, which makes a missing position
        // search the whole text.
        const double p = std::isnan(n) ? std::numeric_limits<double>::infinity() : std::trunc(n);
        const qsizetype from = clampPosition(p, length);
        argv[0] = ESValue::fromNumber(double(s.lastIndexOf(t, from, Qt::CaseSensitive)));
        return;
    }
    case StringLocaleCompare:
        argv[0] = ESValue::fromNumber(QString::localeAwareCompare(s, cx->toString(a0)));
        return;
    case StringMatch:
        argv[0] = ESValue();
        return;
    case StringReplace: {
        const QString before = cx->toString(a0);
        const QString after = cx->toString(a1);
        // An empty search text matches before each code unit and at the end, hence length + 1
        // places: "ab" with "-" becomes "-a-b-", and 2 + 3 * (1 - 0) = 5.
        const double count = before.isEmpty() ? double(length) + 1
                                              : double(s.count(before, Qt::CaseSensitive));
        // Tested before QString::replace allocates anything. Replacing "X" by "--" in "aXbX" gives
        // 4 + 2 * (2 - 1) = 6. The arithmetic is in doubles, since the product could overflow an
        // integer.
        checkTextLength(cx, double(length) + count * (double(after.size()) - double(before.size())));
        QString result = s;
        result.replace(before, after, Qt::CaseSensitive);
        argv[0] = textOf(cx, result);
        return;
    }
    case StringSearch:
        // The argument is taken as plain text, so this is indexOf from the start, with -1 when
        // nothing is found.
        argv[0] = ESValue::fromNumber(double(s.indexOf(cx->toString(a0), 0, Qt::CaseSensitive)));
        return;
    case StringSlice: {
        const int n = int(qMin<qsizetype>(length, INT_MAX));
        int from = toIntPosition(cx->toNumber(a0));
        int to = a1.isUndefined() ? n : toIntPosition(cx->toNumber(a1));
        // A negative position counts from the end and stops at 0. In "hello", slice(-3) has n = 5,
        // so from = 5 - 3 = 2 and to = 5, which gives "llo"; slice(-9) starts at 0.
        from = from < 0 ? qMax(0, n + qMax(from, -n)) : qMin(from, n);
        to = to < 0 ? qMax(0, n + qMax(to, -n)) : qMin(to, n);
        // Ends that are crossed or equal give an empty text; unlike substring, slice doesn't swap
        // them.
        argv[0] = textOf(cx, to > from ? s.mid(from, to - from) : QString());
        return;
    }
    case StringSplit: {
        const QString separator = cx->toString(a0);
        // An empty separator cuts between code units, with no empty piece
        // at either end (QString::split would give one at both).
        QStringList pieces;
        if (separator.isEmpty()) {
            pieces.reserve(s.size());
            for (QChar c : s)
                pieces.append(QString(c));
        } else {
            // Empty pieces are kept, so "a,,b" cut at "," gives three pieces, the middle one
            // empty.
            pieces = s.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
        }
        ESObject *array = cx->newObject(cx->arrayPrototype(), cx->arrayClass());
        cx->putProperty(array, atomLength, ESValue::fromNumber(0));
        for (qsizetype i = 0; i < pieces.size(); ++i)
            cx->putProperty(array, elementName(quint32(i)), textOf(cx, pieces.at(i)));
        argv[0] = ESValue::fromObject(array);
        return;
    }
    case StringSubstring: {
        const int n = int(qMin<qsizetype>(length, INT_MAX));
        // Negative positions become 0 here instead of counting from the end as in slice.
        int from = qBound(0, toIntPosition(cx->toNumber(a0)), n);
        int to = a1.isUndefined() ? n : qBound(0, toIntPosition(cx->toNumber(a1)), n);
        // Crossed ends are swapped, so "hello".substring(4, 1) takes positions 1 to 4 and gives
        // "ell"; mid would otherwise get a negative length, which it reads as "up to the end".
        if (from > to)
            std::swap(from, to);
        argv[0] = textOf(cx, s.mid(from, to - from));
        return;
    }
    // Both names give the same result, as QString converts case independently of the user's
    // locale; the same holds for upper case below.
    case StringToLowerCase:
    case StringToLocaleLowerCase:
        argv[0] = textOf(cx, s.toLower());
        return;
    case StringToUpperCase:
    case StringToLocaleUpperCase:
        argv[0] = textOf(cx, s.toUpper());
        return;
    case StringTrim:
        argv[0] = textOf(cx, s.simplified());
        return;
    }
}

ESObject *ESNativeString::constructBuiltin(ESContext *cx, ESObject *function, int argc,
                                           const ESValue *argv)
{
    if (function->builtinId != StringConstructor)
        cx->raiseError(ESNativeKind::Error, QStringLiteral("bad signature in builtin construct"));
    // Converts the argument directly, without a call through the constructor function.
    // wrapPrimitive then turns value from a text into its wrapper, and value.object is valid only
    // after that step.
    ESValue value = textOf(cx, cx->toString(ESContext::argumentAt(argc, argv, 0)));
    cx->wrapPrimitive(&value);
    return value.object;
}
