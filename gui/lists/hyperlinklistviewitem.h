// A row that shows one location record in the history and link lists. What
// each column shows is decided by the list's column kinds.
#pragma once

#include "foundation/bookmark.h"
#include "gui/lists/zorvanlistviewitem.h"

#include <QList>

// What the history list view tells its rows; the editor tools' history view
// implements it.
class HyperlinkColumns
{
public:
    // Column kinds that choose a picture rather than a text.
    enum Kind { PriorityKind = 2, RatingKind = 3, PinnedKind = 10, DisplayTextKind = 19 };

    virtual ~HyperlinkColumns();
    // One kind per column; empty while the view shows nothing yet.
    virtual QList<int> columnKinds() const = 0;
    // The explicit icon size (0 when none is set) and the default one.
    virtual QPair<int, int> iconSizes() const = 0;
    // The record's text for a kind the view formats itself (dates, counts
    // and the display text).
    virtual QString recordText(const Bookmark &record, int kind) const = 0;
};

class HyperlinkListViewItem : public ZorvanListViewItem
{
public:
    HyperlinkListViewItem(Q3ListView *view, Q3ListViewItem *after, const Bookmark &record);
    HyperlinkListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after, const Bookmark &record);

    const Bookmark &record() const { return m_record; }
    // The row's copy again, as the store now holds it: its pictures follow.
    void setRecord(const Bookmark &record) { m_record = record; }

    const QPixmap *pixmap(int column) const override;
    QString text(int column) const override;

private:
    const HyperlinkColumns *columns() const;

    mutable Bookmark m_record;
    mutable QPixmap m_recordIcon;
};
