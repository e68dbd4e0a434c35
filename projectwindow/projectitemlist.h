// A list of project-tree items waiting for the window's refresh, linked
// through the items themselves: appending, taking an item off and moving the
// first item to the back each cost the same however long the list is.
#pragma once

class ProjectItem;

class ProjectItemList
{
public:
    // Each list has its own number, stored in the items it holds.
    explicit ProjectItemList(int id) : m_id(id) { }
    ProjectItemList(const ProjectItemList &) = delete;
    ProjectItemList &operator=(const ProjectItemList &) = delete;
    ~ProjectItemList() { clear(); }

    bool isEmpty() const { return m_first == nullptr; }
    int size() const { return m_size; }
    ProjectItem *first() const { return m_first; }
    bool contains(const ProjectItem *item) const;
    // An item already on this list stays where it is; an item is on one
    // list at a time, so the caller takes it off any other list first.
    void append(ProjectItem *item);
    // Nothing when the item is not on this list.
    void remove(ProjectItem *item);
    // The first item goes to the back; it stays listed.
    void rotate();
    void clear();

private:
    int m_id;
    int m_size = 0;
    ProjectItem *m_first = nullptr;
    ProjectItem *m_last = nullptr;
};
