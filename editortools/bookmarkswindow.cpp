/*
 * Keeps the bookmarks as rows of a list view, which is itself the store: lookups, stepping and
 * clearing walk the rows, and no second list has to be kept in step. setBookmark and deleteItem
 * add and remove rows and carry the change over to the marks of an open editor. Editors report
 * their edits back, and the rows are then moved, dropped or restored to follow the text. Going to
 * a row remembers it as the place where next and previous continue, and emits a location that the
 * main window opens. Rows count lines and columns from 0, location records and LineChange from 1.
 */
#include "editortools/bookmarkswindow.h"

#include "editor/codeedit.h"

#include "editortools/bookmarkeditdialog.h"
#include "editortools/bookmarkeditor.h"
#include "gui/bookmarkdragobject.h"
#include "gui/colorpickers.h"
#include "gui/lists/zorvanlistview.h"
#include "gui/qtxsinglewidgetaction.h"
#include "gui/widgethelpers.h"
#include "gui/widgetstrip.h"
#include "gui/zorvanmessagebox.h"
#include "gui/zorvanpopupmenu.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/environmentpropertyvalue.h"
#include "settings/environmentsettings.h"
#include "settings/propertyclass.h"

#include <QSet>
#include <QAction>
#include <QFileInfo>
#include <QToolButton>
#include <QBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Numbers ordinary bookmarks; only grows.
int sequenceCounter = 0;
// While off, deleteItem leaves the editor's mark alone. The line-change handlers switch it off for
// rows whose marks the editor has already dropped, then put the former value back.
bool clearEditorMarks = true;
// The window constructed last; its destructor resets this.
BookmarksWindow *theWindow = nullptr;

// Accepts either kind of slash. Without one both searches give -1, so mid(0) returns the whole
// path.
QString bookmarkswindowFileNamePart(const QString &path)
{
    const qsizetype separator = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(separator + 1);
}

} // namespace

// ---- BookmarkItem ----

BookmarkItem::BookmarkItem(ZorvanListView *view, int color)
    : ZorvanListViewItem(view, ZorvanListView::lastChild(view))
    , m_color(color)
{
    setDragEnabled(true);
}

void BookmarkItem::setPath(const QString &path)
{
    m_path = path;
    widthChanged();
    repaint();
}

void BookmarkItem::setLine(int line)
{
    m_line = line;
    widthChanged();
    repaint();
}

// No cell shows the column, so unlike setLine this needs no repaint.
void BookmarkItem::setColumn(int column)
{
    m_column = column;
    widthChanged();
}

// Re-sorts the view, which setPath and setLine do not do. Call it after them, as setBookmark does,
// so that the row is sorted by its real place.
void BookmarkItem::setNumber(int number)
{
    m_number = number;
    if (Q3ListView *view = listView())
        view->sort();
}

// Repaints without sorting; a caller that changes the colour of a row already in the list sorts
// the view itself, since colour is one of the sort keys.
void BookmarkItem::setColor(int color)
{
    m_color = color;
    repaint();
}

Bookmark BookmarkItem::bookmark() const
{
    Bookmark location(Path(m_path), m_line + 1, m_column + 1, m_extra, Bookmark::NoSeverity,
        m_color);
    const QDateTime now = QDateTime::currentDateTime();
    location.setCreated(now);
    location.setCreatedSet(true);
    location.setLastVisited(now);
    location.setLastClosed(now);
    return location;
}

QString BookmarkItem::text(int column) const
{
    if (column == 1)
        return QStringLiteral("%1 : %2").arg(bookmarkswindowFileNamePart(m_path)).arg(m_line + 1);
    if (column == 2)
        return m_extra;
    return QString();
}

const QPixmap *BookmarkItem::pixmap(int column) const
{
    return column == 0 ? fillIcon(m_color) : nullptr;
}

