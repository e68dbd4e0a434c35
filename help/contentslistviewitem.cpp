/*
 * Makes the rows of the help contents tree, deriving a resolved address, an icon and a badge from
 * what each row holds. The constructors append a row after its last sibling and pass the address
 * to init, which decides whether it opens externally. url() resolves column 1 on first use and
 * keeps the result until setText changes that column. Both init and setText invalidate the owning
 * contents list's indexes, as a new or changed address puts them out of date.
 */
#include "help/contentslistviewitem.h"

#include "gui/images/imagecatalogue.h"
#include "help/contentslistview.h"
#include "help/helpsystem.h"
#include "mainwindow/zorvanwindow.h"

#include <QUrl>

ContentsListViewItem::ContentsListViewItem(Q3ListView *list, const QString &title,
                                           const QString &url, const QString &third)
    : ZorvanListViewItem(list, ZorvanListView::lastChild(list), title, url, third)
{
    init(url, TitleRow);
    setSelectable(false);
    setOpen(true);
}

ContentsListViewItem::ContentsListViewItem(Q3ListViewItem *parent, const QString &title,
                                           const QString &url, const QString &third)
    : ZorvanListViewItem(parent, parent->lastChild(), title, url, third)
{
    init(url, HyperlinkRow);
}

ContentsListViewItem::ContentsListViewItem(Q3ListViewItem *parent, const Bookmark &record,
                                           const QString &third)
    : ZorvanListViewItem(parent, parent->lastChild(), record.title(), record.location(), third),
      m_bookmark(record)
{
    init(record.location(), HyperlinkRow);
}

void ContentsListViewItem::init(const QString &url, int style)
{
    // "docs/guide.pdf" opens externally and "docs/guide.htm" does not. The tests are
    // case-sensitive, and setOpensExternally can override the result later.
    m_opensExternally = url.startsWith(QLatin1String("external-file:"))
            || url.endsWith(QLatin1String(".pdf"));
    setRenderStyle(style);
    if (auto *view = dynamic_cast<ContentsListView *>(listView()))
        view->invalidateIndexes();
}

void ContentsListViewItem::setText(int column, const QString &text)
{
    ZorvanListViewItem::setText(column, text);
    // Only column 1 feeds url(), so a change to another column keeps the resolved address.
    if (column == 1) {
        m_urlResolved = false;
        m_url.clear();
        if (auto *view = dynamic_cast<ContentsListView *>(listView()))
            view->invalidateIndexes();
    }
}

const QString &ContentsListViewItem::url() const
{
    if (!m_urlResolved) {
        m_url = resolveHelpUrl(text(1));
        m_urlResolved = true;
    }
    return m_url;
}

const QPixmap *ContentsListViewItem::pixmap(int column) const
{
    if (column != 0 || !parent())
        return nullptr;
    // Children are tested before the address, so a row that has some shows a book whatever it
    // points to.
    if (childCount() > 0)
        return isOpen() ? bookOpenPixmap() : bookClosedPixmap();
    const QUrl address(text(1));
    const QString protocol = address.scheme();
    const QString path = address.path();
    if (protocol == QLatin1String("dynamic"))
        return dynamicContentsPixmap();
    if (path.endsWith(QLatin1String(".htm")) || path.endsWith(QLatin1String(".html")))
        return m_opensExternally ? webDocumentPixmap() : helpDocumentPixmap();
    if (path.endsWith(QLatin1String(".pdf")))
        return pdfPixmap();
    if (protocol.isEmpty() || protocol == QLatin1String("file")) {
        // The caller gets a pointer to this pixmap, so it is kept in the row. Without a main
        // window the general web page icon is used.
        if (m_fileTypePixmap.isNull() && mainWindow)
            m_fileTypePixmap = mainWindow->fileTypePixmap(path);
        return m_fileTypePixmap.isNull() ? webPagePixmap() : &m_fileTypePixmap;
    }
    return webPagePixmap();
}

QString ContentsListViewItem::badgeText(int column, int index) const
{
    if (m_isPackageCategory && column == 0 && index == 0)
        return QStringLiteral("%1 installed").arg(childCount());
    return QString();
}
