/*
 * Holds one operand or result of an expression, which is a boolean, a signed or unsigned integer,
 * a floating-point number, a text or a pointer to a debugger symbol. Numbers and booleans share
 * one 64-bit payload, and the kind, the byte size and the optional bit width say how to read it.
 * The operators pass through four shared helpers, which first replace symbols by their current
 * contents and then let the left operand's kind choose the calculation. Text comes in through the
 * strict readers behind fromText or through the parseC functions, and goes out through toText and
 * the format functions. Input or operand kinds that are refused end in a ParserException.
 */
#include "foundation/expression/expressionvalue.h"

#include "foundation/expression/expressionsymbol.h"
#include "foundation/parserexception.h"

#include <bit>
#include <cfloat>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Indexed by digit value, so its 36 characters are the reason radixes stop at 36.
const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// The noreturn mark lets functions that return a value end in a call to this without a return
// statement behind it.
[[noreturn]] void expressionvalueRaise(const char *message)
{
    throw ParserException(QString::fromLatin1(message));
}

[[noreturn]] void unsupportedNumeric()
{
    expressionvalueRaise("unsupported binary numeric operation");
}

// double to float where the C++ conversion of an out-of-range value is not
// defined: such values become infinities, as IEEE rounding would make them.
float toSingle(double value)
{
    // A NaN fails both comparisons and reaches the plain cast, which keeps it a NaN.
    if (value > double(FLT_MAX))
        return std::numeric_limits<float>::infinity();
    if (value < -double(FLT_MAX))
        return -std::numeric_limits<float>::infinity();
    return float(value);
}

// Written out because std::isspace follows the process locale and is undefined for a negative
// char, which a Latin-1 byte above 0x7f can be.
bool expressionvalueIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The display format comes from view settings and is handed to snprintf with
// one double, so anything but literal text and a single floating conversion
// (no '*', no 'L', no other conversion) would read arguments that are not
// there. Widths and precisions stay below 1000 so that the text stays small.
bool isSafeDoubleFormat(const QByteArray &format)
{
    int conversions = 0;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (format[i] != '%')
            continue;
        ++i;
        // "%%" prints a percent sign and takes no argument, so it does not count as a conversion.
        // A lone "%" at the end of the text falls through to the check for a conversion letter and
        // is refused there.
        if (i < n && format[i] == '%')
            continue;
        // strchr also finds the terminating null of its list, so a null byte in the format has to
        // be excluded separately.
        while (i < n && std::strchr("-+ #0", format[i]) && format[i] != '\0')
            ++i;
        int digits = 0;
        while (i < n && format[i] >= '0' && format[i] <= '9') {
            ++i;
            // Three digits pass and the fourth fails, which gives the limit of 999: "%999g" is
            // accepted, "%1000g" is not.
            if (++digits > 3)
                return false;
        }
        if (i < n && format[i] == '.') {
            ++i;
            digits = 0;
            while (i < n && format[i] >= '0' && format[i] <= '9') {
                ++i;
                if (++digits > 3)
                    return false;
            }
        }
        // A single 'l' has no effect on a floating conversion in C, so "%lf" still reads one
        // double. A second 'l' is no conversion letter and fails below.
        if (i < n && format[i] == 'l')
            ++i;
        if (i >= n || format[i] == '\0' || !std::strchr("aAeEfFgG", format[i]))
            return false;
        ++conversions;
    }
    // With no conversion the value would not show, and with two snprintf would read a second
    // argument. An embedded null would end the format early for snprintf, so that what was checked
    // and what is used would differ.
    return conversions == 1 && !format.contains('\0');
}

} // namespace

ExpressionValue ExpressionValue::fromBool(bool value)
{
    ExpressionValue v;
    v.m_kind = Boolean;
    v.m_payload = value ? 1 : 0;
    v.m_size = 0;
    return v;
}

// The payload keeps the full sign-extended 64 bits whatever the size, so -1 of size 1 is stored as
// 64 one bits. Size counts bytes; a bitWidth above 0 marks a value that has only that many bits.
ExpressionValue ExpressionValue::fromSigned(qint64 value, int size, int bitWidth)
{
    ExpressionValue v;
    v.m_kind = Signed;
    v.m_payload = quint64(value);
    v.m_size = size;
    v.m_bitWidth = bitWidth;
    return v;
}

ExpressionValue ExpressionValue::fromUnsigned(quint64 value, int size, int bitWidth)
{
    ExpressionValue v;
    v.m_kind = Unsigned;
    v.m_payload = value;
    v.m_size = size;
    v.m_bitWidth = bitWidth;
    return v;
}

