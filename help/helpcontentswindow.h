// The tool window in which the help is browsed: the contents tree of the
// help caches with a branch for the installed packages' documents, and a
// search over the caches' word index that runs as the user types. Clicked
// entries open through the main window's link handling.
#pragma once

#include "help/helpindex.h"
#include "help/helpsearchlistitem.h"
#include "mainwindow/zorvandockwindow.h"

#include <QHash>
#include <QPoint>
#include <QStringList>
#include <QTimer>

#include <vector>

class ContentsListView;
class ContentsListViewItem;
class HistoryManager;
class Q3ListViewItem;
class QStackedWidget;
class ZorvanLineEdit;
class ZorvanListView;

class HelpContentsWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    // The process's help contents window from here on.
    explicit HelpContentsWindow(QWidget *parent = nullptr);
    ~HelpContentsWindow() override;

    ContentsListView *contentsList() const { return m_contents; }
    ZorvanListView *resultsList() const { return m_results; }
    ZorvanLineEdit *searchEdit() const { return m_searchEdit; }
    HelpIndex &index() { return m_index; }
    // Whether the search results show rather than the contents.
    bool showsSearchResults() const;

    // The store of package documents the package branch is read from; not
    // owned. Without one the first live store of that name is used.
    void setPackageDocumentStore(HistoryManager *store) { m_packageDocuments = store; }

    QString searchText() const;
    void setSearchText(const QString &text);

    // Empties the contents tree and the word index.
    void clearContents();
    // Selects the entry of the address (or of its part before '#') and
    // returns it; null when there is none.
    ContentsListViewItem *selectTopicByUrl(const QString &address);
    ContentsListViewItem *itemForUrl(const QString &address);
    // Address and title of the item and of each ancestor up to the top.
    QStringList contentsPath(Q3ListViewItem *item) const;
    void updateTopicActions();
    Q3ListViewItem *nextTopicItem() const { return neighbourTopicItem(true); }
    Q3ListViewItem *previousTopicItem() const { return neighbourTopicItem(false); }
    // The category entry of that title, made at the end when missing and
    // emptied when present.
    ContentsListViewItem *ensurePackageCategory(ContentsListViewItem *&category, const QString &title);

    // The category entries (null when absent), for the package branch's users.
    ContentsListViewItem *librariesCategory() const { return m_libraries; }
    ContentsListViewItem *cpuSupportCategory() const { return m_cpuSupport; }
    ContentsListViewItem *boardSupportCategory() const { return m_boardSupport; }

public slots:
    void find();
    void populatePackages();
    void focusSearchEdit();
    void doSearch();
    void searchTextChanged();
    void nextTopic();
    void previousTopic();
    void resultClicked(Q3ListViewItem *item);
    void contentsClicked(Q3ListViewItem *item);
    void contentsDoubleClicked(Q3ListViewItem *item);
    void setTopic(Q3ListViewItem *item);
    void deferredPopulatePackages();
    void editingFinished();

private:
    Q3ListViewItem *neighbourTopicItem(bool below) const;
    void addSearchResult(const QString &title, const QString &url, qint32 frequency);
    void showSearchResults();
    void forgetCategories();

    ZorvanLineEdit *m_searchEdit;
    QStackedWidget *m_stack;
    ContentsListView *m_contents;
    ZorvanListView *m_results;
    HelpIndex m_index;
    QTimer m_typingTimer;
    QTimer m_populateTimer;
    ContentsListViewItem *m_libraries = nullptr;
    ContentsListViewItem *m_cpuSupport = nullptr;
    ContentsListViewItem *m_boardSupport = nullptr;
    HistoryManager *m_packageDocuments = nullptr;
    // The search being built: records merged by address.
    std::vector<HelpSearchResult> m_pending;
    QHash<QString, qsizetype> m_pendingByUrl;
};

// The help contents window, or null when the host made none.
HelpContentsWindow *helpContentsWindow();
