// The description document of one package: loaded from the package archive's
// description member, and written back, with its list of installed files,
// as the package's manifest.
#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

class PackageArchive;
class PackageArchiveFile;

class PackageDescriptionFile
{
public:
    // Reads the member (the archive's description member when none is given;
    // without one the document stays as it was). Throws HException when the
    // member cannot be read or parsed.
    void load(PackageArchive &archive, const PackageArchiveFile *member = nullptr);
    // The first "package" element, or a null element.
    QDomElement packageElement();
    // Writes the document as UTF-8 with an XML declaration, replacing the
    // file whole. Throws HException when the file exists and overwrite is
    // false, or, with "Cannot write <path>: <reason>.", when it cannot be
    // written (the old file then stays).
    void save(const QString &path, bool overwrite);
    // The bytes save writes.
    QByteArray toBytes() const;

    QDomDocument document;

private:
    QDomElement m_packageElement;
    bool m_looked = false;
};

// Description documents as text: a byte-order mark or the XML declaration's
// encoding decides; without either, UTF-8 when the bytes are valid UTF-8 and
// Latin-1 otherwise, which is how manifests were written before they carried
// a declaration.
QString decodeDescriptionBytes(const QByteArray &bytes);

// Where text holds a character no XML document can hold, as a name or value
// of a manifest would have to (a control character other than tab, line
// feed and carriage return, U+FFFE, U+FFFF or half a surrogate pair); -1
// when it holds none.
qsizetype firstCharacterXmlCannotHold(const QString &text);
