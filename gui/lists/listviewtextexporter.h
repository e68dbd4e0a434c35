// Turns the rows of a list view into column-aligned plain-text lines, for
// the clipboard or a new text editor; nested rows are indented four spaces
// per level and the following columns still line up.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class Q3ListView;
class Q3ListViewItem;
class QWidget;

class ListViewTextExporter
{
public:
    // Opens the lines in a new text editor under a name built from the title.
    // The debugger views install it; without one, exportToText does nothing.
    using ExportHook = void (*)(QWidget *parent, const QString &title, const QStringList &lines);
    static void setExportHook(ExportHook hook);
    static ExportHook exportHook();

    explicit ListViewTextExporter(Q3ListView *view = nullptr);

    Q3ListView *listView() const { return m_view; }
    void setListView(Q3ListView *view) { m_view = view; }

    // Every row, top to bottom with children after their parent, whether
    // open or not. Empty without a view.
    QStringList lines();
    // The lines, each ended by "\n", on the system clipboard.
    void copyToClipboard();
    void exportToText(const QString &title);

    // What the last measuring found.
    int itemCount() const { return m_itemCount; }
    int maximumDepth() const { return m_maxDepth; }
    const std::vector<int> &columnWidths() const { return m_widths; }

private:
    void measure();
    QString formatRow(const Q3ListViewItem *item) const;

    Q3ListView *m_view = nullptr;
    // One width per column of the view, in characters.
    std::vector<int> m_widths;
    int m_itemCount = 0;
    int m_maxDepth = 0;
};
