// An entry of the help contents: a page of a help cache, a package
// category, a package or one of its documented files. It keeps the address
// it was given (column 1) and, on first use, the address under which it is
// looked up and opened.
#pragma once

#include "foundation/bookmark.h"
#include "gui/lists/zorvanlistviewitem.h"

#include <QPixmap>
#include <QString>

class ContentsListViewItem : public ZorvanListViewItem
{
public:
    // A top-level entry: title style, not selectable, open.
    ContentsListViewItem(Q3ListView *list, const QString &title, const QString &url,
                         const QString &third = QString());
    // A child entry, after the parent's last child.
    ContentsListViewItem(Q3ListViewItem *parent, const QString &title, const QString &url,
                         const QString &third = QString());
    // A child entry made from a record: its title and address, and a copy.
    ContentsListViewItem(Q3ListViewItem *parent, const Bookmark &record,
                         const QString &third = QString());

    void setText(int column, const QString &text) override;
    const QPixmap *pixmap(int column) const override;
    QString badgeText(int column, int index) const override;

    // The resolved address of column 1, computed once.
    const QString &url() const;

    bool hasPageId() const { return m_hasPageId; }
    qint32 pageId() const { return m_pageId; }
    void setPageId(qint32 id)
    {
        m_pageId = id;
        m_hasPageId = true;
    }
    bool opensExternally() const { return m_opensExternally; }
    void setOpensExternally(bool external) { m_opensExternally = external; }
    const Bookmark &bookmark() const { return m_bookmark; }
    bool isPackageCategory() const { return m_isPackageCategory; }
    void setPackageCategory(bool category) { m_isPackageCategory = category; }
    bool dragEnabled() const { return m_dragEnabled; }
    void setDragEnabled(bool enabled) override { m_dragEnabled = enabled; }

private:
    void init(const QString &url, int style);

    mutable QString m_url;
    mutable bool m_urlResolved = false;
    mutable QPixmap m_fileTypePixmap;
    qint32 m_pageId = 0;
    bool m_hasPageId = false;
    bool m_opensExternally = false;
    bool m_isPackageCategory = false;
    bool m_dragEnabled = false;
    Bookmark m_bookmark;
};