// The payload is the bit pattern of a double even for size 4 or 2. The size only records the
// precision of the source, and toUnsigned narrows to it when the raw bits are wanted.
ExpressionValue ExpressionValue::fromDouble(double value, int size)
{
    ExpressionValue v;
    v.m_kind = Floating;
    v.m_payload = std::bit_cast<quint64>(value);
    v.m_size = size;
    return v;
}

ExpressionValue ExpressionValue::fromString(const QString &text)
{
    ExpressionValue v;
    v.m_kind = Text;
    v.m_size = 0;
    v.m_text = text;
    return v;
}

// Stores the bare pointer and reads nothing yet. The contents are fetched when an operator
// resolves the value, so the symbol must still exist then.
ExpressionValue ExpressionValue::fromSymbol(ExpressionSymbol *symbol)
{
    ExpressionValue v;
    v.m_kind = Symbol;
    v.m_symbol = symbol;
    return v;
}

namespace {

// A C integer literal as read from text: its magnitude (wrapped to 64 bits,
// with overflow telling that it was) and its sign.
struct CInteger
{
    quint64 magnitude = 0;
    bool negative = false;
    bool overflow = false;
    quint64 radix = 10;
};

// False when the text is not one integer literal: a character that is no
// digit of the radix, no digit at all, or anything but white space after the
// U/L suffix.
bool readCInteger(QByteArrayView text, CInteger &number)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && expressionvalueIsSpace(text[i]))
        ++i;
    if (i < n && (text[i] == '-' || text[i] == '+')) {
        number.negative = text[i] == '-';
        ++i;
    }
    quint64 radix = 10;
    bool digits = false;
    // A leading zero chooses the radix: "0x1f" is read as hexadecimal, "0b101" as binary and "017"
    // as octal 15. After "0x" or "0b" at least one digit must follow, since digits is still false
    // there.
    if (i < n && text[i] == '0') {
        if (i + 1 < n && text[i + 1] == 'x') {
            radix = 16;
            i += 2;
        } else if (i + 1 < n && text[i + 1] == 'b') {
            radix = 2;
            i += 2;
        } else {
            // The "0" is a digit itself: "0" alone is zero.
            radix = 8;
            digits = true;
            i += 1;
        }
    }
    for (; i < n; ++i) {
        const char c = text[i];
        quint64 digit;
        if (c >= '0' && c <= '9')
            digit = quint64(c - '0');
        else if (c >= 'a' && c <= 'z')
            digit = quint64(c - 'a' + 10);
        else if (c >= 'A' && c <= 'Z')
            digit = quint64(c - 'A' + 10);
        else
            break;
        // Ends the number at the first character that is no digit of the radix. In "08" the 8
        // stops an octal number, is no suffix either, and so makes the whole text invalid. U and L
        // count as 30 and 21, above the largest radix of 16, so a suffix is never taken for
        // digits.
        if (digit >= radix)
            break;
        digits = true;
        const quint64 next = number.magnitude * radix + digit;
        // Tests before the product can wrap, using a division that cannot overflow. With radix 10
        // and magnitude 1844674407370955161, a next digit 5 gives exactly the 64-bit maximum and
        // passes, while a 6 lowers the quotient by one and sets overflow.
        if (number.magnitude > (std::numeric_limits<quint64>::max() - digit) / radix)
            number.overflow = true;
        number.magnitude = next;
    }
    // At most three suffix letters, as in 12UL or 12ull.
    for (int letters = 0; i < n && letters < 3; ++i, ++letters) {
        const char c = text[i];
        if (c != 'U' && c != 'L' && c != 'u' && c != 'l')
            break;
    }
    while (i < n && expressionvalueIsSpace(text[i]))
        ++i;
    // The radix is handed back because integerOfWidth gives decimal numbers a tighter limit than
    // bit patterns.
    number.radix = radix;
    return digits && i == n;
}

[[noreturn]] void notANumber(QByteArrayView text)
{
    throw ParserException(QStringLiteral("'%1' is not a number")
                                  .arg(QString::fromLatin1(text.data(), text.size()).trimmed()));
}

