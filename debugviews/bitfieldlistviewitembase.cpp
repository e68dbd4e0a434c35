/*
 * Keeps a row's value and turns it into text and back. setValue stores the number and passes it
 * through showValue to the subclass's valueText, while parseValue reads what the user types. The
 * width from valueBits governs masking, padding and sign, so it has to be right before a value is
 * shown.
 */
#include "debugviews/bitfieldlistviewitembase.h"

#include "debugviews/radix.h"

BitFieldListViewItemBase::BitFieldListViewItemBase(Q3ListViewItem *parent, const QString &name)
    : ZorvanListViewItem(parent, ZorvanListViewItem::lastChildItem(parent), name), m_name(name)
{
}

BitFieldListViewItemBase::BitFieldListViewItemBase(Q3ListView *parent, const QString &name)
    : ZorvanListViewItem(parent, nullptr, name), m_name(name)
{
}

int BitFieldListViewItemBase::valueBits() const
{
    // A 4-byte register has 32 bits, a field of 3 and 2 bits has 5. The lower bound matters
    // because formatValue and the edit check shift by bits - 1.
    return isField ? std::clamp(width + width2, 1, 64) : std::clamp(width * 8, 8, 64);
}

void BitFieldListViewItemBase::setValue(quint64 newValue)
{
    // The first value is never marked as changed, and reading the same value again takes the red
    // away.
    const bool changed = hasValue && newValue != value;
    value = newValue;
    hasValue = true;
    if (changed)
        m_columnColors.insert(1, QColor(Qt::red));
    else
        m_columnColors.remove(1);
    showValue();
}

void BitFieldListViewItemBase::showValue()
{
    setText(1, hasValue ? valueText() : QString());
}

QString BitFieldListViewItemBase::formatValue(quint64 value, int bits, int radix)
{
    if (bits < 64)
        value &= (quint64(1) << bits) - 1;
    switch (radix) {
    case Radix::Character: {
        QString text;
        // Goes from the highest byte down: 0x41424300 in 32 bits shows as 'ABC.', with a dot for a
        // byte that is not printable ASCII.
        for (int byte = (bits + 7) / 8 - 1; byte >= 0; --byte) {
            const char16_t c = char16_t((value >> (8 * byte)) & 0xff);
            text += QChar(c).isPrint() && c < 0x7f ? QChar(c) : QLatin1Char('.');
        }
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    case Radix::Binary:
        return QStringLiteral("0b") + QString::number(value, 2).rightJustified(bits, QLatin1Char('0'));
    case Radix::Octal:
        // Zero is handled apart, as the prefix would make it "00".
        return value == 0 ? QStringLiteral("0") : QLatin1Char('0') + QString::number(value, 8);
    case Radix::Decimal: {
        // Signed: the top bit of the value's width is the sign.
        qint64 number = qint64(value);
        // Fills the bits above the width with ones when the sign bit is set: 0xFE in 8 bits
        // becomes -2.
        if (bits < 64 && (value >> (bits - 1)) & 1)
            number = qint64(value | ~((quint64(1) << bits) - 1));
        return QString::number(number);
    }
    case Radix::Unsigned:
        return QString::number(value);
    default:
        // Padded to the digits that the width needs: 0x2A in 12 bits shows as 0x02A.
        return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified((bits + 3) / 4, QLatin1Char('0'));
    }
}

bool BitFieldListViewItemBase::parseValue(const QString &text, quint64 &value)
{
    QString digits = text.trimmed();
    bool negative = false;
    // The sign is taken off before the prefix is looked at, so "-0x10" is read as -16.
    if (digits.startsWith(QLatin1Char('-'))) {
        negative = true;
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits = digits.mid(2);
    } else if (digits.startsWith(QLatin1String("0b"), Qt::CaseInsensitive)) {
        base = 2;
        digits = digits.mid(2);
    } else if (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) {
        base = 8;
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return false;
    bool ok = false;
    const quint64 number = digits.toULongLong(&ok, base);
    if (!ok)
        return false;
    // A negative number is returned in two's complement over 64 bits, so -1 has all bits set;
    // onItemRenamed relies on this to get the magnitude back.
    value = negative ? quint64(-qint64(number)) : number;
    return true;
}
