/*
 * Manages the watched expressions as top-level rows of one view. addWatch is the way in for new
 * watches and, through renamedItem, for renamed ones; an expression that fails to parse still gets
 * a row, showing the error. Removal marks rows stale and lets the view prune them.
 * editorLinesEdited moves the watches' lines along with source edits and remembers those an edit
 * took, so that undoing it can bring them back. A timer, set from the combo box, refreshes the
 * values between stops.
 */
#include "debugviews/watchwindow.h"

#include "debugviews/debugwindows.h"
#include "debugviews/valuetext.h"
#include "debugviews/variableviewitem.h"
#include "debugviews/watchvariableview.h"
#include "foundation/parserexception.h"
#include "mainwindow/zorvanwindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Refresh intervals by the combo box's index; index 0 is off.
const int refreshIntervals[] = { 0, 500, 1000, 2000, 3000, 4000, 5000 };

} // namespace

WatchWindow::WatchWindow(QWidget *parent, const char *name)
    : VariableWindow(parent, name),
      m_view(new WatchVariableView(this)),
      m_refreshTimer(new QTimer(this)),
      m_combo(new QComboBox(this))
{
    setWindowTitle(tr("Watch"));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(4, 2, 4, 2);
    auto *label = new QLabel(tr("&Refresh:"), this);
    label->setBuddy(m_combo);
    m_combo->addItems({ tr("Off"), tr("0.5 s"), tr("1 s"), tr("2 s"), tr("3 s"), tr("4 s"), tr("5 s") });
    row->addWidget(label);
    row->addWidget(m_combo);
    row->addStretch(1);
    mainLayout()->addLayout(row);
    // The base class has its own m_view, null until this call, and its update and export work
    // through that one.
    setView(m_view);
    m_view->ensureBlankRow();

    // activated comes only from the user's choice, so setting the index from code does not start
    // the timer.
    connect(m_combo, qOverload<int>(&QComboBox::activated), this, &WatchWindow::comboActivated);
    connect(m_refreshTimer, &QTimer::timeout, this, &WatchWindow::timerUpdate);
    connect(m_view, qOverload<Q3ListViewItem *, int, const QString &>(&Q3ListView::itemRenamed), this,
            &WatchWindow::renamedItem);
    connect(m_view, qOverload<Q3ListViewItem *, const QPoint &, int>(&Q3ListView::clicked), this,
            &WatchWindow::clickedItem);
    if (mainWindow)
        connect(mainWindow, &ZorvanWindow::fileLinesEdited, this, &WatchWindow::editorLinesEdited);
    setWatchWindow(this);
}

WatchWindow::~WatchWindow() = default;

void WatchWindow::addWatch(const Path &file, int line, const QString &name, const QString &expression)
{
    if (expression.isEmpty())
        return;
    if (VariableViewItem *existing = m_view->findTopLevelItem(expression)) {
        m_view->setSelected(existing, true);
        m_view->setCurrentItem(existing);
        return;
    }
    m_view->setParentItem(nullptr);
    EvaluationContext context;
    context.frame = mainWindow ? mainWindow->selectedFrame() : nullptr;
    context.file = file;
    context.line = line;
    try {
        m_view->addExpression(context, name, expression);
        m_view->updateActions(m_view->selectedVariableItem());
        // addExpression hands back no row here, so the new one is found by its expression to make
        // its name editable.
        for (Q3ListViewItem *item = m_view->firstChild(); item; item = item->nextSibling())
            if (static_cast<VariableViewItem *>(item)->expression() == expression)
                item->setRenameEnabled(0, true);
    } catch (const ParserException &error) {
        // Set only while renamedItem runs: a failed rename then shows its error in the same row
        // instead of adding another.
        VariableViewItem *row = m_errorItemToReuse;
        if (!row) {
            row = new VariableViewItem(m_view, nullptr);
            row->setRenameEnabled(0, true);
        }
        // A reused row may still show the address, size and type of its former expression.
        for (int column = 2; column <= 4; ++column)
            row->setText(column, QString());
        row->setText(0, name);
        row->setText(1, error.message());
        row->setValueColor(QColor());
        row->state = VariableViewItem::Error;
        // A later rename takes the file and line from the row again, so a corrected expression is
        // evaluated in the same place.
        row->file = file;
        row->line = line;
        row->setExpression(expression);
        row->format = displayRadixSetting();
    }
    m_view->ensureBlankRow();
}

void WatchWindow::removeWatch(const Path &, int, const QString &expression)
{
    for (Q3ListViewItem *item = m_view->firstChild(); item; item = item->nextSibling()) {
        // Matches the name shown, not the stored expression, and ignores file and line. The empty
        // test keeps an empty argument from matching the blank row.
        if (!item->text(0).isEmpty() && item->text(0) == expression) {
            m_view->markStale(static_cast<VariableViewItem *>(item));
            m_view->pruneAll();
            // Pruning may have deleted the item, so the loop must not step on from it.
            return;
        }
    }
}

