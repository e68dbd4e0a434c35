// A location record in a drag and drop: the IDE's own bookmark type, whose
// data is the record's stored form, and a URI list with its address, so that
// file views and other programs take the drop as a file or a link.
#pragma once

#include "foundation/bookmark.h"

#include <QMimeData>
#include <QStringList>

class QWidget;

class BookmarkDragObject : public QMimeData
{
public:
    explicit BookmarkDragObject(const Bookmark &record);

    // The IDE's bookmark type; its data is one entry as Bookmark::write
    // writes it, decoded with Bookmark::read and version 9999.
    static QString bookmarkType() { return QStringLiteral("x-dravell/dravell-bookmark-item"); }
    // The record in a drop's data; false when it holds none or it is damaged.
    static bool decode(const QMimeData *data, Bookmark &record);
    // The URI of an address: a URL keeps its protocol, anything else is a
    // local file.
    static QUrl addressUrl(const QString &address);

    const Bookmark &bookmark() const { return m_record; }
    // The bytes of a type: the bookmark entry, the URI list, or empty bytes
    // for a type this object does not offer.
    QByteArray encodedData(const QString &mimeType) const;

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

    // Runs one drag of the record from the source with the record's picture,
    // held at (11, 11); the drag owns a new drag object.
    static Qt::DropAction startDrag(QWidget *source, const Bookmark &record,
        Qt::DropActions actions = Qt::CopyAction);

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    Bookmark m_record;
};
