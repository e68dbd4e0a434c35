/*
 * Fills and orders the size columns of a call graph row. Sizes are shown as formatted text but
 * sorted by the stored numbers, while the other column is compared by the base class. Several rows
 * may hold the same symbol through the shared pointer.
 */
#include "debugviews/callgraphlistviewitem.h"

#include "foundation/debugger/symbolinfo.h"
#include "foundation/textformatting.h"
#include "gui/images/imagecatalogue.h"

namespace {

// Narrowing the 64-bit difference straight to int could flip its sign: 3000000000 would come out
// negative.
int sign(qint64 difference)
{
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

} // namespace

CallGraphListViewItem::CallGraphListViewItem(Q3ListView *view, Q3ListViewItem *after,
                                             std::shared_ptr<SymbolInfo> symbol, bool owns)
    : ZorvanListViewItem(view, after), m_symbol(std::move(symbol)), m_owns(owns)
{
}

CallGraphListViewItem::CallGraphListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after,
                                             std::shared_ptr<SymbolInfo> symbol, bool owns)
    : ZorvanListViewItem(parent, after), m_symbol(std::move(symbol)), m_owns(owns)
{
}

CallGraphListViewItem::~CallGraphListViewItem() = default;

void CallGraphListViewItem::showSizes()
{
    // An unknown frame size (-1) leaves its column untouched.
    if (m_symbol && m_symbol->frameSize() != -1)
        setText(FrameColumn, formatThousands(m_symbol->frameSize()) + QLatin1Char(' '));
    setText(TotalColumn, formatThousands(m_total) + QLatin1Char(' '));
}

int CallGraphListViewItem::compare(Q3ListViewItem *other, int column, bool ascending) const
{
    const auto *row = dynamic_cast<const CallGraphListViewItem *>(other);
    if (row && column == FrameColumn) {
        // A missing symbol counts as -1, like an unknown frame size, so both sort below a real
        // size of 0.
        const qint64 mine = m_symbol ? m_symbol->frameSize() : -1;
        const qint64 theirs = row->m_symbol ? row->m_symbol->frameSize() : -1;
        return sign(mine - theirs);
    }
    if (row && column == TotalColumn)
        return sign(qint64(m_total) - qint64(row->m_total));
    return ZorvanListViewItem::compare(other, column, ascending);
}

const QPixmap *CallGraphListViewItem::pixmap(int column) const
{
    if (column != NameColumn)
        return nullptr;
    // Rows without a parent are the call roots.
    if (!parent())
        return sectionSymbolPixmap();
    return m_symbol && m_symbol->isLocal() ? localFunctionSymbolPixmap() : functionSymbolPixmap();
}