int BookmarkItem::compare(Q3ListViewItem *other, int column, bool ascending) const
{
    const auto *item = dynamic_cast<const BookmarkItem *>(other);
    if (!item)
        return -1;
    if (column == 0) {
        if (m_color != item->m_color)
            return m_color < item->m_color ? -1 : 1;
        column = 1;
    }
    if (column == 1) {
        const int byPath = QString::compare(m_path, item->m_path, Qt::CaseSensitive);
        if (byPath != 0)
            return byPath < 0 ? -1 : 1;
        if (m_line != item->m_line)
            return m_line < item->m_line ? -1 : 1;
        column = 2;
    }
    return ZorvanListViewItem::compare(other, column, ascending);
}

void BookmarkList::sortByLine()
{
    // Stable, so rows on the same line keep the order they have in the view.
    std::stable_sort(begin(), end(),
        [](const BookmarkItem *a, const BookmarkItem *b) { return a->line() < b->line(); });
}

// ---- BookmarksWindow ----

namespace {

// The bookmark rows drag out as location records.
class BookmarksListView : public ZorvanListView
{
public:
    using ZorvanListView::ZorvanListView;
    // Null when no bookmark row is selected, so there is nothing to drag.
    QMimeData *dragObject() override
    {
        auto *row = dynamic_cast<BookmarkItem *>(selectedItem());
        return row ? new BookmarkDragObject(row->bookmark()) : nullptr;
    }
};

} // namespace

BookmarksWindow::BookmarksWindow(QWidget *parent, const char *name)
    : ZorvanDockWindow(parent, name ? name : "bookmarks-window")
{
    setWindowTitle(tr("Bookmarks"));
    m_fillButton = new QToolButton(dockToolbar());
    m_fillButton->setAutoRaise(true);
    m_fillButton->setToolTip(tr("Default bookmark colour"));
    dockToolbar()->currentRow()->addWidget(m_fillButton);
    m_view = new BookmarksListView(this, "bookmarks-list");
    m_view->addColumn(QString());
    m_view->addColumn(tr("Location"));
    m_view->addColumn(tr("Text"));
    m_view->setAllColumnsShowFocus(true);
    m_view->setSorting(1, true);
    mainLayout()->addWidget(m_view);
    connect(m_view, qOverload<Q3ListViewItem *>(&Q3ListView::doubleClicked), this,
        qOverload<Q3ListViewItem *>(&BookmarksWindow::goToBookmark));
    m_view->setTakesReturn(true);
    connect(m_view, &Q3ListView::returnPressed, this,
        qOverload<Q3ListViewItem *>(&BookmarksWindow::goToBookmark));
    connect(m_view, &Q3ListView::contextMenuRequested, this,
        &BookmarksWindow::bookmarkContextMenuRequested);
    // A row chosen (Return, a double-click, the go-to commands) opens its
    // line in the main window, and what the window says shows in its status
    // bar: the host connects nothing.
    connect(this, &BookmarksWindow::locateBookmark, this, [](const Bookmark &location) {
        if (mainWindow)
            mainWindow->locateBookmark(location);
    });
    connect(this, &BookmarksWindow::message, this, [](const QString &text) {
        if (mainWindow)
            mainWindow->showMessage(text);
    });

    const QString internal = QStringLiteral("(Internal)");
    m_confirmClass = std::make_unique<PropertyClass>(
        QStringLiteral("Environment/Bookmarks/Confirm Delete All"), internal, internal, internal,
        internal, PropertyClass::BooleanDefault(true), 0);
    // Built on a plain pointer to the class object, so that object has to exist first and stay
    // alive as long as this value does.
    m_confirm = std::make_unique<EnvironmentPropertyValue>(m_confirmClass.get(), 1);
    if (environmentSettings)
        connect(environmentSettings, &EnvironmentSettings::settingChanged, this,
            &BookmarksWindow::settingChanged);
    updateFillButton();
    theWindow = this;
}

