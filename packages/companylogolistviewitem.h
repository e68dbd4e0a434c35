// A group row that shows a company's logo, or its name drawn as a label when
// no logo ships for it, about two text lines high. Lists of packages, boards and devices group their
// rows under such items; these stay open.
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

#include <QMap>
#include <QPixmap>
#include <QRect>
#include <QString>

class CompanyLogoListViewItem : public ZorvanListViewItem
{
public:
    enum { Rtti = 0x434c4c49 };

    CompanyLogoListViewItem(Q3ListView *view, Q3ListViewItem *after, const QString &company);

    int rtti() const override { return Rtti; }
    const QPixmap *pixmap(int column) const override;
    void setOpen(bool open) override;
    void setupHeight() override;
    void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;
    int width(const QFontMetrics &metrics, const Q3ListView *view, int column) const override;

    const QPixmap &logo() const { return *m_logo; }
    // Where the logo is drawn in the row's first cell.
    QRect logoRect() const;
    bool isFirstGroup() const { return m_firstGroup; }
    // The first visible group draws no separator line above it.
    void setFirstGroup(bool first);

protected:
    // The base row's open, which this item's own setOpen withholds for closing.
    void setOpenAsAsked(bool open) { ZorvanListViewItem::setOpen(open); }

private:
    const QPixmap *m_logo;
    bool m_firstGroup = false;
};

// Company name (exact text) -> its logo, made once per name and process.
QMap<QString, QPixmap> &logoCache();
// The logo table's key for a company name ("MORVEC Micro" -> "morvec"), or
// the empty text when the name is not in the table.
QString companyLogoKey(const QString &company);
// The embedded PNG image of the company's logo and its size, or null. Only
// the generic logo ships; the other table entries fall back to the name.
const unsigned char *companyLogoData(const QString &company, int &size);
