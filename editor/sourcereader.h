// Reads a source file line by line for the tools that scan files (outline,
// find in files), from the buffer of an editor that has the file open when
// there is one, so that they see unsaved changes.
#pragma once

#include "foundation/path.h"

#include <QFile>
#include <QTextStream>

#include <memory>

class CodeEditBuffer;

class SourceReader
{
public:
    explicit SourceReader(const Path &path);
    SourceReader(const CodeEditBuffer &buffer, int tabSize);
    ~SourceReader();

    // False at the end, or when the file could not be opened.
    bool readLine(QString &line);
    bool isOpen() const;
    int linesRead() const { return m_linesRead; }
    int tabSize() const { return m_tabSize; }
    const Path &path() const { return m_path; }

private:
    const CodeEditBuffer *m_buffer = nullptr;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<QTextStream> m_stream;
    Path m_path;
    int m_linesRead = 0;
    int m_tabSize = 8;
};
