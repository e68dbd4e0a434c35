/*
 * Builds a tree of the project's declarations by stepping through its files on a zero-interval
 * timer. update() starts a pass, and each next() either polls the indexer, collects a finished
 * job, takes a file from the cache or starts a new job. advance() moves to the following file, and
 * finishPass() merges the collected entries into headed rows and applies the filter. The running
 * job writes into a cache record and into m_diagnostics, so cancelJob() has to come before either
 * is cleared. Stopping works through m_stopRequested, which the next step acts on.
 */
#include "debugviews/sourcebrowserwindow.h"

#include "debugviews/editordebugwindows.h"
#include "debugviews/referenceswindow.h"
#include "foundation/bookmark.h"
#include "foundation/textformatting.h"
#include "gui/images/imagecatalogue.h"
#include "gui/lists/searchbox.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/outputwindow.h"
#include "mainwindow/zorvanaction.h"
#include "mainwindow/zorvanwindow.h"
#include "project/buildlog.h"
#include "project/buildlogitem.h"

#include <QFileInfo>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The QPointer turns null by itself when the window is destroyed, so sourceBrowserWindow() does
// not return a dead window. A window made later takes the slot over.
QPointer<SourceBrowserWindow> &sourcebrowserwindowWindowSlot()
{
    static QPointer<SourceBrowserWindow> window;
    return window;
}

// An empty result means the kind has no heading, and finishPass() then makes no row for the entry.
QString headingOf(int kind)
{
    switch (kind) {
    case 4:
        return QStringLiteral("Classes");
    case 8:
    case 21:
    case 24:
    case 25:
    case 26:
    case 30:
        return QStringLiteral("Functions");
    case 9:
        return QStringLiteral("Variables");
    case 20:
        return QStringLiteral("Typedefs");
    case 501:
        return QStringLiteral("Macros");
    default:
        return QString();
    }
}

// Null means no picture: kind 501 has a heading but no case here, so its rows stay without a
// pixmap.
const QPixmap *pixmapOf(int kind)
{
    switch (kind) {
    case 4:
    case 20:
        return typePixmap();
    case 8:
    case 21:
    case 24:
    case 25:
    case 26:
    case 30:
        return functionPixmap();
    case 9:
        return variablePixmap();
    default:
        return nullptr;
    }
}

// The diagnostic's severity as a location record's (none, note, warning,
// error, fatal).
int bookmarkSeverity(int severity)
{
    // The record's scale skips 1: severity 2 becomes 3 and 4 becomes 5, while anything outside 0
    // to 4 becomes 0.
    static const int map[] = { 0, 2, 3, 4, 5 };
    return severity >= 0 && severity <= 4 ? map[severity] : 0;
}

// Visits each heading before its rows and goes no deeper than these two levels. The next sibling
// is read after the visit, so visit must not delete the row it is given.
template <typename Visit>
void forEachRow(Q3ListView *view, Visit visit)
{
    for (Q3ListViewItem *top = view->firstChild(); top; top = top->nextSibling()) {
        visit(top);
        for (Q3ListViewItem *row = top->firstChild(); row; row = row->nextSibling())
            visit(row);
    }
}

} // namespace

SourceBrowserHeaderItem::SourceBrowserHeaderItem(Q3ListView *view, Q3ListViewItem *after,
                                                 const QString &text)
    : ZorvanListViewItem(view, after, text)
{
}

QString SourceBrowserHeaderItem::badgeText(int column, int index) const
{
    if (column != 0 || index != 0)
        return QString();
    // A count of zero means no filter is at work on this heading, and the total is shown instead:
    // 12 rows under "Classes" read "12 classes".
    if (matchCount != 0)
        return QStringLiteral("%1 matches").arg(matchCount);
    return QStringLiteral("%1 %2").arg(formatThousands(childCount()), text(0).toLower());
}

SourceBrowserListViewItem::SourceBrowserListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after,
                                                     const SourceEntry &entry)
    : ZorvanListViewItem(parent, after, entry.displayName, entry.key), m_entry(entry)
{
    if (const QPixmap *pixmap = pixmapOf(entry.kind))
        setPixmap(0, *pixmap);
}

