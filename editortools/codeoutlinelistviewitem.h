// A row of a C source's outline: a declaration, a scope it opens, or a group
// of consecutive declarations of one kind, with the record it was made from.
#pragma once

#include "editortools/outlineentry.h"
#include "editortools/outlinelistviewitem.h"

#include <QList>

class CodeOutlineListViewItem : public OutlineListViewItem
{
public:
    // Row types; the picture follows from the type and the access.
    enum RowType {
        Namespace = 0, TypeScope = 1, Function = 2, Variable = 3, Declaration = 4,
        ClassScope = 5, Type = 6, Macro = 8, Define = 9, Include = 10, Alert = 11
    };

    template<typename Parent>
    CodeOutlineListViewItem(Parent *parent, Q3ListViewItem *after, int type, const QString &text,
                            int line, int access)
        : OutlineListViewItem(parent, after, line)
        , type(type)
        , contentsText(text)
        , m_access(access)
    {
        setText(0, text);
    }

    OutlineEntry entry;
    // The parameter records that followed a function.
    QList<OutlineEntry> parameters;
    int type;
    QString contentsText;

    QString contents() const override { return contentsText; }
    const QPixmap *pixmap(int column) const override;

    // The function's declaration for the preview, parameters aligned under
    // the first one: <pre>int f(int a,\n      char *b);</pre>.
    QString signatureHtml() const;

private:
    int m_access;
};
