#include "binaryedit/filebinaryedit.h"

#include "foundation/debugprint.h"
#include "foundation/fileoperations.h"
#include "foundation/zorvancheckedfile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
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

// The bytes go to a sibling that replaces the file only when every byte was
// written, so a short write never passes for a save and never truncates the
// file on disk; the backups are shifted only then.
bool FileBinaryEdit::writeTo(const Path &path)
{
    // Through a symbolic link the link's target is replaced and the link
    // stays; the backups sit beside the target.
    const QString targetPath = writeTargetOf(path.filePath());
    if (targetPath.isEmpty())
        return false;
    const QByteArray target = QFile::encodeName(targetPath);
    struct stat st;
    const bool exists = ::stat(target.constData(), &st) == 0;
    QByteArray sibling = target + ".XXXXXX";
    const int fd = ::mkstemp(sibling.data());
    if (fd < 0) {
        if (DebugPrint::enabled(DebugPrint::Errors))
            debugPrintf("error", 1, "Can't open %s for writing", target.constData());
        return false;
    }
    const auto writeAll = [fd](const char *p, qsizetype left) {
        while (left > 0) {
            const ssize_t n = ::write(fd, p, size_t(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            p += n;
            left -= n;
        }
        return true;
    };
    bool ok = writeAll(m_data.firstRun(), m_data.firstRunSize())
        && writeAll(m_data.secondRun(), m_data.secondRunSize());
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && exists)
        ::fchmodat(AT_FDCWD, sibling.constData(), st.st_mode & 07777, 0);
    if (ok) {
        rotateBackups(Path(targetPath));
        ok = ::rename(sibling.constData(), target.constData()) == 0;
    }
    if (!ok)
        ::unlink(sibling.constData());
    return ok;
}

bool FileBinaryEdit::save()
{
    if (m_readOnly || !m_path.isWritable())
        return false;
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
