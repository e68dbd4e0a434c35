// Points the debug print at a file of its own with the given flag word for
// the life of the object, so that tests can read what was printed.
#pragma once

#include "foundation/debugprint.h"

#include <QFile>
#include <QTemporaryDir>

class DebugPrintCapture
{
public:
    explicit DebugPrintCapture(quint32 flags)
        : m_path(m_dir.filePath(QStringLiteral("debug.log")))
        , m_oldFlags(DebugPrint::flags())
    {
        DebugPrint::resetDestination();
        DebugPrint::setLogName(QFile::encodeName(m_path));
        DebugPrint::setFlags(flags);
    }
    ~DebugPrintCapture()
    {
        DebugPrint::resetDestination();
        DebugPrint::setLogName(QByteArray());
        DebugPrint::setFlags(m_oldFlags);
    }
    QByteArray output() const
    {
        DebugPrint::resetDestination(); // flushes and closes the file
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    quint32 m_oldFlags;
};
