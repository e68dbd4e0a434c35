/*
 * Hashes the block once, at construction, and keeps only the hex text; a negative length counts as
 * empty.
 */
#include "foundation/md5sum.h"

#include <QCryptographicHash>

MD5Sum::MD5Sum(const void *bytes, qsizetype length)
    : m_hexDigest(QString::fromLatin1(QCryptographicHash::hash(
        QByteArrayView(static_cast<const char *>(bytes), length > 0 ? length : 0),
        QCryptographicHash::Md5)
                                          .toHex()))
{ }

MD5Sum::~MD5Sum() = default;
