/*
 * Builds a tree of calls from the output file's call graph and works out worst-case stack use from
 * the leaves up. update() makes one top row per root and buildCallees() recurses below it, with
 * m_expanded remembering finished rows so that later calls can reuse their totals. Such a later
 * row only points to the first one until itemExpanded() fills it through copyRows(). Rebuilding
 * waits until the window is visible, which invalidate() and showEvent() arrange through
 * m_upToDate. The commands act on the list's current row, and selectionChanged() sets which of
 * them are enabled.
 */
#include "debugviews/callgraphwindow.h"

#include "debugviews/callgraphlistviewitem.h"
#include "editor/codeedit.h"
#include "foundation/debugger/outputfileinfo.h"
#include "foundation/debugger/symbolinfo.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanwindow.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>

namespace {

// The QPointer turns null by itself when the window is destroyed, so callGraphWindow() never
// returns a dangling pointer.
QPointer<CallGraphWindow> &callgraphwindowWindowSlot()
{
    static QPointer<CallGraphWindow> window;
    return window;
}

const QString cycleMarker = QStringLiteral(" (cycle detected)");

// The children are read only after the row's own state has changed, so rows added to it by then
// are visited too.
void setOpenBelow(Q3ListViewItem *row, bool open)
{
    row->setOpen(open);
    for (Q3ListViewItem *child = row->firstChild(); child; child = child->nextSibling())
        setOpenBelow(child, open);
}

void setVisibleBelow(Q3ListViewItem *row)
{
    row->setVisible(true);
    for (Q3ListViewItem *child = row->firstChild(); child; child = child->nextSibling())
        setVisibleBelow(child);
}

} // namespace

CallGraphWindow *callGraphWindow()
{
    return callgraphwindowWindowSlot();
}

CallGraphWindow::CallGraphWindow(QWidget *parent, const char *name) : ZorvanDockWindow(parent, name)
{
    setWindowTitle(tr("Call Graph"));
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    m_showLargest = new QToolButton(this);
    m_showLargest->setText(tr("Show Largest"));
    m_showLargest->setToolTip(tr("Show only the call path with the largest stack use"));
    m_showLargest->setCheckable(true);
    // Stays off until selectionChanged() sees a top-level row.
    m_showLargest->setEnabled(false);
    bar->addWidget(m_showLargest);
    bar->addStretch(1);
    mainLayout()->addLayout(bar);

    m_listView = new ZorvanListView(this, "call-graph-list");
    m_listView->addColumn(tr("Function"));
    m_listView->addColumn(tr("Frame Size"));
    m_listView->addColumn(tr("Stack Total"));
    m_listView->setColumnAlignment(1, Qt::AlignRight);
    m_listView->setColumnAlignment(2, Qt::AlignRight);
    m_listView->setAllColumnsShowFocus(true);
    m_listView->setRootIsDecorated(true);
    mainLayout()->addWidget(m_listView);

    m_goToDefinition = new ZorvanAction(tr("Go To Definition"), QIcon(), tr("&Go To Definition"),
                                        QKeySequence(), this);
    m_collapse = new ZorvanAction(tr("Collapse"), QIcon(), tr("&Collapse"), QKeySequence(), this);
    m_expand = new ZorvanAction(tr("Expand"), QIcon(), tr("&Expand"), QKeySequence(), this);
    m_collapse->setEnabled(false);
    m_expand->setEnabled(false);
    connect(m_goToDefinition, &Q3Action::activated, this, &CallGraphWindow::goToDefinition);
    connect(m_collapse, &Q3Action::activated, this, &CallGraphWindow::collapse);
    connect(m_expand, &Q3Action::activated, this, &CallGraphWindow::expand);
    connect(m_showLargest, &QToolButton::toggled, this, &CallGraphWindow::showLargest);
    connect(m_listView, &Q3ListView::expanded, this, &CallGraphWindow::itemExpanded);
    connect(m_listView, qOverload<Q3ListViewItem *>(&Q3ListView::selectionChanged), this,
            &CallGraphWindow::selectionChanged);
    connect(m_listView, &Q3ListView::contextMenuRequested, this,
            &CallGraphWindow::contextMenuRequested);
    connect(m_listView, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this,
            [this](Q3ListViewItem *) { goToDefinition(); });
    callgraphwindowWindowSlot() = this;
}

CallGraphWindow::~CallGraphWindow() = default;

void CallGraphWindow::showEvent(QShowEvent *event)
{
    ZorvanDockWindow::showEvent(event);
    if (!m_upToDate) {
        update();
        m_upToDate = true;
    }
}

// A hidden window is only marked stale here; showEvent() then does the rebuild once, however many
// invalidations came before it.
void CallGraphWindow::invalidate()
{
    m_upToDate = false;
    if (isVisible()) {
        update();
        m_upToDate = true;
    }
}

