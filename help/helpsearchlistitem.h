// A row of the help search results: the page's title, its address and the
// summed frequency of the searched words (lower-case hexadecimal).
#pragma once

#include "gui/lists/zorvanlistviewitem.h"

#include <QString>

// One page while a search is being built.
struct HelpSearchResult
{
    QString title;
    QString url;
    quint32 totalFrequency = 0;
};

class HelpSearchListItem : public ZorvanListViewItem
{
public:
    HelpSearchListItem(Q3ListView *list, Q3ListViewItem *after, const HelpSearchResult &result);
};
