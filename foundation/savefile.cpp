#include "foundation/savefile.h"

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

} // namespace QTx