BookmarksWindow::~BookmarksWindow()
{
    // A newer window may have taken over the pointer; it is then left as it is.
    if (theWindow == this)
        theWindow = nullptr;
}

BookmarksWindow *BookmarksWindow::instance()
{
    return theWindow;
}

bool BookmarksWindow::editorMarks()
{
    return clearEditorMarks;
}

void BookmarksWindow::setEditorMarks(bool on)
{
    clearEditorMarks = on;
}

PropertyValue *BookmarksWindow::fillOption()
{
    return environmentOption(&EnvironmentSettings::defaultBookmarkFill);
}

// 0 when the option cannot be had; fill 0 is also what clears a mark in an editor.
int BookmarksWindow::defaultFill() const
{
    const PropertyValue *option = fillOption();
    return option ? PaletteStrip::decode(option->value()) : 0;
}

void BookmarksWindow::updateFillButton()
{
    const QPixmap *icon = fillIcon(defaultFill());
    m_fillButton->setIcon(icon ? QIcon(*icon) : QIcon());
}

// Returns a separate list in view order, so callers may delete rows while they loop over it. Rows
// of another type are left out.
QList<BookmarkItem *> BookmarksWindow::items() const
{
    QList<BookmarkItem *> rows;
    for (Q3ListViewItem *row = m_view->firstChild(); row; row = row->nextSibling())
        if (auto *item = dynamic_cast<BookmarkItem *>(row))
            rows.append(item);
    return rows;
}

BookmarkItem *BookmarksWindow::firstItem() const
{
    return dynamic_cast<BookmarkItem *>(m_view->firstChild());
}

BookmarkItem *BookmarksWindow::lastItem() const
{
    return dynamic_cast<BookmarkItem *>(m_view->lastTopLevelItem());
}

BookmarkEditor *BookmarksWindow::currentEditor() const
{
    return CodeEdit::currentCodeEdit();
}

// Compares as Path rather than as text, and returns null when the file is not open, which callers
// take to mean that there are no marks to update.
BookmarkEditor *BookmarksWindow::findEditor(const QString &path) const
{
    const Path wanted(path);
    for (CodeEdit *editor : CodeEdit::openEditors()) {
        if (editor->fileName() == wanted)
            return editor;
    }
    return nullptr;
}

// Replaces a row already at the same path and line. The old row goes first because deleteItem
// clears the editor's mark on that line, and the new mark set further down would otherwise be
// lost. A fill of 0 asks for the default one. The view owns the returned row.
BookmarkItem *BookmarksWindow::setBookmark(
    const Path &path, int line, int column, int number, int fill)
{
    if (fill == 0)
        fill = defaultFill();
    const QString text = path.toString();
    for (BookmarkItem *item : items()) {
        if (item->path() == text && item->line() == line) {
            deleteItem(item);
            break;
        }
    }
    auto *item = new BookmarkItem(m_view, fill);
    item->setPath(text);
    item->setLine(line);
    item->setColumn(column);
    // "At '%1'" names the row by this.
    item->setObjectName(QStringLiteral("%1 : %2").arg(text).arg(line + 1));
    // Negative numbers belong to numbered bookmarks and are kept: -3 stays -3. Any other value is
    // replaced by the next in the sequence, so the two kinds cannot collide.
    item->setNumber(number < 0 ? number : ++sequenceCounter);
    m_view->setSelected(item, true);
    m_view->ensureItemVisible(item);
    // The text comes from the open editor; for a file that is not open the row stays without it.
    // simplified() trims the indentation and folds runs of blanks, so "   int  x;" becomes "int
    // x;".
    if (BookmarkEditor *editor = findEditor(text)) {
        editor->setBookmark(line, fill);
        item->setExtra(editor->lineText(line).simplified());
    }
    return item;
}

