// The insertion cursor of one C outline build: it places each new code row
// after the last one at the current level, opens scopes for types and
// namespaces, and gathers consecutive #defines, #includes and file-scope
// declarations into group rows when their options say so.
#pragma once

#include <QString>

class CodeOutlineListViewItem;
class PropertyValue;
class Q3ListView;

class CodeOutlineBuilder
{
public:
    explicit CodeOutlineBuilder(Q3ListView *view) : m_view(view) { }

    CodeOutlineListViewItem *addItem(int type, const QString &text, int line, int access);
    // The new row holds what follows until the level is left.
    CodeOutlineListViewItem *openScope(int type, const QString &name, const QString &text, int line,
                                       int access);
    // A variable (3) or typedef (4) at file scope is grouped by the file-scope
    // option; inside a type or namespace it is a plain row.
    CodeOutlineListViewItem *addDeclaration(int type, const QString &text, int line, int access);
    // With the option on, the second row of a type in a row starts a group
    // row titled so that takes the first one in.
    CodeOutlineListViewItem *addGrouped(bool option, const QString &text, int type,
                                        const QString &groupTitle, int line, int access);
    // Goes up one level; the last row there is the one to place after.
    void leaveGroup();
    // Whether the cursor stands in a group row (not a scope).
    bool insideGroup() const;

    CodeOutlineListViewItem *last() const { return m_last; }
    CodeOutlineListViewItem *parent() const { return m_parent; }

    // An option's Boolean value; off without the option.
    static bool optionOn(const PropertyValue *option);

private:
    Q3ListView *m_view;
    CodeOutlineListViewItem *m_parent = nullptr;
    CodeOutlineListViewItem *m_last = nullptr;
};
