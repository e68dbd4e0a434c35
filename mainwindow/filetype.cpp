/*
 * Finds the handler for a file by its lower-cased extension, looking inside XML files first for a
 * document type name that has an entry of its own.
 */
#include "mainwindow/filetype.h"

#include "foundation/xml/xmldocument.h"

FileTypeMap &fileTypeRegistry()
{
    static FileTypeMap registry;
    return registry;
}

FileType *findFileType(const FileTypeMap &map, const Path &file)
{
    if (map.isEmpty())
        return nullptr;
    const QString extension = file.extension(false).toLower();
    if (extension.isEmpty())
        return nullptr;
    if (extension == QLatin1String("xml")) {
        const QByteArray doctype = readDoctypeName(file.toString());
        if (!doctype.isEmpty()) {
            // An unregistered document type falls through to the plain "xml" entry.
            if (FileType *type = map.value(QString::fromUtf8(doctype)))
                return type;
        }
    }
    return map.value(extension);
}
