// Chooses a file-type entry for a file: by the document type named at the
// start of an XML file when the table knows it, else by the file's last
// extension in lower case.
#pragma once

#include <QMap>
#include <QString>

// The last extension of the file name in lower case; empty when none.
QString fileTypeExtension(const QString &path);
// The document type name of an XML file (by its extension); empty for other
// files and XML files without one.
QString fileTypeDocumentType(const QString &path);

// The table's entry for the file; null when neither key has one. The table is
// only read: unknown extensions are not entered.
template <typename T> T *findFileType(const QMap<QString, T *> &types, const QString &path)
{
    const QString documentType = fileTypeDocumentType(path);
    if (!documentType.isEmpty())
        if (T *type = types.value(documentType))
            return type;
    return types.value(fileTypeExtension(path));
}
