// One setting of a breakpoint in its properties dialog. The value edits a
// copy of the setting's text; writeBack puts it into the breakpoint, which
// the window does only when the dialog is accepted, so Cancel leaves the
// breakpoint as it was.
#pragma once

#include "settings/propertyvalue.h"

class BreakpointListItem;

class BreakpointPropertyValue : public PropertyValue
{
public:
    // The settings, in the order the dialog lists them; the last four are
    // read-only reports of the debugger.
    enum Role {
        File, Line, IgnoreCount, Hardware, HardwareResource, Expression, TriggerType, Action,
        ReportedFlag, FirstNumber, Address, SecondNumber, Error, RoleCount
    };

    // Editable, with the item's current text of the role.
    BreakpointPropertyValue(PropertyClass *propertyClass, BreakpointListItem *item, Role role);
    // Read-only, with the given text.
    BreakpointPropertyValue(BreakpointListItem *item, PropertyClass *propertyClass, Role role,
                            const QString &text);

    PropertyValue *clone() const override { return nullptr; }
    void setValue(const QString &text) override { m_text = text; }
    QString value() const override { return m_text; }

    Role role() const { return m_role; }
    // Writes the edited text into the breakpoint; read-only roles and the
    // reported flag write nothing.
    void writeBack() const;

private:
    BreakpointListItem *m_item;
    Role m_role;
    QString m_text;
};
