// The digests and encodings the program's formats use: MD5 texts for file
// checks, CRC-32 for the per-file checksums of installed packages, Base64 for
// binary data kept in text.
#pragma once

#include "foundation/path.h"

#include <QByteArray>
#include <QString>

// The MD5 text of a whole file; empty when it cannot be read.
QString md5OfFile(const Path &file);
// The MD5 text of the string's UTF-8 bytes.
QString md5OfString(const QString &text);

// CRC-32 with the polynomial 0x04C11DB7 taken most significant bit first,
// initial value and final complement 0xFFFFFFFF (the set known as
// CRC-32/BZIP2; not zlib's reflected CRC-32). "123456789" gives 0xFC891918.
quint32 crc32(const void *bytes, qsizetype length);
// Continues a CRC-32 over more bytes: start with 0xFFFFFFFF, complement the
// final value.
quint32 crc32Update(quint32 crc, const void *bytes, qsizetype length);
// False when the file cannot be read; `crc` is then left alone.
bool fileCrc32(const Path &file, quint32 &crc);

// RFC 4648 Base64 with "=" padding and no line breaks.
QString base64Encode(const QByteArray &bytes);
// The inverse; a text that is not Base64 (empty, a length that is not a
// multiple of four, a character outside the alphabet, "=" anywhere but the
// last two places) gives the empty byte array.
QByteArray base64Decode(const QString &text);
