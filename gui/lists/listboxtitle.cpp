/*
 * Gives both kinds of list a bold, centred title row. The Q3ListBox row draws its band and text
 * itself at each paint, while the QListWidget row only sets item properties once in its
 * constructor, so a later change to that list's font or palette is not copied to it.
 */
#include "gui/lists/listboxtitle.h"

#include "gui/zorvanlineargradient.h"

#include <QListWidget>
#include <QPainter>

namespace {
// The header preset with top and bottom border lines.
constexpr ZorvanLinearGradient::Fill TitleFill = 53 | ZorvanLinearGradient::TopBorder
        | ZorvanLinearGradient::BottomBorder;
} // namespace

ListBoxTitle::ListBoxTitle(const QString &text)
    : Q3ListBoxText(text)
{
}

ListBoxTitle::ListBoxTitle(Q3ListBox *listBox, const QString &text)
    : Q3ListBoxText(listBox, text)
{
}

int ListBoxTitle::width(const Q3ListBox *listBox) const
{
    // A base width of 100 becomes 120, which leaves ten pixels on either side of the centred text.
    return Q3ListBoxText::width(listBox) + 20;
}

void ListBoxTitle::paint(QPainter *painter)
{
    const Q3ListBox *box = listBox();
    // The band spans the visible width rather than width(), so it reaches the box's edge even
    // under a short title.
    const QRect row(0, 0, box->visibleWidth(), height(box));
    ZorvanLinearGradient(TitleFill).paintRoundedRect(painter, QRectF(row), true, 0);
    QFont bold = painter->font();
    bold.setWeight(QFont::Bold);
    painter->setFont(bold);
    painter->setPen(box->palette().color(QPalette::Text));
    painter->drawText(row, Qt::AlignCenter, text());
}

ListBoxTitleQt4::ListBoxTitleQt4(QListWidget *listWidget, const QString &text)
    : QListWidgetItem(text, listWidget)
{
    setTextAlignment(Qt::AlignCenter);
    setForeground(listWidget->palette().brush(listWidget->foregroundRole()));
    setFlags(Qt::NoItemFlags);
    QFont bold = listWidget->font();
    bold.setWeight(QFont::Bold);
    setFont(bold);
}
