/*
 * Fills an outline tree through two cursors: m_parent is the row that takes new children, null at
 * the top level, and m_last is the row the next one follows, null while a level is still empty.
 * Scopes and groups both become m_parent. A group row has the type of its members, and insideGroup
 * relies on that to tell it from a scope. Rows must therefore be added in source order.
 */
#include "editortools/codeoutlinebuilder.h"

#include "editortools/codeoutlinelistviewitem.h"
#include "gui/qt3/q3listview.h"
#include "settings/environmentsettings.h"
#include "settings/propertyvalue.h"

bool CodeOutlineBuilder::optionOn(const PropertyValue *option)
{
    return option && option->toBool();
}

CodeOutlineListViewItem *CodeOutlineBuilder::addItem(int type, const QString &text, int line, int access)
{
    CodeOutlineListViewItem *item = m_parent
            ? new CodeOutlineListViewItem(m_parent, m_last, type, text, line, access)
            : new CodeOutlineListViewItem(m_view, m_last, type, text, line, access);
    m_last = item;
    return item;
}

// Climbs one level from a group or a scope, and does nothing at the top level. m_last has to be
// found again, by a walk over the siblings when the new level is the top one.
void CodeOutlineBuilder::leaveGroup()
{
    if (!m_parent)
        return;
    m_parent = dynamic_cast<CodeOutlineListViewItem *>(m_parent->parent());
    Q3ListViewItem *lastRow = nullptr;
    if (m_parent) {
        lastRow = m_parent->lastChild();
    } else {
        for (Q3ListViewItem *row = m_view->firstChild(); row; row = row->nextSibling())
            lastRow = row;
    }
    m_last = dynamic_cast<CodeOutlineListViewItem *>(lastRow);
}

// Namespaces and macros can nest in their own type, so equal types prove nothing for them.
bool CodeOutlineBuilder::insideGroup() const
{
    return m_last && m_parent && m_last->type != CodeOutlineListViewItem::Namespace
            && m_last->type != CodeOutlineListViewItem::Macro && m_last->type == m_parent->type;
}

CodeOutlineListViewItem *CodeOutlineBuilder::openScope(int type, const QString &name, const QString &text,
                                                       int line, int access)
{
    // Otherwise the new scope would become a member of the group before it.
    if (insideGroup())
        leaveGroup();
    CodeOutlineListViewItem *item = addItem(type, text, line, access);
    item->contentsText = name;
    item->setOpen(true);
    m_parent = item;
    m_last = nullptr;
    return item;
}

// With the option on, includes a, b and c go like this: a is a plain row; b finds a row of its own
// type before it, so a group is made and a moves into it; c finds the group as parent and is
// simply added after b.
CodeOutlineListViewItem *CodeOutlineBuilder::addGrouped(bool option, const QString &text, int type,
                                                        const QString &groupTitle, int line, int access)
{
    if (option) {
        if (m_last && (!m_parent || type != m_parent->type)) {
            if (m_last->type == type) {
                CodeOutlineListViewItem *first = m_last;
                // The group is placed after the first row and takes its line, so it must be made
                // before that row is taken out.
                CodeOutlineListViewItem *group = addItem(type, groupTitle, first->line, access);
                if (Q3ListViewItem *above = first->parent())
                    above->takeItem(first);
                else
                    m_view->takeItem(first);
                group->insertItem(first);
                group->setOpen(false);
                m_parent = group;
                m_last = first;
            } else if (insideGroup()) {
                leaveGroup();
            }
        }
    } else if (insideGroup()) {
        leaveGroup();
    }
    return addItem(type, text, line, access);
}

CodeOutlineListViewItem *CodeOutlineBuilder::addDeclaration(int type, const QString &text, int line, int access)
{
    switch (type) {
    case CodeOutlineListViewItem::TypeScope:
    case CodeOutlineListViewItem::ClassScope:
        return addItem(type, text, line, access);
    case CodeOutlineListViewItem::Variable:
    case CodeOutlineListViewItem::Declaration: {
        // Members of a scope stay plain rows, whatever the option says.
        const bool inScope = m_parent
                && (m_parent->type == CodeOutlineListViewItem::Namespace
                    || m_parent->type == CodeOutlineListViewItem::TypeScope
                    || m_parent->type == CodeOutlineListViewItem::ClassScope);
        if (inScope)
            return addItem(type, text, line, access);
        const bool option = optionOn(environmentOption(&EnvironmentSettings::groupOutlineFileScope));
        return addGrouped(option, text, type,
                          type == CodeOutlineListViewItem::Variable ? QStringLiteral("File scope variables")
                                                                    : QStringLiteral("File scope typedefs"),
                          line, access);
    }
    default:
        if (insideGroup())
            leaveGroup();
        return addItem(type, text, line, access);
    }
}
