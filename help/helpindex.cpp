#include "help/helpindex.h"

#include "help/contentslistview.h"

#include <QIODevice>

#include <algorithm>

ContentsListViewItem *HelpIndexPage::contentsItem(ContentsListView *view) const
{
    return view ? view->itemForPageId(pageId) : nullptr;
}

namespace {

// Whether the stream still has data and no read has failed: a damaged count
// must not make the reader run on past the end.
bool readable(QDataStream &stream)
{
    return stream.status() == QDataStream::Ok && !stream.atEnd();
}

// Room for at most what the rest of the device can hold at `recordBytes`
// each, so that a forged count reserves nothing it cannot fill.
qsizetype reserveFor(QDataStream &stream, qint32 count, qint64 recordBytes)
{
    qint64 room = count;
    if (QIODevice *device = stream.device(); device && !device->isSequential())
        room = std::min<qint64>(room, device->bytesAvailable() / recordBytes);
    return qsizetype(std::max<qint64>(room, 0));
}

} // namespace

bool HelpIndex::readPages(QDataStream &stream)
{
    qint32 wordCount = 0;
    stream >> wordCount;
    bool whole = stream.status() == QDataStream::Ok;
    qint32 i = 0;
    for (; i < wordCount && readable(stream); ++i) {
        HelpIndexPageList list;
        qint32 pageCount = 0;
        stream >> list.word >> pageCount;
        if (stream.status() != QDataStream::Ok) {
            whole = false;
            break;
        }
        list.pages.reserve(size_t(reserveFor(stream, pageCount, 8)));
        qint32 page = 0;
        for (; page < pageCount && readable(stream); ++page) {
            HelpIndexPage record;
            stream >> record.pageId >> record.frequency;
            if (stream.status() != QDataStream::Ok)
                break;
            list.pages.push_back(record);
        }
        whole = whole && qsizetype(list.pages.size()) == qsizetype(std::max(pageCount, 0));
        const QString key = list.word.toLower();
        m_lists.insert(key, std::move(list));
    }
    return whole && i == std::max(wordCount, 0) && stream.status() == QDataStream::Ok;
}

const HelpIndexPageList *HelpIndex::pages(const QString &lowerCaseWord) const
{
    const auto it = m_lists.constFind(lowerCaseWord);
    return it == m_lists.cend() ? nullptr : &it.value();
}
