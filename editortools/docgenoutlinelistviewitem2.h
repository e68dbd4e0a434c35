// A row of a documentation markup file's outline: a split page, section,
// subsection or task, with its kind's picture.
#pragma once

#include "editortools/outlinelistviewitem.h"

class DocGenOutlineListViewItem2 : public OutlineListViewItem
{
public:
    enum Kind { Task = 0, Heading = 1, Subsection = 2, Section = 3, Split = 4, Alert = 5 };

    template<typename Parent>
    DocGenOutlineListViewItem2(Parent *parent, Q3ListViewItem *after, int kind, int line)
        : OutlineListViewItem(parent, after, line)
        , kind(kind)
    { }

    int kind;

    const QPixmap *pixmap(int column) const override;
};