void BookmarksWindow::clearBookmark(const Path &path, int line)
{
    const QString text = path.toString();
    for (BookmarkItem *item : items()) {
        if (item->path() == text && item->line() == line) {
            deleteItem(item);
            break;
        }
    }
    // Runs whether or not a row was found above, so the selection moves to the first row in either
    // case.
    if (BookmarkItem *first = firstItem()) {
        m_view->ensureItemVisible(first);
        m_view->setSelected(first, true);
    }
}

void BookmarksWindow::clearBookmark()
{
    if (BookmarkEditor *editor = currentEditor())
        clearBookmark(editor->path(), editor->caretLine());
}

// Removes a row together with its mark in the editor. The mark is cleared first, while the row can
// still tell its path and line. Null is accepted, so callers can pass the result of a failed
// lookup or cast.
void BookmarksWindow::deleteItem(BookmarkItem *item)
{
    if (!item)
        return;
    if (clearEditorMarks)
        if (BookmarkEditor *editor = findEditor(item->path()))
            editor->setBookmark(item->line(), 0);
    const bool wasCurrent = item == m_current;
    delete item;
    // m_current must not keep pointing at the deleted row. The new first row is looked up after
    // the deletion; with an empty list it is null.
    if (wasCurrent)
        m_current = firstItem();
}

void BookmarksWindow::del()
{
    deleteItem(dynamic_cast<BookmarkItem *>(m_view->currentItem()));
}

void BookmarksWindow::deleteBookmark()
{
    del();
}

BookmarkItem *BookmarksWindow::itemNumbered(int number) const
{
    for (BookmarkItem *item : items())
        if (item->number() == number)
            return item;
    return nullptr;
}

// Sorted by line, which the commands for one document rely on: first() is the topmost bookmark,
// last() the lowest.
BookmarkList BookmarksWindow::bookmarkList(const Path &path) const
{
    BookmarkList list;
    for (BookmarkItem *item : items())
        if (Path(item->path()) == path)
            list.append(item);
    list.sortByLine();
    return list;
}

// The common end of the go-to commands. It makes the row the current one, from which nextBookmark
// and prevBookmark continue. A message, such as the note about wrapping, travels as the title of
// the emitted location; without one the title names the row.
void BookmarksWindow::goToBookmark(Q3ListViewItem *row, const QString &message)
{
    auto *item = dynamic_cast<BookmarkItem *>(row);
    if (!item)
        return;
    m_view->setSelected(item, true);
    m_view->ensureItemVisible(item);
    m_current = item;
    Bookmark location = item->bookmark();
    location.setTitle(message.isEmpty() ? tr("At '%1'").arg(item->objectName()) : message);
    emit locateBookmark(location);
}

void BookmarksWindow::goToBookmark()
{
    goToBookmark(m_view->currentItem(), QString());
}

void BookmarksWindow::editBookmark()
{
    auto *item = dynamic_cast<BookmarkItem *>(m_view->currentItem());
    if (!item)
        return;
    // A local copy, declared before the dialog because it must outlive it. With a null store the
    // dialog just shows the entry, and nothing is written back to the row.
    Bookmark entry(Path(item->path()), item->line() + 1, item->column() + 1, item->text(2));
    BookmarkEditDialog dialog(nullptr, &entry, this, "bookmark-edit-dialog");
    dialog.exec();
}

void BookmarksWindow::setBookmarkFlag(const QString &name)
{
    auto *item = dynamic_cast<BookmarkItem *>(m_view->selectedItem());
    if (!item)
        return;
    item->setColor(PaletteStrip::decode(name));
    // setColor does not sort, and the colour decides the order when the list is sorted by its
    // first column.
    m_view->sort();
    if (BookmarkEditor *editor = findEditor(item->path()))
        editor->setBookmark(item->line(), item->color());
}

