/*
 * Converts the text of a setting to and from bool, int, rectangle, font and list, on top of the
 * value() and setValue(text) that derived kinds supply. Typed setters build a text and pass it to
 * the text setter; setValue(bool) goes through setValue(int). The bool, int, font and list readers
 * use the class's default when the text is empty, while toString() and toRect() do not. The class
 * may be null, so each use of it is guarded.
 */
#include "settings/propertyvalue.h"

#include "foundation/debugprint.h"
#include "foundation/xml/macroexpander.h"
#include "settings/environmentaction.h"
#include "settings/propertyclass.h"

#include <QActionGroup>
#include <QCoreApplication>

namespace {

// Conversion warnings go to the diagnostic channel; they point at a caller
// that stores an index its class cannot hold, never at the user's input.
void warn(const char *text)
{
    if (DebugPrint::enabled(DebugPrint::Warnings))
        debugPrintf("warning", 0x1, "%s", text);
}

constexpr int HistoryLength = 10;

} // namespace

// The read-only flag is copied here; a later change of the class's flag does not reach values that
// already exist.
PropertyValue::PropertyValue(PropertyClass *propertyClass)
    : m_readOnly(propertyClass && propertyClass->readOnly())
    , m_propertyClass(propertyClass)
{
}

PropertyValue::~PropertyValue()
{
    // The group's actions point back at this value, so they go with it.
    delete m_action.data();
}

QString PropertyValue::description() const
{
    return m_propertyClass ? m_propertyClass->longText() : QString();
}

void PropertyValue::setToDefault()
{
    setValue(m_propertyClass ? m_propertyClass->defaultValue() : QString());
}

QActionGroup *PropertyValue::action()
{
    // The guarded pointer turns null when the application deletes the group, so a dead group is
    // not handed out.
    if (m_action)
        return m_action;
    // -1 matches no type code, so a value without a class leaves here and the class can be used
    // freely below.
    const int type = m_propertyClass ? m_propertyClass->type() : -1;
    if (type != PropertyClass::Boolean && type != PropertyClass::Enumeration)
        return nullptr;
    m_action = new QActionGroup(QCoreApplication::instance());
    m_action->setExclusive(true);
    // The stored text itself is compared, not the default: an inherited empty value matches no
    // non-empty choice.
    const QString current = value();
    for (const QString &choice : m_propertyClass->enumerates())
        new EnvironmentAction(this, choice, current == choice, m_action);
    return m_action;
}

void PropertyValue::addToHistory(const QString &text, bool force)
{
    if (text.isEmpty() && !force)
        return;
    // Adding "b" to the list a, b, c gives b, a, c: the old entry goes before the new one is put
    // in front. An empty value starts from the class's default list.
    QStringList history = toStringList(false);
    history.removeOne(text);
    history.prepend(text);
    while (history.size() > HistoryLength)
        history.removeLast();
    setValue(joinEscapedList(history));
}

QString PropertyValue::toString() const
{
    return value();
}

bool PropertyValue::toBool() const
{
    QString text = value();
    if (text.isEmpty() && m_propertyClass)
        text = m_propertyClass->defaultValue();
    if (m_propertyClass) {
        // The position among the choices decides, so a class with its own pair of words works too:
        // index 1 is true. A text outside the first two choices falls through to the fixed words
        // below.
        const qsizetype index = m_propertyClass->enumerates().indexOf(text);
        if (index == 0 || index == 1)
            return index == 1;
    }
    const QString lower = text.toLower();
    return lower == QLatin1String("true") || lower == QLatin1String("yes")
            || lower == QLatin1String("1");
}

int PropertyValue::toInt() const
{
    QString text = value();
    if (text.isEmpty() && m_propertyClass)
        text = m_propertyClass->defaultValue();
    const int type = m_propertyClass ? m_propertyClass->type() : -1;
    // A text that is not among the choices has index -1, which is raised to 0, the first choice.
    if (type == PropertyClass::Boolean || type == PropertyClass::Enumeration)
        return int(std::max<qsizetype>(m_propertyClass->enumerates().indexOf(text), 0));
    bool ok = false;
    // Base 0 follows the C prefixes: "0x1F" reads as 31 and "010" as 8. A text that is no number
    // gives 0.
    const int number = text.trimmed().toInt(&ok, 0);
    return ok ? number : 0;
}

