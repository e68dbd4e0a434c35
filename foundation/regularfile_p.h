// Reading a file where others may have put something else: the journals,
// marks and manifests the package system reads at each start, the shared
// settings files. Only a regular file is opened, and without waiting, so a
// FIFO there blocks nothing. A file is refused by the size it reports, and
// what is read is bounded by the bytes read as well (a device or a kernel
// file reports none, and a file may grow while it is read).
#pragma once

#include <QByteArray>
#include <QString>

namespace QTx {

enum class RegularFileRead { Read, Missing, NotRegular, TooLong, Failed };

// Opens the regular file at path for reading; -1 for anything else, with
// errno EINVAL for what is there but no regular file. A link at path is
// followed only when asked.
int openRegularFile(const QString &path, bool followLinks = false);
// Reads the regular file at path whole, up to limit bytes; bytes is empty
// unless it was read. error (optional) receives the system's reason of a
// file missing or failed.
RegularFileRead readRegularFile(const QString &path, qint64 limit, QByteArray *bytes, bool followLinks = false,
                                int *error = nullptr);

} // namespace QTx
