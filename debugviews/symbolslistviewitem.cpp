/*
 * Turns a symbol, or the byte totals of a group, into the texts, icons and sort order of one list
 * row. The list's column numbers change with the columns shown, so text() and compare() first
 * translate a number through optionalColumn(), which asks the symbols window. Code, const and data
 * amounts are kept in the row itself, filled by init() from the symbol or by setTotals() for a
 * group, so both sorts of row answer for those columns in the same way.
 */
#include "debugviews/symbolslistviewitem.h"

#include "debugviews/symbolswindow.h"
#include "foundation/debugger/symbolinfo.h"
#include "gui/images/imagecatalogue.h"

namespace {

// Reduces a 64-bit difference to -1, 0 or 1, since compare() returns an int: 3000000000 cut to 32
// bits would come out negative and reverse the order.
int symbolslistviewitemSign(qint64 difference)
{
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// Zero gives an empty cell. The trailing space keeps a right-aligned figure off the column's edge.
QString amountText(quint32 amount)
{
    return amount ? QString::number(amount) + QLatin1Char(' ') : QString();
}

// The optional column a list column shows, or -1.
int optionalColumn(int column)
{
    const SymbolsWindow *window = symbolsWindow();
    if (!window || column <= 0)
        return -1;
    // A hidden column has the number 0, so column 0 had to be turned away above; here it would
    // match the first hidden one.
    for (int index = 0; index < SymbolsWindow::ColumnCount; ++index)
        if (window->columnNumber(SymbolsWindow::Column(index)) == column)
            return index;
    return -1;
}

} // namespace

SymbolsListViewItem::SymbolsListViewItem(Q3ListView *view, Q3ListViewItem *after,
                                         std::unique_ptr<SymbolInfo> symbol)
    : ZorvanListViewItem(view, after), m_symbol(std::move(symbol))
{
    init();
}

SymbolsListViewItem::SymbolsListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after,
                                         std::unique_ptr<SymbolInfo> symbol)
    : ZorvanListViewItem(parent, after), m_symbol(std::move(symbol))
{
    init();
}

// Defined here because the header only forward-declares SymbolInfo, and unique_ptr needs the
// complete type to delete it.
SymbolsListViewItem::~SymbolsListViewItem() = default;

// The size goes to one amount at most, with code tested first: a const symbol of 16 bytes gets
// m_const 16 and leaves the others 0. A group row keeps zeros until setTotals().
void SymbolsListViewItem::init()
{
    if (!m_symbol)
        return;
    m_sortName = m_symbol->name().toUpper();
    const quint32 size = m_symbol->size();
    if (m_symbol->isCode())
        m_code = size;
    else if (m_symbol->isConst())
        m_const = size;
    else if (m_symbol->isData())
        m_data = size;
}

void SymbolsListViewItem::setGroupText(const QString &text)
{
    m_groupText = text;
    m_sortName = text.toUpper();
}

void SymbolsListViewItem::setTotals(quint32 code, quint32 constant, quint32 data)
{
    m_code = code;
    m_const = constant;
    m_data = data;
}

QString SymbolsListViewItem::text(int column) const
{
    if (column == 0)
        return m_symbol ? m_symbol->name() : m_groupText;
    const int optional = optionalColumn(column);
    // These three come before the test for a symbol because group rows show them too.
    switch (optional) {
    case SymbolsWindow::Code:
        return amountText(m_code);
    case SymbolsWindow::Data:
        return amountText(m_data);
    case SymbolsWindow::Const:
        return amountText(m_const);
    default:
        break;
    }
    if (m_symbol) {
        switch (optional) {
        case SymbolsWindow::Value:
            return m_symbol->valueText();
        case SymbolsWindow::Range:
            return m_symbol->rangeText();
        case SymbolsWindow::Size:
            return m_symbol->sizeText() + QLatin1Char(' ');
        case SymbolsWindow::Section:
            return m_symbol->section();
        case SymbolsWindow::Type:
            return m_symbol->typeText();
        case SymbolsWindow::FrameSize:
            return m_symbol->frameSizeText() + QLatin1Char(' ');
        default:
            break;
        }
    }
    return ZorvanListViewItem::text(column);
}

// Names compare by their upper-cased form, so "alpha" sorts before "Beta". Figures compare as
// numbers, because as text "100" would come before "20".
int SymbolsListViewItem::compare(Q3ListViewItem *other, int column, bool ascending) const
{
    const auto *row = dynamic_cast<const SymbolsListViewItem *>(other);
    if (!row)
        return Q3ListViewItem::compare(other, column, ascending);
    if (column == 0)
        return symbolslistviewitemSign(m_sortName.compare(row->m_sortName));
    const int optional = optionalColumn(column);
    if (m_symbol && row->m_symbol) {
        switch (optional) {
        case SymbolsWindow::Value:
        case SymbolsWindow::Range:
            // Value and Range both sort by address. Operands are widened to qint64 before
            // subtracting, here and below, as an unsigned 32-bit 0 - 5 would wrap to 4294967291.
            return symbolslistviewitemSign(qint64(m_symbol->address()) - qint64(row->m_symbol->address()));
        case SymbolsWindow::Size:
            return symbolslistviewitemSign(qint64(m_symbol->size()) - qint64(row->m_symbol->size()));
        case SymbolsWindow::FrameSize:
            return symbolslistviewitemSign(qint64(m_symbol->frameSize()) - qint64(row->m_symbol->frameSize()));
        default:
            break;
        }
    }
    // Reached for the amount columns and when one of the rows is a group; a column without an
    // amount is left to the text keys.
    switch (optional) {
    case SymbolsWindow::Code:
        return symbolslistviewitemSign(qint64(m_code) - qint64(row->m_code));
    case SymbolsWindow::Data:
        return symbolslistviewitemSign(qint64(m_data) - qint64(row->m_data));
    case SymbolsWindow::Const:
        return symbolslistviewitemSign(qint64(m_const) - qint64(row->m_const));
    default:
        break;
    }
    return symbolslistviewitemSign(key(column, ascending).compare(other->key(column, ascending)));
}

const QPixmap *SymbolsListViewItem::pixmap(int column) const
{
    if (column != 0)
        return nullptr;
    if (!m_symbol)
        return documentPixmap();
    const bool local = m_symbol->isLocal() != 0;
    switch (m_symbol->kind()) {
    case SymbolInfo::Variable:
        return local ? localVariableSymbolPixmap() : variableSymbolPixmap();
    case SymbolInfo::Section:
        return sectionSymbolPixmap();
    case SymbolInfo::Label:
        return local ? localGreenSymbolPixmap() : greenSymbolPixmap();
    case SymbolInfo::Equate:
        return local ? localRedSymbolPixmap() : redSymbolPixmap();
    case SymbolInfo::Function:
        return local ? localFunctionSymbolPixmap() : functionSymbolPixmap();
    default:
        return nullptr;
    }
}
