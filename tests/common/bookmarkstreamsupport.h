// The stored form of one location record, for tests that compare or decode it.
#pragma once

#include "foundation/bookmark.h"

#include <QByteArray>
#include <QDataStream>

namespace testsupport {

inline QByteArray writtenEntry(const Bookmark &record)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    record.write(stream);
    return bytes;
}

} // namespace testsupport