SourceBrowserWindow *sourceBrowserWindow()
{
    return sourcebrowserwindowWindowSlot();
}

SourceBrowserWindow::SourceBrowserWindow(QWidget *parent, const char *name)
    : ZorvanDockWindow(parent, name)
{
    setWindowTitle(tr("Source Browser"));
    // The code editor's go-to and find-references reach this window too.
    EditorDebugWindows::installOnce();
    m_filterBox = new SearchBox(this, "source-browser-filter");
    mainLayout()->addWidget(m_filterBox);
    m_listView = new ZorvanListView(this, "source-browser-list");
    m_listView->addColumn(tr("Name"));
    m_listView->addColumn(tr("Key"));
    m_listView->setAllColumnsShowFocus(true);
    m_listView->setRootIsDecorated(true);
    mainLayout()->addWidget(m_listView);

    const auto action = [this](const QString &text, const QString &menuText) {
        return new ZorvanAction(text, QIcon(), menuText, QKeySequence(), this);
    };
    m_goToDefinition = action(tr("Go To Definition"), tr("Go To &Definition"));
    m_goToDeclaration = action(tr("Go To Declaration"), tr("Go To De&claration"));
    m_findReferences = action(tr("Find References"), tr("Find &References"));
    m_refresh = action(tr("Refresh"), tr("&Refresh"));
    m_stop = action(tr("Stop"), tr("&Stop"));
    connect(m_goToDefinition, &Q3Action::activated, this, qOverload<>(&SourceBrowserWindow::goToDefinition));
    connect(m_goToDeclaration, &Q3Action::activated, this, &SourceBrowserWindow::goToDeclaration);
    connect(m_findReferences, &Q3Action::activated, this, &SourceBrowserWindow::findReferences);
    connect(m_refresh, &Q3Action::activated, this, &SourceBrowserWindow::refresh);
    connect(m_stop, &Q3Action::activated, this, &SourceBrowserWindow::stop);
    m_stop->setEnabled(false);

    m_stepTimer = new QTimer(this);
    // One shot per step: a step that wants another one has to call schedule(). The zero interval
    // returns to the event loop between steps, which keeps the GUI responsive during a pass.
    m_stepTimer->setSingleShot(true);
    m_stepTimer->setInterval(0);
    connect(m_stepTimer, &QTimer::timeout, this, &SourceBrowserWindow::next);
    connect(m_filterBox->lineEdit(), &QLineEdit::textChanged, this, &SourceBrowserWindow::filterTextChanged);
    connect(m_listView, qOverload<>(&Q3ListView::selectionChanged), this, &SourceBrowserWindow::selectionChanged);
    // The row actions work on the current item, which can change without the selection changing,
    // so both signals lead to the same update.
    connect(m_listView, &Q3ListView::currentChanged, this, [this](Q3ListViewItem *) { selectionChanged(); });
    connect(m_listView, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this,
            [this](Q3ListViewItem *row) {
                // A double click on a heading fails the cast and does nothing here.
                if (auto *entryRow = dynamic_cast<SourceBrowserListViewItem *>(row))
                    goToDefinition(entryRow);
            });
    m_listView->setEmptyMessage(tr("No project"), 3873);
    // Sets the row actions to their disabled state while there is no current row.
    selectionChanged();
    sourcebrowserwindowWindowSlot() = this;
    SymbolSource::install(this);
}

SourceBrowserWindow::~SourceBrowserWindow()
{
    // The job writes into members that are destroyed after this body, so it has to let go first.
    cancelJob();
    // A browser made later may have installed itself in the meantime; its registration must stay.
    if (SymbolSource::installed() == this)
        SymbolSource::install(nullptr);
}

void SourceBrowserWindow::cancelJob()
{
    // The indexer can be busy with work that is not this window's, so it is cancelled only while a
    // job started here is pending.
    if (m_pending && SourceIndexer::installed())
        SourceIndexer::installed()->cancel();
    m_pending = false;
    m_jobRecord = nullptr;
}

