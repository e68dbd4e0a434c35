/*
 * Resolves a symbol from a library in the same folder as the binary holding this code, loading
 * that library if needed.
 */
#include "foundation/ondemandlibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace {

QString ondemandLibraryPath(const char *fileName)
{
    // dladdr maps this function's own address to the file containing it; if that fails, the bare
    // name goes to QLibrary's search.
    Dl_info info {};
    if (!dladdr(reinterpret_cast<const void *>(&ondemandLibraryPath), &info) || !info.dli_fname)
        return QString::fromLatin1(fileName);
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir().filePath(QString::fromLatin1(fileName));
}

} // namespace

void *resolveOnDemandLibrary(const char *fileName, const char *symbol, QString *error)
{
    QLibrary library(ondemandLibraryPath(fileName));
    // QLibrary leaves a library loaded when it goes.
    if (QFunctionPointer entry = library.resolve(symbol))
        return reinterpret_cast<void *>(entry);
    if (error)
        *error = library.errorString();
    return nullptr;
}
