// The tagged value the expression evaluator produces and in which the debugger
// views receive variables, registers and memory: conversions, display texts in
// every radix and the binary operators of the expression language.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class ExpressionSymbol;

class ExpressionValue
{
public:
    enum Kind : qint32 {
        Boolean = 0,
        Signed = 1,
        Unsigned = 2,
        Text = 3,
        Symbol = 4,
        Floating = 5,
        None = 6,
    };

    // Kind none, size 2.
    ExpressionValue() = default;

    static ExpressionValue fromBool(bool value);
    static ExpressionValue fromSigned(qint64 value, int size, int bitWidth = 0);
    static ExpressionValue fromUnsigned(quint64 value, int size, int bitWidth = 0);
    static ExpressionValue fromDouble(double value, int size);
    // A value of kind text (size 0).
    static ExpressionValue fromString(const QString &text);
    // A value referring to a symbol that its parser keeps alive.
    static ExpressionValue fromSymbol(ExpressionSymbol *symbol);
    // A value of the template's kind, size and bit width read from text as a
    // user would type it. Throws ParserException, saying why, when the text is
    // not one number (integers and doubles alike: "12abc", "1.5" for an
    // integer), is a number the value's bits cannot hold, or is neither
    // "true" nor "false" for a boolean.
    static ExpressionValue fromText(const ExpressionValue &templateValue, const QString &text);

    Kind kind() const { return m_kind; }
    int size() const { return m_size; }
    int bitWidth() const { return m_bitWidth; }
    // The raw 64-bit payload, not narrowed by the size.
    quint64 payload() const { return m_payload; }
    // The contents of a text value; empty for other kinds.
    const QString &text() const { return m_text; }
    // The symbol of a symbol value; null for other kinds.
    ExpressionSymbol *symbol() const { return m_symbol; }
    bool isSymbol() const { return m_kind == Symbol; }

    qint64 toSigned() const;
    quint64 toUnsigned() const;
    double toDouble() const;
    QString toText(int radix = 10, bool unsignedDecimal = false, bool asCharacter = false,
                   const QString &floatFormat = QString()) const;

    // Whether a display would show no change from a to b: kinds must agree;
    // integers by size and contents, doubles by size and number (NaN never
    // equals), texts by text, aggregates by the symbol they stand for, two
    // values of no kind always.
    static bool sameValue(const ExpressionValue &a, const ExpressionValue &b);

    // Replaces a symbol value by the symbol's own value; other kinds stay.
    void resolve();

    // The left operand decides the kind of the result; see the .cpp file for
    // the promotion rules. All of them may throw ParserException.
    ExpressionValue operator==(ExpressionValue right) const;
    ExpressionValue operator!=(ExpressionValue right) const;
    ExpressionValue operator<(ExpressionValue right) const;
    ExpressionValue operator<=(ExpressionValue right) const;
    ExpressionValue operator>(ExpressionValue right) const;
    ExpressionValue operator>=(ExpressionValue right) const;
    ExpressionValue operator+(ExpressionValue right) const;
    ExpressionValue operator-(ExpressionValue right) const;
    ExpressionValue operator*(ExpressionValue right) const;
    ExpressionValue operator/(ExpressionValue right) const;
    ExpressionValue operator%(ExpressionValue right) const;
    ExpressionValue operator&(ExpressionValue right) const;
    ExpressionValue operator|(ExpressionValue right) const;
    ExpressionValue operator^(ExpressionValue right) const;
    ExpressionValue operator&&(ExpressionValue right) const;
    ExpressionValue operator||(ExpressionValue right) const;

    // The first byte of the payload: a boolean's value, and what a boolean
    // left operand takes of any right operand.
    quint8 firstByte() const { return quint8(m_payload & 0xff); }

private:
    enum class Arithmetic { Add, Subtract, Multiply, Divide };
    enum class Bitwise { And, Or, Xor };
    enum class Comparison { Eq, Ne, Lt, Le, Gt, Ge };

    ExpressionValue arithmetic(Arithmetic op, ExpressionValue right) const;
    ExpressionValue bitwise(Bitwise op, ExpressionValue right) const;
    ExpressionValue logical(bool isAnd, ExpressionValue right) const;
    ExpressionValue compare(Comparison op, ExpressionValue right) const;

    Kind m_kind = None;
    quint64 m_payload = 0;
    int m_size = 2;
    int m_bitWidth = 0;
    QString m_text;
    // Not owned: symbols belong to the parser that made them.
    ExpressionSymbol *m_symbol = nullptr;
};

// C-style integer literal reader: optional sign, "0x", "0b" or "0" radix
// prefix, digits of that radix, an optional U/L suffix and white space; wraps
// around in 64 bits. Text that is anything else throws ParserException.
quint64 parseCInteger(QByteArrayView text);
// Reads a floating-point number from the start of text as strtod does, but
// always with "." as the decimal point whatever the process locale.
double parseCDouble(QByteArrayView text);
// Digits in radix 2 to 36; the signed form puts "-" before a negative
// value's magnitude.
QString formatSigned(qint64 value, int radix);
QString formatUnsigned(quint64 value, int radix);
// "NaN", "Inf", "-Inf", or value formatted by the printf-style format.
QString formatDouble(double value, const QString &format);
