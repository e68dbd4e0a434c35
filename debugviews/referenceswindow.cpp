/*
 * Searches the project's files for the uses of a key, lists them in a log, and filters or replaces
 * what was found. findReferences() resets the state and starts m_stepTimer; each timeout runs
 * next(), which starts an indexer job for one file, waits for it or collects its references, until
 * finish() closes the log. While m_pending is set, a job holds the address of m_references, so it
 * must be cancelled before a new search or the window's end. m_results outlives the search, and
 * m_resultRows leads from a list row to its result for replacing.
 */
#include "debugviews/referenceswindow.h"

#include "debugviews/editordebugwindows.h"
#include "editor/codeedit.h"
#include "foundation/punctuationprovider.h"
#include "foundation/textformatting.h"
#include "gui/lists/searchbox.h"
#include "gui/zorvanlineedit.h"
#include "mainwindow/zorvanwindow.h"
#include "project/buildlog.h"
#include "project/buildlogitem.h"
#include "project/buildloglistview.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {

// The QPointer becomes null when the window is destroyed, so referencesWindow() never returns a
// dangling pointer.
QPointer<ReferencesWindow> &referenceswindowWindowSlot()
{
    static QPointer<ReferencesWindow> window;
    return window;
}

// Files larger than this are not read for their lines: the rows then show
// no text, as for a file that cannot be read.
constexpr qint64 MaxFileSize = 64 * 1024 * 1024;

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (file.size() > MaxFileSize || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    // Splitting an empty string would give one empty line rather than none.
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

} // namespace

ReferencesWindow *referencesWindow()
{
    return referenceswindowWindowSlot();
}

ReferencesWindow::ReferencesWindow(QWidget *parent, const char *name) : ZorvanDockWindow(parent, name)
{
    setWindowTitle(tr("References"));
    // The code editor's go-to and find-references reach this window too.
    EditorDebugWindows::installOnce();
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    m_searchBox = new SearchBox(this, "references-filter", SearchBox::ClearButton);
    m_replacement = new QLineEdit(this);
    m_replacement->setObjectName(QStringLiteral("references-replacement"));
    m_replacement->setPlaceholderText(tr("Replace with"));
    m_replaceButton = new QPushButton(tr("Replace"), this);
    m_replaceAllButton = new QPushButton(tr("Replace All"), this);
    auto *previous = new QPushButton(tr("Previous"), this);
    auto *following = new QPushButton(tr("Next"), this);
    bar->addWidget(m_searchBox, 1);
    bar->addWidget(m_replacement, 1);
    bar->addWidget(m_replaceButton);
    bar->addWidget(m_replaceAllButton);
    bar->addWidget(previous);
    bar->addWidget(following);
    mainLayout()->addLayout(bar);
    m_log = new BuildLog(this, "references-log");
    mainLayout()->addWidget(m_log);
    // Both stay disabled until selectionChanged() sees a replacement text.
    m_replaceButton->setEnabled(false);
    m_replaceAllButton->setEnabled(false);
    // One timer drives the steps: a new search restarts it rather than
    // adding a second chain of steps beside the old one.
    m_stepTimer = new QTimer(this);
    m_stepTimer->setSingleShot(true);
    // With an interval of 0 each step runs from the event loop, so the window can handle input
    // between two steps.
    m_stepTimer->setInterval(0);
    connect(m_stepTimer, &QTimer::timeout, this, &ReferencesWindow::next);

    connect(m_searchBox, &SearchBox::cancelClicked, this, &ReferencesWindow::stopFind);
    connect(m_searchBox->lineEdit(), &QLineEdit::textChanged, this, &ReferencesWindow::filterResults);
    connect(m_replaceButton, &QPushButton::clicked, this, &ReferencesWindow::replaceClicked);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &ReferencesWindow::replaceAllClicked);
    connect(previous, &QPushButton::clicked, this, &ReferencesWindow::findPrevClicked);
    connect(following, &QPushButton::clicked, this, &ReferencesWindow::findNextClicked);
    // Typing a replacement does not change the selection, so the current row is passed again to
    // refresh the two buttons.
    connect(m_replacement, &QLineEdit::textChanged, this,
            [this] { selectionChanged(m_log->listView()->currentItem()); });
    connect(m_log->listView(), qOverload<Q3ListViewItem *>(&Q3ListView::selectionChanged), this,
            &ReferencesWindow::selectionChanged);
    connect(m_log->listView(), &Q3ListView::currentChanged, this, &ReferencesWindow::selectionChanged);
    referenceswindowWindowSlot() = this;
}

