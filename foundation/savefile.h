// Committing a QSaveFile so that a failed write never replaces the old file.
// QSaveFile::commit() flushes its buffer while closing but renames the new
// file over the old one even when that flush failed (a full disk), leaving
// the user an empty or truncated file; commitSaveFile flushes first and, on
// failure, does not commit, so the old file keeps every byte.
#pragma once

#include <QString>

class QSaveFile;

namespace QTx {

// Flushes file and, only if every byte reached the disk, commits it. On
// failure the result is false, file.errorString() says why, the old file is
// left as it was and the temporary file goes with the QSaveFile.
bool commitSaveFile(QSaveFile &file);

// What a user is told when a file could not be saved: that the write failed
// and the system's reason ("No space left on device"), which tells a full
// disk from a protected folder; without a reason, the path alone.
QString cannotWriteText(const QString &path, const QString &reason);

} // namespace QTx