void SourceBrowserWindow::schedule()
{
    m_stepTimer->start();
}

// Starts a pass from the first file, dropping the rows and results of the earlier one but keeping
// the cache. Without a project or an indexer it returns before touching the list's rows.
void SourceBrowserWindow::update()
{
    if (!SourceFiles::hasProject())
        return;
    if (!SourceIndexer::isPresent()) {
        m_statusText = tr("No indexer");
        m_listView->setEmptyMessage(tr("No indexer"), 3873);
        return;
    }
    // A job of an earlier pass must not go on filling a record or the
    // diagnostics this pass hands out again.
    cancelJob();
    m_diagnostics.clear();
    m_state = Indexing;
    m_listView->setEmptyMessage(tr("No project"), 3873);
    m_listView->clear();
    m_passList.clear();
    if (!m_log) {
        // Made in the Output window when there is one, which deletes it
        // with itself; else a window of its own below this one.
        m_log = new BuildLog(mainWindow ? mainWindow->outputWindow() : nullptr,
                             "source-navigator-log");
        if (mainWindow)
            mainWindow->attachLog(m_log, QStringLiteral("Source Navigator"));
        // A log that ended up without a parent gets this window as its owner; Qt::Window keeps it
        // a top-level window all the same.
        if (!m_log->parent())
            m_log->setParent(this, Qt::Window);
    } else {
        m_log->clear();
    }
    m_refresh->setEnabled(false);
    m_stop->setEnabled(true);
    m_passStart = QDateTime::currentDateTime();
    // invalidate() leaves this flag set, and next() would abandon the new pass at its first step
    // if it stayed so.
    m_stopRequested = false;
    m_files = SourceFiles::ofActiveProject();
    if (m_files.isEmpty()) {
        // With nothing to index, this also undoes the Indexing state and the button changes made
        // above.
        invalidate();
        return;
    }
    m_processed = 0;
    m_position = 0;
    m_paused = false;
    schedule();
}

// One step of the pass. A parsed file takes at least two steps: one starts the job, and a later
// one finds m_pending set and the job done, and collects its results.
void SourceBrowserWindow::next()
{
    if (m_stopRequested) {
        cancelJob();
        invalidate();
        return;
    }
    // resume() starts the timer even when no pass is under way, so a step can find nothing to do.
    if (m_files.isEmpty() || m_position >= m_files.size())
        return;
    SourceIndexer *indexer = SourceIndexer::installed();
    if (!indexer) {
        invalidate();
        return;
    }
    // Waits by polling, both for this window's own job and for an indexer that is busy with
    // something else.
    if ((m_pending && !indexer->indexDone()) || indexer->isBusy()) {
        schedule();
        return;
    }
    const SourceFile &file = m_files[m_position];
    const QString path = file.file.toString();
    if (m_pending) {
        m_pending = false;
        if (!m_diagnostics.isEmpty()) {
            BuildLogItem *group = m_log->beginGroup(nullptr, tr("Parsing ") + path, 0, -1);
            m_log->addMessage(-1, group, file.arguments.join(QLatin1Char(' ')), 0x100400);
            for (const SourceDiagnostic &diagnostic : std::as_const(m_diagnostics)) {
                QString location = diagnostic.file;
                // A relative path is taken from the project directory: src/a.cpp in /home/p
                // becomes /home/p/src/a.cpp.
                if (!location.isEmpty() && QFileInfo(location).isRelative())
                    location = file.projectDirectory + QLatin1Char('/') + location;
                const Bookmark record(location, diagnostic.line, diagnostic.column, diagnostic.message,
                                      bookmarkSeverity(diagnostic.severity));
                m_log->addResult(group, record, 0, -1, 0);
            }
            m_diagnostics.clear();
            m_log->endGroup(group, QString(), QString());
        }
        // The entries are copied, because the record stays in the cache for later passes.
        if (m_jobRecord)
            for (const SourceEntry &entry : std::as_const(m_jobRecord->entries))
                m_passList.push_back(entry);
        m_jobRecord = nullptr;
        advance();
        return;
    }
    // A missing file is logged and counted, and the pass goes on with the next one.
    if (!file.file.exists()) {
        ++m_processed;
        BuildLogItem *group = m_log->beginGroup(nullptr, tr("Parsing ") + path, 0, -1);
        m_log->addMessage(-1, group, tr("Cannot access file"), 0x100400);
        m_log->endGroup(group, QString(), QString());
        advance();
        return;
    }
    ++m_processed;
    // The file being started already counts: at the third of 12 files the fraction is 3 / 12 =
    // 0.25.
    m_listView->setEmptyMessage(tr("Indexing"), 0,
                                m_files.isEmpty() ? 0.0 : double(m_processed) / double(m_files.size()));
    const QDateTime modified = QFileInfo(path).lastModified();
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        FileRecord &record = **it;
        // The arguments are part of the match, since the same file can declare other things under
        // other compiler options.
        if (record.path != file.file || record.arguments != file.arguments)
            continue;
        if (record.modified == modified) {
            for (const SourceEntry &entry : std::as_const(record.entries))
                m_passList.push_back(entry);
            advance();
            return;
        }
        // The file has changed since it was parsed. Erasing invalidates both the iterator and
        // record, so the loop must end here.
        m_cache.erase(it);
        break;
    }
    auto record = std::make_unique<FileRecord>();
    record->path = file.file;
    record->modified = modified;
    record->arguments = file.arguments;
    // The raw pointer stays valid after the move and when m_cache grows, because the vector moves
    // the unique_ptrs and not the records.
    m_jobRecord = record.get();
    m_cache.push_back(std::move(record));
    // Both lists must stay in place until indexDone() reports the end or the job is cancelled.
    indexer->indexFile({}, file.arguments, false, false, false, QString(), &m_jobRecord->entries,
                       &m_diagnostics);
    ++m_parsedFiles;
    m_pending = true;
    schedule();
}

