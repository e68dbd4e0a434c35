// A help contents cache whose entries nest one per level ("Level N" with its
// own page "pageN.htm"), written in the stored layout the way a package
// brings its own cache: for the help tests and the help benchmark.
#pragma once

#include <QDataStream>
#include <QFile>
#include <QString>

namespace helptest {

// False when the cache could not be written whole.
inline bool writeNestedContentsCache(const QString &path, int levels)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QDataStream stream(&file);
    stream.setVersion(QDataStream::Qt_4_8);
    stream << qint32(0);
    for (int level = 0; level < levels; ++level)
        stream << qint32(level + 1 < levels ? 1 : 0) << QStringLiteral("Level %1").arg(level)
               << QStringLiteral("page%1.htm").arg(level) << qint32(level);
    stream << qint32(0);
    return stream.status() == QDataStream::Ok;
}

} // namespace helptest
