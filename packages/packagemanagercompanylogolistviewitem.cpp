/*
 * Draws and handles the package count of a closed company group. paintCell works out the pill and
 * stores its rectangle in m_countRect, and linkAt tests pointer positions against that rectangle,
 * so a group that has not been painted yet has nothing to hit. A hit then leads to activateLink,
 * which toggles the group.
 */
#include "packages/packagemanagercompanylogolistviewitem.h"

#include "gui/qt3/q3listview.h"

#include <QPainter>

QString PackageManagerCompanyLogoListViewItem::countText() const
{
    if (childCount() == 1)
        return QStringLiteral("1 Package");
    return QString::number(childCount()) + QStringLiteral(" Packages");
}

void PackageManagerCompanyLogoListViewItem::paintCell(QPainter *painter, const QPalette &palette, int column,
                                                      int width, int alignment)
{
    CompanyLogoListViewItem::paintCell(painter, palette, column, width, alignment);
    if (column != 0)
        return;
    // An open group drops the stored rectangle, so no click area is left from the time it was
    // closed.
    if (isOpen()) {
        m_countRect = QRect();
        return;
    }
    const Q3ListView *view = listView();
    const QFont font = view ? view->font() : painter->font();
    const QFontMetrics metrics(font);
    const QString text = countText();
    const QRect bounds = metrics.boundingRect(text);
    // Right in the cell, level with the logo.
    const QRect logo = logoRect();
    // With a cell 300 wide and text 60 wide, the pill starts at 212 and is 76 wide, which leaves
    // 12 pixels free on the right and 8 on each side of the text.
    const QRect pill(width - bounds.width() - 28, logo.center().y() - (bounds.height() + 8) / 2,
                     bounds.width() + 16, bounds.height() + 8);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(view ? view->palette().color(QPalette::Base) : palette.color(QPalette::Base));
    const int radius = pill.height() / 2;
    painter->drawRoundedRect(pill, radius, radius);
    painter->setFont(font);
    painter->setPen(palette.color(QPalette::Link));
    painter->drawText(pill.left() + 8, pill.top() + 4 + metrics.ascent(), text);
    painter->restore();
    // The painter stands at the cell's top left in the viewport: store the pill where
    // pointer positions are given.
    m_countRect = pill.translated(int(painter->transform().dx()), int(painter->transform().dy()));
}

bool PackageManagerCompanyLogoListViewItem::linkAt(const QPoint &point, int &index) const
{
    if (isOpen() || !m_countRect.contains(point))
        return false;
    index = 0;
    return true;
}

void PackageManagerCompanyLogoListViewItem::activateLink(int)
{
    setOpen(!isOpen());
}