ReferencesWindow::~ReferencesWindow()
{
    // The running job fills this window's list: it must let go first.
    if (m_pending && SourceIndexer::installed())
        SourceIndexer::installed()->cancel();
}

QString ReferencesWindow::statusText() const
{
    return m_searchBox->lineEdit()->statusText();
}

void ReferencesWindow::setStatus(const QString &text)
{
    if (m_searchBox->lineEdit()->statusText() != text) {
        m_searchBox->lineEdit()->setStatusText(text);
        m_searchBox->lineEdit()->update();
    }
}

void ReferencesWindow::findReferences(const QString &key, const QString &name)
{
    // A job of the last search may still fill the result list.
    if (m_pending && SourceIndexer::installed())
        SourceIndexer::installed()->cancel();
    m_pending = false;
    m_key = key;
    m_name = name;
    m_log->listView()->setEmptyMessage(tr("Searching..."), 3873);
    m_log->clear();
    m_states.clear();
    m_results.clear();
    // Must be emptied together with m_results: the map holds indexes into it, and an entry kept
    // from the last search would lead to the wrong result or past the end.
    m_resultRows.clear();
    m_matches = 0;
    m_filesWithMatches = 0;
    if (mainWindow)
        mainWindow->showWindow(this, false);
    m_searchBox->lineEdit()->setProgress(0);
    m_searchBox->setClearButtonMode(SearchBox::CancelButton);
    setStatus(tr("Searching..."));
    m_files = SourceFiles::ofActiveProject();
    m_stop = false;
    // With no files the timer is not started and finish() does not run, so the search box and the
    // list message are put back here.
    if (m_files.isEmpty()) {
        m_stop = true;
        m_searching = false;
        setStatus(tr("Search within results"));
        m_searchBox->lineEdit()->setProgress(0);
        m_searchBox->setClearButtonMode(SearchBox::ClearButton);
        m_log->listView()->setEmptyMessage(tr("No results"), 3873);
        m_log->clear();
        m_states.clear();
        return;
    }
    m_processed = 0;
    m_position = 0;
    m_searching = true;
    m_stepTimer->start();
}

// Only raises the flag. The next timer step sees it and calls finish(), which cancels a job still
// running.
void ReferencesWindow::stopFind()
{
    m_stop = true;
}

// One step of the search: it ends the search, waits, starts a job for the file at m_position, or
// collects that job's results and moves on. Each path that continues restarts the single-shot
// timer.
void ReferencesWindow::next()
{
    if (!m_searching)
        return;
    SourceIndexer *indexer = SourceIndexer::installed();
    // Tested before the wait below, so that a stop takes effect even while the indexer is busy.
    if (m_stop || m_position >= m_files.size() || !indexer) {
        finish();
        return;
    }
    // The indexer can also be busy when no job of this window is pending; starting one then has to
    // wait as well.
    if ((m_pending && !indexer->referencesDone()) || indexer->isBusy()) {
        m_stepTimer->start();
        return;
    }
    if (!m_pending) {
        m_references.clear();
        indexer->findReferences(m_files[m_position].arguments, m_key, &m_references);
        m_pending = true;
        m_stepTimer->start();
        return;
    }
    m_pending = false;
    takeResults();
    m_searchBox->lineEdit()->setProgress(double(m_processed) / double(m_files.size()));
    m_searchBox->lineEdit()->update();
    ++m_processed;
    ++m_position;
    if (m_position < m_files.size())
        m_stepTimer->start();
    else
        finish();
}