// Moves numbered bookmark n to the caret; n must be at least 1, since the row stores -n and 0
// would get an ordinary sequence number. For n = 3 the row numbered -3 is deleted, whatever file
// it is in, and a new -3 is made here. An ordinary bookmark on the caret line is replaced by
// setBookmark.
void BookmarksWindow::dropBookmark(int n)
{
    BookmarkEditor *editor = currentEditor();
    if (!editor)
        return;
    deleteItem(itemNumbered(-n));
    const int fill = defaultFill();
    editor->setBookmark(editor->caretLine(), fill);
    setBookmark(editor->path(), editor->caretLine(), editor->caretColumn(), -n, fill);
}

void BookmarksWindow::goToNumbered(int n)
{
    if (BookmarkItem *item = itemNumbered(-n))
        goToBookmark(item, QString());
}

// Steps in the order the view shows, across files. With rows A, B and C it goes from C to A and
// says that it wrapped; when no row is current yet it goes to A without that message.
void BookmarksWindow::nextBookmark()
{
    BookmarkItem *first = firstItem();
    if (!first) {
        emit message(tr("No bookmarks"));
        return;
    }
    if (!m_current) {
        goToBookmark(first, QString());
        return;
    }
    if (auto *below = dynamic_cast<BookmarkItem *>(m_current->nextSibling()))
        goToBookmark(below, QString());
    else
        goToBookmark(first, tr("Search wrapped, now at first bookmark"));
}

void BookmarksWindow::prevBookmark()
{
    BookmarkItem *last = lastItem();
    if (!last) {
        emit message(tr("No bookmarks"));
        return;
    }
    // With no current row there is none above either, so this goes to the last row with the wrap
    // message, unlike nextBookmark's silent start.
    auto *above = m_current ? dynamic_cast<BookmarkItem *>(m_current->itemAbove()) : nullptr;
    if (above)
        goToBookmark(above, QString());
    else
        goToBookmark(last, tr("Search wrapped, now at last bookmark"));
}

void BookmarksWindow::firstBookmark()
{
    if (BookmarkItem *first = firstItem())
        goToBookmark(first, QString());
    else
        emit message(tr("No bookmarks"));
}

void BookmarksWindow::lastBookmark()
{
    if (BookmarkItem *last = lastItem())
        goToBookmark(last, QString());
    else
        emit message(tr("No bookmarks"));
}

void BookmarksWindow::clearAllBookmarks(bool force)
{
    if (!firstItem())
        return;
    if (!force) {
        const int answer = ZorvanMessageBox::popup(2, this, QString(),
            tr("Delete all bookmarks"),
            tr("Are you sure you wish to delete all bookmarks from the %1 list?")
                .arg(windowTitle().toHtmlEscaped()),
            4097, 770, 0, m_confirm.get());
        // Just the answer 1 goes ahead; closing the question in some other way keeps the list.
        if (answer != 1)
            return;
    }
    // Takes the first row again each time and deletes through deleteItem, so the marks in open
    // editors go as well.
    while (BookmarkItem *first = firstItem())
        deleteItem(first);
}

// Shared start of the commands for one document: fills in the current file's rows, sorted by line,
// and the caret's 0-based line. False means there is nothing to go to; that is silent without an
// editor and reported when the file has no bookmarks.
bool BookmarksWindow::documentRows(BookmarkList &rows, int &caret)
{
    BookmarkEditor *editor = currentEditor();
    if (!editor)
        return false;
    rows = bookmarkList(editor->path());
    caret = editor->caretLine();
    if (rows.isEmpty())
        emit message(tr("No bookmarks in document"));
    return !rows.isEmpty();
}

void BookmarksWindow::nextBookmarkInDocument()
{
    BookmarkList rows;
    int caret = 0;
    if (!documentRows(rows, caret))
        return;
    const auto it = std::find_if(rows.cbegin(), rows.cend(),
        [caret](const BookmarkItem *item) { return item->line() > caret; });
    if (it != rows.cend())
        goToBookmark(*it, QString());
    else
        goToBookmark(rows.first(), tr("Search wrapped, now at first bookmark"));
}