// Pausing takes effect here, between files: m_position already points at the next file, so
// resume() continues without skipping one. After the last file the pass finishes even while
// paused.
void SourceBrowserWindow::advance()
{
    ++m_position;
    if (m_position >= m_files.size())
        finishPass();
    else if (!m_paused)
        schedule();
}

void SourceBrowserWindow::finishPass()
{
    // Brings entries with the same key together. The stable sort keeps them in file order, which
    // decides the representative below.
    std::stable_sort(m_passList.begin(), m_passList.end(),
                     [](const SourceEntry &a, const SourceEntry &b) { return a.key < b.key; });
    m_listView->setEmptyMessage(tr("Project indexed"), 35);
    // Sorting is off while rows are added, so each lands after the item it is given; it is turned
    // on again once all are in.
    m_listView->setSorting(-1);
    m_refresh->setEnabled(true);
    m_stop->setEnabled(false);
    BuildLogItem *done = m_log->addSuccess(tr("Project indexed"), 0x1424000, m_passStart, int(m_files.size()));
    Q_UNUSED(done);
    m_log->scrollToTop();
    QHash<QString, SourceBrowserHeaderItem *> headings;
    Q3ListViewItem *lastHeading = nullptr;
    for (size_t start = 0; start < m_passList.size();) {
        size_t end = start;
        const SourceEntry *representative = nullptr;
        // One row stands for all entries of a key. The last definition wins, and without one the
        // first entry does: declaration, definition, declaration gives a row for the second.
        while (end < m_passList.size() && m_passList[end].key == m_passList[start].key) {
            if (m_passList[end].definition)
                representative = &m_passList[end];
            ++end;
        }
        if (!representative)
            representative = &m_passList[start];
        start = end;
        const QString heading = headingOf(representative->kind);
        if (heading.isEmpty())
            continue;
        // For a new heading the hash inserts a null pointer, and the reference lets the item made
        // below be stored in that slot.
        SourceBrowserHeaderItem *&header = headings[heading];
        if (!header) {
            header = new SourceBrowserHeaderItem(m_listView, lastHeading, heading);
            header->setRenderStyle(ZorvanListViewItem::TitleRow);
            header->setOpen(true);
            lastHeading = header;
        }
        new SourceBrowserListViewItem(header, ZorvanListViewItem::lastChildItem(header), *representative);
    }
    m_listView->setSorting(0, true);
    m_listView->sort();
    // Set only after the rows exist, because isIndexComplete() reports this state to the symbol
    // chooser.
    m_state = Indexed;
    // The new rows start out visible, so text already in the filter box has to be applied to them.
    filterTextChanged();
}