// The integer a value of the given bits can take: a negative number its
// two's complement holds, or a number up to its unsigned maximum; for a
// signed value a decimal number only up to its signed maximum (a hex, octal
// or binary number is a bit pattern, which may set the sign bit).
quint64 integerOfWidth(QByteArrayView text, int bits, bool isSigned)
{
    CInteger number;
    if (!readCInteger(text, number))
        notANumber(text);
    bool fits = !number.overflow;
    const bool signedDecimal = isSigned && number.radix == 10 && !number.negative;
    // For 8 signed bits the limit is 127, so "127" fits and "128" does not, while "0xff" goes to
    // the next branch and is accepted as a pattern.
    if (fits && bits > 0 && bits <= 64 && signedDecimal) {
        fits = number.magnitude <= (quint64(1) << (bits - 1)) - 1;
    } else if (fits && bits > 0 && bits < 64) {
        // For 8 bits a negative number may have a magnitude up to 128 and any other number up to
        // 255. The shift by bits is defined here only because 64 is excluded by the condition.
        const quint64 limit = number.negative ? quint64(1) << (bits - 1) : (quint64(1) << bits) - 1;
        fits = number.magnitude <= limit;
    } else if (fits && number.negative) {
        // Reached for 64 bits or an unknown width: the lowest number is -2^63, and a positive
        // number is bounded by the overflow flag alone.
        fits = number.magnitude <= quint64(1) << 63;
    }
    if (!fits)
        throw ParserException(QStringLiteral("'%1' does not fit in %2 bits")
                                      .arg(QString::fromLatin1(text.data(), text.size()).trimmed())
                                      .arg(bits > 0 && bits < 64 ? bits : 64));
    // Negates in unsigned arithmetic, where wrapping is defined: "-1" becomes 64 one bits, and a
    // magnitude of 2^63 needs no special case.
    return number.negative ? 0 - number.magnitude : number.magnitude;
}

// The whole text as one floating-point number that a value of the size
// holds (4 bytes: single precision); infinities and NaNs only when typed.
double wholeDouble(QByteArrayView text, int size)
{
    // Created once and kept for the life of the process, so that the decimal point is "." whatever
    // locale the process runs in.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray copy(text.data(), text.size());
    const char *begin = copy.constData();
    char *stop = nullptr;
    // strtod_l sets errno only on failure and never clears it, so a stale ERANGE would otherwise
    // look like an overflow of this text.
    errno = 0;
    const double value = strtod_l(begin, &stop, cLocale);
    // ERANGE is also reported for numbers too close to zero, which are accepted. An infinity
    // without ERANGE was typed as one and is accepted too.
    const bool overflow = errno == ERANGE && std::isinf(value);
    const char *end = stop;
    while (*end && expressionvalueIsSpace(*end))
        ++end;
    // stop equal to begin means that no number was found; anything left after the white space, as
    // in "1.5abc", refuses the text.
    if (stop == begin || *end)
        notANumber(text);
    // A finite double can still be too large for 4 bytes: "1e39" is refused for size 4 but
    // accepted for size 8.
    if (overflow || (size == 4 && std::isfinite(value) && std::fabs(value) > double(FLT_MAX)))
        throw ParserException(QStringLiteral("'%1' is too large for a floating-point value of %2 bytes")
                                      .arg(QString::fromLatin1(text.data(), text.size()).trimmed())
                                      .arg(size == 4 ? 4 : 8));
    return value;
}

} // namespace

// Uses templateValue for its kind, size and width and reads text accordingly. For a symbol this is
// a write and not only a conversion: the text goes straight to setFromText, and the result refers
// to the same symbol.
ExpressionValue ExpressionValue::fromText(const ExpressionValue &templateValue, const QString &text)
{
    ExpressionValue v;
    v.m_kind = templateValue.m_kind;
    v.m_size = templateValue.m_size;
    v.m_bitWidth = templateValue.m_bitWidth;
    switch (v.m_kind) {
    case Boolean:
        // The match is exact, so "True", "1" or a word with spaces around it raises an exception;
        // trimming is done only for the message.
        if (text != QLatin1String("true") && text != QLatin1String("false"))
            throw ParserException(QStringLiteral("'%1' is neither true nor false").arg(text.trimmed()));
        v.m_payload = text == QLatin1String("true") ? 1 : 0;
        break;
    case Signed:
    case Unsigned:
        // Text that is no number, or a number the value's bits cannot hold,
        // must never reach the target as some other number.
        v.m_payload = integerOfWidth(text.toLatin1(), v.m_bitWidth > 0 ? v.m_bitWidth : v.m_size * 8,
                                     v.m_kind == Signed);
        break;
    case Text:
        v.m_text = text;
        break;
    case Symbol:
        v.m_symbol = templateValue.m_symbol;
        if (v.m_symbol)
            v.m_symbol->setFromText(text);
        break;
    case Floating:
        v.m_payload = std::bit_cast<quint64>(wholeDouble(text.toLatin1(), v.m_size));
        break;
    case None:
        break;
    }
    return v;
}