void WatchWindow::renamedItem(Q3ListViewItem *item, int col, const QString &value)
{
    auto *row = dynamic_cast<VariableViewItem *>(item);
    // A value typed into a cell is the view's to assign; only names make,
    // change and remove watches.
    if (!row || col != 0 || row->parentItem())
        return;
    // "  a  +  b " becomes "a + b", so spacing at the ends or repeated inside does not make a
    // different watch.
    const QString text = value.simplified();
    if (text.isEmpty()) {
        delete row;
        m_view->ensureBlankRow();
        return;
    }
    if (VariableViewItem *watched = m_view->findTopLevelItem(text)) {
        // The cell already holds the new text; the name recorded at the last click goes back in.
        // An unchanged name ends here without a message.
        row->setText(0, m_clickedText);
        if (watched == row)
            return;
        m_view->setSelected(watched, true);
        m_view->setCurrentItem(watched);
        if (mainWindow)
            mainWindow->showError(tr("'%1' already watched").arg(text));
        return;
    }
    for (Q3ListViewItem *child = row->firstChild(); child; child = child->nextSibling())
        m_view->markStale(static_cast<VariableViewItem *>(child));
    m_view->pruneAll();
    // Whatever the pruning left goes too, so the new expression starts without the old one's
    // members.
    while (Q3ListViewItem *child = row->firstChild())
        delete child;
    // The view gets the row for an expression that evaluates, m_errorItemToReuse holds it for one
    // that fails.
    m_view->setReuseItem(row);
    m_errorItemToReuse = row;
    row->setOpen(false);
    row->setExpandable(false);
    // Clears both on every way out, even by an exception that addWatch does not catch; a later
    // addWatch would otherwise take over this row.
    struct Restore
    {
        WatchWindow *window;
        ~Restore()
        {
            window->m_view->setReuseItem(nullptr);
            window->m_errorItemToReuse = nullptr;
        }
    } restore { this };
    // addWatch takes the file by reference and may write to this same row, so it gets a separate
    // Path.
    addWatch(Path(row->file.toString()), row->line, text, text);
    m_view->ensureBlankRow();
}

void WatchWindow::clickedItem(Q3ListViewItem *item, const QPoint &, int)
{
    if (item)
        m_clickedText = item->text(0);
}

void WatchWindow::editorLinesChanged(const Path &path, int line, int delta)
{
    editorLinesEdited(path, LineChange::shifted(line, delta));
}

void WatchWindow::editorLinesEdited(const Path &path, const LineChange &change)
{
    if (change.isNull() && !change.restoreKey())
        return;
    std::vector<KeptWatch> restored;
    // Taken out of the map before use, so one removal is restored at most once. Key 0 is never
    // stored, so an edit without a restore key finds nothing.
    if (const auto found = m_kept.find(change.restoreKey()); found != m_kept.end()) {
        restored = std::move(found->second);
        m_kept.erase(found);
    }
    // Watches keep the name the debug information gives their file.
    const Path debugName = mainWindow ? mainWindow->debugFileName(path, false) : Path();
    const qint64 spanEnd = qint64(change.first()) + change.oldCount();
    std::vector<KeptWatch> kept;
    for (Q3ListViewItem *item = m_view->firstChild(); item; item = item->nextSibling()) {
        auto *row = static_cast<VariableViewItem *>(item);
        if (row->text(0).isEmpty() || !(row->file == path || (!debugName.isEmpty() && row->file == debugName)))
            continue;
        if (row->line < change.first())
            continue;
        if (change.removalKey() && row->line < spanEnd)
            kept.push_back({ row, row->line - change.origin(), row->state });
        const int target = change.map(row->line);
        // A negative result means the line's text is gone; the row keeps its old line number.
        if (target < 0)
            m_view->markStale(row);
        else
            row->line = target;
    }
    // Runs after the mapping, so the restored line has the last word. The pointer is null for a
    // row deleted in the meantime, and a row that was stale before the edit stays stale.
    for (const KeptWatch &watch : restored) {
        if (!watch.row)
            continue;
        watch.row->line = change.origin() + watch.offset;
        if (watch.row->state == VariableViewItem::Stale && watch.state != VariableViewItem::Stale)
            watch.row->state = watch.state;
    }
    if (!kept.empty()) {
        m_kept[change.removalKey()] = std::move(kept);
        // Bounds the memory used for undo to 256 edits; the entry with the smallest key is
        // dropped.
        if (m_kept.size() > 256)
            m_kept.erase(m_kept.begin());
    }
}

// The argument is the combo box's index, not a time: 3 starts the timer at 2000 ms.
void WatchWindow::comboActivated(int msec)
{
    m_refreshTimer->stop();
    if (msec == 0)
        return;
    const int count = int(sizeof(refreshIntervals) / sizeof(refreshIntervals[0]));
    m_refreshTimer->start(msec > 0 && msec < count ? refreshIntervals[msec] : 0);
}

void WatchWindow::timerUpdate()
{
    // A hidden window is not refreshed, nor is one where a name or value is being typed.
    if (!mainWindow || mainWindow->debugState() == ZorvanWindow::TargetStopped || !isVisible()
        || mainWindow->isTargetRunning() || m_view->isRenaming())
        return;
    m_view->updateValues(nullptr);
}
