#include "projectwindow/projectitem.h"

#include "project/projectelement.h"
#include "projectwindow/projectwindow.h"

ProjectItem::ProjectItem(Q3ListView *view, Q3ListViewItem *after, int kind, const QString &text,
    ProjectElement *element)
    : ZorvanListViewItem(view, after, text)
    , m_kind(kind)
    , m_element(element)
{
}

ProjectItem::ProjectItem(ProjectItem *parent, Q3ListViewItem *after, int kind,
    const QString &text, ProjectElement *element)
    : ZorvanListViewItem(parent, after, text)
    , m_kind(kind)
    , m_element(element)
{
}

ProjectItem::~ProjectItem()
{
    // A deleted item must not stay queued for a refresh.
    if (projectWindow && (queuedEntries > 0 || projectWindow->activeProject() == this))
        projectWindow->forgetItem(this);
}

Path ProjectItem::getPath() const
{
    if (!m_path.isEmpty())
        return m_path;
    if (m_element && m_kind != FolderItem && !m_element->getFileName().isEmpty()) {
        m_element->resolvePath(QStringLiteral("Common"));
        return m_element->resolvedPath;
    }
    return Path();
}

bool ProjectItem::hasPath() const
{
    return !getPath().isEmpty();
}
