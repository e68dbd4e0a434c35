// The word index of the help contents: for each lower-case word, the pages
// of the help caches on which it occurs and how often. The help contents
// window owns the one instance and searches it as the user types.
#pragma once

#include <QDataStream>
#include <QMap>
#include <QString>

#include <vector>

class ContentsListView;
class ContentsListViewItem;

// One occurrence of a word: the contents node it was counted for and how
// often the word occurs there.
struct HelpIndexPage
{
    qint32 pageId = 0;
    qint32 frequency = 1;

    // The contents item the identifier leads to (the first in tree order),
    // or null. The view answers through an index it drops whenever items
    // leave it, so a page never holds on to a deleted item.
    ContentsListViewItem *contentsItem(ContentsListView *view) const;
};

// The pages of one word, with the word as the cache spelled it.
struct HelpIndexPageList
{
    QString word;
    std::vector<HelpIndexPage> pages;
};

class HelpIndex
{
public:
    // Reads the word section of a contents cache: a count, then each word
    // with its pages. A word already present is replaced, so the cache read
    // last wins. Reading stops at the end of the data, keeping what was read,
    // however large a count the data claims; false when it stopped before
    // every count was met (the data cut or damaged).
    bool readPages(QDataStream &stream);
    void clear() { m_lists.clear(); }

    // The pages of the word (already in lower case); null when it is absent.
    const HelpIndexPageList *pages(const QString &lowerCaseWord) const;
    int count() const { return int(m_lists.size()); }
    const QMap<QString, HelpIndexPageList> &lists() const { return m_lists; }

private:
    QMap<QString, HelpIndexPageList> m_lists;
};
