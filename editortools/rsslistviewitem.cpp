/*
 * Draws rows of a feed list: one item type shows an entry's icon and wrapped title, the other a
 * rich text document. Both work out their height in layOut() for a given viewport width, skip that
 * while the width is unchanged, and set the height again in setup(). Painting relies on these
 * results, so layOut() has to run first and again when the width changes. feedItemFooter() builds
 * an HTML line with an entry's date and feed.
 */
#include "editortools/rsslistviewitem.h"

#include "gui/images/imagecatalogue.h"
#include "gui/qt3/q3listview.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>

namespace {

const QColor kSeparator(204, 204, 204);

QFont titleFont(const Q3ListView *view)
{
    QFont font = view->font();
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

RSSListViewItem::RSSListViewItem(Q3ListView *view, Q3ListViewItem *after, const Bookmark *entry)
    : ZorvanListViewItem(view, after)
    , m_entry(entry)
{
}

RSSListViewItem::~RSSListViewItem() = default;

void RSSListViewItem::keepCopy()
{
    // The original must still exist at the first call; after it the item reads only its own copy,
    // and further calls change nothing.
    if (m_own)
        return;
    m_own = std::make_unique<Bookmark>(*m_entry);
    m_entry = m_own.get();
}

bool RSSListViewItem::layOut(int viewportWidth)
{
    if (m_laidOutWidth == viewportWidth)
        return false;
    m_laidOutWidth = viewportWidth;
    widthChanged();
    m_icon = Bookmark::icon(*m_entry, 1);
    // In a viewport of 400 with an icon of 16 the title gets 352. paintCell() draws into a
    // rectangle of the same width, so the line breaks measured here hold there.
    m_textWidth = viewportWidth - (m_icon ? m_icon->width() : 0) - 32;
    const QFontMetrics metrics(titleFont(listView()));
    // The height of 100000 gives the wrapped title room to grow, and the minimum width of 1 covers
    // very narrow viewports.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, std::max(1, m_textWidth), 100000),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_entry->title());
    m_rowHeight = bounds.height() + 18;
    setHeight(m_rowHeight);
    return true;
}

QString RSSListViewItem::text(int) const
{
    return m_entry->title();
}

const QPixmap *RSSListViewItem::pixmap(int) const
{
    return feedPixmap();
}

int RSSListViewItem::width(const QFontMetrics &, const Q3ListView *, int) const
{
    return m_laidOutWidth;
}

void RSSListViewItem::setup()
{
    ZorvanListViewItem::setup();
    // Comes after the base class's setup(), so that the laid-out height is the one that stays.
    setHeight(m_rowHeight);
    invalidateHeight();
}

void RSSListViewItem::paintCell(
    QPainter *painter, const QPalette &palette, int column, int width, int alignment)
{
    // Ends one pixel early at the bottom, where the separator goes.
    const QRect row(0, 0, width - 1, height() - 1);
    if (isSelected())
        paintSelection(painter, palette, row);
    else
        painter->fillRect(row, palette.color(QPalette::Base));
    if (column != 0) {
        ZorvanListViewItem::paintCell(painter, palette, column, width, alignment);
        return;
    }
    const int h = m_rowHeight;
    const QPixmap *icon = m_icon;
    const int iconW = icon ? icon->width() : 0;
    // Centres the icon: a row of 48 and an icon of 16 give (48 - 16 - 16) / 2 + 8 = 16.
    if (icon)
        painter->drawPixmap(8, (h - 16 - icon->height()) / 2 + 8, *icon);
    painter->setPen(palette.color(QPalette::Link));
    painter->setFont(titleFont(listView()));
    painter->drawText(QRect(QPoint(iconW + 16, 8), QPoint(iconW + m_textWidth + 15, h - 9)),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_entry->title());
    // The cast is null below the last row and for other item types, so the line appears only
    // between two entries.
    if (dynamic_cast<RSSListViewItem *>(itemBelow())) {
        painter->setPen(kSeparator);
        painter->drawLine(0, height() - 1, width, height() - 1);
    }
}

RichTextItem::RichTextItem(
    Q3ListView *view, Q3ListViewItem *after, const Bookmark &entry, const QString &html)
    : ZorvanListViewItem(view, after)
    , m_entry(entry)
{
    setSelectable(false);
    m_document.setDefaultFont(view->font());
    m_document.setHtml(html);
}

bool RichTextItem::layOut(int viewportWidth)
{
    if (m_laidOutWidth == viewportWidth)
        return false;
    m_laidOutWidth = viewportWidth;
    // A viewport of 400 gives 360: paintCell() shifts the text by 32, and 8 remain at the right.
    m_document.setTextWidth(std::max(1, viewportWidth - 40));
    m_rowHeight = int(m_document.size().height()) + 10;
    setHeight(m_rowHeight);
    return true;
}

void RichTextItem::setup()
{
    ZorvanListViewItem::setup();
    // A negative height leaves the base class's value in place.
    if (m_rowHeight >= 0)
        setHeight(m_rowHeight);
}

void RichTextItem::paintCell(QPainter *painter, const QPalette &palette, int, int width, int)
{
    painter->fillRect(0, 0, width - 1, height() - 1, palette.color(QPalette::Base));
    painter->save();
    painter->translate(32, 4);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = listView()->palette();
    // Given in the shifted coordinates, where (-32, -4) is the corner of the row.
    context.clip = QRectF(-32, -4, width - 1, m_document.size().height() + 1);
    painter->setClipRect(context.clip);
    m_document.documentLayout()->draw(painter, context);
    // The separator below is drawn in row coordinates again, without the clip.
    painter->restore();
    painter->setPen(kSeparator);
    painter->drawLine(0, height() - 1, width, height() - 1);
}

QString feedItemFooter(Bookmark &entry)
{
    QDateTime date = entry.published();
    if (!date.isValid()) {
        // The first call for an undated entry stores the current time in it, so later calls show
        // the same date.
        if (!entry.createdSet()) {
            entry.setCreated(QDateTime::currentDateTime());
            entry.setCreatedSet(true);
        }
        date = entry.created();
    }
    QString footer = QStringLiteral("<p><font color=\"#808080\">Published: <b>")
        + date.toString(Qt::TextDate) + QStringLiteral("</b>");
    // The name is escaped because it becomes part of the HTML.
    if (!entry.project().isEmpty())
        footer += QStringLiteral("&nbsp;&nbsp; Feed: <b><u><a href=\"\">")
            + entry.project().toHtmlEscaped() + QStringLiteral("</a></u></b>");
    footer += QStringLiteral("</font></p>");
    return footer;
}
