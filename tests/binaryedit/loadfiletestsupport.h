// Helpers for the load-file tests: readers and writers by file type, and a
// flat view of an image as address → byte.
#pragma once

#include "binaryedit/binaryloadfile.h"
#include "binaryedit/codebuffer.h"
#include "binaryedit/hexloadfile.h"
#include "binaryedit/intelhexloadfile.h"
#include "binaryedit/srecordloadfile.h"
#include "binaryedit/tihexloadfile.h"

#include <QFile>
#include <QString>
#include <map>
#include <memory>

namespace loadfiletest {

// A type string that matches none of the tests falls through to the TI hex reader, so a misspelt
// type gives a reader for the wrong format and no error.
inline std::unique_ptr<LoadFileInterface> openReader(const QString &type, const QString &path)
{
    const std::string p = path.toStdString();
    if (type == "bin")
        return std::make_unique<BinaryLoadFile>(p);
    if (type == "lst")
        return std::make_unique<HexLoadFile>(p);
    if (type == "hex")
        return std::make_unique<IntelHexLoadFile>(p);
    if (type == "srec")
        return std::make_unique<SRecordLoadFile>(p);
    return std::make_unique<TIHexLoadFile>(p);
}

// Takes the same strings as openReader except "bin", which has no case here and would end at the
// TI hex writer.
inline std::unique_ptr<CodeBuffer> openWriter(const QString &type, const QString &path)
{
    const std::string p = path.toStdString();
    if (type == "lst")
        return std::make_unique<HexBuffer>(p);
    if (type == "hex")
        return std::make_unique<IntelHexBuffer>(p);
    if (type == "srec")
        return std::make_unique<SRecordBuffer>(p);
    return std::make_unique<TIHexBuffer>(p);
}

inline std::map<uint32_t, uint8_t> flatten(LoadFileInterface &file)
{
    std::map<uint32_t, uint8_t> bytes;
    // Addresses between sections get no key, and where sections overlap the later one in the list
    // wins.
    for (const auto &s : file.sections().sections)
        for (uint32_t i = 0; i < s->length(); ++i)
            bytes[s->address() + i] = s->data()[i];
    return bytes;
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    // Replaces an existing file; a failed open writes nothing and is not reported.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    // A file that cannot be opened reads as empty, so callers cannot tell missing from empty.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace loadfiletest
