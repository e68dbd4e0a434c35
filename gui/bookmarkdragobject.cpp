/*
 * Offers a bookmark in two ways: under its own type, serialised from the held record on request,
 * and as the URL that the constructor stores in the QMimeData base. Type queries and data requests
 * try the own type first and fall back to the base class. On the drop side, decode reverses
 * encodedData.
 */
#include "gui/bookmarkdragobject.h"

#include <QDataStream>
#include <QDrag>
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>

BookmarkDragObject::BookmarkDragObject(const Bookmark &record)
    : m_record(record)
{
    setUrls({ addressUrl(record.location()) });
}

QUrl BookmarkDragObject::addressUrl(const QString &address)
{
    // Two or more letters before the colon: a protocol; one is a drive.
    static const QRegularExpression protocol(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    // C:/a.txt has one letter before the colon, does not match and becomes a file URL; file:/a
    // matches and is parsed as a URL.
    if (protocol.match(address).hasMatch()) {
        const QUrl url(address);
        if (url.isValid())
            return url;
    }
    return QUrl::fromLocalFile(address);
}

bool BookmarkDragObject::decode(const QMimeData *data, Bookmark &record)
{
    if (!data || !data->hasFormat(bookmarkType()))
        return false;
    const QByteArray bytes = data->data(bookmarkType());
    QDataStream stream(bytes);
    return record.read(stream, 9999);
}

QStringList BookmarkDragObject::formats() const
{
    QStringList list { bookmarkType() };
    list += QMimeData::formats();
    return list;
}

bool BookmarkDragObject::hasFormat(const QString &mimeType) const
{
    return mimeType == bookmarkType() || QMimeData::hasFormat(mimeType);
}

QByteArray BookmarkDragObject::encodedData(const QString &mimeType) const
{
    if (mimeType == bookmarkType()) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        m_record.write(stream);
        return bytes;
    }
    // data() comes back through retrieveData, which hands every type but the bookmark's to the
    // base class, so the two do not call each other endlessly.
    return QMimeData::hasFormat(mimeType) ? QMimeData::data(mimeType) : QByteArray();
}

QVariant BookmarkDragObject::retrieveData(const QString &mimeType, QMetaType type) const
{
    if (mimeType == bookmarkType())
        return encodedData(mimeType);
    return QMimeData::retrieveData(mimeType, type);
}

Qt::DropAction BookmarkDragObject::startDrag(
    QWidget *source, const Bookmark &record, Qt::DropActions actions)
{
    auto *drag = new QDrag(source);
    auto *data = new BookmarkDragObject(record);
    // Ownership of the data passes to the drag here; the pointer stays usable below because the
    // drag is still alive.
    drag->setMimeData(data);
    const QPixmap picture = data->m_record.pixmap(1);
    if (!picture.isNull()) {
        drag->setPixmap(picture);
        drag->setHotSpot(QPoint(11, 11));
    }
    return drag->exec(actions);
}
