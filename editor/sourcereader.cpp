#include "editor/sourcereader.h"

#include "editor/codeeditbuffer.h"
#include "editor/codeedit.h"

SourceReader::SourceReader(const Path &path) : m_path(path)
{
    for (const CodeEdit *editor : CodeEdit::openEditors()) {
        if (editor->fileName() == path) {
            m_buffer = &editor->core().buffer();
            m_tabSize = editor->tabSize();
            return;
        }
    }
    m_file = std::make_unique<QFile>(path.toString());
    if (m_file->open(QIODevice::ReadOnly | QIODevice::Text))
        m_stream = std::make_unique<QTextStream>(m_file.get());
}

SourceReader::SourceReader(const CodeEditBuffer &buffer, int tabSize)
    : m_buffer(&buffer), m_tabSize(tabSize)
{
}

SourceReader::~SourceReader() = default;

bool SourceReader::isOpen() const
{
    return m_buffer || m_stream;
}

bool SourceReader::readLine(QString &line)
{
    if (m_buffer) {
        const CodeEditLine *l = m_buffer->lineAt(m_linesRead);
        if (!l)
            return false;
        line = l->text();
        ++m_linesRead;
        return true;
    }
    if (!m_stream || m_stream->atEnd())
        return false;
    line = m_stream->readLine();
    ++m_linesRead;
    return true;
}
