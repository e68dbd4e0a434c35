// A list view on which a double click opens or closes only items that allow
// it; programmatic and single-click opening always passes.
#pragma once

#include "gui/qt3/q3listview.h"

namespace QTx {

class ListView : public Q3ListView
{
    Q_OBJECT
public:
    explicit ListView(
        QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});

    void setOpen(Q3ListViewItem *item, bool open) override;

protected:
    void contentsMouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_inDoubleClick = false;
};

} // namespace QTx
