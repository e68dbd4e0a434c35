#include "foundation/savefile.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace QTx {

bool commitSaveFile(QSaveFile &file)
{
    if (!file.isOpen())
        return false;
    // Not cancelWriting(): it would replace the flush's error ("No space
    // left on device") that callers show. The uncommitted file removes its
    // temporary file when it goes.
    if (!file.flush())
        return false;
    return file.commit();
}

QString cannotWriteText(const QString &path, const QString &reason)
{
    return reason.isEmpty()
        ? QCoreApplication::translate("QTx", "Cannot write %1.").arg(path)
        : QCoreApplication::translate("QTx", "Cannot write %1: %2.").arg(path, reason);
}

} // namespace QTx
