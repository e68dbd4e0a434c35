// Small helpers shared by the test suites: where the sources and the build
// tree are.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

namespace testsupport {

inline QString sourceDir() { return QStringLiteral(ZORVAN_SOURCE_DIR); }
inline QString binaryDir() { return QStringLiteral(ZORVAN_BINARY_DIR); }

// Writes the bytes to a new file and gives its path back.
inline QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// The file's bytes, or "<missing>" when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace testsupport
