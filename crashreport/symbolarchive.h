// The symbol archive shipped as bin/symbols.sym: a package archive whose
// members are Breakpad text symbol files, behind a small header of its own
// that marks the file and carries a description of the build that made it.
#pragma once

#include "foundation/archive/packagearchive.h"

#include <QByteArray>

#include <string>

class SymbolArchive : public PackageArchive
{
public:
    // The header: magic "SyM\0", version, description length, reserved word.
    static constexpr int headerSize = 13;
    static constexpr quint32 magic = 0x004D7953;
    static constexpr quint8 version = 1;

    explicit SymbolArchive(const QString &path = QString());
    ~SymbolArchive() override;

    // The build description read from the header (8-bit text); empty until a
    // file has been opened.
    const QByteArray &buildDescription() const { return m_buildDescription; }

    // "OS: Linux x64\nDate: Mon Dec 14 2026 09:41:07" for the current local time.
    static QByteArray currentBuildDescription();

    // Adds the symbol file at filePath as the member for relativePath
    // ("debug-file/identifier/name.sym"). The archive keeps a member name as
    // one character per byte; a symbol archive's bytes are the path's UTF-8,
    // as Breakpad names modules, so non-ASCII names are found again.
    PackageArchiveFile *addSymbolFile(const QString &filePath, const QString &relativePath);
    // The member name for a path of UTF-8 bytes as Breakpad gives it.
    static QString memberName(const std::string &utf8Path);

    void writeUserHeader(FILE *file) override;
    void readUserHeader(FILE *file) override;

private:
    QByteArray m_buildDescription;
};
