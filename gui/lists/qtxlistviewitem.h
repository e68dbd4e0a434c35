// A list item that says whether a double click may open or close it
// (QTx::ListView asks).
#pragma once

#include "gui/qt3/q3listviewitem.h"

namespace QTx {

class ListViewItem : public Q3ListViewItem
{
public:
    using Q3ListViewItem::Q3ListViewItem;

    bool opensOnDoubleClick() const { return m_opensOnDoubleClick; }
    void setOpensOnDoubleClick(bool opens) { m_opensOnDoubleClick = opens; }

private:
    bool m_opensOnDoubleClick = false;
};

} // namespace QTx
