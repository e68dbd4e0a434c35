#include "foundation/xml/xmlppsupport.h"

#include "foundation/xml/xmlpp.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

QString expandWithMap(const QString &text, const MacroMap &macros)
{
    QString expanded = MacroExpander::instance()->expand(text, macros, false, false);
    if (expanded.isNull())
        return QString(QLatin1String(""));
    return expanded;
}

MadeBudget::MadeBudget()
    : m_left(XmlPP::MaxMadeBytes)
{ }

bool MadeBudget::spend(qint64 bytes)
{
    if (m_spent || bytes > m_left) {
        m_spent = true;
        return false;
    }
    m_left -= bytes;
    return true;
}

bool MadeBudget::expand(const QString &text, const MacroMap &macros, QString *result)
{
    bool overflow = m_spent;
    QString expanded;
    if (!overflow)
        expanded = MacroExpander::instance()->expandWithin(
            text, macros, false, false, qsizetype(m_left / qint64(sizeof(QChar))), &overflow);
    if (overflow) {
        m_spent = true;
        return false;
    }
    *result = expanded.isNull() ? QString(QLatin1String("")) : std::move(expanded);
    return true;
}

QString MadeBudget::limitText()
{
    return QStringLiteral("more than %1 bytes made by macro expansion and copies in one run")
        .arg(XmlPP::MaxMadeBytes);
}

QString hexText(quint32 value)
{
    return QLatin1String("0x") + QString::number(value, 16).toUpper();
}

QString alphaText(quint32 value)
{
    const char32_t code = char32_t(65u + value);
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return QString(QLatin1String(""));
    return QString::fromUcs4(&code, 1);
}

QString resolveIncludePath(const QString &name, const QString &currentPath)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(path).isRelative())
        path = QFileInfo(currentPath).path() + QLatin1Char('/') + path;
    return path;
}

bool readIncludeFile(const QString &path, QByteArray *bytes, QByteArray *error, qint64 room,
    qint64 *bytesRead)
{
    qint64 spent = 0;
    const bool read = [&] {
        // Only regular files: a device or a pipe named in a file would never end.
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
            *error = "couldn't read " + QFile::encodeName(path);
            return false;
        }
        const qint64 limit
            = room < 0 ? XmlPP::MaxIncludeSize : std::min(std::max<qint64>(room, 0), XmlPP::MaxIncludeSize);
        // Which bound a file of this many bytes passes.
        auto tooLarge = [&](qint64 size) {
            bytes->clear();
            if (size > XmlPP::MaxIncludeSize)
                *error = "file larger than " + QByteArray::number(XmlPP::MaxIncludeSize)
                    + " bytes: " + QFile::encodeName(path);
            else
                *error = "more than " + QByteArray::number(XmlPP::MaxIncludedBytes)
                    + " bytes of included files in one run: " + QFile::encodeName(path);
            return false;
        };
        if (file.size() > limit)
            return tooLarge(file.size());
        // Read what the file holds: a buffer of the largest allowed size would
        // be allocated for every include, an empty file's too. A file that
        // reports no size (kernel files) is read in steps, up to one byte past
        // the limit, which tells it is too large.
        const qint64 size = file.size();
        if (size > 0) {
            *bytes = file.read(size);
            spent = bytes->size();
            return true;
        }
        bytes->clear();
        constexpr qint64 step = 64 * 1024;
        while (bytes->size() <= limit) {
            const QByteArray chunk = file.read(std::min(step, limit + 1 - bytes->size()));
            if (chunk.isEmpty())
                return true;
            bytes->append(chunk);
            spent = bytes->size();
        }
        return tooLarge(bytes->size());
    }();
    if (bytesRead)
        *bytesRead = spent;
    return read;
}
