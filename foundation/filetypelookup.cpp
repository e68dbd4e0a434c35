/*
 * The suffix comes from the name alone; the document type is asked for only when that suffix is
 * xml.
 */
#include "foundation/filetypelookup.h"

#include "foundation/xml/xmldocument.h"

#include <QFileInfo>

QString fileTypeExtension(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

QString fileTypeDocumentType(const QString &path)
{
    if (fileTypeExtension(path) != QLatin1String("xml"))
        return {};
    return QString::fromUtf8(readDoctypeName(path));
}
