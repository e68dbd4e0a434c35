/*
 * Turns the stored text of a setting into rectangles, booleans and choices, and back into text.
 * The typed setters build a text and hand it to the virtual setValue(const QString &), and the
 * readers start from the virtual value(), so a subclass supplies nothing but the storage. The
 * class pointer may be null; the methods here then fall back to an empty text or a warning.
 */
#include "project/propertyvalue.h"

#include "foundation/debugprint.h"
#include "project/propertyclass.h"

#include <QStringList>

namespace {

// Conversion warnings go to the diagnostic channel; they point at a caller
// that stores an index its class cannot hold, never at the user's input.
void warn(const char *text)
{
    if (DebugPrint::enabled(DebugPrint::Warnings))
        debugPrintf("warning", 0x1, "%s", text);
}

} // namespace

PropertyValue::PropertyValue(PropertyClass *propertyClass)
    : m_propertyClass(propertyClass)
{
}

PropertyValue::~PropertyValue() = default;

QString PropertyValue::description() const
{
    return m_propertyClass ? m_propertyClass->longText() : QString();
}

void PropertyValue::setToDefault()
{
    setValue(m_propertyClass ? m_propertyClass->defaultValue() : QString());
}

QString PropertyValue::toString() const
{
    return value();
}

QRect PropertyValue::toRect() const
{
    const QString text = value();
    if (text.isNull())
        return {};
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return {};
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok, 10);
        if (!ok)
            return {};
    }
    // "10,20,300,200" gives left 10, top 20, width 300 and height 200, the order in which
    // setValue(const QRect &) writes them.
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

void PropertyValue::setValue(const QRect &rect)
{
    setValue(QStringLiteral("%1,%2,%3,%4")
                     .arg(rect.left())
                     .arg(rect.top())
                     .arg(rect.width())
                     .arg(rect.height()));
}

bool PropertyValue::toBool() const
{
    QString text = value();
    if (text.isEmpty() && m_propertyClass)
        text = m_propertyClass->defaultValue();
    if (m_propertyClass) {
        // With two choices the second one means true: for Off and On, "On" reads as true. This
        // match is case-sensitive, unlike "true" and "yes" below.
        const QStringList choices = m_propertyClass->enumerates();
        if (choices.size() == 2 && text == choices.at(1))
            return true;
    }
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
            || text == QLatin1String("1");
}

void PropertyValue::setValue(int index)
{
    // The class is dereferenced after the check, so -1 must stay outside the values of Boolean and
    // Enumeration.
    const int type = m_propertyClass ? m_propertyClass->type() : -1;
    if (type != PropertyClass::Boolean && type != PropertyClass::Enumeration) {
        warn("PropertyValue::setValue(int): Setting a non-Boolean property");
        return;
    }
    const QStringList choices = m_propertyClass->enumerates();
    if (index < 0 || index >= choices.size()) {
        warn("PropertyValue::setValue(int): Setting an enumeration to a value which isn't in its "
             "enumerates");
        return;
    }
    setValue(choices.at(index));
}
