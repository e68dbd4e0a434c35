#include "project/macropaths.h"

#include "foundation/path.h"
#include "foundation/xml/macroexpander.h"

bool relativePathUnder(const QString &macroName, const QString &directory, QString &out)
{
    const QString root = lookupGlobalMacro(macroName);
    // An unset macro names no folder; every path would seem to lie in it.
    if (root.isEmpty() || directory.isEmpty())
        return false;
    QString relative;
    if (!relativePath(root, directory, relative) || relative == QLatin1String("..")
        || relative.startsWith(QLatin1String("../")))
        return false;
    out = relative.isEmpty() ? QLatin1String("$(") + macroName + QLatin1Char(')')
                             : QLatin1String("$(") + macroName + QLatin1String(")/") + relative;
    return true;
}

bool relativeFilePathUnder(const QString &macroName, const QString &filePath, QString &out)
{
    const Path file(filePath);
    QString folder;
    if (!relativePathUnder(macroName, file.dirPath(), folder))
        return false;
    out = folder + QLatin1Char('/') + file.fileName();
    return true;
}

bool macroFormOfFile(const QStringList &macroNames, const QString &filePath, QString &out)
{
    for (const QString &name : macroNames)
        if (!name.isEmpty() && relativeFilePathUnder(name, filePath, out))
            return true;
    return false;
}

bool macroFormOfDirectory(const QStringList &macroNames, const QString &directory, QString &out)
{
    for (const QString &name : macroNames)
        if (!name.isEmpty() && relativePathUnder(name, directory, out))
            return true;
    return false;
}
