// A row of the call graph: one call of a function, with the function's own
// frame size and the worst-case stack total of it and its deepest call
// chain. A later call of a function already expanded elsewhere shares that
// row's symbol and copies its rows only when the user opens it.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

#include <memory>

class SymbolInfo;

class CallGraphListViewItem : public ZorvanListViewItem
{
public:
    static constexpr int Rtti = 0x4101;
    enum Column { NameColumn = 0, FrameColumn = 1, TotalColumn = 2 };

    CallGraphListViewItem(Q3ListView *view, Q3ListViewItem *after, std::shared_ptr<SymbolInfo> symbol,
                          bool owns);
    CallGraphListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after,
                          std::shared_ptr<SymbolInfo> symbol, bool owns);
    ~CallGraphListViewItem() override;

    int rtti() const override { return Rtti; }
    int compare(Q3ListViewItem *other, int column, bool ascending) const override;
    const QPixmap *pixmap(int column) const override;

    SymbolInfo *symbol() const { return m_symbol.get(); }
    const std::shared_ptr<SymbolInfo> &sharedSymbol() const { return m_symbol; }
    // Whether this row is the one that brought the symbol (copies share it).
    bool ownsSymbol() const { return m_owns; }
    quint32 total() const { return m_total; }
    void setTotal(quint32 total) { m_total = total; }
    // Writes the frame size (unless unknown) and the total into their columns.
    void showSizes();
    CallGraphListViewItem *deferredSource() const { return m_deferredSource; }
    void setDeferredSource(CallGraphListViewItem *source) { m_deferredSource = source; }

private:
    std::shared_ptr<SymbolInfo> m_symbol;
    bool m_owns;
    quint32 m_total = 0;
    CallGraphListViewItem *m_deferredSource = nullptr;
};
