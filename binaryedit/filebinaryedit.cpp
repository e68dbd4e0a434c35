#include "binaryedit/filebinaryedit.h"

#include "foundation/debugprint.h"
#include "foundation/fileoperations.h"
#include "foundation/zorvancheckedfile.h"

#include <QFile>

#include <cerrno>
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
    if (file.open(QIODevice::ReadOnly))
        m_data = file.readAll();
}

void FileBinaryEdit::byteAt(uint32_t position, uint8_t &byte, bool &valid) const
{
    valid = position < size();
    byte = valid ? uint8_t(m_data.at(qsizetype(position))) : 0;
}

bool FileBinaryEdit::overwriteByte(uint32_t position, uint8_t byte)
{
    if (m_readOnly || position >= size())
        return false;
    m_data[qsizetype(position)] = char(byte);
    m_modified = true;
    return true;
}

bool FileBinaryEdit::insertByte(uint32_t position, uint8_t byte)
{
    if (m_fixedSize)
        return false;
    if (position < size()) {
        m_data.insert(qsizetype(position), char(byte));
    } else {
        m_data.resize(qsizetype(position) + 1, '\0');
        m_data[qsizetype(position)] = char(byte);
    }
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
        m_data[qsizetype(position)] = '\0';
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
    if (m_fixedSize)
        return false;
    m_data.resize(qsizetype(count), '\0');
    return true;
}

int FileBinaryEdit::indexOf(uint8_t byte, uint32_t start) const
{
    if (start >= size())
        return -1;
    return int(m_data.indexOf(char(byte), qsizetype(start)));
}

// The bytes go to a sibling that replaces the file only when every byte was
// written, so a short write never passes for a save and never truncates the
// file on disk; the backups are shifted only then.
bool FileBinaryEdit::writeTo(const Path &path)
{
    const QByteArray target = QFile::encodeName(path.filePath());
    struct stat st;
    const bool exists = ::stat(target.constData(), &st) == 0;
    QByteArray sibling = target + ".XXXXXX";
    const int fd = ::mkstemp(sibling.data());
    if (fd < 0) {
        if (DebugPrint::enabled(DebugPrint::Errors))
            debugPrintf("error", 1, "Can't open %s for writing", target.constData());
        return false;
    }
    const char *p = m_data.constData();
    qsizetype left = m_data.size();
    bool ok = true;
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok) {
            p += n;
            left -= n;
        }
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && exists)
        ::fchmodat(AT_FDCWD, sibling.constData(), st.st_mode & 07777, 0);
    if (ok) {
        rotateBackups(path);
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
