#include "editor/sourcereader.h"

#include "editor/codeeditbuffer.h"
#include "editor/codeedit.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SourceReader::SourceReader(const Path &path, Decoding decoding, QByteArray *readBuffer)
    : m_path(path)
{
    for (const CodeEdit *editor : CodeEdit::openEditors()) {
        if (editor->fileName() == path) {
            m_buffer = &editor->core().buffer();
            m_tabSize = editor->tabSize();
            m_open = true;
            return;
        }
    }
    // One open, one size query and one read straight into the bytes: a
    // search over a tree opens tens of thousands of files, so nothing else
    // is asked of the system per file. Only regular files are read; opening
    // does not wait, so a named pipe in a searched folder cannot hang it.
    const QByteArray name = QFile::encodeName(path.toString());
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxFileSize) {
        ::close(fd);
        return;
    }
    // The bytes held undecoded share the caller's buffer until this reader
    // goes; a buffer still shared when it is read into again is copied
    // first, never written under another reader.
    QByteArray ownBytes;
    const bool reuse = readBuffer && status.st_size <= maxReusedBuffer;
    QByteArray &bytes = reuse ? *readBuffer : ownBytes;
    // Emptied first so that growing it copies nothing of the last file.
    bytes.resize(0);
    bytes.resize(qsizetype(status.st_size));
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += got;
    }
    ::close(fd);
    // A file that shrank while it was read gives what was there.
    bytes.truncate(filled);
    m_open = true;
    // A byte order mark chooses the encoding; without one the file is UTF-8.
    const std::optional<QStringConverter::Encoding> encoding =
        QStringConverter::encodingForData(bytes);
    if (!encoding || *encoding == QStringConverter::Utf8) {
        if (decoding == Decoding::Utf8Later) {
            m_bytes = reuse ? bytes : std::move(bytes);
            m_undecoded = true;
            m_position = encoding ? 3 : 0;
            return;
        }
        m_text = QString::fromUtf8(bytes);
        if (m_text.startsWith(QChar(0xFEFF)))
            m_position = 1;
    } else {
        QStringDecoder decoder(*encoding, QStringDecoder::Flag::Stateless);
        m_text = decoder.decode(bytes);
        if (m_text.startsWith(QChar(0xFEFF)))
            m_position = 1;
    }
}

SourceReader::SourceReader(const CodeEditBuffer &buffer, int tabSize)
    : m_buffer(&buffer), m_open(true), m_tabSize(tabSize)
{
}

SourceReader::~SourceReader() = default;

void SourceReader::decode()
{
    if (!m_undecoded)
        return;
    m_undecoded = false;
    m_text = QString::fromUtf8(m_bytes);
    m_bytes = QByteArray();
    m_position = m_text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    m_linesRead = 0;
}

bool SourceReader::isOpen() const
{
    return m_open;
}

bool SourceReader::readLine(QStringView &line)
{
    if (m_undecoded)
        decode();
    if (m_buffer) {
        const CodeEditLine *l = m_buffer->lineAt(m_linesRead);
        if (!l)
            return false;
        line = l->text();
        ++m_linesRead;
        return true;
    }
    const qsizetype size = m_text.size();
    if (m_position >= size)
        return false;
    const qsizetype start = m_position;
    qsizetype end = m_text.indexOf(QLatin1Char('\n'), start);
    if (end < 0) {
        end = size;
        m_position = size;
    } else {
        m_position = end + 1;
    }
    if (end > start && m_text.at(end - 1) == QLatin1Char('\r'))
        --end;
    line = QStringView(m_text).mid(start, end - start);
    ++m_linesRead;
    return true;
}

bool SourceReader::readLine(QString &line)
{
    QStringView view;
    if (!readLine(view))
        return false;
    line = view.toString();
    return true;
}