void BookmarksWindow::prevBookmarkInDocument()
{
    BookmarkList rows;
    int caret = 0;
    if (!documentRows(rows, caret))
        return;
    // Searches backwards for the nearest row strictly above: with rows on 4, 10 and 20, caret 10
    // leads to 4, and caret 4 wraps to 20.
    const auto it = std::find_if(rows.crbegin(), rows.crend(),
        [caret](const BookmarkItem *item) { return item->line() < caret; });
    if (it != rows.crend())
        goToBookmark(*it, QString());
    else
        goToBookmark(rows.last(), tr("Search wrapped, now at last bookmark"));
}

void BookmarksWindow::firstBookmarkInDocument()
{
    BookmarkList rows;
    int caret = 0;
    if (documentRows(rows, caret))
        goToBookmark(rows.first(), QString());
}

void BookmarksWindow::lastBookmarkInDocument()
{
    BookmarkList rows;
    int caret = 0;
    if (documentRows(rows, caret))
        goToBookmark(rows.last(), QString());
}

void BookmarksWindow::clearAllBookmarksInDocument()
{
    BookmarkEditor *editor = currentEditor();
    if (!editor)
        return;
    for (BookmarkItem *item : bookmarkList(editor->path()))
        deleteItem(item);
}

// An action may be null, in which case the row menu skips it. The third one is set off by a
// separator.
void BookmarksWindow::setMenuActions(QAction *first, QAction *second, QAction *third)
{
    m_menuActions = { first, second, third };
}

// A click in the colour column gets the palette directly in the menu. In other columns the menu
// holds the actions, and the palette moves to a submenu; colours points at whichever menu takes
// it. The caller deletes the returned menu, and the submenu and strip go with it as its children.
ZorvanPopupMenu *BookmarksWindow::createRowMenu(int column)
{
    auto *menu = new ZorvanPopupMenu(this, "bookmark-row-menu");
    QMenu *colours = menu;
    if (column != 0) {
        for (int i = 0; i < m_menuActions.size(); ++i) {
            if (i == 2)
                menu->addSeparator();
            if (m_menuActions.at(i))
                menu->addAction(m_menuActions.at(i));
        }
        colours = new ZorvanPopupMenu(menu, "bookmark-colour-menu");
    }
    auto *strip = new PaletteStrip(colours, nullptr, 1, true);
    colours->addAction(new QTx::SingleWidgetAction(strip, colours));
    connect(strip, qOverload<const QString &>(&PaletteStrip::selected), this,
        &BookmarksWindow::setBookmarkFlag);
    if (colours != menu) {
        colours->setTitle(tr("Fla&g"));
        menu->addMenu(colours);
    }
    ZorvanPopupMenu::removeAccels(menu);
    return menu;
}

void BookmarksWindow::bookmarkContextMenuRequested(Q3ListViewItem *item, const QPoint &pos, int column)
{
    if (!dynamic_cast<BookmarkItem *>(item))
        return;
    // exec returns once the menu has closed, so the menu can be deleted at the end of this
    // function.
    std::unique_ptr<ZorvanPopupMenu> menu(createRowMenu(column));
    menu->exec(pos);
}

// Writes the option and leaves the button alone; settingChanged redraws it when the settings
// report this key.
void BookmarksWindow::setDefaultBookmarkFill(const QString &name)
{
    setOptionText(fillOption(), name);
}

void BookmarksWindow::settingChanged(const QString &key)
{
    const PropertyValue *option = fillOption();
    if (option && option->propertyClass() && option->propertyClass()->name() == key)
        updateFillButton();
}

// Lines are 0-based and both ends of first to last are included. Rows in that range are deleted,
// rows from moveFrom on move by delta, and the others stay.
void BookmarksWindow::shiftLines(const Path &path, int first, int last, int moveFrom, int delta)
{
    for (BookmarkItem *item : bookmarkList(path)) {
        if (item->line() >= first && item->line() <= last) {
            // The editor has dropped those lines, marks and all.
            const bool marks = clearEditorMarks;
            // The saved value is put back afterwards rather than true, because setEditorMarks may
            // have turned the flag off.
            clearEditorMarks = false;
            deleteItem(item);
            clearEditorMarks = marks;
        } else if (item->line() >= moveFrom) {
            item->setLine(item->line() + delta);
        }
    }
}

