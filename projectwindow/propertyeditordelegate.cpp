/*
 * Runs the value's own editor and stores the text only when the edit was accepted.
 */
#include "projectwindow/propertyeditordelegate.h"

#include "settings/propertyvalue.h"

void PropertyEditorDelegate::editProperty()
{
    if (!m_value)
        return;
    QString text;
    bool accepted = false;
    m_value->edit(text, accepted);
    if (accepted)
        m_value->setValue(text);
}
