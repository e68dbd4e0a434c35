// The registers window's tree; it makes RegistersWindowListViewItems.
#pragma once

#include "debugviews/bitfieldlistview.h"

class RegistersWindowListView : public BitFieldListView
{
    Q_OBJECT
public:
    using BitFieldListView::BitFieldListView;
    // Overrides the base view's row factory, so code that holds only a BitFieldListView still gets
    // this window's row type under parent.
    BitFieldListViewItem *createRegisterRow(Q3ListViewItem *parent, quint32 address, int size,
                                            const QString &name, int access) override;
};
