/*
 * Draws one record as a list row, asking the view at each call which kind of content a column
 * holds. Reads go through m_record, which points either at the row's own copy in m_own or at a
 * record kept elsewhere. In a view that does not implement HyperlinkColumns, the row has neither
 * text nor pictures.
 */
#include "gui/lists/hyperlinklistviewitem.h"

#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3listview.h"

HyperlinkColumns::~HyperlinkColumns() = default;

HyperlinkListViewItem::HyperlinkListViewItem(Q3ListView *view, Q3ListViewItem *after,
                                             const Bookmark &record)
    : ZorvanListViewItem(view, after), m_own(std::make_unique<Bookmark>(record))
{
    // Set in the body because m_record is declared before m_own and would be initialised first,
    // while m_own is still empty.
    m_record = m_own.get();
}

HyperlinkListViewItem::HyperlinkListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after,
                                             const Bookmark &record)
    : ZorvanListViewItem(parent, after), m_own(std::make_unique<Bookmark>(record))
{
    m_record = m_own.get();
}

HyperlinkListViewItem::HyperlinkListViewItem(Q3ListView *view, Q3ListViewItem *after,
                                             const Bookmark *shared)
    : ZorvanListViewItem(view, after), m_record(shared)
{
}

HyperlinkListViewItem::HyperlinkListViewItem(Q3ListViewItem *parent, Q3ListViewItem *after,
                                             const Bookmark *shared)
    : ZorvanListViewItem(parent, after), m_record(shared)
{
}

HyperlinkListViewItem::~HyperlinkListViewItem() = default;

// Reads the shared record one last time, so it must be called while that record still exists.
void HyperlinkListViewItem::keepCopy()
{
    if (m_own)
        return;
    m_own = std::make_unique<Bookmark>(*m_record);
    m_record = m_own.get();
}

void HyperlinkListViewItem::setRecord(const Bookmark &record)
{
    if (m_own)
        *m_own = record;
    else
        m_own = std::make_unique<Bookmark>(record);
    m_record = m_own.get();
    // Forces pixmap() to look the picture up again for the new record, even at an unchanged size.
    m_recordIconSize = -1;
}

void HyperlinkListViewItem::setupHeight()
{
    // A row the view has not laid out yet gets its height when it is laid
    // out (setup()); its picture, which the height depends on, is not
    // chosen for rows that are made but never shown.
    if (height() == 0)
        return;
    ZorvanListViewItem::setupHeight();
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
    // Column 0 shows the record's own picture whatever its kind. The explicit size wins; a default
    // of 24 becomes 21, while an explicit 24 stays 24. A failed lookup is remembered as null with
    // its size, so it is not repeated at each paint.
    if (column == 0) {
        const QPair<int, int> sizes = source->iconSizes();
        int size = sizes.first != 0 ? sizes.first : sizes.second;
        if (sizes.first == 0 && size == 24)
            size = 21;
        if (size != m_recordIconSize) {
            const QPixmap *icon = Bookmark::icon(*m_record, size);
            m_recordIcon = icon && !icon->isNull() ? icon : nullptr;
            m_recordIconSize = size;
        }
        return m_recordIcon;
    }
    if (column >= kinds.size())
        return nullptr;
    switch (kinds[column]) {
    case HyperlinkColumns::PriorityKind:
        // The middle rating 3 has no priority picture, and neither does a value outside 1 to 5.
        switch (m_record->rating()) {
        case 1:
        case 2: return lowPriorityPixmap();
        case 4:
        case 5: return highPriorityPixmap();
        default: return nullptr;
        }
    case HyperlinkColumns::RatingKind:
        switch (m_record->rating()) {
        case 1: return oneStarPixmap();
        case 2: return twoStarsPixmap();
        case 3: return threeStarsPixmap();
        case 4: return fourStarsPixmap();
        case 5: return fiveStarsPixmap();
        default: return unratedPixmap();
        }
    case HyperlinkColumns::PinnedKind:
        return m_record->isPinned() ? pinnedPixmap() : unpinnedPixmap();
    default:
        return nullptr;
    }
}

// Picture kinds return no text. A column beyond the list of kinds shows the title, for example
// column 3 when there are three kinds, although pixmap() has nothing for it. With no kinds at all
// the text is empty.
QString HyperlinkListViewItem::text(int column) const
{
    const HyperlinkColumns *source = columns();
    if (!source)
        return QString();
    const QList<int> kinds = source->columnKinds();
    if (kinds.isEmpty() || column >= kinds.size())
        return column < kinds.size() ? QString() : (kinds.isEmpty() ? QString() : m_record->title());
    switch (const int kind = kinds[column]) {
    case HyperlinkColumns::PriorityKind:
    case HyperlinkColumns::RatingKind:
    case HyperlinkColumns::PinnedKind:
        return QString();
    case 7:
    case 8:
    case 12:
    case HyperlinkColumns::DisplayTextKind:
    case HyperlinkColumns::LineKind:
        // The view formats these kinds, so the kind is passed on with the record.
        return source->recordText(*m_record, kind);
    default:
        return m_record->title();
    }
}
