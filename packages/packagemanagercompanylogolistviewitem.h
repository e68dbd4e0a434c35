// The company group of the package list: it opens and closes, and while
// closed shows how many packages it holds in a pill that opens it on a click.
#pragma once

#include "packages/companylogolistviewitem.h"

#include <QRect>

class PackageManagerCompanyLogoListViewItem : public CompanyLogoListViewItem
{
public:
    using CompanyLogoListViewItem::CompanyLogoListViewItem;

    void setOpen(bool open) override { setOpenAsAsked(open); }
    void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;
    bool linkAt(const QPoint &point, int &index) const override;
    void activateLink(int index) override;

    // "1 Package", else the number of children (hidden ones too) and " Packages".
    QString countText() const;
    // Where the pill was last drawn, in contents coordinates; null while open.
    QRect countRect() const { return m_countRect; }

private:
    QRect m_countRect;
};
