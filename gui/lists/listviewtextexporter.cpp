/*
 * Turns a list view into aligned text in two passes, since no cell can be padded before the widest
 * cell of its column and the deepest level are known. The clipboard and the export hook both take
 * their rows from lines(), which measures first and then formats. The measurements stay in the
 * object until the next run, and formatRow relies on them.
 */
#include "gui/lists/listviewtextexporter.h"

#include "gui/qt3/q3listview.h"
#include "gui/qt3/q3listviewitem.h"
#include "gui/zorvanclipboard.h"

#include <algorithm>

namespace {

ListViewTextExporter::ExportHook installedHook = nullptr;

const QString CellGap = QStringLiteral("    ");

} // namespace

void ListViewTextExporter::setExportHook(ExportHook hook)
{
    installedHook = hook;
}

ListViewTextExporter::ExportHook ListViewTextExporter::exportHook()
{
    return installedHook;
}

ListViewTextExporter::ListViewTextExporter(Q3ListView *view)
    : m_view(view)
{
}

void ListViewTextExporter::measure()
{
    // Assigning also drops the widths of an earlier run; without a view there are no columns.
    m_widths.assign(m_view ? size_t(std::max(m_view->columns(), 0)) : 0, 0);
    m_itemCount = 0;
    m_maxDepth = 0;
    if (!m_view)
        return;
    for (Q3ListViewItemIterator it(m_view); it.current(); ++it) {
        const Q3ListViewItem *item = it.current();
        ++m_itemCount;
        m_maxDepth = std::max(m_maxDepth, item->depth());
        for (size_t column = 0; column < m_widths.size(); ++column)
            m_widths[column] = std::max(m_widths[column], int(item->text(int(column)).size()));
    }
}

QString ListViewTextExporter::formatRow(const Q3ListViewItem *item) const
{
    QString row;
    const int depth = item->depth();
    // With a maximum depth of 2 and a first column 10 wide, a row at depth 1 gets 4 + 10 + 4
    // characters and the gap, so its second column starts at 22.
    for (size_t column = 0; column < m_widths.size(); ++column) {
        const QString cell = item->text(int(column)).leftJustified(m_widths[column]);
        if (column == 0)
            // The indentation goes before and the remaining levels after the
            // padded text, so the second column starts at the same place on
            // every row.
            row += CellGap.repeated(depth) + cell + CellGap.repeated(m_maxDepth - depth);
        else
            row += cell;
        row += CellGap;
    }
    return row;
}

QStringList ListViewTextExporter::lines()
{
    // Measured before the view is checked, so that a missing view also resets the counts.
    measure();
    QStringList result;
    if (!m_view)
        return result;
    result.reserve(m_itemCount);
    for (Q3ListViewItemIterator it(m_view); it.current(); ++it)
        result.append(formatRow(it.current()));
    return result;
}

void ListViewTextExporter::copyToClipboard()
{
    const QStringList rows = lines();
    QString text;
    qsizetype size = 0;
    for (const QString &row : rows)
        size += row.size() + 1;
    text.reserve(size);
    for (const QString &row : rows) {
        text += row;
        text += u'\n';
    }
    ZorvanClipboard::instance()->setText(text, false);
}

void ListViewTextExporter::exportToText(const QString &title)
{
    // Without a hook lines() is not run either, and the last measurements stay as they were.
    if (installedHook)
        installedHook(m_view, title, lines());
}
