/*
 * Links items into a list through fields the items carry, with the list's number in each item
 * marking membership, so testing, adding and removing never walk the list.
 */
#include "projectwindow/projectitemlist.h"

#include "projectwindow/projectitem.h"

bool ProjectItemList::contains(const ProjectItem *item) const
{
    return item && item->m_listId == m_id;
}

void ProjectItemList::append(ProjectItem *item)
{
    if (!item || item->m_listId == m_id)
        return;
    item->m_listId = m_id;
    item->m_listPrevious = m_last;
    item->m_listNext = nullptr;
    if (m_last)
        m_last->m_listNext = item;
    else
        m_first = item;
    m_last = item;
    ++m_size;
}

void ProjectItemList::remove(ProjectItem *item)
{
    if (!contains(item))
        return;
    if (item->m_listPrevious)
        item->m_listPrevious->m_listNext = item->m_listNext;
    else
        m_first = item->m_listNext;
    if (item->m_listNext)
        item->m_listNext->m_listPrevious = item->m_listPrevious;
    else
        m_last = item->m_listPrevious;
    item->m_listPrevious = item->m_listNext = nullptr;
    item->m_listId = 0;
    --m_size;
}

void ProjectItemList::rotate()
{
    // Equal ends mean an empty list or a single item; neither has an order to change.
    if (m_first == m_last)
        return;
    ProjectItem *item = m_first;
    remove(item);
    append(item);
}

void ProjectItemList::clear()
{
    // Each removal moves the first pointer on, which ends the loop; the items are unlinked, not
    // deleted.
    while (m_first)
        remove(m_first);
}