QRect PropertyValue::toRect() const
{
    const QString text = value();
    if (text.isNull())
        return {};
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return {};
    // One bad part rejects the whole text: "1,2,x,4" gives the null rectangle, not a partly filled
    // one.
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok, 10);
        if (!ok)
            return {};
    }
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

QFont PropertyValue::toFont(const QFont &fallback) const
{
    QString text = value();
    if (text.isEmpty() && m_propertyClass)
        text = m_propertyClass->defaultValue();
    // The fallback serves only when neither the value nor the class's default has a text.
    if (text.isEmpty())
        return fallback;
    QFont font;
    font.fromString(text);
    return font;
}

QStringList PropertyValue::toStringList(bool keepEmpty) const
{
    QString text = value();
    if (text.isEmpty() && m_propertyClass)
        text = m_propertyClass->defaultValue();
    return splitEscapedList(text, keepEmpty);
}

void PropertyValue::setValue(int number)
{
    const int type = m_propertyClass ? m_propertyClass->type() : -1;
    switch (type) {
    case PropertyClass::Boolean:
    case PropertyClass::Enumeration: {
        const QStringList choices = m_propertyClass->enumerates();
        if (number >= 0 && number < choices.size()) {
            setValue(choices.at(number));
            return;
        }
        // An index outside the choices clears the value rather than keeping the old one, so the
        // readers above go back to the class's default.
        setValue(QString());
        if (DebugPrint::enabled(DebugPrint::Warnings)) {
            warn("PropertyValue::setValue(int): Setting an enumeration to a value which isn't in "
                 "its enumerates");
            debugPrintf("warning", 0x1, "%s",
                        QStringLiteral("--- setting %1 to %2")
                                .arg(m_propertyClass->name())
                                .arg(number)
                                .toLocal8Bit()
                                .constData());
        }
        return;
    }
    case PropertyClass::HexInteger:
        setValue(formatHexValue(number, m_propertyClass->maximum()));
        return;
    case PropertyClass::Integer:
    case PropertyClass::BoundedInteger:
        setValue(QString::number(number));
        return;
    // Nothing is stored for the remaining types, nor for a value without a class, whose type is
    // -1.
    default:
        warn("PropertyValue::setValue(int): Setting a non-integer property");
        return;
    }
}

void PropertyValue::setValue(bool on)
{
    // This only warns; setValue(int) decides what happens. On a Boolean class 1 picks the second
    // choice, an integer class stores "1", and a text class stores nothing.
    if (!m_propertyClass || m_propertyClass->type() != PropertyClass::Boolean)
        warn("PropertyValue::setValue(int): Setting a non-Boolean property");
    setValue(on ? 1 : 0);
}

void PropertyValue::setValue(const QRect &rect)
{
    // Width and height are written, not the right and bottom edges, because toRect() reads the
    // last two numbers as a size.
    setValue(QStringLiteral("%1,%2,%3,%4")
                     .arg(rect.left())
                     .arg(rect.top())
                     .arg(rect.width())
                     .arg(rect.height()));
}

void PropertyValue::setValue(const QStringList &items)
{
    setValue(joinEscapedList(items));
}

QString formatHexValue(int value, int maximum)
{
    // Taken as unsigned, so a negative maximum gives the full eight digits, while a maximum of 0
    // gives one.
    const quint32 limit = quint32(maximum);
    int digits = 8;
    if (limit <= 0xF)
        digits = 1;
    else if (limit < 0x100)
        digits = 2;
    else if (limit <= 0xFFF)
        digits = 3;
    else if (limit <= 0xFFFF)
        digits = 4;
    else if (limit <= 0xFFFFF)
        digits = 5;
    else if (limit <= 0xFFFFFF)
        digits = 6;
    else if (limit < 0x10000000)
        digits = 7;
    // The digit count is a minimum width. With a maximum of 255, 10 becomes "0x0a" and 4096 still
    // becomes "0x1000"; -1 is written "0xffffffff".
    return QStringLiteral("0x")
            + QStringLiteral("%1").arg(quint32(value), digits, 16, QLatin1Char('0'));
}
