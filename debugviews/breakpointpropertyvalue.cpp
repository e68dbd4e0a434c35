/*
 * Converts single settings of a breakpoint to text and back for the properties dialog. A value
 * takes its text when it is made, the dialog changes that copy, and writeBack parses it into the
 * item, which must still exist at that moment. The state and the target are left to the caller.
 */
#include "breakpointpropertyvalue.h"

#include "debugviews/breakpointlistitem.h"

namespace {

QString yesNo(bool yes)
{
    return yes ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Numbers that do not read as unsigned decimals store 0.
int unsignedNumber(const QString &text)
{
    bool ok = false;
    const uint number = text.toUInt(&ok, 10);
    // The bound is the largest int: "2147483647" is kept, while "2147483648" still parses as
    // unsigned but gives 0, like "-5" or an empty text.
    return ok && number <= 2147483647u ? int(number) : 0;
}

QString textOf(const BreakpointListItem &item, BreakpointPropertyValue::Role role)
{
    switch (role) {
    case BreakpointPropertyValue::File:
        return item.path.toString();
    case BreakpointPropertyValue::Line:
        // A line of -1 means that none is set and is shown as empty text.
        return item.line == -1 ? QString() : QString::number(item.line);
    case BreakpointPropertyValue::IgnoreCount:
        return QString::number(item.ignoreCount);
    case BreakpointPropertyValue::Hardware:
        return yesNo(item.hardware);
    case BreakpointPropertyValue::HardwareResource:
        return item.hardwareResource;
    case BreakpointPropertyValue::Expression:
        return item.expression;
    case BreakpointPropertyValue::TriggerType:
        return item.triggerType;
    case BreakpointPropertyValue::Action:
        return item.action;
    case BreakpointPropertyValue::ReportedFlag:
        return yesNo(item.reportedFlag);
    // The remaining roles are not read from the record; their text comes in through the read-only
    // constructor.
    default:
        return QString();
    }
}

} // namespace

// The two constructors are told apart by argument order: property class first makes an editable
// value, item first a read-only one.
BreakpointPropertyValue::BreakpointPropertyValue(PropertyClass *propertyClass,
                                                 BreakpointListItem *item, Role role)
    : PropertyValue(propertyClass), m_item(item), m_role(role), m_text(textOf(*item, role))
{
    setReadOnly(false);
}

BreakpointPropertyValue::BreakpointPropertyValue(BreakpointListItem *item,
                                                 PropertyClass *propertyClass, Role role,
                                                 const QString &text)
    : PropertyValue(propertyClass), m_item(item), m_role(role), m_text(text)
{
    setReadOnly(true);
}

void BreakpointPropertyValue::writeBack() const
{
    BreakpointListItem &item = *m_item;
    switch (m_role) {
    case File:
        item.path = Path(m_text);
        break;
    case Line:
        item.line = unsignedNumber(m_text);
        break;
    case IgnoreCount:
        item.ignoreCount = unsignedNumber(m_text);
        break;
    case Hardware:
        // Must be the exact text yesNo produces; anything else turns hardware off.
        item.hardware = m_text == QLatin1String("Yes");
        break;
    case HardwareResource:
        item.hardwareResource = m_text;
        break;
    case Expression:
        item.expression = m_text;
        break;
    case TriggerType:
        item.setTriggerType(m_text);
        break;
    case Action:
        item.action = m_text;
        break;
    default:
        // Returns before updateText, since nothing in the record has changed.
        return;
    }
    item.updateText();
}
