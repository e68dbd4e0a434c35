#include "gui/lists/hyperlinklistviewitem.h"

#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3listview.h"

HyperlinkColumns::~HyperlinkColumns() = default;

HyperlinkListViewItem::HyperlinkListViewItem(Q3ListView *view, Q3ListViewItem *after,
                                             const Bookmark &record)
    : ZorvanListViewItem(view, after), m_record(record)
{
}

HyperlinkListViewItem::HyperlinkListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after,
                                             const Bookmark &record)
    : ZorvanListViewItem(parent, after), m_record(record)
{
}

const HyperlinkColumns *HyperlinkListViewItem::columns() const
{
    return dynamic_cast<const HyperlinkColumns *>(listView());
}

const QPixmap *HyperlinkListViewItem::pixmap(int column) const
{
    const HyperlinkColumns *source = columns();
    if (!source)
        return nullptr;
    const QList<int> kinds = source->columnKinds();
    if (kinds.isEmpty())
        return nullptr;
    if (column == 0) {
        const QPair<int, int> sizes = source->iconSizes();
        int size = sizes.first != 0 ? sizes.first : sizes.second;
        if (sizes.first == 0 && size == 24)
            size = 21;
        m_recordIcon = m_record.pixmap(size);
        return m_recordIcon.isNull() ? nullptr : &m_recordIcon;
    }
    if (column >= kinds.size())
        return nullptr;
    switch (kinds[column]) {
    case HyperlinkColumns::PriorityKind:
        switch (m_record.rating()) {
        case 1:
        case 2: return lowPriorityPixmap();
        case 4:
        case 5: return highPriorityPixmap();
        default: return nullptr;
        }
    case HyperlinkColumns::RatingKind:
        switch (m_record.rating()) {
        case 1: return oneStarPixmap();
        case 2: return twoStarsPixmap();
        case 3: return threeStarsPixmap();
        case 4: return fourStarsPixmap();
        case 5: return fiveStarsPixmap();
        default: return unratedPixmap();
        }
    case HyperlinkColumns::PinnedKind:
        return m_record.isPinned() ? pinnedPixmap() : unpinnedPixmap();
    default:
        return nullptr;
    }
}

QString HyperlinkListViewItem::text(int column) const
{
    const HyperlinkColumns *source = columns();
    if (!source)
        return QString();
    const QList<int> kinds = source->columnKinds();
    if (kinds.isEmpty() || column >= kinds.size())
        return column < kinds.size() ? QString() : (kinds.isEmpty() ? QString() : m_record.title());
    switch (const int kind = kinds[column]) {
    case HyperlinkColumns::PriorityKind:
    case HyperlinkColumns::RatingKind:
    case HyperlinkColumns::PinnedKind:
        return QString();
    case 7:
    case 8:
    case 12:
    case HyperlinkColumns::DisplayTextKind:
        return source->recordText(m_record, kind);
    default:
        return m_record.title();
    }
}
