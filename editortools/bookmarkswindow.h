// The tool window of the code editor's line bookmarks: one row per marked
// line with its colour, file and line and the line's text. It sets and
// clears bookmarks for the editors, keeps nine numbered bookmarks, steps
// through the rows, follows lines inserted and deleted in edited files and
// asks the main window to go to a row by emitting locateBookmark.
#pragma once

#include "foundation/bookmark.h"
#include "foundation/linechange.h"
#include "foundation/path.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "mainwindow/zorvandockwindow.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class BookmarkEditor;
class EnvironmentPropertyValue;
class PropertyClass;
class PropertyValue;
class Q3ListViewItem;
class QAction;
class QToolButton;
class ZorvanPopupMenu;
class ZorvanListView;

class BookmarkItem : public QObject, public ZorvanListViewItem
{
    Q_OBJECT
    Q_PROPERTY(QString extra READ extra WRITE setExtra)
    Q_PROPERTY(QString path READ path WRITE setPath)
    Q_PROPERTY(int line READ line WRITE setLine)
    Q_PROPERTY(int column READ column WRITE setColumn)
    Q_PROPERTY(int number READ number WRITE setNumber)
    Q_PROPERTY(int color READ color WRITE setColor)
public:
    // Appended after the last row.
    BookmarkItem(ZorvanListView *view, int color);

    // The line's text, white space simplified.
    QString extra() const { return m_extra; }
    void setExtra(const QString &text) { m_extra = text; }
    QString path() const { return m_path; }
    void setPath(const QString &path);
    // 0-based.
    int line() const { return m_line; }
    void setLine(int line);
    int column() const { return m_column; }
    void setColumn(int column);
    // -1 to -9 for the numbered bookmarks 1 to 9, else a sequence number.
    int number() const { return m_number; }
    void setNumber(int number);
    // The gradient fill of the swatch; 0 is none.
    int color() const { return m_color; }
    void setColor(int color);

    // The place of the row, dated now, for going there.
    Bookmark bookmark() const;

    QString text(int column) const override;
    const QPixmap *pixmap(int column) const override;
    int compare(Q3ListViewItem *other, int column, bool ascending) const override;

private:
    QString m_extra;
    QString m_path;
    int m_line = -1;
    int m_column = -1;
    int m_number = 0;
    int m_color = 0;
};

// Rows of one file (not owned), ordered by line.
class BookmarkList : public QList<BookmarkItem *>
{
public:
    void sortByLine();
};

class BookmarksWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    explicit BookmarksWindow(QWidget *parent = nullptr, const char *name = nullptr);
    ~BookmarksWindow() override;

    // The window the code editors report their marks to; null when none.
    static BookmarksWindow *instance();
    // Whether deleting a row also clears its mark in an open editor.
    static bool editorMarks();
    static void setEditorMarks(bool on);
    // The fill of the environment's default bookmark colour.
    int defaultFill() const;

    ZorvanListView *listView() const { return m_view; }
    QToolButton *fillButton() const { return m_fillButton; }
    BookmarkItem *currentItem() const { return m_current; }
    // The option bound to the delete-all question's "show again" box.
    EnvironmentPropertyValue *confirmationOption() const { return m_confirm.get(); }
    QList<BookmarkItem *> items() const;
    // The main window's commands the row menu offers first (the third after
    // a separator); not owned, null ones are left out.
    void setMenuActions(QAction *first, QAction *second, QAction *third);
    // The row menu of a click in that column: the commands and a colour
    // submenu, or the colours alone in column 0. The caller owns it.
    ZorvanPopupMenu *createRowMenu(int column);

    BookmarkItem *setBookmark(const Path &path, int line, int column, int number, int fill);
    void clearBookmark(const Path &path, int line);
    void deleteItem(BookmarkItem *item);
    BookmarkItem *itemNumbered(int number) const;
    BookmarkList bookmarkList(const Path &path) const;

signals:
    void locateBookmark(const Bookmark &location);
    void message(const QString &text);

