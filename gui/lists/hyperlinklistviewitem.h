// A row that shows one location record in the history and link lists. What
// each column shows is decided by the list's column kinds.
#pragma once

#include "foundation/bookmark.h"
#include "gui/lists/zorvanlistviewitem.h"

#include <QList>

#include <memory>

// What the history list view tells its rows; the editor tools' history view
// implements it.
class HyperlinkColumns
{
public:
    // Column kinds that choose a picture rather than a text, and those
    // whose text the view formats (the display text, the line number).
    enum Kind {
        PriorityKind = 2,
        RatingKind = 3,
        PinnedKind = 10,
        DisplayTextKind = 19,
        LineKind = 20
    };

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
    // A row with a copy of the record of its own.
    HyperlinkListViewItem(Q3ListView *view, Q3ListViewItem *after, const Bookmark &record);
    HyperlinkListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after, const Bookmark &record);
    // A row that shows a record kept elsewhere (a history store's entry)
    // without copying it; changes to the record show at the next paint. The
    // owner keeps the record where it is until it calls keepCopy() or
    // deletes the row.
    HyperlinkListViewItem(Q3ListView *view, Q3ListViewItem *after, const Bookmark *shared);
    HyperlinkListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after, const Bookmark *shared);
    ~HyperlinkListViewItem() override;

    const Bookmark &record() const { return *m_record; }
    // Whether the row shows a record kept elsewhere.
    bool sharesRecord() const { return !m_own; }
    // From now on the row shows a copy of its own of the record as it is.
    void keepCopy();
    // A copy of its own again, as the record now is: its pictures follow.
    void setRecord(const Bookmark &record);

    const QPixmap *pixmap(int column) const override;
    QString text(int column) const override;
    void setupHeight() override;

private:
    const HyperlinkColumns *columns() const;

    const Bookmark *m_record;
    std::unique_ptr<Bookmark> m_own;
    // The record's picture, chosen once per size: painting asks again and
    // again.
    mutable const QPixmap *m_recordIcon = nullptr;
    mutable int m_recordIconSize = -1;
};
