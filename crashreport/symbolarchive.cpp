#include "crashreport/symbolarchive.h"

#include "foundation/hexception.h"

#include <QDateTime>
#include <QLocale>
#include <QtEndian>

#include <sys/types.h>

namespace {

[[noreturn]] void closeAndThrow(FILE *file, const char *message)
{
    fclose(file);
    throw HException(message);
}

// The bytes between the file's position and its end, or -1 when the file
// cannot tell (a pipe): then the description is read in slices instead.
qint64 bytesLeft(FILE *file)
{
    const off_t here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0)
        return -1;
    const off_t end = ftello(file);
    if (fseeko(file, here, SEEK_SET) != 0 || end < here)
        return -1;
    return qint64(end - here);
}

const char *architectureName()
{
#if defined(Q_PROCESSOR_X86_64)
    return "x64";
#elif defined(Q_PROCESSOR_X86_32)
    return "x86";
#elif defined(Q_PROCESSOR_ARM_64)
    return "arm64";
#elif defined(Q_PROCESSOR_ARM)
    return "arm";
#else
    return "unknown";
#endif
}

} // namespace

SymbolArchive::SymbolArchive(const QString &path)
    : PackageArchive()
{
    // A dump needs a few modules' symbols out of many: the table lets the
    // analysis decode just those members.
    setWritesRestartTable(true);
    // Opened here rather than by the base constructor: only once this object
    // is a SymbolArchive does the container call this class's header hook.
    if (!path.isEmpty())
        open(path, 0, 0);
}

SymbolArchive::~SymbolArchive() = default;

QByteArray SymbolArchive::currentBuildDescription()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale c = QLocale::c();
    return QByteArray("OS: ") + "Linux" + " " + architectureName() + "\nDate: "
        + c.toString(now.date(), QStringLiteral("ddd MMM d yyyy")).toLatin1() + " "
        + c.toString(now.time(), QStringLiteral("hh:mm:ss")).toLatin1();
}

void SymbolArchive::readUserHeader(FILE *file)
{
    uchar header[headerSize];
    if (fread(header, 1, headerSize, file) != size_t(headerSize))
        closeAndThrow(file, "cannot read user header header");
    if (qFromLittleEndian<quint32>(header) != magic)
        closeAndThrow(file, "not a symbol file");
    if (header[4] != version)
        closeAndThrow(file, "invalid symbol file version");
    const quint32 length = qFromLittleEndian<quint32>(header + 5);

    // The length comes from the file: refuse one that the rest of the file
    // cannot hold before reserving memory for it.
    const qint64 left = bytesLeft(file);
    if (left >= 0 && qint64(length) > left)
        closeAndThrow(file, "cannot read build version string");

    QByteArray description;
    constexpr quint32 slice = 64 * 1024;
    while (quint32(description.size()) < length) {
        const quint32 wanted = qMin(slice, length - quint32(description.size()));
        const qsizetype had = description.size();
        description.resize(had + wanted);
        if (fread(description.data() + had, 1, wanted, file) != wanted)
            closeAndThrow(file, "cannot read build version string");
    }
    m_buildDescription = description;
}

PackageArchiveFile *SymbolArchive::addSymbolFile(const QString &filePath, const QString &relativePath)
{
    const QByteArray bytes = relativePath.toUtf8();
    return addFile(filePath, memberName(std::string(bytes.constData(), size_t(bytes.size()))));
}

QString SymbolArchive::memberName(const std::string &utf8Path)
{
    return QString::fromLatin1(utf8Path.data(), qsizetype(utf8Path.size()));
}

void SymbolArchive::writeUserHeader(FILE *file)
{
    const QByteArray description = currentBuildDescription();
    uchar header[headerSize];
    qToLittleEndian<quint32>(magic, header);
    header[4] = version;
    qToLittleEndian<quint32>(quint32(description.size()), header + 5);
    qToLittleEndian<quint32>(0, header + 9);
    if (fwrite(header, 1, headerSize, file) != size_t(headerSize))
        closeAndThrow(file, "cannot write user header");
    if (fwrite(description.constData(), 1, size_t(description.size()), file) != size_t(description.size()))
        closeAndThrow(file, "cannot write build version string");
}
