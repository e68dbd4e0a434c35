/*
 * Tries the macros in list order, so an earlier name wins even when a later one names a deeper
 * folder.
 */
#include "project/macropaths.h"

#include "project/macrorelativepath.h"

#include <QFileInfo>

bool macroFormOfFile(const QStringList &macroNames, const QString &filePath, QString &out)
{
    const QFileInfo file(filePath);
    for (const QString &name : macroNames)
        if (!name.isEmpty() && relativeFilePathUnder(name, file, out))
            return true;
    // A failed try writes nothing, so out keeps its old value.
    return false;
}

bool macroFormOfDirectory(const QStringList &macroNames, const QString &directory, QString &out)
{
    for (const QString &name : macroNames)
        if (!name.isEmpty() && relativePathUnder(name, directory, out))
            return true;
    return false;
}
