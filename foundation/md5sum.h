// The MD5 digest (RFC 1321) of one block of bytes given at construction, as
// the package installer and downloader check files with it.
#pragma once

#include <QByteArray>
#include <QString>

class MD5Sum
{
public:
    MD5Sum(const void *bytes, qsizetype length);
    explicit MD5Sum(const QByteArray &bytes)
        : MD5Sum(bytes.constData(), bytes.size())
    { }
    virtual ~MD5Sum();

    // 32 lower-case hexadecimal digits, the digest bytes in RFC 1321 order.
    QString hexDigest() const { return m_hexDigest; }

private:
    QString m_hexDigest;
};
