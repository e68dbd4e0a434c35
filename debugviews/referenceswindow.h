// The uses of one declared name across the C and C++ files of the active
// project, found one file at a time by the source indexer and listed in a
// results log grouped by file, each row the source line with the name
// highlighted. The results can be filtered, and the name replaced at one
// result or at all of them in code editors. There is one per process.
#pragma once

#include "debugviews/sourcefiles.h"
#include "debugviews/sourceindexer.h"
#include "foundation/bookmark.h"
#include "mainwindow/zorvandockwindow.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <vector>

class BuildLog;
class BuildLogItem;
class Q3ListViewItem;
class QLineEdit;
class QPushButton;
class QTimer;
class SearchBox;

class ReferencesWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    explicit ReferencesWindow(QWidget *parent = nullptr, const char *name = "ReferencesWindow");
    ~ReferencesWindow() override;

    // Starts a search for the uses of key (an indexer entry's key), shown
    // under name; a search still running is cancelled first.
    void findReferences(const QString &key, const QString &name);

    BuildLog *log() const { return m_log; }
    SearchBox *searchBox() const { return m_searchBox; }
    QLineEdit *replacementBox() const { return m_replacement; }
    QPushButton *replaceButton() const { return m_replaceButton; }
    QPushButton *replaceAllButton() const { return m_replaceAllButton; }
    QString statusText() const;
    bool isSearching() const { return m_searching; }
    int matches() const { return m_matches; }
    // Whether the result shown by a row has been replaced.
    bool isReplaced(Q3ListViewItem *row) const;

public slots:
    void stopFind();
    void next();
    void filterResults();
    void replaceAllClicked();
    void findPrevClicked();
    void findNextClicked();
    void replaceClicked();
    void selectionChanged(Q3ListViewItem *row);

private:
    struct Result
    {
        Bookmark location;
        int length = 0;
        bool replaced = false;
    };
    struct FileState
    {
        BuildLogItem *group = nullptr;
        QSet<QPair<int, int>> positions;
        QStringList lines;
    };

    void takeResults();
    void finish();
    void setStatus(const QString &text);
    // Replaces one result in its editor; false when no editor opened.
    bool replace(Result &result);
    Result *resultOf(Q3ListViewItem *row);

    BuildLog *m_log;
    SearchBox *m_searchBox;
    QLineEdit *m_replacement;
    QPushButton *m_replaceButton;
    QPushButton *m_replaceAllButton;
    QTimer *m_stepTimer;
    QString m_key;
    QString m_name;
    QList<SourceFile> m_files;
    int m_position = 0;
    int m_processed = 0;
    QList<SourceReference> m_references;
    QMap<QString, FileState> m_states;
    std::vector<Result> m_results;
    QHash<Q3ListViewItem *, int> m_resultRows;
    int m_matches = 0;
    int m_filesWithMatches = 0;
    int m_hidden = 0;
    bool m_stop = true;
    bool m_pending = false;
    bool m_searching = false;
};

// The process's references window, or null.
ReferencesWindow *referencesWindow();