void BookmarksWindow::linesInserted(const Path &path, int line, int count)
{
    shiftLines(path, 0, -1, line + 1, count);
}

void BookmarksWindow::linesDeleted(const Path &path, int line, int count)
{
    shiftLines(path, line, line + count - 1, line + count, -count);
}

void BookmarksWindow::editorLinesChanged(const Path &path, int line, int delta)
{
    editorLinesEdited(path, LineChange::shifted(line, delta));
}

// Moves the rows of one file along with an edit. Rows from the changed span are noted under the
// removal key, and a later change carrying that key as its restore key brings them back. Rows
// noted earlier are taken out first, the present rows are moved or deleted next, and the noted
// ones are put back last, so that this change does not shift them a second time.
void BookmarksWindow::editorLinesEdited(const Path &path, const LineChange &change)
{
    // A change that moves nothing may still have rows to restore.
    if (change.isNull() && !change.restoreKey())
        return;
    std::vector<KeptRow> restored;
    if (const auto found = m_kept.find(change.restoreKey()); found != m_kept.end()) {
        restored = std::move(found->second);
        m_kept.erase(found);
    }
    // Rows count lines from 0, the change from 1.
    const BookmarkList rows = bookmarkList(path);
    // Computed in 64 bits so that a large count cannot overflow. The end is exclusive: first 10
    // with 3 old lines covers 10 to 12 and ends at 13.
    const qint64 spanEnd = qint64(change.first()) + change.oldCount();
    const auto inSpan = [&](int line) { return line >= change.first() && line < spanEnd; };
    // The lines that rows keep in their own right. They are gathered in a separate pass because
    // the row holding a line may come after the one being joined to it.
    QSet<int> held;
    for (BookmarkItem *item : rows)
        if (const int line = item->line() + 1;
            inSpan(line) && !change.joins(line) && change.map(line) >= 0)
            held.insert(change.map(line));
    std::vector<KeptRow> kept;
    for (BookmarkItem *item : rows) {
        const int line = item->line() + 1;
        if (line < change.first())
            continue;
        const int target = change.map(line);
        // A row goes when its line is gone, or when its line is joined to one that already has a
        // bookmark; this avoids two rows on one line.
        const bool goes = target < 0 || (change.joins(line) && held.contains(target));
        // Noted before the deletion below, while the row can still be read. A row about to go is
        // stored without its pointer, but with the column, number and colour needed to make it
        // again.
        if (change.removalKey() && inSpan(line))
            kept.push_back({ goes ? nullptr : item, line - change.origin(), goes, item->column(),
                             item->number(), item->color() });
        if (goes) {
            // The editor has dropped those marks itself.
            const bool marks = clearEditorMarks;
            clearEditorMarks = false;
            deleteItem(item);
            clearEditorMarks = marks;
        } else if (target != line) {
            item->setLine(target - 1);
        }
    }
    for (const KeptRow &row : restored) {
        const int line = change.origin() + row.offset - 1;
        // A row that survived just needs its line back; one that was removed is made anew below.
        if (!row.removed) {
            if (row.item)
                row.item->setLine(line);
            continue;
        }
        // Also sets the editor's mark and reads the line's text again. A negative number survives,
        // while an ordinary bookmark gets a new sequence number.
        setBookmark(path, line, row.column, row.number, row.color);
    }
    if (!kept.empty()) {
        m_kept[change.removalKey()] = std::move(kept);
        // Bounds the memory held for undone edits: the 257th set pushes one out, and the rows
        // noted in it can no longer be restored.
        if (m_kept.size() > 256)
            m_kept.erase(m_kept.begin());
    }
}
