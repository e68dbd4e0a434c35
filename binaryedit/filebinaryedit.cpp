#include "binaryedit/filebinaryedit.h"

#include "foundation/debugprint.h"
#include "foundation/fileoperations.h"
#include "foundation/savefile.h"
#include "foundation/zorvancheckedfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static FileBinaryEdit::ConfirmWrite &confirmWriteHook()
{
    static FileBinaryEdit::ConfirmWrite hook;
    return hook;
}

void FileBinaryEdit::setConfirmWrite(ConfirmWrite confirm)
{
    confirmWriteHook() = std::move(confirm);
}

FileBinaryEdit::FileBinaryEdit(const Path &path) : m_path(path)
{
    if (path.filePath().isEmpty())
        return;
    // A file that does not exist yet is not writable either.
    m_readOnly = m_fixedSize = !path.isWritable();
    QFile file(path.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const qint64 length = file.size();
    if (length >= qint64(sizeLimit)) {
        m_tooLarge = true;
        return;
    }
    // Read straight into the store: a second copy of a large file would
    // double the memory it takes to open it.
    ByteGapBuffer bytes = ByteGapBuffer::uninitialized(length, ByteGapBuffer::spareFor(length));
    qint64 done = 0;
    while (done < length) {
        const qint64 n = file.read(bytes.rawData() + done, length - done);
        if (n <= 0)
            break;
        done += n;
    }
    // A file that shrank while it was read keeps what was read.
    if (done < length)
        bytes.resize(done);
    m_data = std::move(bytes);
}

void FileBinaryEdit::byteAt(uint32_t position, uint8_t &byte, bool &valid) const
{
    valid = position < size();
    byte = valid ? uint8_t(m_data.at(qsizetype(position))) : 0;
}

void FileBinaryEdit::setData(const QByteArray &data)
{
    m_data = ByteGapBuffer::fromByteArray(data.left(qsizetype(sizeLimit) - 1));
}

bool FileBinaryEdit::overwriteByte(uint32_t position, uint8_t byte)
{
    if (m_readOnly || position >= size())
        return false;
    m_data.set(qsizetype(position), char(byte));
    m_modified = true;
    return true;
}

bool FileBinaryEdit::insertByte(uint32_t position, uint8_t byte)
{
    const char c = char(byte);
    return insertBytes(position, QByteArray::fromRawData(&c, 1));
}

bool FileBinaryEdit::insertBytes(uint32_t position, const QByteArray &bytes)
{
    if (m_fixedSize)
        return false;
    const qint64 grownSize = qint64(std::max(position, size())) + bytes.size();
    if (grownSize >= qint64(sizeLimit))
        return false;
    if (bytes.isEmpty())
        return true;
    if (position > size())
        m_data.resize(qsizetype(position));
    m_data.insert(qsizetype(position), bytes.constData(), bytes.size());
    m_modified = true;
    return true;
}

bool FileBinaryEdit::removeByte(uint32_t position)
{
    if (m_fixedSize) {
        // Read-only data are never changed, not even to the zero a fixed-size
        // removal leaves behind.
        if (m_readOnly || position >= size())
            return false;
        m_data.set(qsizetype(position), '\0');
        m_modified = true;
        return true;
    }
    if (m_data.isEmpty() || position >= size())
        return false;
    m_data.remove(qsizetype(position), 1);
    m_modified = true;
    return true;
}

bool FileBinaryEdit::toggleReadOnly()
{
    setReadOnly(!m_readOnly);
    return m_readOnly;
}

void FileBinaryEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (readOnly)
        m_fixedSize = true;
}

bool FileBinaryEdit::setFixedSize(bool fixedSize)
{
    m_fixedSize = fixedSize || m_readOnly;
    return fixedSize;
}

bool FileBinaryEdit::resize(uint32_t count)
{
    if (m_fixedSize || count >= sizeLimit)
        return false;
    m_data.resize(qsizetype(count));
    return true;
}

int FileBinaryEdit::indexOf(uint8_t byte, uint32_t start) const
{
    const int64_t at = find(byte, start, size());
    // A hit beyond the int range cannot be told apart from "none" here.
    return at > INT_MAX ? -1 : int(at);
}

int64_t FileBinaryEdit::find(uint8_t byte, uint32_t from, uint32_t to) const
{
    return m_data.indexOf(char(byte), qsizetype(from), qsizetype(to));
}

// The bytes replace the file only once every one of them is on the disk,
// and the backup is a second name of the old file, so that a failure or a
// kill leaves the old file or the new one at the path, never a cut one.
bool FileBinaryEdit::writeTo(const Path &path)
{
    // Through a symbolic link the link's target is replaced and the link
    // stays; the backups sit beside the target.
    const QString targetPath = writeTargetOf(path.filePath());
    if (targetPath.isEmpty()) {
        m_saveError = QString::fromLocal8Bit(std::strerror(ELOOP));
        return false;
    }
    QTx::SaveFile file(targetPath);
    if (!file.open(QIODevice::WriteOnly)) {
        m_saveError = file.errorString();
        if (DebugPrint::enabled(DebugPrint::Errors))
            debugPrintf("error", 1, "Can't open %s for writing", QFile::encodeName(targetPath).constData());
        return false;
    }
    const bool written = file.write(m_data.firstRun(), m_data.firstRunSize()) == m_data.firstRunSize()
        && file.write(m_data.secondRun(), m_data.secondRunSize()) == m_data.secondRunSize();
    if (written && QFileInfo::exists(targetPath) && backupCount() > 0) {
        shiftBackups(Path(targetPath));
        file.setBackupPath(backupFileName(Path(targetPath), 1).toString());
    }
    if (!written || !file.commit()) {
        m_saveError = file.errorString();
        return false;
    }
    m_saveError.clear();
    return true;
}

bool FileBinaryEdit::save()
{
    if (m_readOnly) {
        m_saveError = QStringLiteral("it is open read-only");
        return false;
    }
    // A file without write permission is not replaced behind its owner's back.
    if (QFileInfo::exists(m_path.filePath()) && !m_path.isWritable()) {
        m_saveError = QString::fromLocal8Bit(std::strerror(EACCES));
        return false;
    }
    if (!writeTo(m_path))
        return false;
    m_modified = false;
    return true;
}

bool FileBinaryEdit::saveAs(const Path &path)
{
    const QString target = path.filePath();
    const bool confirmed = confirmWriteHook()
        ? confirmWriteHook()(target)
        : ZorvanCheckedFile::confirmWrite(target, QIODevice::WriteOnly, true);
    if (!confirmed)
        return false;
    if (!writeTo(path))
        return false;
    m_modified = false;
    m_path = path;
    m_readOnly = false;
    return true;
}
