// An item of the project tree: the solution, a project, a folder or a file.
// Each keeps its refresh flags and its source-control record.
#pragma once

#include "foundation/path.h"
#include "gui/lists/zorvanlistviewitem.h"
#include "projectwindow/vcsrecords.h"

class ProjectElement;

class ProjectItem : public ZorvanListViewItem
{
public:
    enum Kind { SolutionItem = 0, ProjectKind = 1, FolderItem = 2, FileItem = 3 };
    // Refresh flag of the source-control status.
    enum RefreshFlag { SourceControlRefresh = 4 };
    // The tree's column that shows the source-control state.
    static constexpr int sourceControlColumn = 3;

    ProjectItem(Q3ListView *view, Q3ListViewItem *after, int kind, const QString &text,
        ProjectElement *element = nullptr);
    ProjectItem(ProjectItem *parent, Q3ListViewItem *after, int kind, const QString &text,
        ProjectElement *element = nullptr);
    ~ProjectItem() override;

    int kind() const { return m_kind; }
    ProjectElement *element() const { return m_element; }
    // The item's file: a path given to it, else its element's resolved path.
    Path getPath() const;
    QString getNativePath() const { return getPath().nativePath(); }
    void setPath(const Path &path) { m_path = path; }
    bool hasPath() const;

    int refreshFlags = 0;
    int queuedEntries = 0; // entries of this item in the window's queues
    VcsRecord vcs;

private:
    int m_kind;
    ProjectElement *m_element;
    Path m_path;
};