void SourceBrowserWindow::filterTextChanged()
{
    if (!SourceIndexer::isPresent())
        return;
    m_listView->setEmptyMessage(m_listView->firstChild() ? tr("No matches") : m_statusText, 3873);
    const QString filter = m_filterBox->lineEdit()->text().trimmed().toLower();
    const QSignalBlocker blocker(m_listView);
    // Every row is first shown again without highlight or count, so the outcome depends only on
    // the present text and not on earlier filters.
    forEachRow(m_listView, [](Q3ListViewItem *row) {
        row->setVisible(true);
        if (auto *item = dynamic_cast<ZorvanListViewItem *>(row))
            item->clearHighlight();
        if (auto *header = dynamic_cast<SourceBrowserHeaderItem *>(row))
            header->matchCount = 0;
    });
    if (!filter.isEmpty()) {
        for (Q3ListViewItem *top = m_listView->firstChild(); top; top = top->nextSibling()) {
            bool kept = false;
            for (Q3ListViewItem *row = top->firstChild(); row; row = row->nextSibling()) {
                QString text = row->text(0).toLower();
                // Only the name before the bracket is searched: "int" does not find draw(int),
                // while "ra" does and highlights two characters from position 1.
                const int bracket = int(text.indexOf(QLatin1Char('(')));
                if (bracket >= 0)
                    text.truncate(bracket);
                const int at = int(text.indexOf(filter));
                row->setVisible(at >= 0);
                if (at < 0)
                    continue;
                kept = true;
                auto *item = static_cast<ZorvanListViewItem *>(row);
                item->m_highlightStart = at;
                item->m_highlightLength = int(filter.size());
                item->m_highlightColor = Qt::red;
            }
            // A heading stays only if at least one of its rows does, and it is opened so that the
            // matches show.
            top->setVisible(kept);
            if (kept)
                top->setOpen(true);
        }
    }
    Q3ListViewItem *current = m_listView->currentItem();
    // The filter may have hidden the current row; a neighbour takes its place, the one above if
    // there is one, else the one below.
    if (current && !current->isVisible()) {
        Q3ListViewItem *replacement = current->itemAbove();
        if (!replacement)
            replacement = current->itemBelow();
        if (replacement)
            m_listView->setCurrentItem(replacement);
    }
    // Counted only with a filter, so an empty one leaves matchCount at 0 and the badge shows the
    // total.
    if (!filter.isEmpty())
        for (Q3ListViewItem *top = m_listView->firstChild(); top; top = top->nextSibling())
            for (Q3ListViewItem *row = top->firstChild(); row; row = row->nextSibling())
                if (row->isVisible())
                    static_cast<SourceBrowserHeaderItem *>(top)->matchCount++;
    if (m_listView->currentItem())
        m_listView->ensureItemVisible(m_listView->currentItem());
    m_listView->triggerUpdate();
}

SBLocation SourceBrowserWindow::locationOf(Q3ListViewItem *row) const
{
    SBLocation location;
    if (auto *entryRow = dynamic_cast<SourceBrowserListViewItem *>(row)) {
        location.file = entryRow->entry().file;
        location.column = entryRow->entry().column - 1;
        location.line = entryRow->entry().line - 1;
    }
    return location;
}

void SourceBrowserWindow::goToDefinition()
{
    goToCursor(locationOf(m_listView->currentItem()), QStringLiteral("Definition"));
}

