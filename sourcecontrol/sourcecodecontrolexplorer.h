// Browses the repository's folders (left) and the files of the chosen
// folder (right) through the provider, and creates folders in it.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"
#include "gui/zorvandialog.h"

#include <QPoint>
#include <QStringList>

class Q3ListViewItem;
class SourceCodeControlExplorer;
class SourceControlProvider;
class ZorvanListView;

// A folder row that loads its own contents: child rows when it is first opened, file names when it
// first becomes current.
class SourceCodeControlExplorerDirectoryItem : public ZorvanListViewItem
{
public:
    // The root item: its path is the provider's root text.
    SourceCodeControlExplorerDirectoryItem(
        ZorvanListView *view, SourceCodeControlExplorer *explorer, const QString &rootName);
    SourceCodeControlExplorerDirectoryItem(SourceCodeControlExplorerDirectoryItem *parent,
        Q3ListViewItem *after, const QString &name);
    ~SourceCodeControlExplorerDirectoryItem() override;

    const QPixmap *pixmap(int column) const override;
    void setOpen(bool open) override;

    QString path() const { return m_path; }
    // Set after the first attempt to list the files, successful or not. It is separate from the
    // list because an empty list may also mean a folder without files.
    bool filesListed = false;
    QStringList files;

private:
    // Not owned; setOpen calls back through it to have the subfolders listed. Child rows copy it
    // from their parent.
    SourceCodeControlExplorer *m_explorer;
    QString m_path;
    // Only selects the repository icon in place of the folder icons.
    bool m_root;
};

class SourceCodeControlExplorerFileItem : public ZorvanListViewItem
{
public:
    SourceCodeControlExplorerFileItem(ZorvanListView *view, Q3ListViewItem *after, const QString &name);
    const QPixmap *pixmap(int column) const override;
};

class SourceCodeControlExplorer : public ZorvanDialog
{
    Q_OBJECT
public:
    SourceCodeControlExplorer(QWidget *parent, const QString &heading,
        SourceControlProvider *provider, bool withCancel);
    ~SourceCodeControlExplorer() override;

    // Called by the row's setOpen and by createFolder; appends to the children already there.
    void listFolders(SourceCodeControlExplorerDirectoryItem *item);
    // What "New" does once a name was entered.
    void createFolder(SourceCodeControlExplorerDirectoryItem *item, const QString &name);
    ZorvanListView *folderList() const { return m_folders; }
    ZorvanListView *fileList() const { return m_files; }
    SourceCodeControlExplorerDirectoryItem *rootItem() const { return m_root; }

public slots:
    void directorySelected(Q3ListViewItem *item);
    void contextMenuRequested(Q3ListViewItem *item, const QPoint &position, int column);

private:
    // Not owned, and may be null: the panes then stay empty.
    SourceControlProvider *m_provider;
    ZorvanListView *m_folders;
    ZorvanListView *m_files;
    // Owned by the folder list, like the other rows in it.
    SourceCodeControlExplorerDirectoryItem *m_root = nullptr;
};