void ReferencesWindow::takeResults()
{
    // Moves the references out and leaves the member empty for the next file.
    const QList<SourceReference> references = std::exchange(m_references, {});
    for (const SourceReference &reference : references) {
        const QString path = Path(reference.file).toString();
        if (path.isEmpty())
            continue;
        // m_states lasts for the whole search. A header reported again through a second source
        // file therefore finds its existing group, and positions already listed there are skipped.
        auto state = m_states.find(path);
        const QPair<int, int> position(reference.line, reference.column);
        if (state == m_states.end()) {
            FileState fresh;
            fresh.group = m_log->beginGroup(nullptr, abbreviatePath(QDir::toNativeSeparators(path), 1, 40),
                                            0x200000, -1);
            fresh.positions.insert(position);
            // Read once, at the first reference in the file, and kept for the later rows.
            fresh.lines = readLines(path);
            state = m_states.insert(path, fresh);
            ++m_filesWithMatches;
        } else if (state->positions.contains(position)) {
            continue;
        } else {
            state->positions.insert(position);
        }
        // value() gives an empty string for a line that does not exist, so a file that was not
        // read still gets its rows.
        QString text = state->lines.value(reference.line - 1);
        int start = reference.column - 1;
        int length = int(m_name.size());
        // The row shows the line without its indentation, so the highlight moves left with it. For
        // "bar" at column 9 of "    foo(bar);", start goes from 8 to 4.
        while (!text.isEmpty() && text.front().isSpace()) {
            text.remove(0, 1);
            --start;
        }
        // The reference began inside the removed blanks, so only what is left of the name is
        // highlighted. With start -2 and length 3, one character from position 0 remains; a length
        // below zero sets start to -1.
        if (start < 0) {
            length += start;
            start = length < 0 ? -1 : 0;
        }
        Result result;
        // Keeps the line and column of the file and the full name length, not the shifted
        // highlight, because replace() selects by them in the editor.
        result.location = Bookmark(Path(path), reference.line, reference.column, text, 1);
        result.length = int(m_name.size());
        BuildLogItem *row = m_log->addResult(state->group, result.location, 0x400, start, length);
        // Stores an index rather than a pointer, since m_results may move its elements as it
        // grows.
        m_resultRows.insert(row, int(m_results.size()));
        m_results.push_back(result);
        ++m_matches;
    }
}

void ReferencesWindow::finish()
{
    // Only an interrupted search can arrive here with a job still running; it must be cancelled
    // before m_pending is cleared.
    if (m_stop && m_pending && SourceIndexer::installed())
        SourceIndexer::installed()->cancel();
    m_pending = false;
    m_searching = false;
    for (const FileState &state : std::as_const(m_states))
        m_log->endGroup(state.group, QString(), tr("%1 references"));
    m_log->listView()->setEmptyMessage(tr("No results"), 3873);
    BuildLogItem *closing =
        m_log->beginGroup(nullptr, m_stop ? tr("Find interrupted") : tr("Find complete"), 256, -1);
    m_log->endGroup(closing, QString(), QString());
    m_log->setGradient(closing, ZorvanLinearGradient(m_stop ? 37 : 35));
    m_log->scrollToTop();
    // Positions and lines serve only while results come in; replacing works from m_results.
    m_states.clear();
    m_searchBox->lineEdit()->setProgress(0);
    m_searchBox->setClearButtonMode(SearchBox::ClearButton);
    QString text = m_stop ? tr("Interrupted") : tr("Search complete");
    text += QLatin1Char(' ') + PunctuationProvider::instance().emDash() + QLatin1Char(' ');
    // Three matches in one file, for example, read "3 matches in 1 file".
    if (m_matches > 0) {
        text += (m_matches > 1 ? tr("%1 matches") : tr("%1 match")).arg(m_matches);
        text += (m_filesWithMatches > 1 ? tr(" in %1 files") : tr(" in %1 file")).arg(m_filesWithMatches);
    } else {
        text += tr("no matches");
    }
    // Set only now, because the texts above still depend on whether the search was interrupted.
    m_stop = true;
    setStatus(text);
}