public slots:
    void clearBookmark();
    void del();
    void deleteBookmark();
    void editBookmark();
    void goToBookmark();
    void setBookmarkFlag(const QString &name);
    void dropBookmark1() { dropBookmark(1); }
    void dropBookmark2() { dropBookmark(2); }
    void dropBookmark3() { dropBookmark(3); }
    void dropBookmark4() { dropBookmark(4); }
    void dropBookmark5() { dropBookmark(5); }
    void dropBookmark6() { dropBookmark(6); }
    void dropBookmark7() { dropBookmark(7); }
    void dropBookmark8() { dropBookmark(8); }
    void dropBookmark9() { dropBookmark(9); }
    void goToBookmark1() { goToNumbered(1); }
    void goToBookmark2() { goToNumbered(2); }
    void goToBookmark3() { goToNumbered(3); }
    void goToBookmark4() { goToNumbered(4); }
    void goToBookmark5() { goToNumbered(5); }
    void goToBookmark6() { goToNumbered(6); }
    void goToBookmark7() { goToNumbered(7); }
    void goToBookmark8() { goToNumbered(8); }
    void goToBookmark9() { goToNumbered(9); }
    void nextBookmark();
    void prevBookmark();
    void firstBookmark();
    void lastBookmark();
    void clearAllBookmarks() { clearAllBookmarks(false); }
    void clearAllBookmarks(bool force);
    void nextBookmarkInDocument();
    void prevBookmarkInDocument();
    void firstBookmarkInDocument();
    void lastBookmarkInDocument();
    void clearAllBookmarksInDocument();
    // Stepping from the locate commands goes through every row.
    void locateNext() { nextBookmark(); }
    void locatePrevious() { prevBookmark(); }
    void bookmarkContextMenuRequested(Q3ListViewItem *item, const QPoint &pos, int column);
    void setDefaultBookmarkFill(const QString &name);
    void goToBookmark(Q3ListViewItem *item, const QString &message);
    void goToBookmark(Q3ListViewItem *item) { goToBookmark(item, QString()); }
    void linesInserted(const Path &path, int line, int count);
    void linesDeleted(const Path &path, int line, int count);
    // The main window's fileLinesChanged form: a 1-based line and the signed
    // change of the line count.
    void editorLinesChanged(const Path &path, int line, int delta);
    // The main window's fileLinesEdited form: rows follow their line's text,
    // a row whose line another line's text joins keeps its place and the
    // joining one gives way, rows go with the last of their text and come
    // back with it when the edit is undone.
    void editorLinesEdited(const Path &path, const LineChange &change);
    // Follows the default fill (the dock window follows its own options
    // through its own connection).
    void settingChanged(const QString &key);

private:
    void dropBookmark(int n);
    void goToNumbered(int n);
    // The rows of the current editor's file and its caret line; false
    // without an editor, or without rows (said in a message).
    bool documentRows(BookmarkList &rows, int &caret);
    BookmarkItem *firstItem() const;
    BookmarkItem *lastItem() const;
    // Deletes the rows of the file on lines first .. last (editor marks
    // kept: the editor dropped those lines itself) and moves the rows from
    // moveFrom on by delta.
    void shiftLines(const Path &path, int first, int last, int moveFrom, int delta);
    BookmarkEditor *currentEditor() const;
    BookmarkEditor *findEditor(const QString &path) const;
    static PropertyValue *fillOption();
    void updateFillButton();

    ZorvanListView *m_view = nullptr;
    QToolButton *m_fillButton = nullptr;
    BookmarkItem *m_current = nullptr;
    QList<QAction *> m_menuActions;
    std::unique_ptr<PropertyClass> m_confirmClass;
    std::unique_ptr<EnvironmentPropertyValue> m_confirm;
    // The rows of the lines an edit took, by the edit's key (see
    // LineChange): a moved row itself, a deleted one as its record.
    struct KeptRow
    {
        QPointer<BookmarkItem> item;
        int offset = 0;
        bool removed = false;
        int column = 0;
        int number = 0;
        int color = 0;
    };
    std::map<quint64, std::vector<KeptRow>> m_kept;
};