// Reads the payload as a number, sign-extended from the bit width or else from the size, for
// signed and unsigned kinds alike. A payload of 0xff with size 1 therefore gives -1. Texts,
// symbols and empty values give 0, so a caller who needs the contents of a symbol must resolve it
// first.
qint64 ExpressionValue::toSigned() const
{
    switch (m_kind) {
    case Boolean:
        return firstByte();
    case Signed:
    case Unsigned:
        // Extends the top bit of the field by hand. With width 3 and payload 5 (binary 101), bit 2
        // is set, and setting all bits from 3 upwards gives -3. A width of 64 is excluded because
        // shifting by 64 is undefined.
        if (m_bitWidth >= 1 && m_bitWidth <= 63) {
            if ((m_payload >> (m_bitWidth - 1)) & 1)
                return qint64(m_payload | (~quint64(0) << m_bitWidth));
            return qint64(m_payload);
        }
        switch (m_size) {
        case 1:
            return qint8(m_payload);
        case 2:
            return qint16(m_payload);
        case 4:
            return qint32(m_payload);
        default:
            return qint64(m_payload);
        }
    case Floating: {
        // Outside the 64-bit range the conversion is not defined in C++:
        // saturate, and read a NaN as 0.
        const double d = std::bit_cast<double>(m_payload);
        if (std::isnan(d))
            return 0;
        // The constant is 2^63, the first double above the signed range. The lower bound below is
        // tested with a strict comparison because -2^63 itself is representable.
        if (d >= 9223372036854775808.0)
            return std::numeric_limits<qint64>::max();
        if (d < -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    case Text:
    case Symbol:
    case None:
        break;
    }
    return 0;
}

// For integers this is the payload cut to the size, so -1 of size 2 gives 0xffff. For a floating
// value it is the raw bit pattern in the stored size and not the converted number: 1.0 gives
// 0x3f800000 with size 4. toText relies on this for hexadecimal and binary output.
quint64 ExpressionValue::toUnsigned() const
{
    switch (m_kind) {
    case Boolean:
        return firstByte();
    case Signed:
    case Unsigned:
        switch (m_size) {
        case 1:
            return m_payload & 0xff;
        case 2:
            return m_payload & 0xffff;
        case 4:
            return m_payload & 0xffffffffu;
        default:
            return m_payload;
        }
    case Floating: {
        const double d = std::bit_cast<double>(m_payload);
        switch (m_size) {
        case 8:
            return m_payload;
        case 4:
            return std::bit_cast<quint32>(toSingle(d));
        case 2: {
            // Binary16 built from the single-precision pattern by rebiasing
            // the exponent and dropping the low fraction bits.
            const quint32 bits = std::bit_cast<quint32>(toSingle(d));
            const quint32 sign = (bits >> 16) & 0x8000;
            if ((bits & 0x7fffffff) == 0)
                return sign;
            // Single precision biases its exponent by 127 and binary16 by 15. For 1.5 the pattern
            // is 0x3fc00000, so the exponent becomes 15 and the top fraction bits 0x200, together
            // 0x3e00.
            const quint32 exponent = ((bits >> 23) & 0xff) - 127 + 15;
            return sign | ((exponent & 0x1f) << 10) | ((bits >> 13) & 0x3ff);
        }
        default:
            return 0;
        }
    }
    case Text:
    case Symbol:
    case None:
        break;
    }
    return 0;
}

// Gives the numeric value, unlike toUnsigned, which gives a floating value's bits.
double ExpressionValue::toDouble() const
{
    switch (m_kind) {
    case Boolean:
        return firstByte();
    case Signed:
        return double(toSigned());
    case Unsigned:
        return double(toUnsigned());
    case Floating:
        return std::bit_cast<double>(m_payload);
    case Text:
    case Symbol:
    case None:
        break;
    }
    return 0.0;
}

// Tests identity and not the language's ==: nothing is resolved or converted, so a signed 1 and an
// unsigned 1 differ, and two symbols match only when they are the same object. The bit width is
// not compared, and a NaN differs from itself.
bool ExpressionValue::sameValue(const ExpressionValue &a, const ExpressionValue &b)
{
    if (a.m_kind != b.m_kind)
        return false;
    switch (a.m_kind) {
    case Boolean:
        return a.firstByte() == b.firstByte();
    case Signed:
    case Unsigned:
        return a.m_size == b.m_size && a.m_payload == b.m_payload;
    case None:
        return true;
    case Text:
        return a.m_text == b.m_text;
    case Symbol:
        return a.m_symbol == b.m_symbol;
    case Floating:
        return a.m_size == b.m_size && a.toDouble() == b.toDouble();
    }
    return false;
}

QString ExpressionValue::toText(int radix, bool unsignedDecimal, bool asCharacter,
                                const QString &floatFormat) const
{
    switch (m_kind) {
    case Boolean:
        return firstByte() ? QStringLiteral("true") : QStringLiteral("false");
    case Text:
        return m_text;
    case Symbol:
        return m_symbol ? m_symbol->text(0) : QString();
    case None:
        return QString();
    case Signed:
    case Unsigned:
    case Floating:
        break;
    }

    if (asCharacter) {
        const uint c = uint(m_payload & 0xffff);
        if (c >= 0x20 && c <= 0x7e)
            return QString(QChar(c));
        return QString::asprintf("\\u%04x", c);
    }
    if (radix < 2 || radix > 36)
        radix = 10;
    // Only signed decimal output shows a minus sign. In other radixes, or with unsignedDecimal
    // set, a negative number appears as its two's complement in its own size.
    if (m_kind == Signed && radix == 10 && !unsignedDecimal)
        return formatSigned(toSigned(), 10);
    if (m_kind == Floating && radix == 10)
        return formatDouble(toDouble(), floatFormat.isEmpty() ? QStringLiteral("%g") : floatFormat);

    // The digits are at first as short as possible; the switch below brings them to the width that
    // belongs to the size. Floating values get here only with a radix other than 10 and show their
    // bit pattern.
    QString digits = formatUnsigned(toUnsigned(), radix);
    // Sizes come from the debugger; keep a forged one from asking for a
    // padding of millions of digits.
    auto padAndCut = [&digits](int n) {
        n = std::min(n, 512);
        // An unknown size gives a width of 0, which leaves the digits as they are and does not cut
        // them all away.
        if (n <= 0)
            return;
        if (digits.size() < n)
            digits.prepend(QString(n - digits.size(), QLatin1Char('0')));
        else if (digits.size() > n)
            digits = digits.right(n);
    };
    auto digitsForSize = [this](int s1, int s2, int s4, int s8) {
        switch (m_size) {
        case 1:
            return s1;
        case 2:
            return s2;
        case 4:
            return s4;
        case 8:
            return s8;
        default:
            return 0;
        }
    };
    switch (radix) {
    case 16:
        // One hexadecimal digit covers four bits, rounded up: a width of 9 gives three digits.
        // Without a bit width each byte takes two, so 0x1f of size 2 prints as 0x001f.
        padAndCut(m_bitWidth > 0 ? (m_bitWidth + 3) / 4 : 2 * m_size);
        return QStringLiteral("0x") + digits;
    case 8:
        // An octal digit holds three bits, so 8, 16, 32 and 64 bits need 3, 6, 11 and 22 digits.
        // The prefix "0" comes in addition to these.
        padAndCut(digitsForSize(3, 6, 11, 22));
        return QStringLiteral("0") + digits;
    case 2:
        padAndCut(m_bitWidth > 0 ? m_bitWidth : 8 * m_size);
        return QStringLiteral("0b") + digits;
    case 10: {
        // The digit counts of the largest unsigned numbers of 1, 2, 4 and 8 bytes, such as 255 and
        // 65535. Decimal output is never padded, since a leading zero would mark an octal number.
        const int n = digitsForSize(3, 5, 10, 20);
        if (n > 0 && digits.size() > n)
            digits = digits.right(n);
        return digits;
    }
    default:
        return digits;
    }
}

// Goes one step only. A symbol whose contents are a further symbol stays a symbol, and so does a
// null one; as a left operand both then reach the unsupported case of the operators.
void ExpressionValue::resolve()
{
    if (m_kind == Symbol && m_symbol)
        *this = m_symbol->value();
}

// Serves + - * and /. The left operand decides the kind and the size of the result, except that a
// floating right operand first turns a left integer or boolean into a floating value.
ExpressionValue ExpressionValue::arithmetic(Arithmetic op, ExpressionValue right) const
{
    ExpressionValue left = *this;
    left.resolve();
    right.resolve();

    if (right.m_kind == Floating && left.m_kind != Floating) {
        switch (left.m_kind) {
        case Boolean:
            left = fromDouble(left.firstByte(), left.m_size);
            break;
        case Signed:
            left = fromDouble(double(qint64(left.m_payload)), left.m_size);
            break;
        case Unsigned:
            left = fromDouble(double(left.m_payload), left.m_size);
            break;
        default:
            break;
        }
    }

    if (op == Arithmetic::Divide) {
        // These kinds convert to 0, so without this check they would be reported as a division by
        // zero.
        if (right.m_kind == Text || right.m_kind == Symbol || right.m_kind == None)
            unsupportedNumeric();
        bool zero = false;
        // Reads the divisor with the same conversion that the calculation below uses for this left
        // kind, so that the divisor tested is the one divided by and no integer division by zero
        // can trap.
        switch (left.m_kind) {
        case Boolean:
            zero = right.firstByte() == 0;
            break;
        case Signed:
            zero = right.toSigned() == 0;
            break;
        case Unsigned:
            zero = right.toUnsigned() == 0;
            break;
        case Floating:
            zero = right.toDouble() == 0.0;
            break;
        default:
            break;
        }
        if (zero)
            expressionvalueRaise("divide by zero");
    }

    switch (left.m_kind) {
    case Boolean: {
        // Results collapse to true or false: Add acts as "or", Subtract as "not equal" and
        // Multiply as "and".
        const uint a = left.firstByte();
        const uint b = right.firstByte();
        switch (op) {
        case Arithmetic::Add:
            return fromBool(a + b != 0);
        case Arithmetic::Subtract:
            return fromBool(a != b);
        case Arithmetic::Multiply:
            return fromBool(a * b != 0);
        case Arithmetic::Divide:
            return fromBool(a / b != 0);
        }
        break;
    }
    case Signed:
    case Unsigned: {
        // Wrapping arithmetic is done on the unsigned payload, where C++
        // defines it.
        const bool isSigned = left.m_kind == Signed;
        const quint64 a = left.m_payload;
        // Brings the right operand to 64 bits in the manner of the left kind. For a signed left
        // side a 1-byte -1 is sign-extended, so that adding it subtracts one.
        const quint64 b = isSigned ? quint64(right.toSigned()) : right.toUnsigned();
        quint64 result = 0;
        switch (op) {
        case Arithmetic::Add:
            result = a + b;
            break;
        case Arithmetic::Subtract:
            result = a - b;
            break;
        case Arithmetic::Multiply:
            result = a * b;
            break;
        case Arithmetic::Divide:
            if (!isSigned)
                result = a / b;
            else if (qint64(b) == -1)
                // The most negative value divided by -1 overflows (SIGFPE on
                // x86): take the wrapped negation, as for every other value.
                result = 0 - a;
            else
                result = quint64(qint64(a) / qint64(b));
            break;
        }
        // Keeps the kind and size of the left operand but not a cut payload: unsigned 200 + 100 of
        // size 1 stores 300, which toUnsigned reads as 44.
        ExpressionValue v = left;
        v.m_payload = result;
        // The result is no longer confined to the field's bits. If a width of 3 were kept, 3 + 1
        // would store 4, and toSigned would read it as -4.
        v.m_bitWidth = 0;
        return v;
    }
    case Floating: {
        const double a = left.toDouble();
        const double b = right.toDouble();
        double result = 0;
        switch (op) {
        case Arithmetic::Add:
            result = a + b;
            break;
        case Arithmetic::Subtract:
            result = a - b;
            break;
        case Arithmetic::Multiply:
            result = a * b;
            break;
        case Arithmetic::Divide:
            result = a / b;
            break;
        }
        return fromDouble(result, left.m_size);
    }
    default:
        break;
    }
    unsupportedNumeric();
}

ExpressionValue ExpressionValue::operator+(ExpressionValue right) const
{
    return arithmetic(Arithmetic::Add, std::move(right));
}

ExpressionValue ExpressionValue::operator-(ExpressionValue right) const
{
    return arithmetic(Arithmetic::Subtract, std::move(right));
}

ExpressionValue ExpressionValue::operator*(ExpressionValue right) const
{
    return arithmetic(Arithmetic::Multiply, std::move(right));
}

ExpressionValue ExpressionValue::operator/(ExpressionValue right) const
{
    return arithmetic(Arithmetic::Divide, std::move(right));
}

// Stands apart from arithmetic because it has no floating form: a floating left operand is
// refused, and for a signed left side a floating right operand is truncated, so 7 % 2.5 is 7 % 2,
// which is 1.
ExpressionValue ExpressionValue::operator%(ExpressionValue right) const
{
    ExpressionValue left = *this;
    left.resolve();
    right.resolve();
    switch (left.m_kind) {
    case Boolean: {
        const uint b = right.firstByte();
        if (b == 0)
            expressionvalueRaise("divide by zero");
        return fromBool(left.firstByte() % b != 0);
    }
    case Signed: {
        const qint64 b = right.toSigned();
        if (b == 0)
            expressionvalueRaise("divide by zero");
        ExpressionValue v = left;
        // The most negative value modulo -1 traps on x86; its remainder is 0.
        v.m_payload = b == -1 ? 0 : quint64(qint64(left.m_payload) % b);
        v.m_bitWidth = 0;
        return v;
    }
    case Unsigned: {
        const quint64 b = right.toUnsigned();
        if (b == 0)
            expressionvalueRaise("divide by zero");
        ExpressionValue v = left;
        v.m_payload = left.m_payload % b;
        v.m_bitWidth = 0;
        return v;
    }
    default:
        break;
    }
    unsupportedNumeric();
}

// Works on the full 64-bit payload after converting the right operand to suit the left. A signed
// mask of -1 therefore keeps all bits whatever its size. Floating values and texts on the left are
// refused.
ExpressionValue ExpressionValue::bitwise(Bitwise op, ExpressionValue right) const
{
    ExpressionValue left = *this;
    left.resolve();
    right.resolve();
    switch (left.m_kind) {
    case Boolean: {
        const uint a = left.firstByte();
        const uint b = right.firstByte();
        switch (op) {
        case Bitwise::And:
            return fromBool((a & b) != 0);
        case Bitwise::Or:
            return fromBool((a | b) != 0);
        case Bitwise::Xor:
            return fromBool(a != b);
        }
        break;
    }
    case Signed:
    case Unsigned: {
        const quint64 b = left.m_kind == Signed ? quint64(right.toSigned()) : right.toUnsigned();
        ExpressionValue v = left;
        switch (op) {
        case Bitwise::And:
            v.m_payload &= b;
            break;
        case Bitwise::Or:
            v.m_payload |= b;
            break;
        case Bitwise::Xor:
            v.m_payload ^= b;
            break;
        }
        v.m_bitWidth = 0;
        return v;
    }
    default:
        break;
    }
    unsupportedNumeric();
}

ExpressionValue ExpressionValue::operator&(ExpressionValue right) const
{
    return bitwise(Bitwise::And, std::move(right));
}

ExpressionValue ExpressionValue::operator|(ExpressionValue right) const
{
    return bitwise(Bitwise::Or, std::move(right));
}

ExpressionValue ExpressionValue::operator^(ExpressionValue right) const
{
    return bitwise(Bitwise::Xor, std::move(right));
}

// Both operands are evaluated before this runs, since overloaded && and || do not short-circuit in
// C++. The result takes the left operand's kind: true or false for booleans, otherwise 1 or 0 in
// the left operand's size.
ExpressionValue ExpressionValue::logical(bool isAnd, ExpressionValue right) const
{
    ExpressionValue left = *this;
    left.resolve();
    right.resolve();
    bool a = false;
    bool b = false;
    switch (left.m_kind) {
    case Boolean:
        a = left.firstByte() != 0;
        b = right.firstByte() != 0;
        return fromBool(isAnd ? (a && b) : (a || b));
    case Signed:
        a = left.m_payload != 0;
        b = right.toSigned() != 0;
        return fromSigned((isAnd ? (a && b) : (a || b)) ? 1 : 0, left.m_size);
    case Unsigned:
        a = left.m_payload != 0;
        b = right.toUnsigned() != 0;
        return fromUnsigned((isAnd ? (a && b) : (a || b)) ? 1 : 0, left.m_size);
    default:
        break;
    }
    unsupportedNumeric();
}

ExpressionValue ExpressionValue::operator&&(ExpressionValue right) const
{
    return logical(true, std::move(right));
}

ExpressionValue ExpressionValue::operator||(ExpressionValue right) const
{
    return logical(false, std::move(right));
}

// Reduces both operands to one order value, from which the six operators read their answer, and
// returns a boolean whatever the operand kinds. Floating values, unresolved symbols and empty
// values on the left raise an exception.
ExpressionValue ExpressionValue::compare(Comparison op, ExpressionValue right) const
{
    ExpressionValue left = *this;
    left.resolve();
    right.resolve();
    // -1, 0 or 1, computed per kind
    int order = 0;
    switch (left.m_kind) {
    case Boolean: {
        const uint a = left.firstByte();
        const uint b = right.firstByte();
        order = (a > b) - (a < b);
        break;
    }
    case Signed: {
        const qint64 a = qint64(left.m_payload);
        const qint64 b = right.toSigned();
        // Subtracts two truth values and not the operands, whose difference could overflow: for 3
        // and 5 this is 0 - 1, so -1.
        order = (a > b) - (a < b);
        break;
    }
    case Unsigned: {
        const quint64 a = left.m_payload;
        const quint64 b = right.toUnsigned();
        order = (a > b) - (a < b);
        break;
    }
    case Text:
        order = (left.m_text > right.m_text) - (left.m_text < right.m_text);
        break;
    default:
        expressionvalueRaise("unsupported comparison operation");
    }
    switch (op) {
    case Comparison::Eq:
        return fromBool(order == 0);
    case Comparison::Ne:
        return fromBool(order != 0);
    case Comparison::Lt:
        return fromBool(order < 0);
    case Comparison::Le:
        return fromBool(order <= 0);
    case Comparison::Gt:
        return fromBool(order > 0);
    case Comparison::Ge:
        return fromBool(order >= 0);
    }
    return fromBool(false);
}

ExpressionValue ExpressionValue::operator==(ExpressionValue right) const
{
    return compare(Comparison::Eq, std::move(right));
}

ExpressionValue ExpressionValue::operator!=(ExpressionValue right) const
{
    return compare(Comparison::Ne, std::move(right));
}

ExpressionValue ExpressionValue::operator<(ExpressionValue right) const
{
    return compare(Comparison::Lt, std::move(right));
}

ExpressionValue ExpressionValue::operator<=(ExpressionValue right) const
{
    return compare(Comparison::Le, std::move(right));
}

ExpressionValue ExpressionValue::operator>(ExpressionValue right) const
{
    return compare(Comparison::Gt, std::move(right));
}

ExpressionValue ExpressionValue::operator>=(ExpressionValue right) const
{
    return compare(Comparison::Ge, std::move(right));
}

// Shares the syntax of readCInteger but applies no range: the overflow flag is not consulted, so a
// larger number wraps to 64 bits, and "-1" gives 64 one bits. integerOfWidth is the variant that
// enforces a width.
quint64 parseCInteger(QByteArrayView text)
{
    CInteger number;
    if (!readCInteger(text, number))
        notANumber(text);
    return number.negative ? 0 - number.magnitude : number.magnitude;
}

double parseCDouble(QByteArrayView text)
{
    // strtod itself follows the process locale, which Qt sets from the
    // environment; the expression language always writes "." as the point.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray copy(text.data(), text.size()); // strtod needs a terminator
    // Without an end pointer the text behind the number is ignored: "1.5f" gives 1.5, and a text
    // that starts with no number gives 0. wholeDouble is the strict counterpart.
    return strtod_l(copy.constData(), nullptr, cLocale);
}

QString formatUnsigned(quint64 value, int radix)
{
    if (radix < 2 || radix > 36)
        radix = 10;
    // Room for the longest case, 64 binary digits, and the terminator.
    char buffer[65];
    int pos = 64;
    buffer[pos] = '\0';
    // Fills the buffer from its end, lowest digit first: 255 in radix 16 writes f twice. Testing
    // after the first pass makes zero print as "0" and not as nothing.
    do {
        buffer[--pos] = kDigits[value % quint64(radix)];
        value /= quint64(radix);
    } while (value != 0);
    return QString::fromLatin1(buffer + pos, 64 - pos);
}

QString formatSigned(qint64 value, int radix)
{
    // Negating after the conversion to unsigned also works for the lowest number, whose magnitude
    // 2^63 does not fit in a qint64.
    if (value < 0)
        return QLatin1Char('-') + formatUnsigned(0 - quint64(value), radix);
    return formatUnsigned(quint64(value), radix);
}

QString formatDouble(double value, const QString &format)
{
    // Handled ahead of the format so that these values have one spelling, independent of the
    // format's letter and width.
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    QByteArray f = format.toLatin1();
    // An unsuitable format is replaced and not reported, so the value still shows: "%d" or "%s"
    // prints as "%g" would.
    if (!isSafeDoubleFormat(f))
        f = QByteArrayLiteral("%g");
    // The first call only measures. The buffer gets one byte more for the terminator snprintf
    // writes, and truncate removes it again before the conversion.
    const int length = std::snprintf(nullptr, 0, f.constData(), value);
    if (length <= 0)
        return QString();
    QByteArray out(length + 1, '\0');
    std::snprintf(out.data(), out.size(), f.constData(), value);
    out.truncate(length);
    return QString::fromLatin1(out);
}