void CallGraphWindow::update()
{
    // Rows refer to each other by raw pointers (deferredSource), so the whole tree is dropped at
    // once rather than row by row.
    m_listView->clear();
    m_listView->setEmptyMessage(QString());
    OutputFileInfo *info = mainWindow ? mainWindow->activeOutputFileInfo(false) : nullptr;
    if (!info)
        return;
    // Sorting is off during the build so that rows stay where they are inserted, after the last
    // one; it is turned on again once the tree is complete.
    m_listView->setSorting(-1);
    if (!info->hasCallGraph())
        m_listView->setEmptyMessage(info->callGraphMessage(), 3873);
    m_expanded.clear();
    CallGraphListViewItem *last = nullptr;
    while (std::unique_ptr<SymbolInfo> root = info->nextCallGraphRoot()) {
        // The name is read first because the symbol is moved into the row next.
        const QString name = root->name();
        auto *row = new CallGraphListViewItem(m_listView, last, std::move(root), true);
        row->setText(0, name);
        last = row;
        buildCallees(info, row, 0);
    }
    // The map holds raw row pointers, which the next clear() of the list would leave dangling.
    m_expanded.clear();
    m_listView->setSorting(0, true);
    m_listView->sort();
}

// Returns the row's own frame plus the largest total among its callees, not their sum, since only
// one callee is on the stack at a time. With a frame of 16 and callees totalling 40 and 100, the
// result is 116. A row below MaxDepth gets no callees and returns 0.
quint32 CallGraphWindow::buildCallees(OutputFileInfo *info, CallGraphListViewItem *row, int depth)
{
    if (depth > MaxDepth)
        return 0;
    std::vector<std::pair<quint64, std::unique_ptr<SymbolInfo>>> callees;
    info->callees(row->symbol()->address(), callees);
    quint32 result = 0;
    for (auto &callee : callees) {
        const QString name = callee.second->name();
        const quint32 address = callee.second->address();
        auto *child = new CallGraphListViewItem(row, ZorvanListViewItem::lastChildItem(row),
                                                std::move(callee.second), true);
        child->setText(0, name);
        const auto known = m_expanded.constFind(address);
        // A function enters the map only after its callees are done, so one that is still being
        // expanded is not found here; the walk up the parents catches it instead. The walk starts
        // at the calling row itself, so direct recursion is seen as well.
        if (known == m_expanded.constEnd()) {
            bool recursive = false;
            for (Q3ListViewItem *up = row; up && !recursive; up = up->parent()) {
                auto *ancestor = static_cast<CallGraphListViewItem *>(up);
                recursive = ancestor->symbol()->address() == address;
            }
            if (recursive) {
                // A cycle row stays out of the map: a later call of the
                // function elsewhere must get its real total and rows.
                child->setText(0, name + cycleMarker);
                // The highlight covers just the marker: for a function named "main" it starts at 4
                // and runs for 17 characters.
                child->m_highlightStart = int(name.size());
                child->m_highlightLength = int(cycleMarker.size());
                child->m_highlightColor = Qt::red;
                // The cycle row keeps a total of 0 and adds nothing to the caller's maximum.
                continue;
            }
            const bool cut = depth + 1 > MaxDepth;
            result = qMax(result, buildCallees(info, child, depth + 1));
            // A row cut at the depth limit has no true total to share either.
            if (!cut)
                m_expanded.insert(address, child);
        } else {
            CallGraphListViewItem *first = *known;
            child->setTotal(first->total());
            child->showSizes();
            // A first row without callees leaves nothing to copy, so this one gets no expander.
            if (first->firstChild()) {
                child->setExpandable(true);
                child->setDeferredSource(first);
            }
            result = qMax(result, first->total());
        }
    }
    // An unknown frame size (-1) counts as nothing; cast to quint32 it would add 4294967295.
    if (row->symbol()->frameSize() != -1)
        result += quint32(row->symbol()->frameSize());
    row->setTotal(result);
    row->showSizes();
    row->setExpandable(row->firstChild() != nullptr);
    return result;
}

void CallGraphWindow::itemExpanded(Q3ListViewItem *item)
{
    auto *row = dynamic_cast<CallGraphListViewItem *>(item);
    if (!row || !row->deferredSource())
        return;
    CallGraphListViewItem *source = row->deferredSource();
    // Cleared before copying, so opening the row again does not append the same rows a second
    // time.
    row->setDeferredSource(nullptr);
    // Counts the ancestors, which gives a top row depth 0, the same scale buildCallees() uses for
    // MaxDepth.
    int depth = 0;
    for (Q3ListViewItem *up = row->parent(); up; up = up->parent())
        ++depth;
    copyRows(row, source, depth);
    row->setExpandable(true);
}