void ReferencesWindow::filterResults()
{
    if (!SourceIndexer::isPresent())
        return;
    m_hidden = 0;
    int visible = 0;
    // Matching ignores case, and blanks in the filter are trimmed and collapsed: "  Foo   Bar "
    // looks for "foo bar".
    const QString filter = m_searchBox->lineEdit()->text().simplified().toLower();
    for (Q3ListViewItem *top = m_log->listView()->firstChild(); top; top = top->nextSibling()) {
        bool anyVisible = false;
        for (Q3ListViewItem *row = top->firstChild(); row; row = row->nextSibling()) {
            const bool shown = filter.isEmpty() || row->text(0).toLower().contains(filter);
            row->setVisible(shown);
            if (shown) {
                ++visible;
                anyVisible = true;
            } else {
                ++m_hidden;
            }
        }
        // A group with no row left to show is hidden along with its rows.
        top->setVisible(anyVisible);
    }
    ZorvanLineEdit *edit = m_searchBox->lineEdit();
    if (filter.isEmpty())
        setStatus(QString());
    else if (visible == 0 && m_hidden == 0)
        setStatus(QString());
    else if (visible == 0)
        edit->setStatus(tr("No match"), ZorvanLinearGradient(3841), ZorvanLinearGradient(3841));
    else
        setStatus(tr("%1 submatches").arg(visible));
}

// Null for group rows and for a null row. The pointer holds only until m_results is next changed.
ReferencesWindow::Result *ReferencesWindow::resultOf(Q3ListViewItem *row)
{
    const auto it = m_resultRows.constFind(row);
    return it == m_resultRows.constEnd() ? nullptr : &m_results[size_t(*it)];
}

bool ReferencesWindow::isReplaced(Q3ListViewItem *row) const
{
    const auto it = m_resultRows.constFind(row);
    return it != m_resultRows.constEnd() && m_results[size_t(*it)].replaced;
}

bool ReferencesWindow::replace(Result &result)
{
    // Counts as success without touching the text, so a result is not replaced twice.
    if (result.replaced)
        return true;
    if (!mainWindow)
        return false;
    const Bookmark &where = result.location;
    CodeEdit *editor = mainWindow->locateTextEditor(Path(where.location()), where.column(), where.line());
    if (!editor)
        return false;
    const int line = where.line() - 1;
    const int column = where.column() - 1;
    editor->setSelection({ line, column }, { line, column + result.length });
    editor->replaceSelection(m_replacement->text());
    result.replaced = true;
    return true;
}

void ReferencesWindow::replaceAllClicked()
{
    // Within a line the rightmost result goes first, so that a replacement
    // of another length leaves the columns of the others where they were.
    std::vector<size_t> order;
    for (size_t index = 0; index < m_results.size(); ++index)
        if (!m_results[index].replaced)
            order.push_back(index);
    // Files and lines go in ascending order, columns in descending order: of two results at
    // columns 5 and 20 of one line, the one at 20 is replaced first.
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        const Bookmark &first = m_results[a].location;
        const Bookmark &second = m_results[b].location;
        if (first.location() != second.location())
            return first.location() < second.location();
        if (first.line() != second.line())
            return first.line() < second.line();
        return first.column() > second.column();
    });
    for (size_t index : order)
        replace(m_results[index]);
    // The current row may just have been replaced, which has to disable its Replace button.
    selectionChanged(m_log->listView()->currentItem());
}

void ReferencesWindow::replaceClicked()
{
    if (Result *result = resultOf(m_log->listView()->currentItem()))
        replace(*result);
    // Moves on whether or not something was replaced, so repeated clicks walk through the results.
    m_log->locateNext();
    selectionChanged(m_log->listView()->currentItem());
}

void ReferencesWindow::findPrevClicked()
{
    m_log->locatePrevious();
}

void ReferencesWindow::findNextClicked()
{
    m_log->locateNext();
}

// Sets both buttons from the replacement text and the given row, which may be null. Replace also
// needs a row with a parent, as group rows have none, and a result not yet replaced.
void ReferencesWindow::selectionChanged(Q3ListViewItem *row)
{
    const bool replacing = !m_replacement->text().isEmpty();
    m_replaceAllButton->setEnabled(replacing);
    m_replaceButton->setEnabled(replacing && row && row->parent() && !isReplaced(row));
}
