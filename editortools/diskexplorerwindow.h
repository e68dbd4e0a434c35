// A tool window for browsing the computer's drives, folders and files: a
// folder tree read on demand, the current folder's entries, a combo box of
// visited places, Back, Forward and Up with menus of the history, and a
// menu of file filters. Files open in the IDE on a double click.
#pragma once

#include "mainwindow/zorvandockwindow.h"

#include <QDir>
#include <QStringList>

class FileSystemItem;
class Q3ListView;
class Q3ListViewItem;
class QComboBox;
class QMenu;
class ZorvanAction;
class ZorvanListView;

class DiskExplorerWindow : public ZorvanDockWindow
{
    Q_OBJECT
public:
    explicit DiskExplorerWindow(QWidget *parent = nullptr, const char *name = nullptr);
    ~DiskExplorerWindow() override;

    ZorvanListView *folderTree() const { return m_tree; }
    Q3ListView *fileList() const { return m_list; }
    QComboBox *locationCombo() const { return m_combo; }
    QMenu *backMenu() const { return m_backMenu; }
    QMenu *forwardMenu() const { return m_forwardMenu; }
    QMenu *filterMenu() const { return m_filterMenu; }
    ZorvanAction *backAction() const { return m_backAction; }
    ZorvanAction *forwardAction() const { return m_forwardAction; }
    ZorvanAction *upAction() const { return m_upAction; }
    ZorvanAction *refreshAction() const { return m_refreshAction; }
    ZorvanAction *foldersAction() const { return m_foldersAction; }
    ZorvanAction *filterAction() const { return m_filterAction; }
    FileSystemItem *rootItem() const { return m_root; }

    // "//" is the computer.
    QString currentPath() const;
    const QStringList &backList() const { return m_back; }
    const QStringList &forwardList() const { return m_forward; }
    const QStringList &nameFilters() const { return m_nameFilters; }
    const QStringList &locationPaths() const { return m_locationPaths; }
    // "description|pattern;pattern", entry i of the filter menu.
    const QStringList &fileFilterList() const { return m_filters; }

    void forwardToFolder(const QString &path);
    void setFolder(const QString &path);
    void refreshFiles();
    void syncFolderTree();

public slots:
    void refresh();
    void directorySelected(Q3ListViewItem *item);
    void doubleClicked(Q3ListViewItem *item);
    void volumeActivated(int index);
    void up();
    void showFolders(bool show);
    void filterSelected(int index);
    void forward();
    void back();
    void forwardMenuAboutToShow();
    void backMenuAboutToShow();
    void forwardMultiple(int n);
    void backMultiple(int n);

private:
    void addFolderMenuEntry(QMenu *menu, const QString &path, int position, bool forward);
    static QString absolute(const QString &path);

    ZorvanListView *m_tree = nullptr;
    Q3ListView *m_list = nullptr;
    QComboBox *m_combo = nullptr;
    QStringList m_locationPaths;
    QString m_current;
    QMenu *m_filterMenu = nullptr;
    QMenu *m_forwardMenu = nullptr;
    QMenu *m_backMenu = nullptr;
    QStringList m_nameFilters;
    QStringList m_forward;
    QStringList m_back;
    ZorvanAction *m_forwardAction = nullptr;
    ZorvanAction *m_backAction = nullptr;
    ZorvanAction *m_upAction = nullptr;
    ZorvanAction *m_refreshAction = nullptr;
    ZorvanAction *m_foldersAction = nullptr;
    ZorvanAction *m_filterAction = nullptr;
    FileSystemItem *m_root = nullptr;
    QStringList m_filters;
};
