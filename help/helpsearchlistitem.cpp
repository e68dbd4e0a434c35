/*
 * Turns one search result into a list row; the sum is written in base 16, so 26 shows as 1a.
 */
#include "help/helpsearchlistitem.h"

#include "gui/images/imagecatalogue.h"

HelpSearchListItem::HelpSearchListItem(Q3ListView *list, Q3ListViewItem *after,
                                       const HelpSearchResult &result)
    : ZorvanListViewItem(list, after, result.title, result.url,
                         QString::number(result.totalFrequency, 16))
{
    setPixmap(0, *helpPixmap());
}
