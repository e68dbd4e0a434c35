// The rows of a news list: a feed row draws an entry's picture and its title
// as a bold, wrapped link; the description row below it draws the entry's
// HTML text with a grey footer naming the date and the feed. The history
// list view lays both out for its width; painting never measures text.
#pragma once

#include "foundation/bookmark.h"
#include "gui/lists/zorvanlistviewitem.h"

#include <QTextDocument>

#include <memory>

class RSSListViewItem : public ZorvanListViewItem
{
public:
    // The row shows the entry where it is kept (a history store's) without
    // copying it, until keepCopy(): the owner keeps it in place till then.
    RSSListViewItem(Q3ListView *view, Q3ListViewItem *after, const Bookmark *entry);
    ~RSSListViewItem() override;

    const Bookmark &entry() const { return *m_entry; }
    bool sharesEntry() const { return !m_own; }
    // From now on the row shows a copy of its own of the entry as it is.
    void keepCopy();
    int laidOutWidth() const { return m_laidOutWidth; }
    int rowHeight() const { return m_rowHeight; }
    // Lays the title out for a viewport width; false (nothing done) when it
    // was already laid out for that width.
    bool layOut(int viewportWidth);

    QString text(int column) const override;
    const QPixmap *pixmap(int column) const override;
    int width(const QFontMetrics &metrics, const Q3ListView *view, int column) const override;
    void setup() override;
    void paintCell(
        QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;

private:
    const Bookmark *m_entry;
    std::unique_ptr<Bookmark> m_own;
    // The entry's picture, chosen when the row is laid out.
    const QPixmap *m_icon = nullptr;
    int m_laidOutWidth = -1;
    int m_rowHeight = 0;
    int m_textWidth = 0;
};

class RichTextItem : public ZorvanListViewItem
{
public:
    // The text is the entry's content followed by its footer.
    RichTextItem(Q3ListView *view, Q3ListViewItem *after, const Bookmark &entry,
        const QString &html);

    const Bookmark &entry() const { return m_entry; }
    const QTextDocument &document() const { return m_document; }
    int laidOutWidth() const { return m_laidOutWidth; }
    int rowHeight() const { return m_rowHeight; }
    bool layOut(int viewportWidth);

    void setup() override;
    void paintCell(
        QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;

private:
    Bookmark m_entry;
    QTextDocument m_document;
    int m_laidOutWidth = -1;
    int m_rowHeight = -1;
};

// The grey footer of a news item: its publication date (the record's create
// date, set now when it has none, for items without one) and its feed's
// name, escaped.
QString feedItemFooter(Bookmark &entry);
