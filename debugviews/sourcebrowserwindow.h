// The declarations of the active project's C and C++ files as the source
// indexer finds them: classes, functions, variables, typedefs and macros
// under one heading each, one row per declared thing (at its definition when
// there is one). Files are indexed one at a time from the GUI thread; the
// results of each file are cached, so unchanged files are not parsed again,
// and the indexer's diagnostics go to the "Source Navigator" log. A build
// pauses the indexing. The window also answers the go-to-symbol chooser.
#pragma once

#include "debugviews/sourcefiles.h"
#include "debugviews/sourceindexer.h"
#include "editortools/symbolsource.h"
#include "foundation/bookmark.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "mainwindow/zorvandockwindow.h"

#include <QDateTime>

#include <memory>
#include <vector>

class BuildLog;
class QTimer;
class SearchBox;
class ZorvanAction;
class ZorvanListView;

// A place in a source file; a negative line means none.
struct SBLocation
{
    QString file;
    // 0-based.
    int column = 0;
    int line = -1;
};

// A heading row with the number of its rows a filter kept.
class SourceBrowserHeaderItem : public ZorvanListViewItem
{
public:
    SourceBrowserHeaderItem(Q3ListView *view, Q3ListViewItem *after, const QString &text);
    QString badgeText(int column, int index) const override;
    int matchCount = 0;
};

// One declared thing, under its heading.
class SourceBrowserListViewItem : public ZorvanListViewItem
{
public:
    SourceBrowserListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after, const SourceEntry &entry);
    const SourceEntry &entry() const { return m_entry; }

private:
    SourceEntry m_entry;
};

class SourceBrowserWindow : public ZorvanDockWindow, public SymbolSource
{
    Q_OBJECT
public:
    enum State { Idle = 0, Indexing = 1, Indexed = 2 };

    explicit SourceBrowserWindow(QWidget *parent = nullptr, const char *name = "SourceBrowserWindow");
    ~SourceBrowserWindow() override;

    ZorvanListView *listView() const { return m_listView; }
    SearchBox *filterBox() const { return m_filterBox; }
    // Made by the first update.
    BuildLog *log() const { return m_log; }
    ZorvanAction *goToDefinitionAction() const { return m_goToDefinition; }
    ZorvanAction *goToDeclarationAction() const { return m_goToDeclaration; }
    ZorvanAction *findReferencesAction() const { return m_findReferences; }
    int state() const { return m_state; }
    bool indexing() const { return m_state == Indexing; }
    QString statusText() const { return m_statusText; }
    // Files parsed since the window was made (the cache spares the others).
    int parsedFiles() const { return m_parsedFiles; }
    int cachedFiles() const { return int(m_cache.size()); }

    QList<Row> symbolRows() const override;
    bool isIndexComplete() const override { return m_state == Indexed; }
    void goToDefinition(void *item) override;

signals:
    // Asks the host to show the place (the row's file, 1-based line and column).
    void locateBookmark(const Bookmark &bookmark);

public slots:
    void goToDefinition();
    void goToDefinition(SourceBrowserListViewItem *row);
    void goToDeclaration();
    void findReferences();
    void refresh();
    void goToCursor(const SBLocation &location, const QString &text);
    void filterTextChanged();
    void selectionChanged();
    void showLog();
    void update();
    void invalidate();
    void stop();
    void next();
    void pause();
    void resume();
    void clear();

private:
    struct FileRecord
    {
        Path path;
        QDateTime modified;
        QStringList arguments;
        QList<SourceEntry> entries;
    };

    void schedule();
    void advance();
    void finishPass();
    // Lets go of the running job before its lists may change.
    void cancelJob();
    SBLocation locationOf(Q3ListViewItem *row) const;

    ZorvanListView *m_listView;
    SearchBox *m_filterBox;
    BuildLog *m_log = nullptr;
    ZorvanAction *m_goToDefinition;
    ZorvanAction *m_goToDeclaration;
    ZorvanAction *m_findReferences;
    ZorvanAction *m_refresh;
    ZorvanAction *m_stop;
    QTimer *m_stepTimer;
    QString m_statusText;
    QList<SourceFile> m_files;
    int m_position = 0;
    int m_processed = 0;
    QDateTime m_passStart;
    std::vector<std::unique_ptr<FileRecord>> m_cache;
    std::vector<SourceEntry> m_passList;
    QList<SourceDiagnostic> m_diagnostics;
    // The record the running job fills.
    FileRecord *m_jobRecord = nullptr;
    bool m_stopRequested = false;
    bool m_pending = false;
    bool m_paused = false;
    int m_state = Idle;
    int m_parsedFiles = 0;
};

// The process's source browser, or null.
SourceBrowserWindow *sourceBrowserWindow();