void SourceBrowserWindow::goToDefinition(SourceBrowserListViewItem *row)
{
    goToCursor(locationOf(row), QStringLiteral("Definition"));
}

void SourceBrowserWindow::goToDeclaration()
{
    goToCursor(locationOf(m_listView->currentItem()), QStringLiteral("Definition"));
}

void SourceBrowserWindow::goToCursor(const SBLocation &location, const QString &)
{
    if (location.line < 0)
        return;
    // Back to counting from 1, as the bookmark expects.
    const Bookmark record(location.file, location.line + 1, location.column + 1);
    emit locateBookmark(record);
    // Browse Back returns to where the go-to started.
    if (mainWindow)
        mainWindow->goToBookmarkWithSnapback(record);
}

void SourceBrowserWindow::findReferences()
{
    auto *row = dynamic_cast<SourceBrowserListViewItem *>(m_listView->currentItem());
    // The key identifies the symbol, and the row's text is passed along with it. A heading as the
    // current row does nothing.
    if (row && referencesWindow())
        referencesWindow()->findReferences(row->entry().key, row->text(0));
}

void SourceBrowserWindow::selectionChanged()
{
    auto *row = dynamic_cast<SourceBrowserListViewItem *>(m_listView->currentItem());
    // At most one of the two go-to actions is enabled, depending on whether the row stands for a
    // definition or a mere declaration.
    m_goToDefinition->setEnabled(row && row->entry().definition);
    m_goToDeclaration->setEnabled(row && !row->entry().definition);
    m_findReferences->setEnabled(row != nullptr);
}

void SourceBrowserWindow::showLog()
{
    if (m_log && mainWindow)
        mainWindow->showWindow(m_log);
}

// The new pass is started from the event loop, and only for a visible window; a hidden one is left
// in the Idle state.
void SourceBrowserWindow::refresh()
{
    invalidate();
    if (isVisible())
        QTimer::singleShot(0, this, &SourceBrowserWindow::update);
}

// Empties the list and returns to Idle, but leaves the cache and a running job alone. The stop
// flag makes the next step cancel that job, and update() clears the flag again.
void SourceBrowserWindow::invalidate()
{
    m_listView->setEmptyMessage(tr("No project"), 3873);
    m_listView->clear();
    m_passList.clear();
    m_stopRequested = true;
    m_state = Idle;
    m_refresh->setEnabled(true);
    m_stop->setEnabled(false);
}

// Takes effect at the next timer step, where next() cancels the job and clears the list.
void SourceBrowserWindow::stop()
{
    m_stopRequested = true;
}

// A job already running is still polled and collected; advance() then schedules no further file.
void SourceBrowserWindow::pause()
{
    m_paused = true;
}

void SourceBrowserWindow::resume()
{
    m_paused = false;
    schedule();
}

void SourceBrowserWindow::clear()
{
    // The running job fills one of the records: it lets go first.
    cancelJob();
    // Without the records, the next pass has to parse each file anew.
    m_cache.clear();
    invalidate();
}

QList<SymbolSource::Row> SourceBrowserWindow::symbolRows() const
{
    QList<Row> rows;
    forEachRow(m_listView, [&rows](Q3ListViewItem *row) {
        if (auto *entryRow = dynamic_cast<SourceBrowserListViewItem *>(row)) {
            const QPixmap *pixmap = entryRow->pixmap(0);
            // The row pointer serves as the chooser's handle. It goes stale when the list is
            // cleared, which is why goToDefinition(void *) looks it up again.
            rows.append({ entryRow->text(0), pixmap ? *pixmap : QPixmap(), entryRow });
        }
    });
    return rows;
}

void SourceBrowserWindow::goToDefinition(void *item)
{
    // Only a row still in the list: the chooser may hold an old one.
    forEachRow(m_listView, [this, item](Q3ListViewItem *row) {
        // The handle is only compared by address; the cast is applied to the listed row.
        // symbolRows() hands out entry rows alone, so a match is not a heading.
        if (row == item)
            goToDefinition(static_cast<SourceBrowserListViewItem *>(row));
    });
}
