// The display format of a register or bit-field row's value, as a radix
// code: 1 character, 2 binary, 8 octal, 10 signed decimal, 11 unsigned
// decimal, 16 hexadecimal. Rows that offer a choice of format carry one;
// the registers window's format commands act only on such rows.
#pragma once

class Radix
{
public:
    enum Code { Character = 1, Binary = 2, Octal = 8, Decimal = 10, Unsigned = 11, Hexadecimal = 16 };

    virtual ~Radix() = default;
    virtual void setRadix(int code) { m_radix = code; }
    int radix() const { return m_radix; }

protected:
    int m_radix = Hexadecimal;
};
