#include "editor/sourcereader.h"

#include "editor/codeeditbuffer.h"
#include "editor/codeedit.h"

#include <QFile>
#include <QStringDecoder>

SourceReader::SourceReader(const Path &path) : m_path(path)
{
    for (const CodeEdit *editor : CodeEdit::openEditors()) {
        if (editor->fileName() == path) {
            m_buffer = &editor->core().buffer();
            m_tabSize = editor->tabSize();
            m_open = true;
            return;
        }
    }
    QFile file(path.toString());
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileSize)
        return;
    const QByteArray bytes = file.readAll();
    m_open = true;
    // A byte order mark chooses the encoding; without one the file is UTF-8.
    const std::optional<QStringConverter::Encoding> encoding =
        QStringConverter::encodingForData(bytes);
    if (!encoding || *encoding == QStringConverter::Utf8) {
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

bool SourceReader::isOpen() const
{
    return m_open;
}

bool SourceReader::readLine(QStringView &line)
{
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