void CallGraphWindow::copyRows(CallGraphListViewItem *target, CallGraphListViewItem *source, int depth)
{
    // Copies of copies could grow without end in a wide graph; the depth
    // limit of the tree holds here too.
    if (depth > MaxDepth)
        return;
    for (Q3ListViewItem *item = source->firstChild(); item; item = item->nextSibling()) {
        auto *child = static_cast<CallGraphListViewItem *>(item);
        auto *copy = new CallGraphListViewItem(target, ZorvanListViewItem::lastChildItem(target),
                                               child->sharedSymbol(), false);
        // The texts are copied as they stand, including a cycle marker, so the highlight offsets
        // copied below still fit the name.
        for (int column = 0; column < 3; ++column)
            copy->setText(column, child->text(column));
        copy->setTotal(child->total());
        copy->m_highlightStart = child->m_highlightStart;
        copy->m_highlightLength = child->m_highlightLength;
        copy->m_highlightColor = child->m_highlightColor;
        // A child that is itself still unfilled has no rows of its own, so they are taken from the
        // row it refers to. The copy is filled all the way down and needs no deferred source.
        copyRows(copy, child->deferredSource() ? child->deferredSource() : child, depth + 1);
    }
}

CallGraphListViewItem *CallGraphWindow::currentRow() const
{
    return dynamic_cast<CallGraphListViewItem *>(m_listView->currentItem());
}

void CallGraphWindow::selectionChanged(Q3ListViewItem *row)
{
    Q3ListViewItem *first = row ? row->firstChild() : nullptr;
    const bool expandable = row && (first || row->isExpandable());
    m_collapse->setEnabled(first && first->parent() && row->isOpen());
    // A row waiting for its copied calls has no children yet but is expandable, so Expand stays
    // available for it even if it is marked open.
    m_expand->setEnabled(expandable && !(first && row->isOpen()));
    m_showLargest->setEnabled(row && !row->parent());
}

void CallGraphWindow::collapse()
{
    if (Q3ListViewItem *row = m_listView->currentItem()) {
        setOpenBelow(row, false);
        // The selection has not changed, only the open state, so the enabled states are refreshed
        // by hand.
        selectionChanged(row);
    }
}

void CallGraphWindow::expand()
{
    if (Q3ListViewItem *row = m_listView->currentItem()) {
        setOpenBelow(row, true);
        selectionChanged(row);
    }
}

void CallGraphWindow::goToDefinition()
{
    // Serves both the menu command and a double click; a row whose symbol has no source file is
    // ignored.
    CallGraphListViewItem *row = currentRow();
    if (!row || !mainWindow || row->symbol()->sourceFile().isEmpty())
        return;
    const SymbolInfo *symbol = row->symbol();
    CodeEdit *editor = mainWindow->openDebugSourceFile(QString(), Path(symbol->sourceFile()), symbol->line());
    if (!editor)
        return;
    mainWindow->focusEdit(editor);
    editor->gotoLine(symbol->line(), -1);
}

// Needs only the symbol's address, so it also works for functions without a source file.
void CallGraphWindow::locateDisassembly()
{
    if (CallGraphListViewItem *row = currentRow(); row && mainWindow)
        mainWindow->locateDisassembly(row->symbol()->address());
}

// Works on the root above the current row. Turning it on hides the other roots, then descends from
// the chosen one, leaving a single visible child on each level; turning it off shows everything
// again and closes that root.
void CallGraphWindow::showLargest(bool on)
{
    Q3ListViewItem *top = m_listView->currentItem();
    while (top && top->parent())
        top = top->parent();
    if (!top)
        return;
    for (Q3ListViewItem *row = m_listView->firstChild(); row; row = row->nextSibling())
        row->setVisible(!on || row == top);
    if (!on) {
        // The descent hid rows on many levels, so the whole subtree has to be made visible, not
        // just the root's children.
        setVisibleBelow(top);
        top->setOpen(false);
        return;
    }
    Q3ListViewItem *row = top;
    while (Q3ListViewItem *first = row->firstChild()) {
        CallGraphListViewItem *largest = nullptr;
        for (Q3ListViewItem *child = first; child; child = child->nextSibling()) {
            child->setVisible(false);
            auto *call = static_cast<CallGraphListViewItem *>(child);
            // The strict comparison keeps the first of equal totals: of 40, 100 and 100, the
            // second row stays visible.
            if (!largest || call->total() > largest->total())
                largest = call;
        }
        largest->setVisible(true);
        largest->setOpen(true);
        row = largest;
    }
    top->setOpen(true);
}

void CallGraphWindow::contextMenuRequested(Q3ListViewItem *row, const QPoint &position, int)
{
    // A click on empty space passes no row, the cast gives null and no menu opens.
    if (!dynamic_cast<CallGraphListViewItem *>(row))
        return;
    auto menu = std::make_unique<ZorvanPopupMenu>(this);
    m_goToDefinition->addTo(menu.get());
    m_collapse->addTo(menu.get());
    m_expand->addTo(menu.get());
    menu->addAction(tr("Go To Disassembly"), this, &CallGraphWindow::locateDisassembly);
    menu->exec(position);
}
